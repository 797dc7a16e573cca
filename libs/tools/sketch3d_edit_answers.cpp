/*
 * Builds a JSON snapshot of the 3D sketch edit that is currently open, reading the edit state
 * without changing it. The nested parts (chain, selection, last solve) are built first and then
 * moved into the result, next to values read straight from the state. Indexes refer to the sketch
 * being edited, whose sizes appear under the counts.
 */
#include "tools/sketch3d_edit_answers.hpp"

#include "app/sketch3d/sketch3d_session.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "record/record.hpp"

namespace vx::tools {
namespace {

const char* solve_status_name(solver::SolveStatus status) {
  switch (status) {
    case solver::SolveStatus::Solved: return "Solved";
    case solver::SolveStatus::UnderConstrained: return "UnderConstrained";
    case solver::SolveStatus::Redundant: return "Redundant";
    case solver::SolveStatus::OverConstrained: return "OverConstrained";
  }
  // Reached only for a value outside the four cases above; leaving default out of the switch lets
  // the compiler warn when a new status is added.
  return "";
}

}  // namespace

control::Json sketch3d_state_json(app::AppState& app) {
  using control::Json;
  const app::Sketch3dEditState* s = app::open_sketch3d_state(app);
  if (!s) return Json();
  Json chain = Json::array();
  for (std::size_t p : s->chain) chain.push_back(record::num_u(p));
  Json selection = Json::array();
  for (const app::SketchSel& item : s->selection) {
    // Whatever is neither a point nor a curve is reported as a relation, so a new selection kind
    // needs its own branch here.
    const char* kind = item.kind == app::SketchSelKind::Point   ? "point"
                       : item.kind == app::SketchSelKind::Curve ? "curve"
                                                                : "relation";
    // The kind is the key and the index its value: selecting curve 2 gives {"curve": 2}.
    selection.push_back(Json::object({{kind, record::num_u(item.index)}}));
  }
  // Stays null while there is no solve report, which lets a reader tell "not solved yet" from a
  // solve with an empty unsatisfied list.
  Json solve = Json();
  if (s->solve_report) {
    Json unsatisfied = Json::array();
    for (std::size_t r : s->solve_report->unsatisfied) unsatisfied.push_back(record::num_u(r));
    solve = Json::object({{"degrees_of_freedom", record::num_u(s->solve_report->degrees_of_freedom)},
                          {"unsatisfied", std::move(unsatisfied)},
                          {"status", solve_status_name(s->solve_report->status)}});
  }
  // The frame is computed from the chosen plane and its offset on every call; the raw offset is
  // also sent below.
  const app::WorkPlaneFrame plane = app::work_plane_frame(s->work_plane, s->plane_offset);
  auto vec = [](const doc::Vec3& v) { return Json::array({v[0], v[1], v[2]}); };
  Json r = Json::object();
  r["tool"] = record::text_form(s->tool);
  r["chain"] = std::move(chain);
  r["selection"] = std::move(selection);
  r["status"] = s->status;
  r["status_kind"] = std::string(app::status_kind_name(s->status_kind));
  r["solve"] = std::move(solve);
  r["work_plane"] = Json::object({{"origin", vec(plane.origin)},
                                  {"x_axis", vec(plane.x_axis)},
                                  {"y_axis", vec(plane.y_axis)},
                                  {"offset", s->plane_offset}});
  r["counts"] = Json::object({{"points", record::num_u(s->sketch.points.size())},
                              {"curves", record::num_u(s->sketch.curves.size())},
                              {"relations", record::num_u(s->sketch.relations.size())}});
  r["undo_depth"] = record::num_u(s->undo.size());
  r["redo_depth"] = record::num_u(s->redo.size());
  return r;
}

}  // namespace vx::tools
