#include "app/start/app_exit.hpp"

#include <algorithm>
#include <chrono>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/session_state.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/render/render_commands.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/log/operation_log.hpp"
#include "app/state/interface_state.hpp"
#include "app/web/update_state.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "quorlax/solver/abandonable.hpp"

namespace vx::app {

bool close_application(AppState& app, std::chrono::milliseconds limit) {
  // Clients waiting for an answer learn that the program is gone.
  stop_control_service(app);
  // An installer download stops with its client; a check ends within its own time limit.
  if (app.update->download) app.update->download->cancel->store(true);
  // The document job stops at its next look at the flag; what it would still send goes nowhere.
  if (auto& slot = *app.file_task) {
    const auto cancel = slot->cancel;
    slot.reset();
    if (cancel) cancel->store(true);
  }
  // The rebuild stops at its next feature or kernel call; what it would send goes nowhere.
  if (app.part_state->rebuild_cancel) app.part_state->rebuild_cancel->store(true);
  app.part_state->rebuild_again = false;
  // The in-canvas render ends at its next image, which nobody receives any more.
  stop_canvas_render(app.render_panel->canvas);
  // The views' refinement workers wait for requests as long as their clients live: they are let go.
  display_refiner_stop(*app.display_refiner);
  app.display_refiner->client.stop();
  app.assembly->refinement.stop();
  // The projection thread waits for jobs as long as its channel lives.
  reset_drawing_state(app);
  if (auto& store = *app.session) {
    close_session(app, *store);
    store.reset();  // the writer's channel closes: its thread ends
  }
  // The 3D mouse reader ends within one read time-out once its handle is gone.
  app.menus->space_mouse.reset();
  // The simulation jobs stop at their next look at their flags; their messages go nowhere.
  start_simulation_action(app, SimAction::Cancel);
  // The assembly job stops at its next part or feature; its scene merge ends alone. Either of them, or a
  // rebuild, held inside one kernel call that hears no stop (a fillet of thousands of edges) is left to
  // end with the process: they hold nothing but memory.
  if (app.assembly->job_stop) app.assembly->job_stop->store(true);
  // A factorisation that a cancelled solve gave up ends alone: it ends, and its thread is joined, before
  // the program does.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const bool ended = jobs::wait_for_threads(limit, kLeaveComputingAfter) &&
                     quorlax::wait_for_abandoned_work(std::chrono::ceil<std::chrono::milliseconds>(
                         std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero())));
  if (!ended)
    log_operation("Application", i18n::model("des taches tournent encore a la sortie", "jobs still running at exit"));
  log_operation("Application", i18n::ui("Fin", "End"));
  return ended;
}

}  // namespace vx::app
