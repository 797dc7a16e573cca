/*
 * Applies one named edit to a sketch in place, reading its arguments from JSON, and works out
 * afterwards which constraints survived. apply_sketch_edit picks a handler by name; the handler
 * reads and checks arguments, calls the geometry code and returns a small JSON result or an error
 * text for the user. constraint_index_map then compares the sketch before and after an edit, first
 * by the text of the constraints and then by the entities that dimensions stand on. Since the edit
 * overwrites its input, the caller must keep a copy from before it in order to build that map.
 */
#include "tools/sketch_edit.hpp"

#include <cmath>
#include <deque>
#include <map>

#include "doc-model/records/copy_limit.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "sketch/edit/arc_extend.hpp"
#include "sketch/edit/arc_trim.hpp"
#include "sketch/edit/circle_trim.hpp"
#include "sketch/edit/corner.hpp"
#include "sketch/edit/corner_error.hpp"
#include "sketch/edit/line_edit.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/tools/copy.hpp"
#include "sketch/tools/offset.hpp"
#include "sketch/tools/select.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using sketch::DVec2;

constexpr double kDegree = 0.017453292519943295;
constexpr double kTurn = 6.283185307179586;


// A required number: absent gives `missing`.
Read<double> number_or(const Json& args, std::string_view key, const std::string& missing) {
  auto v = arg_number(args, key);
  if (!v) return Fail(v.error());
  if (!*v) return Fail(missing);
  return **v;
}

// Turns the items argument into per-kind index lists, the form the geometry functions take.
// References are resolved against the sketch as it is before the edit, so this must run before
// anything is changed.
Read<sketch::SketchSelection> grouped_items(const sketch::Sketch& s, const Json& args) {
  auto refs = parse_sketch_refs(s, arg_value(args, "items"));
  if (!refs) return Fail(refs.error());
  return group_sketch_refs(*refs);
}

// A text member naming an item of the sketch; absent or not a text is missing.
Read<SketchItemRef> named_item(const sketch::Sketch& s, const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v || !v->is_string()) return Fail(missing_argument_error(key));
  return parse_sketch_ref(s, v->get_ref<const std::string&>());
}

// Narrows a named item to a point. A line or a curve is a valid reference but the wrong kind, and
// gets the caller's own text instead of a missing-argument error.
Read<sketch::PointId> named_point(const sketch::Sketch& s, const Json& args, std::string_view key,
                                  std::string_view wrong_kind) {
  auto ref = named_item(s, args, key);
  if (!ref) return Fail(ref.error());
  const auto* p = std::get_if<item_ref::Point>(&*ref);
  if (!p) return Fail(std::string(wrong_kind));
  return sketch::PointId{p->value};
}

Json created_counts(const sketch::SketchSelection& created) {
  Json r = Json::object();
  r["arcs"] = record::num_u(created.arcs.size());
  r["circles"] = record::num_u(created.circles.size());
  r["lines"] = record::num_u(created.lines.size());
  return r;
}

Read<Json> scale(sketch::Sketch& s, const Json& args) {
  auto factor = number_or(args, "factor", missing_argument_error("factor"));
  if (!factor) return Fail(factor.error());
  // Written as a negation so that NaN, which fails every comparison, is refused along with zero
  // and negative factors.
  if (!(*factor > 0)) return Fail(std::string(i18n::ui("factor : positif", "factor : positive")));
  // Without a base the sketch is scaled about its origin. For a point at (4, 2) and factor 2, that
  // gives (8, 4), while the base (4, 2) would leave the point where it is.
  DVec2 base{0, 0};
  if (const Json* b = arg_value(args, "base")) {
    auto p = arg_point2(b, "base");
    if (!p) return Fail(p.error());
    base = *p;
  }
  auto selection = grouped_items(s, args);
  if (!selection) return Fail(selection.error());
  sketch::scale_items(s, *selection, base.x, base.y, *factor);
  return Json::object({{"factor", *factor}});
}

Read<Json> trim_or_extend(sketch::Sketch& s, const Json& args, bool trim) {
  auto at = arg_point2(arg_value(args, "at"), "at");
  if (!at) return Fail(at.error());
  auto item = named_item(s, args, "item");
  if (!item) return Fail(item.error());
  const std::string op = trim ? "trim" : "extend";
  // Has three states: empty when the item is of a kind the operation does not handle, false when
  // the geometry code found nothing to do, and true when the sketch was changed. A circle is taken
  // only for trim, so extending one leaves this empty.
  std::optional<bool> changed;
  if (const auto* l = std::get_if<item_ref::Line>(&*item))
    changed = trim ? sketch::trim_line(s, sketch::LineId{l->value}, at->x, at->y)
                   : sketch::extend_line(s, sketch::LineId{l->value}, at->x, at->y);
  else if (const auto* a = std::get_if<item_ref::Arc>(&*item))
    changed = trim ? sketch::try_trim_arc(s, sketch::ArcId{a->value}, at->x, at->y)
                   : sketch::extend_arc(s, sketch::ArcId{a->value}, at->x, at->y);
  else if (const auto* c = std::get_if<item_ref::Circle>(&*item); c && trim)
    changed = sketch::trim_circle(s, sketch::CircleId{c->value}, at->x, at->y);
  if (!changed)
    return Fail(op + std::string(i18n::ui(" : segment, cercle ou arc attendu", " : line, circle or arc expected")));
  if (!*changed)
    return Fail(op + std::string(i18n::ui(" : rien a ", " : nothing to ")) +
                (trim ? std::string(i18n::ui("couper", "trim")) : std::string(i18n::ui("prolonger", "extend"))));
  return Json::object({{"done", true}});
}

Read<Json> offset(sketch::Sketch& s, const Json& args) {
  auto distance = number_or(args, "distance", missing_argument_error("distance"));
  if (!distance) return Fail(distance.error());
  auto selection = grouped_items(s, args);
  if (!selection) return Fail(selection.error());
  auto created = sketch::offset_curves(s, *selection, *distance);
  if (!created)
    return Fail(std::string(i18n::ui("decalage impossible (courbes ouvertes ou trop pres)",
                                     "offset impossible (open curves, or too close)")));
  return created_counts(*created);
}

Read<Json> mirror(sketch::Sketch& s, const Json& args) {
  auto axis = read_mirror_axis(s, args);
  if (!axis) return Fail(axis.error());
  const auto* line = std::get_if<item_ref::Line>(&*axis);
  // The axis may be any item the reference reader accepts, so points and curves have to be turned
  // away here before the line's index is used.
  if (!line)
    return Fail(std::string(
        i18n::ui("axis : segment ou axe (x_axis, y_axis) attendu", "axis : line or axis (x_axis, y_axis) expected")));
  auto selection = grouped_items(s, args);
  if (!selection) return Fail(selection.error());
  return created_counts(sketch::mirror_items(s, *selection, sketch::LineId{line->value}));
}

Read<Json> corner(sketch::Sketch& s, const Json& args, bool chamfer) {
  auto point = named_point(s, args, "point",
                           i18n::ui("point : sommet de coin attendu (P<n>, L<n>.end\u2026)",
                                    "point : corner vertex expected (P<n>, L<n>.end\u2026)"));
  if (!point) return Fail(point.error());
  const std::string_view op = chamfer ? "chamfer" : "fillet";
  // The size goes by a different name in each operation: distance for a chamfer and radius for a
  // fillet. corner_size_missing_error makes the same choice, so a change of name must be made in
  // both.
  auto size = number_or(args, chamfer ? "distance" : "radius", corner_size_missing_error(op));
  if (!size) return Fail(size.error());
  if (chamfer) {
    auto line = sketch::chamfer_corner(s, *point, *size);
    if (!line)
      return Fail(std::string(i18n::ui("coin impossible : ", "corner impossible : ")) +
                  std::string(sketch::corner_error_name(line.error())));
    // The new entity is returned by its reference, such as L7 for a chamfer line or A2 for a
    // fillet arc, so a later call can use it directly.
    return Json::object({{"created", "L" + std::to_string(line->index)}});
  }
  auto arc = sketch::fillet_corner(s, *point, *size);
  if (!arc)
    return Fail(std::string(i18n::ui("coin impossible : ", "corner impossible : ")) +
                std::string(sketch::corner_error_name(arc.error())));
  return Json::object({{"created", "A" + std::to_string(arc->index)}});
}

// A count of copies: a whole number from `least` to the copy bound, `fallback` when absent.
Read<std::uint64_t> copy_count_arg(const Json* value, std::string_view key, std::uint64_t least,
                                   std::uint64_t fallback) {
  if (!value) return fallback;
  // The kind is tested first and the rest is short-circuited, so the value is read as an unsigned
  // number only when it is one. Both ends of the range are allowed: with least at 2, a count of 1
  // is refused and 2 is taken.
  if (record::kind_of(*value) != record::Kind::Unsigned || value->get<std::uint64_t>() < least ||
      value->get<std::uint64_t>() > doc::kMaxCopies)
    return Fail(std::string(key) +
                (i18n::ui_english() ? ": a whole number from " + std::to_string(least) + " to 10,000 expected, "
                                    : " : entier de " + std::to_string(least) + " a 10 000 attendu, ") +
                compact(*value));
  return value->get<std::uint64_t>();
}

Read<Json> circular(sketch::Sketch& s, const Json& args) {
  auto center = named_point(s, args, "center",
                            i18n::ui("center : point attendu (P<n>, origin, C0.center\u2026)",
                                     "center : point expected (P<n>, origin, C0.center\u2026)"));
  if (!center) return Fail(center.error());
  // The count includes the original, hence the minimum of 2; without one, four instances are made.
  auto read_count = copy_count_arg(arg_value(args, "count"), "count", 2, 4);
  if (!read_count) return Fail(read_count.error());
  const std::uint64_t count = *read_count;
  auto degrees = arg_number(args, "angle");
  if (!degrees) return Fail(degrees.error());
  // The argument is in degrees and the pattern takes radians: 90 becomes about 1.5708. Without an
  // angle the full turn is used.
  const double angle = *degrees ? **degrees * kDegree : kTurn;
  auto selection = grouped_items(s, args);
  if (!selection) return Fail(selection.error());
  sketch::circular_pattern(s, *selection, *center, count, angle, false);
  // Reports the added copies, not the instances: a count of 4 gives 3.
  return Json::object({{"copies", record::num_u(count > 1 ? count - 1 : 1)}});
}

Read<Json> rectangular(sketch::Sketch& s, const Json& args) {
  auto first = read_pattern_direction(args, "first");
  if (!first) return Fail(first.error());
  // Without a second direction the pattern is a single row: a count of 1 adds nothing, and the
  // direction is simply the first one turned a quarter turn to the left, (1, 0) becoming (0, 1).
  PatternStep second{{-first->direction.y, first->direction.x}, 1, 0.0};
  if (arg_value(args, "second")) {
    auto read = read_pattern_direction(args, "second");
    if (!read) return Fail(read.error());
    second = *read;
  }
  // Each count was already bounded by itself, but their product can still exceed the limit: 200 by
  // 100 makes 20,000 instances. The test comes before the pattern is built, so a refused request
  // leaves the sketch untouched.
  if (const std::uint64_t copies = first->count * second.count; copies > doc::kMaxCopies)
    return Fail(std::string(doc::too_many_copies_text(copies).ui()));
  auto selection = grouped_items(s, args);
  if (!selection) return Fail(selection.error());
  sketch::PatternGrid grid{first->direction, first->count, first->spacing,
                           second.direction, second.count, second.spacing};
  sketch::rectangular_pattern(s, *selection, grid, false);
  // The original is one of the instances, so 3 by 2 reports 5 copies. Holding each count to at
  // least 1 keeps the unsigned subtraction from wrapping round to a huge number.
  const std::uint64_t instances = std::max<std::uint64_t>(first->count, 1) * std::max<std::uint64_t>(second.count, 1);
  return Json::object({{"copies", record::num_u(instances - 1)}});
}

Read<Json> flags(sketch::Sketch& s, const Json& args, bool centerline) {
  const Json* on_arg = arg_value(args, "on");
  // A missing on, or one that is not a boolean, counts as true, so naming the items is enough to
  // set the flag.
  const bool on = on_arg && on_arg->is_boolean() ? on_arg->get<bool>() : true;
  auto refs = parse_sketch_refs(s, arg_value(args, "items"));
  if (!refs) return Fail(refs.error());
  const std::string op = centerline ? "centerline" : "construction";
  for (const SketchItemRef& ref : *refs) {
    if (const auto* l = std::get_if<item_ref::Line>(&ref)) {
      // The axes keep what they are.
      if (l->value == s.axes.first.index || l->value == s.axes.second.index || l->value >= s.lines.size()) continue;
      sketch::Line& line = s.lines[l->value];
      if (centerline) {
        line.centerline = on;
        // A line is never left by this edit as both a centerline and construction: switching one
        // on clears the other. Switching one off leaves the other as it was.
        if (on) line.construction = false;
      } else {
        line.construction = on;
        if (on) line.centerline = false;
      }
    } else if (const auto* c = std::get_if<item_ref::Circle>(&ref); c && !centerline && c->value < s.circles.size()) {
      s.circles[c->value].construction = on;
    } else if (const auto* a = std::get_if<item_ref::Arc>(&ref); a && !centerline && a->value < s.arcs.size()) {
      s.arcs[a->value].construction = on;
    } else {
      // Reached for points and splines, and also for circles and arcs under centerline, which only
      // lines can carry.
      return Fail(op + std::string(" : element non pris en charge ") +
                  sketch_ref_text(ref));
    }
  }
  // The result is keyed by the operation's name, for example construction with true, and gives the
  // state asked for rather than a count of changed items.
  return Json::object({{op, on}});
}

}  // namespace

// Names are matched exactly. The list in the error text repeats them by hand, so a new operation
// needs both a branch here and an entry there.
Read<Json> apply_sketch_edit(sketch::Sketch& s, std::string_view op, const Json& args) {
  if (op == "scale") return scale(s, args);
  if (op == "trim") return trim_or_extend(s, args, true);
  if (op == "extend") return trim_or_extend(s, args, false);
  if (op == "offset") return offset(s, args);
  if (op == "mirror") return mirror(s, args);
  if (op == "fillet") return corner(s, args, false);
  if (op == "chamfer") return corner(s, args, true);
  if (op == "circular_pattern") return circular(s, args);
  if (op == "rectangular_pattern") return rectangular(s, args);
  if (op == "construction") return flags(s, args, false);
  if (op == "centerline") return flags(s, args, true);
  return Fail(std::string(i18n::ui("operation inconnue : ", "unknown operation : ")) + std::string(op) +
              " (fillet, chamfer, trim, extend, offset, mirror, circular_pattern, rectangular_pattern, scale, "
              "construction, centerline)");
}

// Uses the same lookup as the edits, so an axis can be any reference; limiting it to a line is
// left to the caller, as mirror does.
Read<SketchItemRef> read_mirror_axis(const sketch::Sketch& s, const Json& args) { return named_item(s, args, "axis"); }

std::string corner_size_missing_error(std::string_view op) {
  return missing_argument_error(op == "chamfer" ? "distance" : "radius");
}

Read<PatternStep> read_pattern_direction(const Json& args, std::string_view key) {
  const Json* member = arg_value(args, key);
  if (!member) return Fail(missing_argument_error(key));
  const std::string name = std::string(key) + ".vector";
  // A member that is not an object has no vector to look up, so null is passed on under the full
  // name, such as first.vector, which is the name used for errors.
  auto vector = arg_point2(member->is_object() ? arg_value(*member, "vector") : nullptr, name);
  if (!vector) return Fail(vector.error());
  const double length = std::hypot(vector->x, vector->y);
  // Dividing before the test is harmless with IEEE doubles: a zero vector gives NaN, which the
  // next condition refuses together with infinite lengths. The vector (3, 4) has length 5 and
  // gives (0.6, 0.8), so its length has no influence on the spacing.
  const DVec2 unit{vector->x / length, vector->y / length};
  if (!(length > 0) || !std::isfinite(length) || !std::isfinite(unit.x) || !std::isfinite(unit.y))
    return Fail(std::string(key) + std::string(i18n::ui(".vector : direction nulle", ".vector : zero direction")));
  // The defaults are two instances set 10 apart.
  PatternStep step{unit, 2, 10.0};
  // A minimum of 1 is allowed, unlike in the circular pattern, because a grid may well have a
  // single row in one direction.
  auto count = copy_count_arg(arg_value(*member, "count"), std::string(key) + ".count", 1, 2);
  if (!count) return Fail(count.error());
  step.count = *count;
  // A spacing that is absent or not a number keeps the default and raises no error, unlike a bad
  // count.
  if (const Json* v = arg_value(*member, "spacing"); v && v->is_number()) step.spacing = v->get<double>();
  return step;
}

// Within each kind the references keep their order and their duplicates; only the order between
// kinds is lost.
sketch::SketchSelection group_sketch_refs(const std::vector<SketchItemRef>& refs) {
  sketch::SketchSelection out;
  for (const SketchItemRef& ref : refs)
    std::visit(
        [&](const auto& r) {
          using T = std::decay_t<decltype(r)>;
          // The last branch takes whatever is not named before it, which is the spline. An
          // alternative added to SketchItemRef would land among the splines unless it gets its own
          // branch.
          if constexpr (std::is_same_v<T, item_ref::Point>) out.points.push_back(r.value);
          else if constexpr (std::is_same_v<T, item_ref::Line>) out.lines.push_back(r.value);
          else if constexpr (std::is_same_v<T, item_ref::Circle>) out.circles.push_back(r.value);
          else if constexpr (std::is_same_v<T, item_ref::Arc>) out.arcs.push_back(r.value);
          else out.splines.push_back(r.value);
        },
        ref);
  return out;
}

namespace {

// Where each point before the edit stands after it. The edits keep every point at its index and append
// what they make; one that removed points renumbered the rest, and then no point is known to be itself.
std::vector<std::optional<std::uint64_t>> edit_point_map(const sketch::Sketch& before, const sketch::Sketch& after) {
  std::vector<std::optional<std::uint64_t>> map(before.points.size());
  // With 5 points before and 7 after, points 0 to 4 map to themselves. With 4 after, all five stay
  // empty, and no dimension that names a point can be carried over.
  if (after.points.size() >= before.points.size())
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = i;
  return map;
}

// The entities of a constraint before the edit as they are after it: its points through the point map,
// its curves where they still stand on the points they stood on; none when one of them did not survive.
std::optional<sketch::ConstraintEntities> carried_entities(const sketch::Sketch& before, const sketch::Sketch& after,
                                                           const std::vector<std::optional<std::uint64_t>>& points,
                                                           const sketch::ConstraintEntities& e) {
  const auto point = [&](std::uint64_t p) { return p < points.size() ? points[p] : std::nullopt; };
  // Compares an optional with an index, so a point that did not survive equals nothing and its
  // curve is given up too.
  const auto same_point = [&](sketch::PointId was, sketch::PointId is) { return point(was.index) == is.index; };
  // Only the point indexes are rewritten. Curves keep their numbers, since the checks below accept
  // a curve only if the same index still stands on the same points.
  sketch::ConstraintEntities out = e;
  for (std::uint64_t& p : out.points) {
    const auto to = point(p);
    if (!to) return std::nullopt;
    p = *to;
  }
  // Ends are compared in order, a with a and b with b, so a line whose ends were swapped counts as
  // another line. A line that trim moved to a new end point fails here as well.
  for (std::uint64_t l : e.lines)
    if (l >= before.lines.size() || l >= after.lines.size() || !same_point(before.lines[l].a, after.lines[l].a) ||
        !same_point(before.lines[l].b, after.lines[l].b))
      return std::nullopt;
  for (std::uint64_t c : e.circles)
    if (c >= before.circles.size() || c >= after.circles.size() ||
        !same_point(before.circles[c].center, after.circles[c].center))
      return std::nullopt;
  for (std::uint64_t a : e.arcs)
    if (a >= before.arcs.size() || a >= after.arcs.size() || !same_point(before.arcs[a].center, after.arcs[a].center))
      return std::nullopt;
  for (std::uint64_t k : e.ellipses)
    if (k >= before.ellipses.size() || k >= after.ellipses.size() ||
        !same_point(before.ellipses[k].center, after.ellipses[k].center))
      return std::nullopt;
  // Splines and conics are followed by index alone: it is enough that the index exists both before
  // and after.
  for (std::uint64_t k : e.splines)
    if (k >= before.splines.size() || k >= after.splines.size()) return std::nullopt;
  for (std::uint64_t k : e.conics)
    if (k >= before.conics.size() || k >= after.conics.size()) return std::nullopt;
  return out;
}

}  // namespace

// Matches constraints in two passes, exact texts first and changed dimensions second. The order
// matters: a changed dimension may claim only what no exact match has taken, or it could steal the
// place of an unchanged one.
sketch::ConstraintMap constraint_index_map(const sketch::Sketch& before, const sketch::Sketch& after) {
  // Each text keeps its positions in list order, so equal constraints pair up first with first. If
  // the texts are A, B, A before and A, A after, then 0 maps to 0, B finds nothing and 2 maps to
  // 1.
  std::map<std::string, std::deque<std::uint64_t>> queues;
  for (std::size_t i = 0; i < after.constraints.size(); ++i)
    queues[sketch::constraint_text_form(after.constraints[i])].push_back(i);
  sketch::ConstraintMap map(before.constraints.size());
  std::vector<bool> taken(after.constraints.size(), false);
  for (std::size_t i = 0; i < before.constraints.size(); ++i) {
    auto it = queues.find(sketch::constraint_text_form(before.constraints[i]));
    // Either the text no longer occurs or its copies are all used up; the entry stays empty for
    // the second pass.
    if (it == queues.end() || it->second.empty()) continue;
    map[i] = it->second.front();
    taken[it->second.front()] = true;
    it->second.pop_front();
  }
  // A dimension whose value the edit changed continues as the first one left of its kind on the same
  // entities carried through the edit, never as one that merely took its place in the list.
  const auto points = edit_point_map(before, after);
  for (std::size_t i = 0; i < before.constraints.size(); ++i) {
    const sketch::Constraint& c = before.constraints[i];
    // Geometric constraints have no value that could change, so one without an exact match counts
    // as gone.
    if (map[i] || !sketch::is_dimensional(c)) continue;
    const auto entities = carried_entities(before, after, points, sketch::constraint_entities(c));
    if (!entities) continue;
    // A candidate must be free, of the same variant alternative and on equal entities. If a length
    // on L0 goes from 10 to 20, the texts differ, but the new one still matches as long as L0 kept
    // its end points.
    for (std::size_t j = 0; j < after.constraints.size(); ++j)
      if (!taken[j] && after.constraints[j].index() == c.index() &&
          sketch::constraint_entities(after.constraints[j]) == *entities) {
        map[i] = j;
        taken[j] = true;
        break;
      }
  }
  // Entries still empty belong to constraints with no counterpart after the edit.
  return map;
}

}  // namespace vx::tools
