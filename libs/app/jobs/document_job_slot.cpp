/*
 * Serves the application's one job slot: the card is rebuilt from the job's progress at each call,
 * and a cancel drops the receiver before it raises the flag.
 */
#include "app/jobs/document_job_slot.hpp"

#include <string>

#include "app/base/status.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

bool document_job_running(const AppState& app) { return app.file_task->has_value(); }

std::optional<DocumentJobCard> document_job_card(AppState& app, double now) {
  auto& slot = *app.file_task;
  if (!slot) return std::nullopt;
  DocumentJob& job = *slot;
  // Kept after the first call that finds the job: first shown at 12.0 and asked again at 15.5, the
  // card reads 3.5 s elapsed.
  if (!job.start_time) job.start_time = now;
  DocumentJobCard card;
  card.name = job.title;
  if (job.progress) {
    if (auto state = job.progress->read()) {
      card.phase = std::move(state->text);
      card.fraction = state->fraction.value_or(0.0f);
    }
  }
  card.elapsed = now - *job.start_time;
  return card;
}

void cancel_document_job(AppState& app) {
  auto& slot = *app.file_task;
  if (!slot) return;
  // The receiver goes first: a job that sees the flag must find nobody left to send to.
  const auto cancel = slot->cancel;
  slot.reset();
  if (cancel) cancel->store(true);
  set_status_owned(app.status, std::string(i18n::ui("Operation annulee", "Operation cancelled")), StatusKind::Warn);
}

}  // namespace vx::app
