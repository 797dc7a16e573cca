// section, surface_analysis: views of the active part that add no feature and record no undo step.
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "app/view/section_view.hpp"
#include "doc-model/records/record_entries.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/handlers.hpp"
#include "tools/plane_arg.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

}  // namespace

// Arguments left out keep what the shown section has, so a call with just an offset moves the
// plane and one with just `flip` turns it round.
ToolResult section_tool(app::AppState& app, const Json& args) {
  app::wait_for_rebuild(app);
  // An explicit false is needed to switch off; a missing or non-boolean `enabled` goes on to show
  // the section. Just the plane is cleared here: the old offset and flip stay stored, but `was_on`
  // keeps the next call from using them.
  if (const Json* enabled = arg_value(args, "enabled"); enabled && enabled->is_boolean() && !enabled->get<bool>()) {
    app.section.plane.reset();
    return Json::object({{"enabled", false}});
  }
  const app::SectionState before = app.section;
  const bool was_on = before.plane.has_value();
  doc::PlaneRef plane = before.plane.value_or(doc::plane_ref::Base{doc::BasePlane::XZ});
  if (const Json* value = arg_value(args, "plane")) {
    auto read = read_plane_ref_arg(app, *value);
    if (!read) return Fail(read.error());
    plane = std::move(*read);
  }
  auto offset = arg_number(args, "offset");
  if (!offset) return Fail(offset.error());
  const bool flip = arg_bool(args, "flip").value_or(was_on && before.flip);
  // With a section shown at offset 5, a call without an offset keeps 5; after a switch-off it
  // starts again at 0. The state has to be stored before the check below, because `section_plane`
  // reads it from `app`, and a plane that cannot be found puts the earlier state back.
  app.section = app::SectionState{plane, offset->value_or(was_on ? before.offset : 0.0), flip};
  if (!app::section_plane(app)) {
    app.section = before;
    return Fail(std::string(i18n::ui("plan de coupe introuvable", "section plane not found")));
  }
  Json section = Json::object();
  section["flip"] = app.section.flip;
  section["offset"] = record::num_f(app.section.offset);
  section["plane"] = record::to_value(*app.section.plane);
  return Json::object({{"enabled", true}, {"section", std::move(section)}});
}

// A missing kind counts as `off`, while an unknown one fails and leaves the current analysis as it
// was.
ToolResult surface_analysis_tool(app::AppState& app, const Json& args) {
  const std::string kind = arg_str(args, "kind").value_or("off");
  if (kind == "off") {
    app.surface_analysis.reset();
  } else if (kind == "curvature" || kind == "draft") {
    const auto wanted = kind == "curvature" ? app::AnalysisKind::Curvature : app::AnalysisKind::Draft;
    // The same kind stays as it is; another takes the draft's pull plane over, as the window's switch does.
    if (!app.surface_analysis || app.surface_analysis->kind != wanted) app::toggle_surface_analysis(app, wanted);
  } else {
    return Fail(std::string(i18n::ui("analyse inconnue : ", "unknown analysis : ")) + kind);
  }
  return Json::object({{"analysis", kind}});
}

}  // namespace vx::tools
