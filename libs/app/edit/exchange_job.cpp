/*
 * Turns the document job held in the shared slot into the card drawn each frame, and hands a
 * cancel on to the document job code.
 */
#include "app/edit/exchange_job.hpp"

#include "app/jobs/document_job_slot.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

namespace {

DocumentJob* working_job(AppState& app) {
  auto& slot = *app.file_task;
  return slot ? &*slot : nullptr;
}

}  // namespace

bool exchange_job_running(const AppState& app) {
  return app.file_task->has_value();
}

std::optional<ExchangeCard> exchange_card(AppState& app, double now) {
  DocumentJob* job = working_job(app);
  if (!job) return std::nullopt;
  // Set once, so a job first drawn at 12.0 shows 3.5 seconds at 15.5.
  if (!job->start_time) job->start_time = now;
  ExchangeCard card;
  card.name = job->title;
  // Without a progress slot the card still carries title and time.
  if (job->progress) {
    if (auto state = job->progress->read()) {
      card.phase = std::move(state->text);
      card.fraction = state->fraction.value_or(0.0f);
    }
  }
  card.elapsed = now - *job->start_time;
  return card;
}

void cancel_exchange_job(AppState& app) { cancel_document_job(app); }

}  // namespace vx::app
