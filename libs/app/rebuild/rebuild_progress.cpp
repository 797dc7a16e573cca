/*
 * Turns an evaluation's per-feature calls into timings and progress reports. Each call closes the
 * feature the previous call opened and opens its own, so the last one stays open until finish()
 * runs. Timings go into the caller's vector, which must outlive the object.
 */
#include "app/rebuild/rebuild_progress.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"

namespace vx::app {

void FeatureProgress::operator()(std::size_t index, std::size_t count, std::string_view name) {
  const auto now = std::chrono::steady_clock::now();
  if (current_) timings_.push_back({std::move(current_->name), elapsed(current_->start, now)});
  current_ = Current{std::string(name), now};
  if (progress_ != nullptr) {
    // The share includes the feature about to start: index 1 of 5 shows (2/5) and reports 0.4.
    jobs::report_job_progress(
        *progress_, fmt::format("{} : {} ({}/{})", i18n::ui("Reconstruction", "Rebuilding"), name, index + 1, count),
        static_cast<float>(static_cast<double>(index + 1) / static_cast<double>(std::max<std::size_t>(count, 1))));
  }
}

void FeatureProgress::finish() {
  if (!current_) return;
  timings_.push_back({std::move(current_->name), elapsed(current_->start, std::chrono::steady_clock::now())});
  current_.reset();
}

kernel::adapter::SharedProgressHook stored_solid_progress(jobs::JobProgress& progress) {
  // The hook captures the progress by reference, so it must not run once that object is gone.
  return std::make_shared<const kernel::adapter::ProgressHook>([&progress](double fraction) {
    jobs::report_job_progress(
        progress,
        fmt::format("{} - {}", i18n::ui("Lecture du solide stocke", "Reading the stored solid"), jobs::percent_text(fraction)),
        static_cast<float>(fraction));
  });
}

}  // namespace vx::app
