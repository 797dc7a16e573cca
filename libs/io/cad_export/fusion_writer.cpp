/*
 * Builds the text of a Python script that redraws a part in Fusion 360. write_fusion_script puts
 * the helper library first, then a build(b) function filled with notes, parameters and operations
 * in that order, every helper appending to the same output string. A sketch operation goes through
 * sketch_block, which writes points before the curves that name them, then dimensions and
 * constraints, then the closing finish call. Sketch entities are known in the script by a letter
 * and their model index, so the keys made here must match the references that script_dimension
 * returns.
 */
#include <algorithm>
#include <cmath>

#include "io/cad_export/cad_script_writers.hpp"
#include "io/cad_export/script_text.hpp"
#include "io/cad_export/sketch_emitters.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/model/model.hpp"

namespace vx::io {

namespace {

namespace k = sketch::kind;

// Names and expressions pass through here so that an apostrophe or line break inside them cannot
// end the Python literal early.
std::string ps(std::string_view text) { return python_string_literal(text); }
std::string pn(double v) { return python_number_text(v); }
std::string pp(const Vec3d& p) { return python_point_text(p); }
std::string pf(bool b) { return b ? "True" : "False"; }
// An absent expression becomes the bare word None, not a quoted string, so the script can tell it
// from a real expression.
std::string pe(const std::optional<std::string>& e) { return e ? ps(*e) : "None"; }
// Conics inside a sketch also use the letter K. The two do not meet, because sketch keys go to
// calls on b and conic keys to calls on s.
std::string sketch_key(std::uint32_t n) { return ps("K" + std::to_string(n)); }
// The result is already quoted: prefix P and index 3 give 'P3' with its quotes. Passing it through
// ps again would quote it twice.
std::string key(char prefix, std::uint64_t i) { return ps(std::string(1, prefix) + std::to_string(i)); }

// An empty vector gives "[]", which is still a valid Python list.
std::string point_list(const std::vector<Vec3d>& points) {
  std::string s = "[";
  for (std::size_t i = 0; i < points.size(); ++i) s += (i ? ", " : "") + pp(points[i]);
  return s + "]";
}

// The default branch covers YZ and also gives the function a return value on every path.
const char* base_name(BasePlane p) {
  switch (p) {
    case BasePlane::XY: return "XY";
    case BasePlane::XZ: return "XZ";
    default: return "YZ";
  }
}

// Tries the simplest plane first. A normal parallel to a base plane gives that base plane, or an
// offset of it when the origin lies off it; any other orientation is described by three points.
// With axes along X and Y, origin (0, 0, 5) is 5 away from XY and so takes the offset form.
std::string split_plane_expression(const export_op::Split& s) {
  if (const auto base = parallel_base_plane(cross3(s.plane_x, s.plane_y))) {
    // Only the origin's component along the normal counts, so an origin shifted within the plane,
    // such as (3, 4, 0) on XY, still selects the base plane. The tolerance absorbs rounding in the
    // dot product.
    if (std::abs(dot3(s.plane_origin, base_plane_normal(*base))) < 1e-9)
      return "b.base_plane(" + ps(base_name(*base)) + ")";
    return "b.offset_plane(" + ps(base_name(*base)) + ", " + pp(s.plane_origin) + ")";
  }
  // The three points are the origin and one point 10 axis lengths along each direction. The axes
  // must not be parallel, or the points would lie on one line and define no plane.
  return "b.points_plane(" + pp(s.plane_origin) + ", " + pp(add3(s.plane_origin, mul3(s.plane_x, 10))) + ", " +
         pp(add3(s.plane_origin, mul3(s.plane_y, 10))) + ")";
}

// Circles and arcs are numbered separately, so the letter is what tells circle 2 ('C2') from arc 2
// ('A2').
std::string round_key(const sketch::Round& r) {
  if (const auto* c = std::get_if<sketch::round_ref::Circle>(&r)) return key('C', c->value.index);
  return key('A', std::get<sketch::round_ref::Arc>(r).value.index);
}

// Tells relation_of that a point is already an end of the line, in which case the incidence needs
// no constraint. A line index out of range answers false.
bool point_ends_line(const sketch::Sketch& s, sketch::PointId p, sketch::LineId l) {
  return l.index < s.lines.size() && (s.lines[l.index].a == p || s.lines[l.index].b == p);
}

// Looks for the ArcEndpoint constraint that ties the point to the arc. This is a linear scan of
// all constraints, repeated for each PointOnArc that is translated.
bool point_ends_arc(const sketch::Sketch& s, sketch::PointId p, sketch::ArcId a) {
  for (const auto& c : s.constraints)
    if (const auto* e = std::get_if<k::ArcEndpoint>(&c); e && e->p == p && e->a == a) return true;
  return false;
}

// The relation word and keys of a geometric constraint; none when it writes nothing, and the word
// empty when the library cannot take it.
struct Relation {
  std::string word;
  // Each entry is a quoted literal, in argument order, ready to be pasted after the relation word.
  std::vector<std::string> keys;
};
// The two ways of writing nothing differ: nullopt means the drawn geometry already carries the
// relation, while an empty word makes sketch_block count the constraint as skipped. Kinds not
// listed, dimension kinds included, fall to the last branch, so a newly added kind still compiles
// and shows up only in that count.
std::optional<Relation> relation_of(const sketch::Sketch& s, const sketch::Constraint& c) {
  return std::visit(
      [&](const auto& x) -> std::optional<Relation> {
        using T = std::decay_t<decltype(x)>;
        const auto P = [](sketch::PointId p) { return key('P', p.index); };
        const auto L = [](sketch::LineId l) { return key('L', l.index); };
        const auto C = [](sketch::CircleId v) { return key('C', v.index); };
        const auto A = [](sketch::ArcId v) { return key('A', v.index); };
        if constexpr (std::is_same_v<T, k::Coincident>) return Relation{"coincident", {P(x.p), P(x.q)}};
        else if constexpr (std::is_same_v<T, k::Horizontal>) return Relation{"horizontal", {L(x.l)}};
        else if constexpr (std::is_same_v<T, k::Vertical>) return Relation{"vertical", {L(x.l)}};
        else if constexpr (std::is_same_v<T, k::HorizontalPoints>) return Relation{"hpoints", {P(x.p), P(x.q)}};
        else if constexpr (std::is_same_v<T, k::VerticalPoints>) return Relation{"vpoints", {P(x.p), P(x.q)}};
        else if constexpr (std::is_same_v<T, k::PointOnLine>) {
          // The line call already names this point as one of its ends, so the relation holds
          // without being written.
          if (point_ends_line(s, x.p, x.l)) return std::nullopt;
          return Relation{"coincident", {P(x.p), L(x.l)}};
        } else if constexpr (std::is_same_v<T, k::Parallel>) return Relation{"parallel", {L(x.l1), L(x.l2)}};
        else if constexpr (std::is_same_v<T, k::Perpendicular>) return Relation{"perpendicular", {L(x.l1), L(x.l2)}};
        else if constexpr (std::is_same_v<T, k::Collinear>) return Relation{"collinear", {L(x.l1), L(x.l2)}};
        else if constexpr (std::is_same_v<T, k::EqualLength>) return Relation{"equal", {L(x.l1), L(x.l2)}};
        else if constexpr (std::is_same_v<T, k::EqualRadius>) return Relation{"equal", {C(x.c1), C(x.c2)}};
        else if constexpr (std::is_same_v<T, k::PointOnCircle>) return Relation{"coincident", {P(x.p), C(x.c)}};
        else if constexpr (std::is_same_v<T, k::ConcentricPointCircle>) {
          // The relation is expressed between two points, so the circle must be looked up to find
          // its centre. A bad circle index is reported as skipped instead of being read.
          if (x.c.index >= s.circles.size()) return Relation{"", {}};
          return Relation{"coincident", {P(x.p), P(s.circles[x.c.index].center)}};
        } else if constexpr (std::is_same_v<T, k::ConcentricCircles>) return Relation{"concentric", {C(x.c1), C(x.c2)}};
        else if constexpr (std::is_same_v<T, k::Tangent>) return Relation{"tangent", {C(x.c), L(x.l)}};
        else if constexpr (std::is_same_v<T, k::Midpoint>) return Relation{"midpoint", {P(x.p), L(x.l)}};
        else if constexpr (std::is_same_v<T, k::Symmetric>) return Relation{"symmetric", {P(x.p), P(x.q), L(x.l)}};
        else if constexpr (std::is_same_v<T, k::TangentCircles>) return Relation{"tangent", {C(x.c1), C(x.c2)}};
        else if constexpr (std::is_same_v<T, k::PointOnArc>) {
          // As with lines, the arc call receives its end points by key, so a point that ends the
          // arc lies on it already.
          if (point_ends_arc(s, x.p, x.a)) return std::nullopt;
          return Relation{"coincident", {P(x.p), A(x.a)}};
        } else if constexpr (std::is_same_v<T, k::PointOnSpline>) return Relation{"coincident", {P(x.p), key('S', x.s.index)}};
        else if constexpr (std::is_same_v<T, k::ArcEndpoint>) return std::nullopt;
        else if constexpr (std::is_same_v<T, k::ArcTangent>) return Relation{"tangent", {A(x.a), L(x.l)}};
        else if constexpr (std::is_same_v<T, k::TangentRounds>) return Relation{"tangent", {round_key(x.r1), round_key(x.r2)}};
        else if constexpr (std::is_same_v<T, k::TangentRoundLine>) return Relation{"tangent", {round_key(x.r), L(x.l)}};
        else if constexpr (std::is_same_v<T, k::EqualRounds>) return Relation{"equal", {round_key(x.r1), round_key(x.r2)}};
        else if constexpr (std::is_same_v<T, k::ConcentricRounds>) return Relation{"concentric", {round_key(x.r1), round_key(x.r2)}};
        else if constexpr (std::is_same_v<T, k::MidpointArc>) return Relation{"midpoint", {P(x.p), A(x.a)}};
        else if constexpr (std::is_same_v<T, k::PointOnEllipse>) return Relation{"coincident", {P(x.p), key('E', x.e.index)}};
        else if constexpr (std::is_same_v<T, k::EqualEllipses>) return Relation{"equal", {key('E', x.e1.index), key('E', x.e2.index)}};
        else if constexpr (std::is_same_v<T, k::SplineTangent>) return Relation{"tangent", {key('S', x.s.index), L(x.l)}};
        else if constexpr (std::is_same_v<T, k::SplineTangentRound>) return Relation{"tangent", {key('S', x.s.index), round_key(x.r)}};
        else if constexpr (std::is_same_v<T, k::PointOnConic>) return Relation{"coincident", {P(x.p), key('K', x.k.index)}};
        else if constexpr (std::is_same_v<T, k::TangentAt>) return Relation{"tangent", {round_key(x.r1), round_key(x.r2)}};
        else return Relation{"", {}};
      },
      c);
}

// Appends one complete sketch. Each sketch rebinds the Python variable s, so all its calls must
// stay between its own b.sketch line and its s.finish line, with no other sketch in between.
void sketch_block(std::string& out, const SketchExport& se) {
  const sketch::Sketch& s = se.sketch;
  const SketchFrame f = frame_of(se);
  // The sign follows the order of the axes, x then y. The vector has unit length only if the axes
  // are perpendicular unit vectors.
  const Vec3d n = cross3(se.x_axis, se.y_axis);
  // Points 10 axis lengths from the origin pass the sketch's orientation to the plane calls as
  // positions, which they take together with the origin.
  const Vec3d ox = add3(se.origin, mul3(se.x_axis, 10)), oy = add3(se.origin, mul3(se.y_axis, 10));
  const std::string plane = std::visit(
      [&](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, script_plane::Base>) {
          return "b.base_plane(" + ps(base_name(p.plane)) + ")";
        } else if constexpr (std::is_same_v<T, script_plane::OffsetBase>) {
          return "b.offset_plane(" + ps(base_name(p.plane)) + ", " + pp(se.origin) + ")";
        } else if constexpr (std::is_same_v<T, script_plane::Face>) {
          return "b.face_plane(" + pp(p.point) + ", " + pp(n) + ", " + pp(se.origin) + ", " + pp(ox) + ", " + pp(oy) + ")";
        } else if constexpr (std::is_same_v<T, script_plane::General>) {
          return "b.points_plane(" + pp(se.origin) + ", " + pp(ox) + ", " + pp(oy) + ")";
        } else {
          // The remaining plane type depends on another sketch, named by the same form of key that
          // the other sketch passes to its own b.sketch call.
          return "b.normal_plane(" + sketch_key(p.path_sketch) + ", " + pp(se.origin) + ", " + pp(n) + ", " + pp(ox) +
                 ", " + pp(oy) + ")";
        }
      },
      se.plane);
  // The key made from se.index has the form that extrude, revolve and sweep lines use to name a
  // sketch. The axes are passed besides the plane because a plane alone does not fix the
  // directions of x and y.
  out += "    s = b.sketch(" + sketch_key(se.index) + ", " + ps(se.name) + ", " + plane + ", " + pp(se.x_axis) + ", " +
         pp(se.y_axis) + ")\n";

  // The b ends of the two axis lines are written as fixed, like the origin, whatever their own
  // flag says. The index checks let a sketch without valid axes through with nothing marked.
  std::vector<bool> axis_end(s.points.size(), false);
  for (auto axis : {s.axes.first.index, s.axes.second.index})
    if (axis < s.lines.size() && s.lines[axis].b.index < axis_end.size()) axis_end[s.lines[axis].b.index] = true;
  // Points come before all curves because the curves name them by key. The list may have gaps, but
  // it holds both ends of every line drawn below, as both lists apply the same test to the axis
  // lines.
  for (std::uint64_t p : drawn_sketch_points(se)) {
    // Indexing needs no check here: drawn_sketch_points returns only indices below
    // s.points.size(), and axis_end has that same size.
    const bool fixed = s.points[p].fixed || p == s.origin.index || axis_end[p];
    out += "    s.point(" + key('P', p) + ", " + pp(sketch_point_in_model(f, s, p)) + ", " + pf(fixed) + ")\n";
  }
  for (std::uint64_t i : drawn_sketch_lines(s)) {
    const auto& l = s.lines[i];
    // An axis line appears in this list only when a constraint names it. It is then forced to
    // construction so that it serves as a reference and does not bound a profile.
    const bool axis = i == s.axes.first.index || i == s.axes.second.index;
    out += "    s.line(" + key('L', i) + ", " + key('P', l.a.index) + ", " + key('P', l.b.index) + ", " +
           pf(l.construction || axis) + ", " + pf(l.centerline) + ")\n";
  }
  // These lines are given in model coordinates and are not among s.lines, so they bring their own
  // fixed end points. A line named axis0 gets the points axis0a and axis0b, and is written as both
  // construction and centerline.
  for (const AxisLine& a : se.axis_lines) {
    out += "    s.point(" + ps(a.name + "a") + ", " + pp(a.start) + ", True)\n";
    out += "    s.point(" + ps(a.name + "b") + ", " + pp(a.end) + ", True)\n";
    out += "    s.line(" + ps(a.name) + ", " + ps(a.name + "a") + ", " + ps(a.name + "b") + ", True, True)\n";
  }
  for (std::size_t i = 0; i < s.circles.size(); ++i) {
    const auto& c = s.circles[i];
    out += "    s.circle(" + key('C', i) + ", " + key('P', c.center.index) + ", " + pn(c.radius) + ", " +
           pf(c.construction) + ")\n";
  }
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    // The positions go along with the point keys because an end without a bound point is written
    // as None and then only its position describes it. The middle position settles which of the
    // two arcs between the ends is meant.
    const auto p = arc_script_points(se, i);
    const auto start = arc_end_point_index(s, i, false), end = arc_end_point_index(s, i, true);
    out += "    s.arc(" + key('A', i) + ", " + key('P', s.arcs[i].center.index) + ", " +
           python_point_name(start) + ", " + python_point_name(end) + ", " + pp(p.start) + ", " +
           pp(p.mid) + ", " + pp(p.end) + ", " + pf(s.arcs[i].construction) + ")\n";
  }
  // Maps polyline points from the sketch plane to model space. The brackets are left to the
  // caller, so an empty polyline ends up as an empty list.
  const auto samples = [&](const std::vector<sketch::DVec2>& pts) {
    std::string list;
    for (std::size_t i = 0; i < pts.size(); ++i) list += (i ? ", " : "") + pp(plane_point_in_model(f, pts[i].x, pts[i].y));
    return list;
  };
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    const auto& e = s.ellipses[i];
    // The ellipse call has no argument for ends, so an ellipse that has them is written as sampled
    // points instead. It keeps its E key either way, and constraints can name it without knowing
    // which form was used.
    if (e.ends) {
      out += "    s.sampled(" + key('E', i) + ", [" + samples(sketch::ellipse_polyline(s, sketch::EllipseId{i}, 32)) +
             "], " + pf(e.construction) + ")\n";
    } else {
      const auto p = ellipse_script_points(se, i);
      out += "    s.ellipse(" + key('E', i) + ", " + key('P', e.center.index) + ", " + pp(p.major) + ", " + pp(p.minor) +
             ", " + pf(e.construction) + ")\n";
    }
  }
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    const auto& sp = s.splines[i];
    std::string keys;
    // A spline passes keys, not positions, so it shares the sketch points written earlier and
    // follows them when they move.
    for (std::size_t j = 0; j < sp.points.size(); ++j) keys += (j ? ", " : "") + key('P', sp.points[j].index);
    out += "    s.spline(" + key('S', i) + ", [" + keys + "], " + pf(sp.control) + ", " + std::to_string(sp.degree) +
           ", " + pf(sp.closed) + ", " + pf(sp.construction) + ")\n";
  }
  // Conics are written as sampled points in every case, under the same K key that PointOnConic
  // uses.
  for (std::size_t i = 0; i < s.conics.size(); ++i)
    out += "    s.sampled(" + key('K', i) + ", [" + samples(sketch::conic_polyline(s, sketch::ConicId{i}, 24)) + "], " +
           pf(s.conics[i].construction) + ")\n";
  // One problem line covers the whole sketch, however many texts it holds.
  if (!s.texts.empty()) out += "    b.problem(" + ps(se.name + " : textes non repris") + ")\n";
  // Constraints come after the geometry because they name it by key. The loop index also finds the
  // expression in dimension_expressions, so reordering s.constraints without that map would attach
  // expressions to the wrong dimensions. Driven constraints are not written, although they do
  // influence which points and lines are drawn.
  for (std::size_t i = 0; i < s.constraints.size(); ++i) {
    const sketch::Constraint& c = s.constraints[i];
    // The dimension form is tried first. A dimension that names a missing entity gives none here
    // and falls through to the skipped count below.
    if (const auto d = script_dimension(se, c)) {
      std::string keys;
      for (std::size_t j = 0; j < d->references.size(); ++j) keys += (j ? ", " : "") + ps(d->references[j]);
      const auto it = se.dimension_expressions.find(i);
      // script_dimension_value returns angles in degrees and other values unchanged, so the unit
      // has to switch on the same test. The number is written even when an expression exists.
      const bool angle = std::holds_alternative<k::Angle>(c);
      out += "    s.dimension(" + ps(d->kind) + ", [" + keys + "], " + pp(d->text_position) + ", " +
             (it == se.dimension_expressions.end() ? "None" : ps(it->second)) + ", " +
             pn(script_dimension_value(s, c)) + ", " + ps(angle ? "deg" : "mm") + ")\n";
      continue;
    }
    const auto r = relation_of(s, c);
    // Nothing is lost in this case, so the skipped counter stays as it is.
    if (!r) continue;
    // The compile-time test asks whether the constraint type has a value member v. A constraint
    // with a value that reaches this point could not be written as a dimension, and writing it as
    // a plain relation would drop the value silently, so it is counted instead.
    if (r->word.empty() || std::visit([](const auto& x) { if constexpr (requires { x.v; }) return true; else return false; }, c)) {
      out += "    s.skipped += 1\n";
      continue;
    }
    std::string keys;
    // Each key brings its own leading comma, since the relation word always stands before it.
    for (const std::string& k2 : r->keys) keys += ", " + k2;
    out += "    s.constrain(" + ps(r->word) + keys + ")\n";
  }
  out += "    s.finish()\n";
}

// Appends the lines of one operation, chosen by its exact type. The last branch treats whatever is
// not named above it as a move, so a new operation type without the fields of a move fails to
// compile there until it gets its own branch.
void operation_lines(std::string& out, const ExportOperation& op) {
  std::visit(
      [&](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, export_op::Sketch>) {
          if (o.sketch) sketch_block(out, *o.sketch);
        } else if constexpr (std::is_same_v<T, export_op::Extrude>) {
          std::string tail;
          // The second depth is written only when it is above zero or has an expression; otherwise
          // the call is two arguments shorter. An expression counts even if its present value is
          // 0.
          if (o.depth2 > 0 || o.depth2_expression) tail = ", " + pe(o.depth2_expression) + ", " + pn(o.depth2);
          out += "    b.extrude(" + ps(o.name) + ", " + sketch_key(o.sketch) + ", " + pe(o.depth_expression) + ", " +
                 pn(o.depth) + ", " + pp(o.direction) + ", " + pf(o.symmetric) + ", " + ps(o.operation) + tail + ")\n";
        } else if constexpr (std::is_same_v<T, export_op::Revolve>) {
          out += "    b.revolve(" + ps(o.name) + ", " + sketch_key(o.sketch) + ", " + ps(o.axis) + ", " +
                 pe(o.angle_expression) + ", " + pn(o.angle) + ", " + ps(o.operation) + ")\n";
        } else if constexpr (std::is_same_v<T, export_op::FilletOrChamfer>) {
          // Absent edges give None while an empty selection gives [], so the script can tell the
          // two apart.
          out += std::string("    b.") + (o.chamfer ? "chamfer(" : "fillet(") + ps(o.name) + ", " +
                 (o.edges ? point_list(*o.edges) : "None") + ", " + pe(o.value_expression) + ", " + pn(o.value) + ")\n";
        } else if constexpr (std::is_same_v<T, export_op::Shell>) {
          out += "    b.shell(" + ps(o.name) + ", " + point_list(o.faces) + ", " + pe(o.thickness_expression) + ", " +
                 pn(o.thickness) + ")\n";
        } else if constexpr (std::is_same_v<T, export_op::Sweep>) {
          out += "    b.sweep(" + ps(o.name) + ", " + sketch_key(o.profile_sketch) + ", " + sketch_key(o.path_sketch) +
                 ", " + ps(o.operation) + ")\n";
        } else if constexpr (std::is_same_v<T, export_op::Coil>) {
          // No geometry is written for a coil; its only trace in the script is this problem line
          // with its name.
          out += "    b.problem(" + ps(o.name + " : spire non reprise dans Fusion 360 (cercle de l'helice dessine)") + ")\n";
        } else if constexpr (std::is_same_v<T, export_op::Split>) {
          // The point marks the side to take away, and None stands for a split that removes
          // neither side.
          out += "    b.split(" + ps(o.name) + ", " + split_plane_expression(o) + ", " +
                 (o.remove_side ? pp(o.removed_point) : "None") + ")\n";
        } else if constexpr (std::is_same_v<T, export_op::RemoveBodies>) {
          // Bodies are designated by points in model space, as are the edges and faces above,
          // because the script has no keys for them.
          out += "    b.remove(" + ps(o.name) + ", " + point_list(o.bodies) + ")\n";
        } else {
          out += "    b.move(" + ps(o.name) + ", " + pp(o.translation) + ", " + pp(o.axis_point) + ", " +
                 pp(o.axis_direction) + ", " + pn(o.angle) + ", " + pf(o.copy) + ", " + point_list(o.bodies) + ")\n";
        }
      },
      op);
}

}  // namespace

// Returns the script as text and writes no file. The body of build is valid Python even for an
// empty export, because the return line is always there.
std::string write_fusion_script(const CadExport& x) {
  std::string out = "# -*- coding: utf-8 -*-\n";
  out += fusion_script_library();
  out += "\n\nPART_NAME = " + ps(x.part_name) + "\n\n\n";
  out += "def build(b):\n";
  for (const std::string& note : x.notes) out += "    b.problem(" + ps(note) + ")\n";
  // Parameters come before the operations, whose expressions may refer to them by name.
  for (const ExportParameter& p : x.parameters)
    out += "    b.parameter(" + ps(p.name) + ", " + ps(p.expression) + ", " + ps(p.unit) + ", " + pn(p.value) + ")\n";
  // Operations keep their order in the export, since later ones name earlier sketches and act on
  // the bodies built so far.
  for (const ExportOperation& op : x.operations) operation_lines(out, op);
  out += "    return b\n";
  return out;
}

}  // namespace vx::io
