/*
 * Builds compound sketch shapes from a few picked positions. The add functions check for
 * degenerate input before they change the sketch, then append points and curves and the
 * constraints that hold the shape together. Angles are in radians and arcs run counter-clockwise
 * from start to end, so shapes drawn clockwise have their ends swapped. Two geometry functions
 * only compute a tangent arc or circle; their add counterparts call them first and then store the
 * result.
 */
#include "sketch/tools/shapes.hpp"

#include <cmath>

#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {
namespace {

using plane::pos;
using plane::dot;
using plane::cross;
using plane::norm;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;

// x reduced to [0, 2 pi).
double turn(double x) {
  // fmod keeps the sign of x, so a negative remainder is lifted by one turn: -pi/2 becomes 3 pi/2.
  double r = std::fmod(x, kTwoPi);
  if (r < 0) r += kTwoPi;
  // A tiny negative remainder such as -1e-20 rounds to exactly 2 pi after the addition, which
  // would break the half-open range.
  return r >= kTwoPi ? 0.0 : r;
}

DVec2 sub(DVec2 a, DVec2 b) { return {a.x - b.x, a.y - b.y}; }
DVec2 add(DVec2 a, DVec2 b) { return {a.x + b.x, a.y + b.y}; }
DVec2 mul(DVec2 a, double k) { return {a.x * k, a.y * k}; }
double angle_of(DVec2 d) { return std::atan2(d.y, d.x); }

// A zero length gives an infinite inverse and a NaN stays NaN; both end as the zero vector, which
// callers can use without dividing by zero.
DVec2 unit_or_zero(DVec2 d) {
  const double inv = 1.0 / norm(d);
  if (!std::isfinite(inv) || !(inv > 0)) return {0, 0};
  return mul(d, inv);
}

PointId find_or_add(Sketch& s, DVec2 p) { return find_or_add_point(s, p.x, p.y); }
PointId new_point(Sketch& s, DVec2 p) { return add_point(s, p.x, p.y); }

LineId add_construction_line(Sketch& s, PointId a, PointId b) {
  s.lines.push_back(Line{a, b, true, false});
  return LineId(s.lines.size() - 1);
}

// Appends the arc alone, without end points. Callers tie its ends to points they already have
// through ArcEndpoint constraints, whereas add_arc hands back two end points of its own.
ArcId push_arc(Sketch& s, PointId center, double radius, double start, double end) {
  s.arcs.push_back(Arc{center, radius, start, end, false});
  return ArcId(s.arcs.size() - 1);
}

}  // namespace

// Vertex i lies at angle first + i * step, and side i joins vertex i to vertex i + 1, the last one
// wrapping to vertex 0. With radius 1 about the origin, first 0, step pi/2 and n 4, the vertices
// are (1, 0), (0, 1), (-1, 0) and (0, -1). A negative step runs clockwise. Callers rely on this
// order to know where side 0 lies.
std::vector<LineId> add_polygon(Sketch& s, PointId center, double circumradius, double first, double step,
                                std::uint64_t n) {
  s.circles.push_back(Circle{center, circumradius, true});
  const CircleId circle(s.circles.size() - 1);
  const DVec2 c = pos(s, center);
  std::vector<PointId> vertices;
  for (std::uint64_t i = 0; i < n; ++i) {
    const double a = first + double(i) * step;
    vertices.push_back(find_or_add(s, {c.x + circumradius * std::cos(a), c.y + circumradius * std::sin(a)}));
  }
  std::vector<LineId> sides;
  for (std::uint64_t i = 0; i < n; ++i) sides.push_back(add_line(s, vertices[i], vertices[(i + 1) % n]));
  for (PointId v : vertices) s.constraints.push_back(kind::PointOnCircle{v, circle});
  // Equal chords of one circle span equal angles, so these n - 1 constraints together with the
  // vertices on the circle keep the polygon regular.
  for (std::uint64_t i = 1; i < n; ++i) s.constraints.push_back(kind::EqualLength{sides[0], sides[i]});
  return sides;
}

// P1 and P2 are the ends of the arc and P3 is a point it passes through. The centre is the
// circumcentre of the three.
std::optional<ArcId> add_three_point_arc(Sketch& s, DVec2 p1, DVec2 p2, DVec2 p3) {
  const double d = 2.0 * (p2.x * (p1.y - p3.y) + p3.x * (p2.y - p1.y) + p1.x * (p3.y - p2.y));
  // The determinant is proportional to the triangle's area, so it vanishes for collinear or
  // coinciding points, which have no circumcircle.
  if (std::abs(d) < 1e-12) return std::nullopt;
  const double s1 = dot(p1, p1), s2 = dot(p2, p2), s3 = dot(p3, p3);
  const DVec2 c{((p1.y - p3.y) * s2 + (p3.y - p2.y) * s1 + (p2.y - p1.y) * s3) / d,
                ((p3.x - p1.x) * s2 + (p1.x - p2.x) * s3 + (p2.x - p3.x) * s1) / d};
  const double r = norm(sub(p1, c));
  const double a1 = angle_of(sub(p1, c)), a2 = angle_of(sub(p2, c)), a3 = angle_of(sub(p3, c));
  const double w12 = turn(a2 - a1), w13 = turn(a3 - a1);
  double start, sweep;
  if (w12 < w13) {  // P2 comes before P3 counter-clockwise from P1: the arc runs from P2 to P1
    start = a2;
    sweep = turn(a1 - a2);
  } else {
    // P3 comes first, so the arc runs from P1 to P2. For P1 (1, 0), P2 (-1, 0) and P3 (0, 1), w12
    // is pi and w13 is pi/2, giving the upper half circle from 0 to pi. With P3 at (0, -1), w13 is
    // 3 pi/2 and the other branch gives the lower half.
    start = a1;
    sweep = w12;
  }
  const PointId centre = new_point(s, c);
  return std::get<0>(add_arc(s, centre, r, start, start + sweep));
}

// The start fixes both the middle radius and the first angle; end_direction supplies only an
// angle, and its distance from the centre is ignored. The slot runs counter-clockwise from start.
// For centre (0, 0), start (10, 0), direction (0, 5) and width 4, the long arcs have radii 12 and
// 8 over a quarter turn, and the caps have radius 2 about (10, 0) and (0, 10).
std::optional<std::pair<ArcId, ArcId>> add_arc_slot(Sketch& s, DVec2 center, DVec2 start, DVec2 end_direction,
                                                    double width) {
  const double h = width / 2.0, g = norm(sub(start, center));
  // The half width must stay below the middle radius, or the inner arc would have no positive
  // radius.
  if (h >= g || g < 1e-9 || h < 1e-9) return std::nullopt;
  const double a0 = angle_of(sub(start, center));
  const double sweep = turn(angle_of(sub(end_direction, center)) - a0);
  if (sweep < 1e-6) return std::nullopt;
  const double a1 = a0 + sweep;
  const PointId k = find_or_add(s, center);
  const auto [outer, m, o] = add_arc(s, k, g + h, a0, a1);
  const auto [inner, u, v] = add_arc(s, k, g - h, a0, a1);
  const PointId b0 = new_point(s, {center.x + g * std::cos(a0), center.y + g * std::sin(a0)});
  const PointId b1 = new_point(s, {center.x + g * std::cos(a1), center.y + g * std::sin(a1)});
  // Each cap is the half circle facing away from the slot. In the example above this one goes from
  // (8, 0) through (10, -2) to (12, 0), so it starts on the inner arc and ends on the outer.
  const ArcId f = push_arc(s, b0, h, a0 + kPi, a0 + kTwoPi);
  // At the far end the order is reversed: the cap leaves the outer arc and comes back to the inner
  // one.
  const ArcId cap = push_arc(s, b1, h, a1, a1 + kPi);
  s.constraints.push_back(kind::ArcEndpoint{u, f, ArcEnd::Start});
  s.constraints.push_back(kind::ArcEndpoint{m, f, ArcEnd::End});
  s.constraints.push_back(kind::ArcEndpoint{o, cap, ArcEnd::Start});
  s.constraints.push_back(kind::ArcEndpoint{v, cap, ArcEnd::End});
  s.constraints.push_back(kind::TangentAt{m, round_ref::Arc(outer), round_ref::Arc(f)});
  s.constraints.push_back(kind::TangentAt{u, round_ref::Arc(inner), round_ref::Arc(f)});
  s.constraints.push_back(kind::TangentAt{o, round_ref::Arc(outer), round_ref::Arc(cap)});
  s.constraints.push_back(kind::TangentAt{v, round_ref::Arc(inner), round_ref::Arc(cap)});
  return std::pair{outer, inner};
}

// Only the chord is checked, before any point is added. The ratio is clamped to 0.01 to 0.99, so
// 1.2 is stored as 0.99.
std::optional<ConicId> add_conic(Sketch& s, DVec2 start, DVec2 end, DVec2 apex, double rho) {
  if (norm(sub(end, start)) < 1e-9) return std::nullopt;
  const PointId a = find_or_add(s, start);
  const PointId b = find_or_add(s, end);
  const PointId c = new_point(s, apex);
  s.conics.push_back(Conic{a, b, c, std::min(0.99, std::max(0.01, rho)), false});
  return ConicId(s.conics.size() - 1);
}

// Gives the unit direction in which a curve leaves through its end p, so that a new curve can
// continue it smoothly. Lines are searched before arcs and the lowest index wins when several
// curves share p. For a line from (0, 0) to (3, 0), p at (3, 0) yields (1, 0). A zero-length line
// yields the zero vector.
std::optional<EndDirection> line_arc_end_direction(const Sketch& s, PointId p) {
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    // A curve must not continue from a sketch axis.
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    const Line& l = s.lines[i];
    if (l.a != p && l.b != p) continue;
    const PointId other = l.a == p ? l.b : l.a;
    return EndDirection{unit_or_zero(sub(pos(s, p), pos(s, other))), LineId(i)};
  }
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    const auto start = arc_end_point(s, ArcId(i), ArcEnd::Start);
    const auto end = arc_end_point(s, ArcId(i), ArcEnd::End);
    // An arc without end points compares unequal to p on both sides and is passed over.
    if (start != p && end != p) continue;
    const DVec2 u = unit_or_zero(sub(pos(s, p), pos(s, s.arcs[i].center)));
    // At the start the way out is against the direction of travel.
    const DVec2 d = start == p ? DVec2{u.y, -u.x} : DVec2{-u.y, u.x};
    return EndDirection{d, ArcId(i)};
  }
  return std::nullopt;
}

// The points p1 and p2 are the cap centres, not the extreme ends, so the overall length is their
// distance plus the width.
std::optional<std::pair<ArcId, ArcId>> add_slot(Sketch& s, DVec2 p1, DVec2 p2, double width) {
  const double e = width / 2.0;
  if (e < 1e-9) return std::nullopt;
  const DVec2 d = sub(p2, p1);
  const double len = norm(d);
  if (len < 1e-9) return std::nullopt;
  const double theta = angle_of(d);
  const PointId g = find_or_add(s, p1), h = find_or_add(s, p2);
  add_construction_line(s, g, h);
  const DVec2 n = mul({-d.y, d.x}, e / len);
  // For p1 (0, 0), p2 (10, 0) and width 4, n is (0, 2): m and o are (0, 2) and (10, 2) on the left
  // side, t and u are (10, -2) and (0, -2) on the right.
  const PointId m = find_or_add(s, add(p1, n)), o = find_or_add(s, add(p2, n));
  const PointId t = find_or_add(s, sub(p2, n)), u = find_or_add(s, sub(p1, n));
  const LineId v = add_line(s, m, o), w = add_line(s, t, u);
  // The cap at p2 runs from t round the far side to o, and the one at p1 from m round to u. The
  // ArcEndpoint and ArcTangent constraints below depend on this pairing of ends.
  const ArcId k2 = push_arc(s, h, e, theta - kPi / 2, theta + kPi / 2);
  const ArcId k1 = push_arc(s, g, e, theta + kPi / 2, theta + 3 * kPi / 2);
  s.constraints.push_back(kind::ArcEndpoint{t, k2, ArcEnd::Start});
  s.constraints.push_back(kind::ArcEndpoint{o, k2, ArcEnd::End});
  s.constraints.push_back(kind::ArcEndpoint{m, k1, ArcEnd::Start});
  s.constraints.push_back(kind::ArcEndpoint{u, k1, ArcEnd::End});
  s.constraints.push_back(kind::ArcTangent{k2, ArcEnd::Start, w});
  s.constraints.push_back(kind::ArcTangent{k2, ArcEnd::End, v});
  s.constraints.push_back(kind::ArcTangent{k1, ArcEnd::Start, v});
  s.constraints.push_back(kind::ArcTangent{k1, ArcEnd::End, w});
  s.constraints.push_back(kind::EqualRounds{round_ref::Arc(k1), round_ref::Arc(k2)});
  return std::pair{k1, k2};
}

std::optional<RectangleShape> add_three_point_rectangle(Sketch& s, DVec2 p1, DVec2 p2, DVec2 p3) {
  const DVec2 d = sub(p2, p1);
  const double len = norm(d);
  if (len < 1e-9) return std::nullopt;
  const DVec2 n = mul({-d.y, d.x}, 1.0 / len);
  // Only the part of p3 perpendicular to the first side counts, and its sign picks the side. With
  // p1 (0, 0), p2 (4, 0) and p3 (1, -3) the height is -3 and the other corners are (4, -3) and (0,
  // -3).
  const double height = dot(sub(p3, p1), n);
  if (std::abs(height) < 1e-9) return std::nullopt;
  RectangleShape r;
  r.points = {find_or_add(s, p1), find_or_add(s, p2), find_or_add(s, add(p2, mul(n, height))),
              find_or_add(s, add(p1, mul(n, height)))};
  for (int i = 0; i < 4; ++i) r.lines[i] = add_line(s, r.points[i], r.points[(i + 1) % 4]);
  // One right angle and two parallel pairs imply the other three right angles.
  s.constraints.push_back(kind::Perpendicular{r.lines[0], r.lines[1]});
  s.constraints.push_back(kind::Parallel{r.lines[0], r.lines[2]});
  s.constraints.push_back(kind::Parallel{r.lines[1], r.lines[3]});
  return r;
}

std::optional<RectangleShape> add_center_rectangle(Sketch& s, DVec2 center, DVec2 corner) {
  // Absolute values let any of the four corners be picked: centre (5, 5) and corner (2, 7) give
  // half sizes 3 and 2, a rectangle from (2, 3) that is 6 by 4.
  const double ex = std::abs(corner.x - center.x), ey = std::abs(corner.y - center.y);
  if (ex < 1e-9 || ey < 1e-9) return std::nullopt;
  const Rectangle rect = add_rectangle(s, center.x - ex, center.y - ey, 2 * ex, 2 * ey);
  const LineId diagonal = add_construction_line(s, rect.p0, rect.p2);
  add_construction_line(s, rect.p1, rect.p3);
  const PointId mid = new_point(s, center);
  // The diagonals of a rectangle bisect each other, so tying the centre to one of them is enough.
  s.constraints.push_back(kind::Midpoint{mid, diagonal});
  return RectangleShape{{rect.p0, rect.p1, rect.p2, rect.p3}, {rect.l0, rect.l1, rect.l2, rect.l3}};
}

std::vector<LineId> add_polygon_at_center(Sketch& s, DVec2 center, DVec2 p, std::uint64_t sides,
                                          bool edge_midpoint) {
  // Side counts below 3, zero included, become a triangle, which also keeps the divisions by n
  // defined.
  const std::uint64_t n = sides < 4 ? 3 : sides;
  if (norm(sub(p, center)) < 1e-9) return {};
  const double theta = angle_of(sub(p, center));
  const double f = std::max(norm(sub(p, center)), 1e-6);
  const double step = kTwoPi / double(n);
  const PointId c = new_point(s, center);
  if (!edge_midpoint) return add_polygon(s, c, f, theta, step, n);
  const double half = kPi / double(n);
  // Here p is the middle of side 0, so its distance is the inner radius and the first vertex is
  // half a step back. For four sides about the origin and p (2, 0), the circumradius is 2 /
  // cos(pi/4), about 2.83, and side 0 goes from (2, -2) to (2, 2).
  std::vector<LineId> lines = add_polygon(s, c, f / std::cos(half), theta - half, step, n);
  s.circles.push_back(Circle{c, f, true});
  // One tangency is enough, since equal chords of the outer circle all lie at the same distance
  // from the centre.
  s.constraints.push_back(kind::Tangent{CircleId(s.circles.size() - 1), lines[0]});
  return lines;
}

std::vector<LineId> add_polygon_on_edge(Sketch& s, DVec2 p1, DVec2 p2, std::uint64_t sides, DVec2 p3) {
  const std::uint64_t n = sides < 4 ? 3 : sides;
  const DVec2 d = sub(p2, p1);
  const double len = norm(d);
  if (len < 1e-9) return {};
  const DVec2 nrm = mul({-d.y, d.x}, 1.0 / len);
  // The third point only chooses the side of the edge; a point on the edge's line counts as left.
  const double side = dot(sub(p3, p1), nrm) >= 0 ? 1.0 : -1.0;
  const double half = kPi / double(n);
  const double apothem = 0.5 * len / std::tan(half);
  const DVec2 c = add(mul(add(p1, p2), 0.5), mul(nrm, side * apothem));
  const double r = 0.5 * len / std::sin(half);
  const PointId centre = new_point(s, c);
  // The step takes the sign of the side so that vertex 0 falls on p1 and vertex 1 on p2. For p1
  // (0, 0), p2 (2, 0), four sides and p3 above, the centre is (1, 1), p1 is seen at -135 degrees,
  // and one step of +90 reaches p2 at -45. Below the edge the step must be -90.
  return add_polygon(s, centre, r, angle_of(sub(p1, c)), side * kTwoPi / double(n), n);
}

std::optional<CircleId> add_two_point_circle(Sketch& s, DVec2 p1, DVec2 p2) {
  const double r = norm(sub(p2, p1)) / 2.0;
  if (r < 1e-9) return std::nullopt;
  return add_circle(s, new_point(s, mul(add(p1, p2), 0.5)), r);
}

// Stores only the circumcentre and radius; no constraint ties the circle to the three positions.
std::optional<CircleId> add_three_point_circle(Sketch& s, DVec2 p1, DVec2 p2, DVec2 p3) {
  const double d = 2.0 * (p1.x * (p2.y - p3.y) + p2.x * (p3.y - p1.y) + p3.x * (p1.y - p2.y));
  if (std::abs(d) < 1e-12) return std::nullopt;
  const double s1 = dot(p1, p1), s2 = dot(p2, p2), s3 = dot(p3, p3);
  const DVec2 k{(s1 * (p2.y - p3.y) + s2 * (p3.y - p1.y) + s3 * (p1.y - p2.y)) / d,
                (s1 * (p3.x - p2.x) + s2 * (p1.x - p3.x) + s3 * (p2.x - p1.x)) / d};
  return add_circle(s, new_point(s, k), norm(sub(p1, k)));
}

// Finds the circle that touches the end direction e at the start and passes through the target.
// Its centre lies on the normal at the start, at signed distance l, positive to the left. For a
// start at (0, 0), e (1, 0) and target (1, 1), g is 1, l is 1, the centre is (0, 1) and the arc
// runs from -90 degrees to 0.
std::optional<TangentArcShape> tangent_arc_geometry(const Sketch& s, PointId start, DVec2 target) {
  const auto dir = line_arc_end_direction(s, start);
  if (!dir) return std::nullopt;
  const DVec2 e = dir->direction, f = pos(s, start), h = sub(target, f);
  const double g = cross(e, h);
  // Zero means the target is straight ahead or behind, or coincides with the start, or that the
  // curve gave no direction; no finite arc fits.
  if (std::abs(g) < 1e-9) return std::nullopt;
  const double l = dot(h, h) / (2.0 * g);
  const DVec2 k = add(f, mul({-e.y, e.x}, l));
  const double a0 = angle_of(sub(f, k)), a1 = angle_of(sub(target, k));
  const bool ccw = g > 0;
  // When the target is on the right the arc runs from target to start, because arcs are stored
  // counter-clockwise. Target (1, -1) gives centre (0, -1) and angles 0 to 90 degrees, with
  // start_first false.
  return TangentArcShape{k, std::abs(l), ccw ? a0 : a1, ccw ? a0 + turn(a1 - a0) : a1 + turn(a0 - a1), ccw};
}

std::optional<ArcId> add_tangent_arc(Sketch& s, PointId start, DVec2 target) {
  const auto shape = tangent_arc_geometry(s, start, target);
  if (!shape) return std::nullopt;
  // This repeats the lookup made inside tangent_arc_geometry. The sketch has not changed since, so
  // it finds the same curve and cannot be empty; it has to come before the new arc is appended.
  const auto dir = line_arc_end_direction(s, start);
  const bool ccw = shape->start_first;
  const PointId centre = new_point(s, shape->center);
  const ArcId arc = push_arc(s, centre, shape->radius, shape->from, shape->to);
  const ArcEnd at_start = ccw ? ArcEnd::Start : ArcEnd::End;
  s.constraints.push_back(kind::ArcEndpoint{start, arc, at_start});
  s.constraints.push_back(kind::ArcEndpoint{find_or_add(s, target), arc, ccw ? ArcEnd::End : ArcEnd::Start});
  if (const auto* prev = std::get_if<ArcId>(&dir->curve))
    s.constraints.push_back(kind::TangentAt{start, round_ref::Arc(*prev), round_ref::Arc(arc)});
  else
    s.constraints.push_back(kind::ArcTangent{arc, at_start, std::get<LineId>(dir->curve)});
  return arc;
}

// Each normal is turned towards the pick, so the pick decides which of the possible tangent
// circles is returned. Three lines fix the circle completely; with two, the pick also sets the
// radius.
std::optional<CircleShape> tangent_circle_geometry(const Sketch& s, const std::vector<LineId>& lines, DVec2 pick) {
  if (lines.size() != 2 && lines.size() != 3) return std::nullopt;
  std::vector<DVec2> origins, normals;
  for (LineId id : lines) {
    const Line& l = s.lines[id.index];
    const DVec2 o = pos(s, l.a), u = unit_or_zero(sub(pos(s, l.b), o));
    const double side = cross(u, sub(pick, o)) >= 0 ? 1.0 : -1.0;
    origins.push_back(o);
    normals.push_back(mul({-u.y, u.x}, side));
  }
  if (lines.size() == 3) {
    // n_i . K - r = n_i . O_i, by Cramer's rule.
    double m[3][3], rhs[3];
    for (int i = 0; i < 3; ++i) {
      m[i][0] = normals[i].x;
      m[i][1] = normals[i].y;
      m[i][2] = -1.0;
      rhs[i] = dot(normals[i], origins[i]);
    }
    auto det3 = [](double a[3][3]) {
      return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double det = det3(m);
    // A zero determinant means the three tangency equations do not settle a single circle, as with
    // three parallel lines.
    if (std::abs(det) < 1e-12) return std::nullopt;
    double x[3];
    for (int c = 0; c < 3; ++c) {
      double mc[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mc[i][j] = j == c ? rhs[i] : m[i][j];
      x[c] = det3(mc) / det;
    }
    // A radius that is not positive has no circle on the picked side of all three lines.
    if (x[2] <= 1e-9) return std::nullopt;
    return CircleShape{{x[0], x[1]}, x[2]};
  }
  const DVec2 n1 = normals[0], n2 = normals[1];
  // The radius is the mean of the pick's distances from the two lines. For the x and y axes and
  // pick (3, 1) it is 2, and the centre then comes out at (2, 2).
  const double r = (dot(n1, sub(pick, origins[0])) + dot(n2, sub(pick, origins[1]))) / 2.0;
  if (r <= 1e-9) return std::nullopt;
  const double det = cross(n1, n2);
  // Parallel lines have no crossing to solve for, so the centre stays at the pick. With the pick
  // between them, the mean distance is half the gap.
  if (std::abs(det) < 1e-12) return CircleShape{pick, r};
  const double b1 = r + dot(n1, origins[0]), b2 = r + dot(n2, origins[1]);
  return CircleShape{{(b1 * n2.y - n1.y * b2) / det, (n1.x * b2 - b1 * n2.x) / det}, r};
}

std::optional<CircleId> add_tangent_circle(Sketch& s, const std::vector<LineId>& lines, DVec2 pick) {
  const auto geometry = tangent_circle_geometry(s, lines, pick);
  if (!geometry) return std::nullopt;
  const CircleId circle = add_circle(s, new_point(s, geometry->center), geometry->radius);
  for (LineId l : lines) s.constraints.push_back(kind::Tangent{circle, l});
  return circle;
}

std::optional<EllipseId> add_center_ellipse(Sketch& s, DVec2 center, DVec2 major, DVec2 p) {
  const double a = norm(sub(major, center));
  if (a < 1e-9) return std::nullopt;
  const DVec2 u = mul(sub(major, center), 1.0 / a), q = sub(p, center);
  const double x = dot(q, u) / a, y = std::abs(cross(u, q));
  // Solves the ellipse equation for the minor radius so that the curve passes through p. With
  // major radius 5 and p at (3, 1.6) along the axes, x is 0.6 and the minor is 1.6 / 0.8 = 2. Near
  // or beyond the ends of the major axis the root approaches zero or is undefined, so p's distance
  // from the axis is used instead.
  const double minor = std::abs(x) < 0.999 ? y / std::sqrt(1.0 - x * x) : y;
  if (minor < 1e-9) return std::nullopt;
  const PointId c = find_or_add(s, center);
  const PointId m = find_or_add(s, major);
  s.ellipses.push_back(Ellipse{c, m, minor, false, std::nullopt});
  return EllipseId(s.ellipses.size() - 1);
}

std::optional<LineId> add_midpoint_line(Sketch& s, DVec2 midpoint, DVec2 end) {
  if (norm(sub(end, midpoint)) < 1e-9) return std::nullopt;
  // The other end is the given one mirrored through the midpoint: midpoint (1, 1) and end (3, 2)
  // give (-1, 0).
  const PointId a = find_or_add(s, sub(mul(midpoint, 2.0), end));
  const PointId b = find_or_add(s, end);
  const LineId line = add_line(s, a, b);
  s.constraints.push_back(kind::Midpoint{new_point(s, midpoint), line});
  return line;
}

}  // namespace vx::sketch
