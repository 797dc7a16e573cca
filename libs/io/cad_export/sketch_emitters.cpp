/*
 * Works out the sketch geometry that the script writers need: positions in model space, which
 * points and lines to draw, and the references, text position and value of each dimension.
 * Calculations run in the sketch's own 2D coordinates, and a SketchFrame carries the result into
 * the model as the last step. References are unquoted keys, a letter and an index, and must agree
 * with the keys under which the writer draws the entities. The closing functions go the other way
 * and add simple outlines to a sketch.
 */
#include "io/cad_export/sketch_emitters.hpp"

#include <algorithm>
#include <cmath>

#include "io/cad_export/script_text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/residuals.hpp"

namespace vx::io {

namespace {

namespace k = sketch::kind;
constexpr double pi = 3.141592653589793;

struct P2 {
  double x = 0, y = 0;
};

bool has_point(const sketch::Sketch& s, std::uint64_t i) { return i < s.points.size(); }
// A missing point reads as (0, 0). Callers that must tell that from a real point at the origin
// check has_point first.
P2 pos(const sketch::Sketch& s, std::uint64_t i) {
  if (!has_point(s, i)) return {};
  return {s.points[i].pos.x, s.points[i].pos.y};
}

// Where a dimension of the segment P->Q writes its text: off the midpoint along the left normal.
P2 offset_normal_position(P2 p, P2 q) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double l = std::hypot(dx, dy);
  P2 n{0, 0};
  // Coincident ends have no normal, and dividing by their zero length would give NaN. The normal
  // then stays zero and the text lands on the shared point.
  if (l != 0 && std::isfinite(l)) n = {-dy / l, dx / l};
  // The gap is 15 percent of the length but at least 2. From (0, 0) to (40, 0) it is 6, which puts
  // the text at (20, 6); a length of 10 would give 1.5 and is raised to 2.
  const double off = std::max(0.15 * l, 2.0);
  // An infinite or NaN length cannot be scaled, so the plain midpoint is used.
  if (!std::isfinite(off)) return {(p.x + q.x) / 2, (p.y + q.y) / 2};
  return {(p.x + q.x) / 2 + off * n.x, (p.y + q.y) / 2 + off * n.y};
}

// Gives the bare key without quotes; quoting is left to the code that writes the script.
std::string key(char prefix, std::uint64_t i) { return std::string(1, prefix) + std::to_string(i); }

// Must hold before round_circle is called, which indexes circles and arcs without a check of its
// own.
bool round_ok(const sketch::Sketch& s, const sketch::Round& r) {
  if (const auto* c = std::get_if<sketch::round_ref::Circle>(&r))
    return c->value.index < s.circles.size() && has_point(s, s.circles[c->value.index].center.index);
  const auto& a = std::get<sketch::round_ref::Arc>(r);
  return a.value.index < s.arcs.size() && has_point(s, s.arcs[a.value.index].center.index);
}
std::string round_key(const sketch::Round& r) {
  if (const auto* c = std::get_if<sketch::round_ref::Circle>(&r)) return key('C', c->value.index);
  return key('A', std::get<sketch::round_ref::Arc>(r).value.index);
}
// Reduces a circle or an arc to a centre and radius, so the caller need not know which of the two
// it was given.
std::pair<P2, double> round_circle(const sketch::Sketch& s, const sketch::Round& r) {
  if (const auto* c = std::get_if<sketch::round_ref::Circle>(&r)) {
    const auto& circle = s.circles[c->value.index];
    return {pos(s, circle.center.index), circle.radius};
  }
  const auto& arc = s.arcs[std::get<sketch::round_ref::Arc>(r).value.index];
  return {pos(s, arc.center.index), arc.radius};
}

// Both end points are checked as well as the line, because callers go on to read the line and its
// ends directly.
bool line_ok(const sketch::Sketch& s, sketch::LineId l) {
  return l.index < s.lines.size() && has_point(s, s.lines[l.index].a.index) && has_point(s, s.lines[l.index].b.index);
}

}  // namespace

// Has no parentheses, unlike the Python form, so the three numbers can stand as separate arguments
// in a VBA call.
std::string vba_point_text(const Vec3d& p) {
  return vba_number_text(p[0]) + ", " + vba_number_text(p[1]) + ", " + vba_number_text(p[2]);
}

std::string python_point_text(const Vec3d& p) {
  return "(" + python_number_text(p[0]) + ", " + python_number_text(p[1]) + ", " + python_number_text(p[2]) + ")";
}

// Computes origin + x * x_axis + y * y_axis. With origin (0, 0, 5) and axes along X and Y, the
// sketch point (2, 3) becomes (2, 3, 5).
Vec3d plane_point_in_model(const SketchFrame& f, double x, double y) {
  return add3(f.origin, add3(mul3(f.x_axis, x), mul3(f.y_axis, y)));
}

Vec3d sketch_point_in_model(const SketchFrame& f, const sketch::Sketch& s, std::uint64_t point) {
  const P2 p = pos(s, point);
  return plane_point_in_model(f, p.x, p.y);
}

ArcScriptPoints arc_script_points(const SketchExport& s, std::size_t arc) {
  const SketchFrame f = frame_of(s);
  // A bad index collapses all three points onto the frame origin instead of failing.
  if (arc >= s.sketch.arcs.size()) return {f.origin, f.origin, f.origin};
  const auto& a = s.sketch.arcs[arc];
  const P2 c = pos(s.sketch, a.center.index);
  const auto at = [&](double t) { return plane_point_in_model(f, c.x + a.radius * std::cos(t), c.y + a.radius * std::sin(t)); };
  // The middle is taken at the mean of the two angles, so the end must be counted onward from the
  // start. In degrees, 350 to 370 gives 360, which is on the arc, while 350 to 10 would give 180,
  // on the opposite side.
  return {at(a.start), at((a.start + a.end) / 2), at(a.end)};
}

// The end of the major axis is a sketch point, but the minor axis is only a length. Its end is
// found by turning the unit major direction a quarter turn to the left and scaling it: centre (0,
// 0), major point (5, 0) and minor 3 give (0, 3).
EllipseScriptPoints ellipse_script_points(const SketchExport& s, std::size_t ellipse) {
  const SketchFrame f = frame_of(s);
  if (ellipse >= s.sketch.ellipses.size()) return {f.origin, f.origin};
  const auto& e = s.sketch.ellipses[ellipse];
  const P2 c = pos(s.sketch, e.center.index), m = pos(s.sketch, e.major.index);
  const double dx = m.x - c.x, dy = m.y - c.y, l = std::hypot(dx, dy);
  P2 u{0, 0};
  // If the major point sits on the centre, the direction stays zero and the minor point falls on
  // the centre as well, with no division by zero.
  if (l != 0 && std::isfinite(l)) u = {dx / l, dy / l};
  return {plane_point_in_model(f, m.x, m.y), plane_point_in_model(f, c.x + e.minor * -u.y, c.y + e.minor * u.x)};
}

namespace {

// Marks every entity the constraints (driving and driven) name.
void constraint_marks(const sketch::Sketch& s, std::vector<bool>& points, std::vector<bool>& lines) {
  // Only sets marks and never clears them, so a caller may add its own marks afterwards. Indices
  // beyond the arrays are ignored.
  const auto mark = [&](const sketch::Constraint& c) {
    const auto e = sketch::constraint_entities(c);
    for (auto p : e.points)
      if (p < points.size()) points[p] = true;
    for (auto l : e.lines)
      if (l < lines.size()) lines[l] = true;
  };
  for (const auto& c : s.constraints) mark(c);
  for (const auto& c : s.driven) mark(c);
}

}  // namespace

// Returns point indices in ascending order. Every point is drawn, even one that nothing uses,
// except the origin and the b ends of the axis lines, which are drawn only when a constraint or a
// drawn curve needs them.
std::vector<std::uint64_t> drawn_sketch_points(const SketchExport& se) {
  const sketch::Sketch& s = se.sketch;
  std::vector<bool> marked(s.points.size(), false), lines_used(s.lines.size(), false);
  constraint_marks(s, marked, lines_used);
  const auto mark = [&](std::uint64_t p) {
    if (p < marked.size()) marked[p] = true;
  };
  const std::uint64_t ax = s.axes.first.index, ay = s.axes.second.index;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    // This test has to agree with the one in drawn_sketch_lines. If an axis line were drawn there
    // but passed over here, it could name an end point that the script never created.
    if ((i == ax || i == ay) && !lines_used[i]) continue;
    mark(s.lines[i].a.index);
    mark(s.lines[i].b.index);
  }
  for (const auto& c : s.circles) mark(c.center.index);
  for (const auto& a : s.arcs) mark(a.center.index);
  for (const auto& c : s.constraints)
    if (const auto* e = std::get_if<k::ArcEndpoint>(&c)) mark(e->p.index);
  for (const auto& e : s.ellipses) mark(e.center.index);
  for (const auto& sp : s.splines)
    for (auto p : sp.points) mark(p.index);
  // Exclusion only drops points that were left unmarked: a line starting at the origin still gets
  // the origin drawn.
  std::vector<bool> excluded(s.points.size(), false);
  if (s.origin.index < excluded.size()) excluded[s.origin.index] = true;
  for (std::uint64_t axis : {ax, ay})
    if (axis < s.lines.size() && s.lines[axis].b.index < excluded.size()) excluded[s.lines[axis].b.index] = true;
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < s.points.size(); ++i)
    if (marked[i] || !excluded[i]) out.push_back(i);
  return out;
}

// The result holds original line indices and may have gaps where an unused axis was left out. Keys
// must be made from these values, not from positions in the list.
std::vector<std::uint64_t> drawn_sketch_lines(const sketch::Sketch& s) {
  std::vector<bool> points(s.points.size(), false), lines_used(s.lines.size(), false);
  constraint_marks(s, points, lines_used);
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const bool axis = i == s.axes.first.index || i == s.axes.second.index;
    if (axis && !lines_used[i]) continue;
    out.push_back(i);
  }
  return out;
}

// Gives nullopt both when no point is bound to that end of the arc and when the bound index is out
// of range, so a returned index can be used on s.points directly.
std::optional<std::uint64_t> arc_end_point_index(const sketch::Sketch& s, std::size_t arc, bool end) {
  const auto p = sketch::arc_end_point(s, sketch::ArcId{arc}, end ? sketch::ArcEnd::End : sketch::ArcEnd::Start);
  if (!p || p->index >= s.points.size()) return std::nullopt;
  return p->index;
}

// Converts the stored angle to the one between the lines as the corner sees them, in degrees from
// 0 to 180. With a stored 60 degrees and equal senses, q is 120 and the result 60; with opposite
// senses theta becomes 240, q is 300 and the result 120. The sign of the stored angle drops out,
// and a constraint of another kind gives 0.
double angle_dimension_value(const sketch::Sketch& s, const sketch::Constraint& c) {
  const auto* a = std::get_if<k::Angle>(&c);
  if (!a) return 0.0;
  const auto corner = sketch::angle_corner(s, a->l1, a->l2);
  double theta = a->v;
  if (corner.sense1 * corner.sense2 < 0) theta += pi;
  double q = std::fmod(pi - theta, 2 * pi);
  // fmod keeps the sign of its first argument, so a negative remainder is moved up by one full
  // turn to bring q into a single range.
  if (q < 0) q += 2 * pi;
  return std::abs(pi - q) * 180.0 / pi;
}

// Angles must take the branch above because their stored radians are not what a dimension shows.
// Other kinds return their v unchanged, and kinds without one return 0.
double script_dimension_value(const sketch::Sketch& s, const sketch::Constraint& c) {
  if (std::holds_alternative<k::Angle>(c)) return angle_dimension_value(s, c);
  return std::visit(
      [](const auto& x) -> double {
        if constexpr (requires { x.v; }) return x.v;
        return 0.0;
      },
      c);
}

// Gives nullopt both for constraints that are not dimensions and for dimensions that name a
// missing entity, and the caller cannot tell the two apart. The order of the references is part of
// the result: an offset or lineardiameter to a point lists the line first and the point second.
std::optional<ScriptDimension> script_dimension(const SketchExport& se, const sketch::Constraint& c) {
  const sketch::Sketch& s = se.sketch;
  const SketchFrame f = frame_of(se);
  const auto model = [&](P2 p) { return plane_point_in_model(f, p.x, p.y); };
  // Shared by the three point-to-point distances, which differ only in the kind word. The text
  // follows the slanted segment even for horizontal and vertical ones.
  const auto two_points = [&](sketch::PointId a, sketch::PointId b, const char* kind) -> std::optional<ScriptDimension> {
    if (!has_point(s, a.index) || !has_point(s, b.index)) return std::nullopt;
    return ScriptDimension{{key('P', a.index), key('P', b.index)}, kind,
                           model(offset_normal_position(pos(s, a.index), pos(s, b.index)))};
  };
  const auto radius_at = [&](sketch::CircleId ci, const char* kind) -> std::optional<ScriptDimension> {
    if (ci.index >= s.circles.size() || !has_point(s, s.circles[ci.index].center.index)) return std::nullopt;
    const auto& circle = s.circles[ci.index];
    const P2 ctr = pos(s, circle.center.index);
    // Puts the text on the 45 degree diagonal at 1.3 radii from the centre, just outside the
    // circle. For radius 10, d is about 9.19 on each axis, which is 13 from the centre.
    const double d = 1.3 * circle.radius * 0.7071067811865475;
    return ScriptDimension{{key('C', ci.index)}, kind, model({ctr.x + d, ctr.y + d})};
  };
  const auto ellipse_at = [&](sketch::EllipseId e, const char* kind) -> std::optional<ScriptDimension> {
    if (e.index >= s.ellipses.size() || !has_point(s, s.ellipses[e.index].center.index)) return std::nullopt;
    return ScriptDimension{{key('E', e.index)}, kind, model(pos(s, s.ellipses[e.index].center.index))};
  };
  return std::visit(
      [&](const auto& x) -> std::optional<ScriptDimension> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, k::Length>) {
          if (!line_ok(s, x.l)) return std::nullopt;
          const auto& line = s.lines[x.l.index];
          return ScriptDimension{{key('L', x.l.index)}, "length",
                                 model(offset_normal_position(pos(s, line.a.index), pos(s, line.b.index)))};
        } else if constexpr (std::is_same_v<T, k::Distance>) {
          return two_points(x.p, x.q, "aligned");
        } else if constexpr (std::is_same_v<T, k::HorizontalDistance>) {
          return two_points(x.p, x.q, "horizontal");
        } else if constexpr (std::is_same_v<T, k::VerticalDistance>) {
          return two_points(x.p, x.q, "vertical");
        } else if constexpr (std::is_same_v<T, k::Radius>) {
          return radius_at(x.c, "radius");
        } else if constexpr (std::is_same_v<T, k::Diameter>) {
          return radius_at(x.c, "diameter");
        } else if constexpr (std::is_same_v<T, k::ArcRadius>) {
          if (x.a.index >= s.arcs.size()) return std::nullopt;
          return ScriptDimension{{key('A', x.a.index)}, "radius", arc_script_points(se, x.a.index).mid};
        } else if constexpr (std::is_same_v<T, k::Angle>) {
          if (!line_ok(s, x.l1) || !line_ok(s, x.l2)) return std::nullopt;
          const auto& l1 = s.lines[x.l1.index];
          const auto& l2 = s.lines[x.l2.index];
          // This position, the start of the first line, is kept only when no angle geometry can be
          // found.
          P2 at = pos(s, l1.a.index);
          if (const auto g = sketch::angle_dimension_geometry(s, c)) {
            const auto len = [&](const sketch::Line& l) {
              const P2 a = pos(s, l.a.index), b = pos(s, l.b.index);
              return std::hypot(b.x - a.x, b.y - a.y);
            };
            // Half the shorter line keeps the text near the corner, and the minimum of 2 keeps it
            // off the corner itself: lengths 10 and 30 give 5.
            const double r = std::max(0.5 * std::min(len(l1), len(l2)), 2.0);
            // Adding half the sweep to the start direction gives the bisector, so the text falls
            // inside the measured angle and not in one of its neighbours.
            const double m = g->start + g->sweep / 2;
            at = {g->corner.x + r * std::cos(m), g->corner.y + r * std::sin(m)};
          }
          return ScriptDimension{{key('L', x.l1.index), key('L', x.l2.index)}, "angle", model(at)};
        } else if constexpr (std::is_same_v<T, k::PointLineDistance>) {
          if (!line_ok(s, x.l) || !has_point(s, x.p.index)) return std::nullopt;
          const auto& line = s.lines[x.l.index];
          const P2 a = pos(s, line.a.index), b = pos(s, line.b.index), p = pos(s, x.p.index);
          const double dx = b.x - a.x, dy = b.y - a.y;
          // Projects the point onto the endless line, so the foot may lie beyond either end. For a
          // line from (0, 0) to (10, 0) and the point (4, 3), t is 0.4 and the foot (4, 0). The
          // 1e-12 floor avoids dividing by zero when both ends coincide, and the foot is then the
          // start of the line.
          const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / std::max(dx * dx + dy * dy, 1e-12);
          const P2 foot{a.x + t * dx, a.y + t * dy};
          return ScriptDimension{{key('L', x.l.index), key('P', x.p.index)}, "offset",
                                 model(offset_normal_position(foot, p))};
        } else if constexpr (std::is_same_v<T, k::LineLineDistance>) {
          if (!line_ok(s, x.l1) || !line_ok(s, x.l2)) return std::nullopt;
          const auto mid = [&](const sketch::Line& l) {
            const P2 a = pos(s, l.a.index), b = pos(s, l.b.index);
            return P2{(a.x + b.x) / 2, (a.y + b.y) / 2};
          };
          // The text is set off from the segment that joins the midpoints of the two lines.
          return ScriptDimension{{key('L', x.l1.index), key('L', x.l2.index)}, "offset",
                                 model(offset_normal_position(mid(s.lines[x.l1.index]), mid(s.lines[x.l2.index])))};
        } else if constexpr (std::is_same_v<T, k::EllipseMajor>) {
          return ellipse_at(x.e, "major");
        } else if constexpr (std::is_same_v<T, k::EllipseMinor>) {
          return ellipse_at(x.e, "minor");
        } else if constexpr (std::is_same_v<T, k::LinearDiameter>) {
          if (!line_ok(s, x.l) || !has_point(s, x.p.index)) return std::nullopt;
          return ScriptDimension{{key('L', x.l.index), key('P', x.p.index)}, "lineardiameter", model(pos(s, x.p.index))};
        } else if constexpr (std::is_same_v<T, k::RadiusOffset>) {
          if (!round_ok(s, x.r1) || !round_ok(s, x.r2)) return std::nullopt;
          // The text goes on the first round at its centre plus one radius along the sketch's x
          // axis. The round_ok test above is what makes this lookup valid.
          const auto [ctr, r] = round_circle(s, x.r1);
          return ScriptDimension{{round_key(x.r1), round_key(x.r2)}, "concentric", model({ctr.x + r, ctr.y})};
        } else {
          return std::nullopt;
        }
      },
      c);
}

// Neighbouring lines share their corner points, so no coincidence constraints are needed, and the
// modulo joins the last corner to the first. The list must not repeat its first point at the end,
// as that would add a line of zero length. An empty list leaves the sketch untouched.
void add_closed_polygon(sketch::Sketch& s, const std::vector<std::pair<double, double>>& points) {
  if (points.empty()) return;
  std::vector<sketch::PointId> ids;
  for (const auto& [x, y] : points) ids.push_back(sketch::add_point(s, x, y));
  for (std::size_t i = 0; i < ids.size(); ++i) sketch::add_line(s, ids[i], ids[(i + 1) % ids.size()]);
}

// Draws the outline around the sketch's (0, 0). The size is the diameter of the circle, the side
// of the square or the side of the triangle.
void add_section_outline(doc::Section section, sketch::Sketch& s, double size) {
  const double h = size / 2;
  switch (section) {
    case doc::Section::Circle:
      sketch::add_circle(s, sketch::add_point(s, 0, 0), h);
      return;
    case doc::Section::Square:
      add_closed_polygon(s, {{h, h}, {-h, h}, {-h, -h}, {h, -h}});
      return;
    case doc::Section::TriangleOut:
    case doc::Section::TriangleIn: {
      // Dividing the side by the square root of 3 gives the distance from the centre to each
      // corner of an equilateral triangle.
      const double r = size / 1.7320508075688772;
      // The factor flips only x, so the first corner lies at (r, 0) for one triangle and at (-r,
      // 0) for the other. The flip also reverses the order in which the corners run.
      const double mirror = section == doc::Section::TriangleIn ? -1.0 : 1.0;
      std::vector<std::pair<double, double>> pts;
      for (int i = 0; i < 3; ++i) {
        const double t = i * 2 * pi / 3;
        pts.emplace_back(mirror * r * std::cos(t), r * std::sin(t));
      }
      add_closed_polygon(s, pts);
      return;
    }
  }
}

// A line index out of range gives the frame origin twice, so the caller gets a segment of zero
// length and not an error.
std::pair<Vec3d, Vec3d> line_ends_in_model(const sketch::Sketch& s, const SketchFrame& f, std::size_t line) {
  if (line >= s.lines.size()) return {f.origin, f.origin};
  return {sketch_point_in_model(f, s, s.lines[line].a.index), sketch_point_in_model(f, s, s.lines[line].b.index)};
}

}  // namespace vx::io
