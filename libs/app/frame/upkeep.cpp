/*
 * Brings the state that the panels read up to date once per frame: frame timing, the session, the
 * highlight and hidden bodies, the tree selection's hold and the assembly's jobs. Most of it is
 * recomputed from the application state, while the clock readings that must outlast a frame stay
 * in UpkeepMemory. Longer work is started through a rebuild request or an assembly job start.
 */
#include "app/frame/upkeep.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/part_bodies.hpp"
#include "app/browser/browser_action.hpp"
#include "app/dialogs/body_rows.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/links.hpp"
#include "app/documents/session_restore.hpp"
#include "app/documents/session_state.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/hidden_bodies.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/section_caps.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/selection/selection.hpp"
#include "app/view/section_view.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

std::size_t note_frame_time(UpkeepMemory& memory, bool shown, FrameClock::time_point now) {
  auto& times = memory.frame_times;
  if (!shown) {
    // Forgetting the instants keeps the time spent hidden out of the rate when it is shown again.
    times.clear();
    return 0;
  }
  times.push_back(now);
  while (times.size() > 60 || (!times.empty() && now - times.front() > std::chrono::seconds(1))) times.pop_front();
  return times.size();
}

std::string frame_rate_text(const std::deque<FrameClock::time_point>& times) {
  const std::string_view unit = i18n::ui("i/s", "fps");
  // Instants that are all equal give 0 here and take the "--" text, which also avoids a division
  // by zero.
  const double t = times.size() >= 3 ? std::chrono::duration<double>(times.back() - times.front()).count() : 0.0;
  if (t <= 0.0) return fmt::format("-- {}", unit);
  // n instants enclose n - 1 frames: 31 instants over 0.5 s give 30 / 0.5 = 60 fps, and 1000 / 60
  // = 16.7 ms.
  const double fps = static_cast<double>(times.size() - 1) / t;
  return fmt::format("{} {} · {} ms", i18n::format_number(fps, 0), unit, i18n::format_number(1000.0 / fps, 1));
}

void session_upkeep(AppState& app) {
  if (!app.session->has_value() || (*app.session)->closed) return;
  // The saved view waits while an assembly job runs and is tried again on later frames; the
  // session file does not wait for it.
  if (!app.assembly->assembly_job) (void)apply_pending_view(app);
  write_session(app, **app.session, false, false);
}

std::vector<std::uint32_t> selected_feature_faces(const AppState& app) {
  std::vector<std::uint32_t> faces;
  if (app.edit_mode != EditMode::Part || !app.selected_feature || !app.evaluation) return faces;
  // A name's position in `names` is the index of its face, which is what the highlight takes.
  if (const features::BodyTopology* topology = topology_of(app)) {
    // "F12/" and not "F120/": the id ends at the slash.
    const std::string prefix = fmt::format("F{}/", app.selected_feature->value);
    for (std::size_t i = 0; i < topology->names.size(); ++i)
      if (topology->names[i].starts_with(prefix)) faces.push_back(static_cast<std::uint32_t>(i));
  }
  // These faces are appended without a check for duplicates, so one already listed for the feature
  // appears twice.
  if (app.selected_body) {
    const SharedBodyRows rows = active_part_bodies(app);
    if (rows)
      for (const BodyRow& row : rows->rows)
        if (row.body == *app.selected_body && row.faces)
          for (const std::size_t f : *row.faces) faces.push_back(static_cast<std::uint32_t>(f));
  }
  return faces;
}

void derived_display_state(AppState& app) {
  // Replaced whole at each call, so an empty selection also clears the former highlight.
  app.viewport.face_highlight = selected_feature_faces(app);
  update_hidden_bodies(app);  // before the section caps, which leave hidden faces out
  sync_view_tools(app);
  update_cap_outline(app);
  if (app.edit_mode != EditMode::Part) {
    // The plane the pick lit under the pointer goes with the pick: back in the Part workspace it is
    // not lit for a pick that no longer waits.
    if (app.commands.plane_pick) {
      app.interaction->hover_target = std::monostate{};
      app.interaction->hover_key.clear();
    }
    app.commands.plane_pick = false;
    app.commands.plane_pick_for_section = false;
  }
  if (app.saved_rollback_marker && app.edit_mode != EditMode::Sketch && app.edit_mode != EditMode::Sketch3d) {
    // The exchange empties the saved marker as it is read, so the rebuild is requested once and
    // not on every later frame.
    app.rollback_marker = *std::exchange(app.saved_rollback_marker, std::nullopt);
    request_rebuild(app);
  }
}

void tree_selection_upkeep(AppState& app, std::uint64_t pass) {
  BrowserState& browser = *app.browser;
  // The request is cleared as it is read. Made at pass 7, it sets the limit to 8: the hold is true
  // in passes 7 and 8 and false from 9. A limit of 0 means that no request has come yet.
  if (std::exchange(browser.tree_selection_request, false)) browser.tree_selection_until = pass + 1;
  browser.tree_selection_hold = browser.tree_selection_until != 0 && browser.tree_selection_until >= pass;
}

void assembly_upkeep(AppState& app, UpkeepMemory& memory, FrameClock::time_point now) {
  AssemblyState& assembly = *app.assembly;
  if (assembly.in_place &&
      (app.edit_mode == EditMode::Assembly || app.edit_mode == EditMode::Drawing || assembly.in_place->part != active_part(app)))
    assembly.in_place.reset();
  // Polled in every mode, so a job begun in the Assembly workspace is still followed after the
  // user leaves it.
  poll_assembly_jobs(app);
  if (app.edit_mode != EditMode::Assembly) return;
  check_assembly_job_start(app);
  // The first check has no earlier instant and runs at once. The instant is stored whatever the
  // check finds, so unchanged files also wait two seconds for the next one.
  if (memory.last_link_check && now - *memory.last_link_check < std::chrono::seconds(2)) return;
  memory.last_link_check = now;
  // The order spares work: the links are reread only when a file changed, and the jobs start only
  // when the rereading reports a change.
  if (linked_files_changed(app) && update_links(app, false)) start_assembly_jobs(app);
}

bool jobs_running(const AppState& app) {
  return app.part_state->running() || app.assembly->assembly_job.has_value() || app.file_task->has_value();
}

}  // namespace vx::app
