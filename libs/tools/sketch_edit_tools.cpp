// move_sketch_point, delete_sketch_items and sketch_edit: each edits a working copy of the sketch, solves
// it and stores it as one undo step, so that a failed call changes nothing.
#include <cmath>

#include "doc-model/document/feature_fields.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/solve/solve.hpp"
#include "tools/handler_helpers.hpp"
#include "tools/handlers.hpp"
#include "tools/sketch_edit.hpp"
#include "tools/sketch_tool_support.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// JSON has no NaN or infinity, so a coordinate that is not finite is answered as null.
Json finite(double v) { return std::isfinite(v) ? Json(v) : Json(); }

}  // namespace

ToolResult move_sketch_point_tool(app::AppState& app, const Json& args) {
  auto loaded = load_sketch_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  sketch::Sketch& s = loaded->sketch;
  const Json* point = arg_value(args, "point");
  if (!point || !point->is_string()) return Fail(missing_argument_error("point"));
  const std::string& name = point->get_ref<const std::string&>();
  auto ref = parse_sketch_ref(s, name);
  if (!ref) return Fail(ref.error());
  const auto* p = std::get_if<item_ref::Point>(&*ref);
  if (!p) return Fail(name + std::string(i18n::ui(" n'est pas un point", " is not a point")));
  if (s.points[p->value].fixed)
    return Fail(name + std::string(i18n::ui(" est fixe (constrain type=unfix)", " is fixed (constrain type=unfix)")));
  const Json* to_arg = arg_value(args, "to");
  auto to = to_arg ? json_point2(*to_arg) : std::nullopt;
  if (!to) return Fail(missing_argument_error("to ([x, y])"));
  // This empties the loaded sketch. The point's index and the target were read beforehand and are
  // copied into the two functions below, which run later and must not refer to anything local to
  // this call.
  SketchChange change{loaded->id, std::move(s), std::nullopt, std::string(i18n::ui("Deplacer un point", "Move a point"))};
  // The point is moved as a drag moves it: the groups it leaves alone keep their solved places.
  change.solve = [point = p->value, to = *to](sketch::Sketch& moved, const sketch::SolveOptions& options) {
    // The first solve runs with the point still in its old place, and its report goes into the
    // hint along with the point. Only then is the position overwritten and the sketch solved
    // again. Setting the position first would make the hint describe a sketch that has already
    // moved.
    sketch::SolveHint hint{{sketch::PointId{point}}, sketch::solve_sketch(moved, options)};
    moved.points[point].pos = to;
    return sketch::solve_sketch(moved, options, &hint);
  };
  // The answer gives the place after the solve, which can differ from the one asked for when
  // constraints pull the point back.
  change.keys = [point = p->value](Json& r, const sketch::Sketch& solved) {
    const sketch::DVec2 at = solved.points[point].pos;
    r["at"] = Json::array({finite(at.x), finite(at.y)});
  };
  return store_solved_sketch(app, std::move(change));
}

ToolResult delete_sketch_items_tool(app::AppState& app, const Json& args) {
  auto loaded = load_sketch_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  sketch::Sketch& s = loaded->sketch;
  auto refs = parse_sketch_refs(s, arg_value(args, "items"));
  if (!refs) return Fail(refs.error());
  const std::uint64_t x_axis = s.axes.first.index, y_axis = s.axes.second.index;
  const std::uint64_t kept_points[] = {s.origin.index, s.lines[x_axis].b.index, s.lines[y_axis].b.index};
  // Every reference is checked before anything is deleted, so one protected item refuses the whole
  // list. The protected items are the two axis lines, the origin and the `b` end of each axis.
  for (const SketchItemRef& ref : *refs) {
    const auto* p = std::get_if<item_ref::Point>(&ref);
    const auto* l = std::get_if<item_ref::Line>(&ref);
    if ((p && std::find(std::begin(kept_points), std::end(kept_points), p->value) != std::end(kept_points)) ||
        (l && (l->value == x_axis || l->value == y_axis)))
      return Fail(
          std::string(i18n::ui("l'origine et les axes ne se suppriment pas", "the origin and axes cannot be deleted")));
  }
  // The map is taken in its own statement because the next one moves the sketch away.
  sketch::ConstraintMap map = sketch::delete_points(s, group_sketch_refs(*refs));
  return store_solved_sketch(app, SketchChange{loaded->id, std::move(s), std::move(map),
                                               std::string(i18n::ui("Supprimer des elements d'esquisse",
                                                                    "Delete sketch items"))});
}

ToolResult sketch_edit_tool(app::AppState& app, const Json& args) {
  auto loaded = load_sketch_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  auto op = arg_str(args, "op");
  if (!op) return Fail(missing_argument_error("op"));
  sketch::Sketch& s = loaded->sketch;
  // The edit changes the sketch in place, and matching old constraints to new ones needs both
  // states, so a copy is kept first.
  const sketch::Sketch before = s;
  auto result = apply_sketch_edit(s, *op, args);
  if (!result) return Fail(result.error());
  // A solve moves no constraint: the map of the edit is the map of the solved sketch.
  sketch::ConstraintMap map = constraint_index_map(before, s);
  // The bindings whose dimension continues as none after the edit, said in the answer as they go.
  Json dropped = Json::array();
  // The test mirrors the one in commit_sketch_edit, so the answer lists just the bindings that the
  // commit drops. With a map of {0, none, 1}, a binding on c1 is listed, while one on c2 lives on
  // as c1 and is not. It must run before the map is moved into the change.
  for (const doc::Binding& b : active_part_of(app).bindings)
    if (const auto n = b.feature == loaded->id ? doc::constraint_field_index(b.field) : std::nullopt;
        n && (*n >= map.size() || !map[*n]))
      dropped.push_back(Json::object({{"field", b.field}, {"expression", b.expression}}));
  SketchChange change{loaded->id, std::move(s), std::move(map), std::string(i18n::ui("Esquisse : ", "Sketch : ")) + *op};
  // The key "dropped_bindings" appears only when a binding was lost; "result" is always written.
  change.keys = [result = std::move(*result), dropped = std::move(dropped)](Json& r, const sketch::Sketch&) {
    r["result"] = result;
    if (!dropped.empty()) r["dropped_bindings"] = dropped;
  };
  return store_solved_sketch(app, std::move(change));
}

}  // namespace vx::tools
