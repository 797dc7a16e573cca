/*
 * Moves a job's step text and fraction through a locked slot that the job writes and the reader
 * copies. ExportProgress does both halves of a callback: it reports, then returns the cancel
 * flag's answer.
 */
#include "jobs/progress.hpp"

#include <cmath>

#include <fmt/format.h>

namespace vx::jobs {

std::optional<ProgressState> JobProgress::read() {
  auto lock = slot.lock();
  if (!lock) return std::nullopt;
  // The copy is made before the lock is released, so text and fraction come from the same report.
  return **lock;
}

JobProgressHandle new_job_progress() { return std::make_shared<JobProgress>(); }

void report_job_progress(JobProgress& progress, std::string text, std::optional<float> fraction) {
  store_in(progress.slot, ProgressState{std::move(text), fraction});
}

CancelFlag new_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

std::string percent_text(double fraction) {
  // nearbyint follows the default rounding mode, to nearest with halves to even.
  double percent = std::nearbyint(100.0 * fraction);
  if (percent == 0.0) percent = 0.0;  // no "-0"
  return fmt::format("{:.0f} %", percent);
}

i18n::TextPair writing_solid_stage() { return {"Ecriture du solide", "Writing the solid"}; }

bool ExportProgress::operator()(double fraction) const {
  report_job_progress(progress, fmt::format("{} : {} - {}", label, stage, percent_text(fraction)),
                      static_cast<float>(fraction));
  // False tells the solid writer to stop; the report above is made even then.
  return !cancel.load();
}

}  // namespace vx::jobs
