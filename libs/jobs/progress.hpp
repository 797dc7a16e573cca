#pragma once
// What a running job tells the window: its current step and, when known, how far it has got; and the
// flag through which the window asks it to stop.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "jobs/guarded.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::jobs {

struct ProgressState {
  std::string text;               // already in the interface language
  std::optional<float> fraction;  // 0..1; absent when unknown

  bool operator==(const ProgressState&) const = default;
};

// One job's progress slot. The job thread writes it, the window copies it each frame; once a thread
// failed while holding its lock the slot is broken and ignores every report.
struct JobProgress {
  Guarded<ProgressState> slot;

  // A copy of the text and fraction; none when the slot is broken.
  std::optional<ProgressState> read();
  bool broken() const { return slot.broken(); }
};

using JobProgressHandle = std::shared_ptr<JobProgress>;
JobProgressHandle new_job_progress();

// Replaces both fields; dropped silently when the slot is broken.
void report_job_progress(JobProgress& progress, std::string text, std::optional<float> fraction);

// Set only by the owner of the job, never cleared; read by the job at its own pace.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
CancelFlag new_cancel_flag();
inline bool cancelled(const CancelFlag& flag) { return flag && flag->load(); }

// 100 × fraction with no decimals, halves to even: 0.125 gives "12 %".
std::string percent_text(double fraction);

// "Ecriture du solide" / "Writing the solid".
i18n::TextPair writing_solid_stage();

// The export's callback from the solid writer: "label : stage - 46 %", then "go on" unless cancelled.
struct ExportProgress {
  JobProgress& progress;
  std::string_view label;
  std::string_view stage;
  const std::atomic<bool>& cancel;

  bool operator()(double fraction) const;
};

// The optimisation's callback: keeps only the latest intermediate record, releasing the one before.
template <class T>
struct StoreLatest {
  Guarded<std::optional<T>>& latest;

  void operator()(T value) const { store_in(latest, std::optional<T>(std::move(value))); }
};

}  // namespace vx::jobs
