#pragma once
// The rebuild's progress while it evaluates: one timing per feature, and, when the caller shows a
// progress line, "Reconstruction : Extrude1 (2/5)" / "Rebuilding : ..." with the share done, or the
// stored-solid reading in between.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/rebuild/rebuild_stats.hpp"
#include "jobs/progress.hpp"
#include "kernel/adapter/progress_hook.hpp"

namespace vx::app {

class FeatureProgress {
 public:
  FeatureProgress(std::vector<FeatureTiming>& timings, jobs::JobProgress* progress)
      : timings_(timings), progress_(progress) {}

  // Called before each feature is evaluated: closes the previous feature's timing.
  void operator()(std::size_t index, std::size_t count, std::string_view name);
  // Closes the last feature's timing once the evaluation returned.
  void finish();

 private:
  struct Current {
    std::string name;
    std::chrono::steady_clock::time_point start;
  };
  std::vector<FeatureTiming>& timings_;
  jobs::JobProgress* progress_;
  std::optional<Current> current_;
};

// The hook that reports reading a stored solid: "Lecture du solide stocke - 40 %".
kernel::adapter::SharedProgressHook stored_solid_progress(jobs::JobProgress& progress);

}  // namespace vx::app
