// edit_in_place and finish_in_place: a component's part edited inside its assembly.
#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "tools/assembly_refs.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {

namespace {
using Fail = std::unexpected<std::string>;
}  // namespace

ToolResult edit_in_place_tool(app::AppState& app, const Json& args) {
  auto index = require_assembly_shown(app, args);
  if (!index) return Fail(index.error());
  auto path = component_path_arg(args);
  if (!path) return Fail(path.error());
  app::AssemblyState& s = *app.assembly;
  // Jobs under way are finished before the selection is changed and the component's path is worked
  // out from it.
  app::wait_assembly_jobs(app);
  // The target is not passed directly: in_place_component_path gets only the app, so the requested
  // path is first made the selection. The selected component is the first step of the path, and an
  // empty path clears it. The selection stays changed even if the edit is then refused.
  if (path->empty()) s.selected_component.reset();
  else s.selected_component = path->front();
  s.selected_path = *path;
  auto target = app::in_place_component_path(app);
  if (!target)
    return Fail(std::string(i18n::ui("ce composant ne se modifie pas sur place (piece liee : unlink_component)",
                                     "this component cannot be edited in place (linked part: unlink_component)")));
  app::enter_in_place(app, *target);
  // The answer is given only after the rebuild, so a part tool called next finds the component's
  // part evaluated.
  app::wait_for_rebuild(app);
  return Json{
      {"mode", std::string(app::edit_mode_name(app.edit_mode))},
      {"part", record::num_u(app.document->active)},
      {"note",
       std::string(i18n::ui(
           "La piece du composant est active : les outils de piece s'y appliquent. finish_in_place revient a "
           "l'assemblage.",
           "The component's part is active: the part tools apply to it. finish_in_place goes back to the assembly."))}};
}

ToolResult finish_in_place_tool(app::AppState& app) {
  const auto& edit = app.assembly->in_place;
  // An open in-place edit is not enough: its part must still be the active one. After a switch to
  // another part this call is refused.
  if (!edit || edit->part != app.document->active)
    return Fail(std::string(i18n::ui("pas d'edition sur place", "no in-place editing")));
  app::finish_in_place(app);
  // The part's rebuild is awaited first and the assembly's jobs second, so both are done when the
  // answer is given.
  app::wait_for_rebuild(app);
  app::wait_assembly_jobs(app);
  return Json{{"mode", std::string(app::edit_mode_name(app.edit_mode))}};
}

}  // namespace vx::tools
