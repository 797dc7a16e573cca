#include "app/jobs/document_job_slot.hpp"

#include <string>

#include "app/base/status.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

void cancel_document_job(AppState& app) {
  auto& slot = *app.file_task;
  if (!slot) return;
  if (slot->cancel) slot->cancel->store(true);
  slot.reset();
  set_status_owned(app.status, std::string(i18n::ui("Operation annulee", "Operation cancelled")), StatusKind::Warn);
}

}  // namespace vx::app
