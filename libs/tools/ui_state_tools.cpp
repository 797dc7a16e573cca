// get_ui_state, select: what the window shows, and the model selection set as a user would.
#include <algorithm>
#include <cmath>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/frame/upkeep.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/measure_items.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/state/app_state.hpp"
#include "app/state/form_state.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "doc-model/records/record_entries.hpp"
#include "doc-model/document/journal.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"
#include "tools/form_answers.hpp"
#include "tools/handler_helpers.hpp"
#include "tools/handlers.hpp"
#include "tools/sketch3d_edit_answers.hpp"
#include "tools/view_answers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using record::Kind;
using record::kind_of;

// The workspace flags are tested in order and the first one set wins, so a part with both the
// render and simulation flags set reports "render". The Surface or Solid tab counts only when none
// of the three flags is set. An assembly does not consult the inspect flag.
std::string_view workspace_name(const app::AppState& app) {
  switch (app.edit_mode) {
    case app::EditMode::Part:
      if (app.render_workspace) return "render";
      if (app.simulation_workspace) return "simulation";
      if (app.inspect_workspace) return "inspect";
      return app.part_workspace_tab == app::PartWorkspaceTab::Surface ? "surface" : "solid";
    case app::EditMode::Assembly:
      if (app.render_workspace) return "render";
      return app.simulation_workspace ? "simulation" : "assembly";
    case app::EditMode::Form: return "form";
    case app::EditMode::Drawing: return "drawing";
    case app::EditMode::Sketch:
    case app::EditMode::Sketch3d: break;
  }
  // Both sketch modes end here and share one word; the "mode" field of the answer is taken from
  // edit_mode itself.
  return "sketch";
}

// Shaded leaves the switch and shares the final return with any value outside the enumerators, so
// the answer always carries a word.
std::string_view display_text(render::DisplayMode mode) {
  switch (mode) {
    case render::DisplayMode::Shaded: break;
    case render::DisplayMode::ShadedEdges: return "shadededges";
    case render::DisplayMode::Wireframe: return "wireframe";
    case render::DisplayMode::HiddenLine: return "hiddenline";
    case render::DisplayMode::Realistic: return "realistic";
  }
  return "shaded";
}

// The feature's summary in the active part; null for none.
Json feature_ref_value(const app::AppState& app, std::optional<doc::FeatureId> id) {
  // An absent summary becomes a JSON null, so callers can assign the result to a key without
  // testing the id first.
  return feature_summary(active_part_of(app), id).value_or(Json());
}

// What the part view lights under the pointer: null, or its kind with the feature or the base plane.
Json hover_target_json(const app::AppState& app) {
  // The target holds one alternative at a time, and any alternative not tested below is reported
  // as null and not as an empty object.
  const app::HoverTarget& t = app.interaction->hover_target;
  Json r = Json::object();
  if (const auto* s = std::get_if<app::hover_target::Sketch>(&t)) {
    r["kind"] = "sketch";
    r["feature"] = feature_ref_value(app, s->feature);
  } else if (const auto* c = std::get_if<app::hover_target::Construction>(&t)) {
    r["kind"] = "construction";
    r["feature"] = feature_ref_value(app, c->feature);
  } else if (const auto* b = std::get_if<app::hover_target::BasePlane>(&t)) {
    static constexpr const char* kPlanes[] = {"XY", "XZ", "YZ"};
    r["kind"] = "base_plane";
    // The index follows the order of kPlanes, so 1 gives "XZ"; an index of 3 or more gives an
    // empty text instead of reading past the array.
    r["plane"] = b->plane < 3 ? kPlanes[b->plane] : "";
  } else {
    return Json();
  }
  return r;
}

// Null until an evaluation with a model exists. The pointer leads into that evaluation's model, so
// it is fetched afresh for each request and not kept.
const features::BodyTopology* evaluated_topology(const app::AppState& app) {
  return app.evaluation && app.evaluation->model ? &app.evaluation->model->topology : nullptr;
}

// Sorts the picks of the part viewport into faces and edges, each with its index. The topology
// adds a face's name or the two faces beside an edge. When there is no topology, or the index lies
// beyond it, the pick is still listed and that detail is null.
Json selection_json(const app::AppState& app) {
  const features::BodyTopology* topology = evaluated_topology(app);
  Json faces = Json::array(), edges = Json::array();
  // An edge can lack a face on one side; that side becomes null, so the pair keeps two entries.
  auto face_index = [](std::optional<std::uint64_t> f) { return f ? record::num_u(*f) : Json(); };
  for (const render::ModelPick& pick : app.viewport.selection.picks) {
    Json item = Json::object();
    item["index"] = record::num_u(pick.index);
    if (pick.kind == render::kFacePick) {
      item["name"] = topology && pick.index < topology->names.size() ? Json(topology->names[pick.index]) : Json();
      faces.push_back(std::move(item));
    } else if (pick.kind == render::kEdgePick) {
      if (topology && pick.index < topology->edges.size()) {
        const auto& e = topology->edges[pick.index];
        item["faces"] = Json::array({face_index(e.face_a), face_index(e.face_b)});
      } else {
        item["faces"] = Json();
      }
      edges.push_back(std::move(item));
    }
  }
  Json r = Json::object();
  r["faces"] = std::move(faces);
  r["edges"] = std::move(edges);
  // Picks of other kinds (sketch items, planes) are kept by the window's editors, none here yet.
  r["other"] = record::num_u(0);
  return r;
}

// Keeps the picks unique and in the order they were first made, so selecting the same face twice,
// or again with "add", leaves one entry.
void add_pick(render::SelectionSet& selection, std::uint32_t kind, std::uint32_t index) {
  const render::ModelPick pick{kind, index};
  if (std::find(selection.picks.begin(), selection.picks.end(), pick) == selection.picks.end())
    selection.picks.push_back(pick);
}

// The measure tool: open or not, its filter, the items as the panel names them, and the current report.
Json measure_state_json(app::AppState& app) {
  static constexpr const char* kFilters[] = {"all", "face", "edge", "vertex", "body"};
  Json m = Json::object();
  m["open"] = app.commands.measure_mode;
  // The words must stay in the order of the measure_pick values. The clamp keeps the index inside
  // the five words: a value of 7 would read as "body".
  m["filter"] = kFilters[std::min<std::size_t>(static_cast<std::size_t>(app.commands.measure_pick), 4)];
  m["decimals"] = record::num_u(app.interaction->measure_decimals);
  m["overlay"] = app.interaction->measure_overlay_shown;
  Json items = Json::array();
  for (const app::MeasureItem& item : app::current_measure_items(app)) items.push_back(app::measure_item_label(app, item));
  m["items"] = std::move(items);
  Json rows = Json::array(), keys = Json::array();
  // Without a report, rows and keys stay empty arrays, so a client can loop over them without a
  // null test.
  if (const app::MeasureReport* report = app::measure_selection(app)) {
    for (const auto& [label, value] : report->rows) rows.push_back(Json::array({label, value}));
    for (const std::string& key : report->keys) keys.push_back(key);
  }
  m["rows"] = std::move(rows);
  m["keys"] = std::move(keys);
  return m;
}

}  // namespace

// Builds a snapshot of the window and does not wait for a rebuild itself; select_tool has already
// waited when it ends here. Parts of the state that do not apply are written as null instead of
// being left out.
ToolResult get_ui_state_tool(app::AppState& app) {
  const render::Viewport& viewport = app.edit_mode == app::EditMode::Assembly ? app.assembly_viewport : app.viewport;
  Json r = Json::object();
  r["mode"] = std::string(app::edit_mode_name(app.edit_mode));
  r["workspace"] = std::string(workspace_name(app));
  // A study's jobs are the window's too, its meshing among them.
  r["busy"] = app::jobs_running(app) || app::simulation_busy(*app.simulation) ||
              app.simulation->action_after_meshing.has_value();
  r["editing"] = feature_ref_value(app, app.editing_feature);
  r["dialog"] = feature_ref_value(app, app::dialog_feature(app));
  r["selected_feature"] = feature_ref_value(app, app.selected_feature);
  r["selection"] = selection_json(app);
  const auto& component = app.assembly->selected_component;
  // The null is decided by whether a component is selected, not by its number, so an id of 0 would
  // still be reported as 0.
  r["component"] = component ? Json(record::num_u(component->value)) : Json();
  // The camera of the view on show: a 3D sketch edit turns its own.
  const render::OrbitCamera& shown = app.edit_mode == app::EditMode::Sketch3d ? app.sketch3d->camera : viewport.camera;
  Json camera = camera_json(shown);
  camera["orthographic"] = shown.orthographic;
  r["camera"] = std::move(camera);
  r["display"] = std::string(display_text(viewport.display_mode));
  r["can_undo"] = !app.journal->done.empty();
  r["can_redo"] = !app.journal->undone.empty();
  r["form"] = app.edit_mode == app::EditMode::Form ? form_state_json(*app.form) : Json();
  r["measure"] = measure_state_json(app);
  // Only the number of reference picks is given, not what they are.
  r["reference_picks"] = record::num_u(app.interaction->reference_picks.size());
  r["hover_target"] = hover_target_json(app);
  if (app.section.plane) {
    // As the section tool answers it.
    Json section = Json::object();
    section["offset"] = app.section.offset;
    section["flip"] = app.section.flip;
    section["plane"] = record::to_value(*app.section.plane);
    r["section"] = std::move(section);
  } else {
    r["section"] = Json();
  }
  if (app.surface_analysis) {
    Json analysis = Json::object();
    // Every kind other than Curvature is reported as "draft", so a further kind of analysis needs
    // its own branch here.
    const bool curvature = app.surface_analysis->kind == app::AnalysisKind::Curvature;
    analysis["kind"] = curvature ? "curvature" : "draft";
    // The angle, the flip and the reference belong to the draft analysis; a curvature answer has
    // its kind alone.
    if (!curvature) {
      analysis["min_angle"] = app.surface_analysis->min_angle;
      analysis["flip_pull"] = app.surface_analysis->flip_pull;
      // The pull follows the camera instead of the plane's normal.
      analysis["reference"] =
          app.surface_analysis->use_view_direction ? Json("view") : record::to_value(app.surface_analysis->reference);
    }
    r["analysis"] = std::move(analysis);
  } else {
    r["analysis"] = Json();
  }
  r["sketch3d"] = sketch3d_state_json(app);
  return r;
}

// Applies faces, then edges, then the feature, and stops at the first one it cannot resolve. Picks
// made before that point stay, and without "add" the former picks are already gone. On success the
// answer is the full UI state, so the caller sees the resulting selection.
ToolResult select_tool(app::AppState& app, const Json& args) {
  // Indices and names are resolved against the evaluated topology, so a pending rebuild has to
  // finish first or they could refer to the former shape.
  app::wait_for_rebuild(app);
  const bool add = arg_bool(args, "add").value_or(false);
  render::SelectionSet& selection = app.viewport.selection;
  if (!add) selection.picks.clear();
  const features::BodyTopology* topology = evaluated_topology(app);
  // With no topology both counts are zero, which makes every face and edge request fail as not
  // found.
  const std::size_t face_count = topology ? topology->faces.size() : 0;
  const std::size_t edge_count = topology ? topology->edges.size() : 0;
  if (const Json* faces = arg_value(args, "faces"); faces && faces->is_array())
    for (const Json& e : *faces) {
      std::optional<std::size_t> face;
      if (e.is_string() && topology) {
        // A name selects the first face that bears it. Its position must also be below the face
        // count, because names and faces are separate lists and the pick is an index into the
        // faces.
        auto it = std::find(topology->names.begin(), topology->names.end(), e.get_ref<const std::string&>());
        if (it != topology->names.end() && static_cast<std::size_t>(it - topology->names.begin()) < face_count)
          face = static_cast<std::size_t>(it - topology->names.begin());
      } else if (kind_of(e) == Kind::Unsigned && e.get<std::uint64_t>() < face_count) {
        face = e.get<std::size_t>();
      }
      if (!face) return Fail(std::string(i18n::ui("face introuvable : ", "face not found : ")) + compact(e));
      add_pick(selection, render::kFacePick, static_cast<std::uint32_t>(*face));
    }
  if (const Json* edges = arg_value(args, "edges"); edges && edges->is_array())
    for (const Json& e : *edges) {
      // Edges are chosen by index only, with no lookup by name. The kind test comes first so that
      // the value is read as a number only when it is one.
      if (kind_of(e) != Kind::Unsigned || e.get<std::uint64_t>() >= edge_count)
        return Fail(std::string(i18n::ui("arete introuvable : ", "edge not found : ")) + compact(e));
      add_pick(selection, render::kEdgePick, e.get<std::uint32_t>());
    }
  if (const Json* feature = arg_value(args, "feature")) {
    auto id = parse_feature_id(*feature);
    if (!id) return Fail(id.error());
    // An id can be well formed and still name no feature of the active part; the current selected
    // feature is replaced only after this test.
    if (!doc::find_feature(active_part_of(app), *id))
      return Fail(std::string(i18n::ui("fonction introuvable", "feature not found")) + " : " +
                  doc::feature_id_text(*id));
    app.selected_feature = *id;
  } else if (!add) {
    // Without "add" the request describes the whole selection, so leaving out the feature
    // deselects it; with "add" the current one is kept.
    app.selected_feature.reset();
  }
  return get_ui_state_tool(app);
}

}  // namespace vx::tools
