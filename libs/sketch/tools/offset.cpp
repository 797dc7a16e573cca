/*
 * Makes curves parallel to the selected ones at a signed distance and ties most of them to their
 * sources. Circles change radius, while splines, ellipses and conics are sampled into a new cubic
 * spline. Lines and arcs must form one chain: it is ordered by shared end points, its new corners
 * are computed, the new curves are built on them, and constraints follow last. A positive distance
 * enlarges circles and closed loops, and shifts an open chain to the left of its travel. Failures
 * can come after parts have been appended, so offset_curves runs the work on a copy of the sketch.
 */
#include "sketch/tools/offset.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "sketch/geometry/curve_eval.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::sketch {
namespace {

using plane::dot;
using plane::cross;
using plane::norm;

constexpr double kTwoPi = 6.283185307179586;

DVec2 sub(DVec2 a, DVec2 b) { return {a.x - b.x, a.y - b.y}; }
DVec2 add(DVec2 a, DVec2 b) { return {a.x + b.x, a.y + b.y}; }
DVec2 mul(DVec2 a, double k) { return {a.x * k, a.y * k}; }
// Zero, infinite and NaN lengths give the zero vector, so callers get no direction instead of a
// NaN.
DVec2 unit_or_zero(DVec2 d) {
  const double inv = 1.0 / norm(d);
  if (!std::isfinite(inv) || !(inv > 0)) return {0, 0};
  return mul(d, inv);
}
// Brings an angle into [0, 2 pi): -pi/2 becomes 3 pi/2. For a tiny negative x the addition can
// round to exactly 2 pi, which the last line turns into 0.
double turn(double x) {
  double r = std::fmod(x, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r >= kTwoPi ? 0.0 : r;
}

bool construction_of(const Sketch& s, const PathCurve& curve) {
  return std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, path_curve::Line>) return s.lines[c.value.index].construction;
        else if constexpr (std::is_same_v<C, path_curve::Circle>) return s.circles[c.value.index].construction;
        else if constexpr (std::is_same_v<C, path_curve::Arc>) return s.arcs[c.value.index].construction;
        else if constexpr (std::is_same_v<C, path_curve::Spline>) return s.splines[c.value.index].construction;
        else if constexpr (std::is_same_v<C, path_curve::Ellipse>) return s.ellipses[c.value.index].construction;
        else return s.conics[c.value.index].construction;
      },
      curve);
}

// One selected line or arc of the chain, in its direction of travel.
struct Element {
  bool is_arc = false;
  std::uint64_t index = 0;
  // Reversing an element changes this flag alone; start and end stay as the source has them, and
  // from() and to() read them by travel.
  bool forward = true;
  PointId start, end;  // the line's a and b, or the arc's Start and End points (not by travel)
  PointId from() const { return forward ? start : end; }
  PointId to() const { return forward ? end : start; }
};

// An unbounded line or a whole circle, used to find where two offset neighbours meet even beyond
// their own ends. Circles leave direction at zero.
struct Primitive {
  bool is_circle = false;
  DVec2 point;  // a point of the line, or the circle's centre
  DVec2 direction;
  double radius = 0.0;
};

// Geometry of chain elements as seen along the direction of travel. It keeps a reference to the
// sketch and reads it at each call, so the sketch must outlive it and appended entities do not
// make it stale.
class Chain {
 public:
  explicit Chain(const Sketch& s) : s_(s) {}

  // The ends in order of travel. An arc's ends are computed from its angles and radius, not read
  // from its end points.
  std::pair<DVec2, DVec2> element_ends(const Element& e) const {
    std::pair<DVec2, DVec2> out;
    if (!e.is_arc) {
      const Line& l = s_.lines[e.index];
      out = {pos(l.a), pos(l.b)};
    } else {
      const Arc& a = s_.arcs[e.index];
      const DVec2 c = pos(a.center);
      out = {{c.x + a.radius * std::cos(a.start), c.y + a.radius * std::sin(a.start)},
             {c.x + a.radius * std::cos(a.end), c.y + a.radius * std::sin(a.end)}};
    }
    if (!e.forward) std::swap(out.first, out.second);
    return out;
  }
  DVec2 line_direction(const Element& e) const {
    const auto [a, b] = element_ends(e);
    return unit_or_zero(sub(b, a));
  }
  // The unit normal to the left of travel, on which the sign of every chain offset rests. An arc
  // runs counter-clockwise when forward, so its left is toward the centre; reversed, it is away
  // from the centre.
  DVec2 element_normal(const Element& e, DVec2 p) const {
    if (!e.is_arc) {
      const DVec2 t = line_direction(e);
      return {-t.y, t.x};
    }
    const DVec2 u = unit_or_zero(sub(p, pos(s_.arcs[e.index].center)));
    return e.forward ? mul(u, -1) : u;
  }
  DVec2 tangent(const Element& e, DVec2 p) const {
    if (!e.is_arc) return line_direction(e);
    const DVec2 n = element_normal(e, p);
    // The left normal turned back by a quarter turn clockwise gives the direction of travel, for
    // both senses of an arc.
    return {n.y, -n.x};
  }
  std::optional<Primitive> offset_primitive(const Element& e, double s) const {
    if (!e.is_arc) {
      const auto [a, b] = element_ends(e);
      // A line of zero length has no direction to shift along; the caller then keeps its fallback
      // corner.
      if (norm(sub(b, a)) == 0) return std::nullopt;
      const DVec2 t = line_direction(e);
      return Primitive{false, add(a, mul({-t.y, t.x}, s)), t, 0};
    }
    const Arc& a = s_.arcs[e.index];
    // Moving left shrinks a forward arc and grows a reversed one: radius 5 with s = 1 gives 4 or
    // 6. The result may be zero or negative here; offset_in_place rejects such a radius when it
    // builds the arc.
    return Primitive{true, pos(a.center), {0, 0}, e.forward ? a.radius - s : a.radius + s};
  }
  // The second element must begin where the first one ends. Both tangents have unit length, so the
  // cross product is the sine of the angle between them; the positive dot product rules out a
  // cusp, where travel turns straight back.
  bool is_tangent_joint(const Element& first, const Element& second) const {
    const DVec2 p = element_ends(first).second;
    const DVec2 t1 = tangent(first, p), t2 = tangent(second, p);
    return dot(t1, t2) > 0 && std::abs(cross(t1, t2)) < 1e-6;
  }
  DVec2 pos(PointId p) const { return s_.points[p.index].pos; }

 private:
  const Sketch& s_;
};

// Returns no point, one for two lines, or two when a circle takes part. Where a circle is just
// touched, the two points coincide.
std::vector<DVec2> intersect_primitives(const Primitive& p, const Primitive& q) {
  if (!p.is_circle && !q.is_circle) {
    const double c = cross(p.direction, q.direction);
    if (std::abs(c) < 1e-12) return {};
    const double t = cross(sub(q.point, p.point), q.direction) / c;
    return {add(p.point, mul(p.direction, t))};
  }
  if (p.is_circle != q.is_circle) {
    const Primitive& line = p.is_circle ? q : p;
    const Primitive& circle = p.is_circle ? p : q;
    const DVec2 dir = unit_or_zero(line.direction);
    const DVec2 foot = add(line.point, mul(dir, dot(sub(circle.point, line.point), dir)));
    const double g = norm(sub(circle.point, foot));
    if (g > circle.radius + 1e-12) return {};
    // The slack of 1e-12 above lets g slightly exceed the radius, so the square is clamped at 0
    // before the root. Radius 5 and g = 3 give points 4 to either side of the foot.
    const double h = std::sqrt(std::max(circle.radius * circle.radius - g * g, 0.0));
    return {add(foot, mul(dir, h)), sub(foot, mul(dir, h))};
  }
  const DVec2 d = sub(q.point, p.point);
  const double c = norm(d);
  // Rejects circles with a common centre, too far apart, or one inside the other; the first test
  // also protects the divisions by c.
  if (c < 1e-12 || c > p.radius + q.radius + 1e-12 || c < std::abs(p.radius - q.radius) - 1e-12) return {};
  // a is the distance from p's centre to the line through both intersections, and h is half the
  // distance between them. Radii 3 and 4 with centres 5 apart give a = 1.8 and h = 2.4.
  const double a = (c * c + p.radius * p.radius - q.radius * q.radius) / (2 * c);
  const DVec2 m = add(p.point, mul(d, a / c));
  const double h = std::sqrt(std::max(p.radius * p.radius - a * a, 0.0));
  const DVec2 perp = mul({-d.y, d.x}, 1.0 / c);
  return {add(m, mul(perp, h)), sub(m, mul(perp, h))};
}

std::optional<SketchSelection> offset_in_place(Sketch& s, SketchSelection selection, double d) {
  SketchSelection result;

  // Construction lines count only in a selection of nothing else.
  const bool any_normal = std::any_of(selection.lines.begin(), selection.lines.end(),
                                      [&](std::uint64_t i) { return !s.lines[i].construction; });
  if (any_normal) std::erase_if(selection.lines, [&](std::uint64_t i) { return s.lines[i].construction; });

  for (auto i : selection.circles) {
    // A value and not a reference, because add_circle appends to the list it comes from.
    const Circle old = s.circles[i];
    const double r = old.radius + d;
    if (r <= 1e-9) return std::nullopt;
    const CircleId c = add_circle(s, old.center, r);
    s.constraints.push_back(kind::RadiusOffset{round_ref::Circle(CircleId(i)), round_ref::Circle(c), d});
    result.circles.push_back(c.index);
  }
  std::vector<PathCurve> others;
  for (auto i : selection.splines) others.emplace_back(path_curve::Spline(SplineId(i)));
  for (auto i : selection.ellipses) others.emplace_back(path_curve::Ellipse(EllipseId(i)));
  for (auto i : selection.conics) others.emplace_back(path_curve::Conic(ConicId(i)));
  // These offsets get no constraint to their source, and the result lists only the new splines,
  // not the points made for them.
  for (const PathCurve& curve : others) {
    const auto spline = offset_curve_as_spline(s, curve, d);
    if (!spline) return std::nullopt;
    result.splines.push_back(spline->index);
  }

  // The end points of the arcs, read from the sketch's constraints in one pass (the last statement
  // of an end holds, as arc_end_point reads it).
  std::unordered_map<std::uint64_t, std::pair<std::optional<PointId>, std::optional<PointId>>> arc_ends;
  // An empty entry is made for each selected arc first, so the scan below can ignore the ends of
  // all other arcs.
  for (auto i : selection.arcs) arc_ends[i];
  if (!selection.arcs.empty())
    for (const Constraint& c : s.constraints)
      if (auto* e = std::get_if<kind::ArcEndpoint>(&c))
        if (auto it = arc_ends.find(e->a.index); it != arc_ends.end())
          (e->end == ArcEnd::Start ? it->second.first : it->second.second) = e->p;

  std::vector<Element> elements;
  for (auto i : selection.lines) elements.push_back({false, i, true, s.lines[i].a, s.lines[i].b});
  for (auto i : selection.arcs) {
    const auto& [a, b] = arc_ends[i];
    // Without both end points an arc cannot be joined to its neighbours, so the whole offset
    // fails.
    if (!a || !b) return std::nullopt;
    elements.push_back({true, i, true, *a, *b});
  }
  if (elements.empty()) return result;

  // The elements at each end point, in selection order: the chain is walked through this index, so
  // its cost grows with the chain, not with its square.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> at_point;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    at_point[elements[i].start.index].push_back(i);
    // Elements join only by sharing the same point, not by lying at the same position. An element
    // whose two ends are one point is listed once.
    if (elements[i].end != elements[i].start) at_point[elements[i].end.index].push_back(i);
  }
  auto free_end = [&](std::size_t i, PointId p) {
    for (std::size_t j : at_point[p.index])
      if (j != i) return false;
    return true;
  };

  // Order the chain from a free end (or the first element of a closed loop).
  std::size_t first = 0;
  bool found = false;
  for (std::size_t i = 0; i < elements.size() && !found; ++i)
    if (free_end(i, elements[i].start) || free_end(i, elements[i].end)) {
      first = i;
      found = true;
    }
  // The first element is reversed only when its end is free and its start is not, so that the walk
  // leaves through the joined end. In a closed loop it runs forward.
  elements[first].forward = !found || free_end(first, elements[first].start) || !free_end(first, elements[first].end);
  std::vector<Element> chain{elements[first]};
  std::vector<bool> placed(elements.size(), false);
  placed[first] = true;
  PointId current = chain.back().to();
  for (;;) {
    std::size_t next = elements.size();
    // Takes the first unplaced element at the current point. Each round places one element, so the
    // walk ends even when a loop returns to its start.
    for (std::size_t j : at_point[current.index])
      if (!placed[j]) {
        next = j;
        break;
      }
    if (next == elements.size()) break;
    placed[next] = true;
    Element e = elements[next];
    e.forward = e.start == current;
    current = e.to();
    chain.push_back(e);
  }
  // An element the walk did not reach, for example in a second separate chain, makes the offset
  // fail instead of being left out.
  if (std::find(placed.begin(), placed.end(), false) != placed.end()) return std::nullopt;
  const std::size_t n = chain.size();
  const bool closed = n > 1 && current == chain.front().from();

  const Chain geo(s);
  // Twice the signed area enclosed by the chain, positive when it runs counter-clockwise. Lines
  // add a cross product; arcs add the integral of x dy - y dx over their sweep. A half circle of
  // radius 2 about the origin adds 4 pi and its diameter 0, which is twice its area of 2 pi.
  double area2 = 0.0;
  for (const Element& e : chain) {
    if (!e.is_arc) {
      const auto [a, b] = geo.element_ends(e);
      area2 += cross(a, b);
    } else {
      const Arc& a = s.arcs[e.index];
      const DVec2 c = geo.pos(a.center);
      const double w = turn(a.end - a.start), a0 = a.start, a1 = a0 + w, r = a.radius;
      const double part = r * c.x * (std::sin(a1) - std::sin(a0)) + r * c.y * (std::cos(a0) - std::cos(a1)) + w * r * r;
      area2 += e.forward ? part : -part;
    }
  }
  // Left of travel is the inside of a counter-clockwise loop, so the sign flips there and a
  // positive d goes outward for both senses. A square of side 10 with d = 1 becomes one of side 12
  // whichever way it was walked.
  const double off = closed && area2 > 0 ? -d : d;

  // Corner points: vertex k lies between element k - 1 and element k.
  const std::size_t vertex_count = closed ? n : n + 1;
  std::vector<DVec2> vertices(vertex_count);
  for (std::size_t k = 0; k < vertex_count; ++k) {
    if (!closed && k == 0) {
      // A free end has no neighbour to meet, so it moves straight along its element's normal.
      const DVec2 a = geo.element_ends(chain[0]).first;
      vertices[k] = add(a, mul(geo.element_normal(chain[0], a), off));
      continue;
    }
    if (!closed && k == n) {
      const DVec2 b = geo.element_ends(chain[n - 1]).second;
      vertices[k] = add(b, mul(geo.element_normal(chain[n - 1], b), off));
      continue;
    }
    const Element& prev = chain[k == 0 ? n - 1 : k - 1];
    const Element& next = chain[k];
    const DVec2 joint = geo.element_ends(prev).second;
    // The fallback corner, kept for tangent joints, parallel lines and neighbours whose offsets do
    // not meet. At a tangent joint both normals agree, so it fits both offsets without an
    // ill-conditioned intersection.
    DVec2 v = add(joint, mul(geo.element_normal(prev, joint), off));
    if (prev.is_arc || next.is_arc) {
      if (!geo.is_tangent_joint(prev, next)) {
        const auto p1 = geo.offset_primitive(prev, off), p2 = geo.offset_primitive(next, off);
        if (p1 && p2) {
          // Two intersections are possible; the one nearest the old joint continues the same
          // corner.
          double best = INFINITY;
          for (DVec2 x : intersect_primitives(*p1, *p2))
            if (norm(sub(x, joint)) < best) {
              best = norm(sub(x, joint));
              v = x;
            }
        }
      }
    } else {
      const auto [s1, e1] = geo.element_ends(prev);
      const auto [s2, e2] = geo.element_ends(next);
      const DVec2 d1 = sub(e1, s1), d2 = sub(e2, s2);
      const double c = cross(d1, d2);
      if (std::abs(c) >= 1e-12) {
        const DVec2 u1 = unit_or_zero(d1), u2 = unit_or_zero(d2);
        const DVec2 q1 = add(s1, mul({-u1.y, u1.x}, off)), q2 = add(s2, mul({-u2.y, u2.x}, off));
        // Intersects the two shifted lines. For (0, 0)-(10, 0) and (10, 0)-(10, 10) with off = -1,
        // q1 = (0, -1), q2 = (11, 0) and c = 100; the factor is 110 / 100 = 1.1 and the corner is
        // (11, -1).
        v = add(q1, mul(d1, cross(sub(q2, q1), d2) / c));
      }
    }
    vertices[k] = v;
  }
  std::vector<PointId> corner;
  for (DVec2 v : vertices) {
    // One point per corner, shared by both neighbouring new curves, keeps the offset joined as its
    // source was.
    corner.push_back(add_point(s, v.x, v.y));
    result.points.push_back(corner.back().index);
  }

  // New curves, element j running from vertex j to vertex j + 1.
  std::vector<std::uint64_t> made(n);
  std::vector<double> new_radius(n, 0.0);
  std::vector<PointId> made_start(n), made_end(n);  // the new arcs' end points
  for (std::size_t j = 0; j < n; ++j) {
    const Element& e = chain[j];
    // The modulo brings the last element of a closed chain back to corner 0; an open chain never
    // reaches it.
    const PointId vj = corner[j], vk = corner[(j + 1) % vertex_count];
    // New curves run in their source's own direction, not in the direction of travel, so Start and
    // End mean the same on both arcs.
    const PointId at_source_start = e.forward ? vj : vk, at_source_end = e.forward ? vk : vj;
    if (!e.is_arc) {
      made[j] = add_line(s, at_source_start, at_source_end).index;
      result.lines.push_back(made[j]);
      continue;
    }
    const Arc old = s.arcs[e.index];
    const double r = e.forward ? old.radius - off : old.radius + off;
    // The offset has eaten up the arc. Points and curves may already have been appended by now,
    // which is harmless only on a working copy.
    if (r <= 1e-9) return std::nullopt;
    const DVec2 c = s.points[old.center.index].pos, p = s.points[at_source_start.index].pos,
                q = s.points[at_source_end.index].pos;
    const double start = std::atan2(p.y - c.y, p.x - c.x);
    // Adding the turn to start keeps end at or after start: 170 and -170 degrees give a turn of 20
    // and an end of 190.
    const double end = start + turn(std::atan2(q.y - c.y, q.x - c.x) - start);
    s.arcs.push_back(Arc{old.center, r, start, end, false});
    made[j] = s.arcs.size() - 1;
    new_radius[j] = r;
    made_start[j] = at_source_start;
    made_end[j] = at_source_end;
    s.constraints.push_back(kind::ArcEndpoint{at_source_start, ArcId(made[j]), ArcEnd::Start});
    s.constraints.push_back(kind::ArcEndpoint{at_source_end, ArcId(made[j]), ArcEnd::End});
    result.arcs.push_back(made[j]);
  }

  // Ties between sources and offsets.
  auto prev_of = [&](std::size_t j) -> std::optional<std::size_t> {
    if (j > 0) return j - 1;
    if (closed) return n - 1;
    return std::nullopt;
  };
  auto next_of = [&](std::size_t j) -> std::optional<std::size_t> {
    if (j + 1 < n) return j + 1;
    if (closed) return 0;
    return std::nullopt;
  };
  const Chain now(s);
  for (std::size_t j = 0; j < n; ++j) {
    const Element& e = chain[j];
    const auto prev = prev_of(j), next = next_of(j);
    if (e.is_arc) {
      // Next to a tangent arc, touching the new neighbour at the shared corner fixes the radius,
      // so the distance is not stated again. The first element of a closed chain is excepted: a
      // loop of tangent arcs alone would otherwise carry no distance at all.
      if (prev && chain[*prev].is_arc && now.is_tangent_joint(chain[*prev], e) && !(closed && j == 0))
        s.constraints.push_back(
            kind::TangentAt{corner[j], round_ref::Arc(ArcId(made[*prev])), round_ref::Arc(ArcId(made[j]))});
      else
        s.constraints.push_back(kind::RadiusOffset{round_ref::Arc(ArcId(e.index)), round_ref::Arc(ArcId(made[j])),
                                                   new_radius[j] - s.arcs[e.index].radius});
      continue;
    }
    const bool tp = prev && chain[*prev].is_arc && now.is_tangent_joint(chain[*prev], e);
    const bool tn = next && chain[*next].is_arc && now.is_tangent_joint(e, chain[*next]);
    // A tangent arc neighbour already fixes part of a line's place. With none the line gets
    // Parallel and a distance, with one Parallel and an ArcTangent, and with two only the
    // ArcTangents; stating more would repeat what those imply.
    if (!(tp && tn)) s.constraints.push_back(kind::Parallel{LineId(e.index), LineId(made[j])});
    if (!tp && !tn) s.constraints.push_back(kind::LineLineDistance{LineId(e.index), LineId(made[j]), std::abs(d)});
    auto tie = [&](std::size_t neighbour, PointId shared) {
      const ArcId arc(made[neighbour]);
      // The new arc keeps its source's direction, so the end that touches this line is found by
      // comparing points, not from the order of travel.
      const ArcEnd end = made_start[neighbour] == shared ? ArcEnd::Start : ArcEnd::End;
      s.constraints.push_back(kind::ArcTangent{arc, end, LineId(made[j])});
    };
    if (tp) tie(*prev, corner[j]);
    if (tn) tie(*next, corner[(j + 1) % vertex_count]);
  }
  // The free ends of an open chain could still slide along their lines; this holds each one square
  // to the source's end point. Ends on arcs get no such constraint.
  if (!closed) {
    if (!chain.front().is_arc)
      s.constraints.push_back(kind::PerpendicularPoints{chain.front().from(), corner.front(), LineId(chain.front().index)});
    if (!chain.back().is_arc)
      s.constraints.push_back(kind::PerpendicularPoints{chain.back().to(), corner.back(), LineId(chain.back().index)});
  }
  return result;
}

}  // namespace

std::optional<SplineId> offset_curve_as_spline(Sketch& s, const PathCurve& curve, double distance) {
  const auto geometry = curve_geometry(s, curve);
  if (!geometry) return std::nullopt;
  const CurveGeometry& g = *geometry;
  const bool periodic = is_periodic(g);
  const auto [lo, hi] = curve_param_range(g);
  const double span = hi - lo;

  const std::vector<CurveSample> samples = sample_curve_params(g);
  double area = 0.0;
  for (std::size_t i = 0; i + 1 < samples.size(); ++i)
    area += samples[i].point.x * samples[i + 1].point.y - samples[i + 1].point.x * samples[i].point.y;
  // The samples' signed area is positive for a counter-clockwise curve; flipping the sign there
  // sends a positive distance outward, as for closed chains. An open curve is offset to the left
  // of its parameter direction.
  if (samples.size() >= 2 && area > 0 && periodic) distance = -distance;

  std::vector<double> params;
  const auto* spline = std::get_if<path_curve::Spline>(&curve);
  if (spline && !s.splines[spline->value.index].control) {
    std::vector<double> ts;
    for (PointId p : s.splines[spline->value.index].points) {
      const DVec2 q = s.points[p.index].pos;
      double t = closest_curve_param(g, q.x, q.y);
      // A point on the seam of a closed curve may project to either end of the domain: take it as
      // the start, so that every point of the curve opens one span.
      if (periodic && t >= hi - 1e-9 * span) t = lo;
      ts.push_back(t);
    }
    // strong_order is a total order even with NaN, where a plain less-than would break what the
    // sort requires.
    std::stable_sort(ts.begin(), ts.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
    std::vector<double> kept;
    for (double t : ts)
      if (kept.empty() || std::abs(t - kept.back()) > 1e-9) kept.push_back(t);
    // Each span between neighbouring points is sampled at its start and three inner places. Three
    // distinct points give 9 parameters on an open curve, and 12 on a closed one with the wrap
    // below.
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      const double a = kept[i], step = (kept[i + 1] - a) / 4;
      for (int k = 0; k < 4; ++k) params.push_back(a + k * step);
    }
    if (!kept.empty()) params.push_back(kept.back());
    if (periodic && !kept.empty()) {
      // The last span of a closed curve runs from the last point across the seam to the first. On
      // a domain from 0 to 1 with points from 0 to 0.8, the step is 0.05 and adds 0.85, 0.9 and
      // 0.95.
      const double wrap = (span + kept.front() - kept.back()) / 4;
      for (int k = 1; k < 4; ++k) params.push_back(kept.back() + k * wrap);
    }
  } else {
    // A periodic curve takes 16 steps without repeating its start; an open one takes 8 steps and
    // includes both ends, hence 9 samples.
    const int count = periodic ? 16 : 9;
    const double step = span / (periodic ? 16 : 8);
    for (int i = 0; i < count; ++i) params.push_back(lo + i * step);
  }
  if (!periodic && !params.empty()) {
    // Projection and rounding can leave the outer parameters slightly off; pinning them makes the
    // offset span the entire curve.
    params.front() = lo;
    params.back() = hi;
  }
  if (params.size() < 2) return std::nullopt;  // checked before any point is made

  auto unit_tangent = [&](double t) { return unit_or_zero(curve_tangent(g, t)); };
  std::vector<PointId> points;
  for (double t : params) {
    const DVec2 c = curve_point(g, t), n = unit_tangent(t);
    const DVec2 p = add(c, mul({-n.y, n.x}, distance));
    points.push_back(add_point(s, p.x, p.y));
  }
  Spline out;
  out.points = points;
  out.degree = 3;
  out.control = false;
  out.closed = periodic;
  out.construction = construction_of(s, curve);
  s.splines.push_back(out);
  const SplineId id(s.splines.size() - 1);
  if (!periodic) {
    const DVec2 o0 = s.points[points[0].index].pos, o1 = s.points[points[1].index].pos;
    const DVec2 on = s.points[points.back().index].pos, om = s.points[points[points.size() - 2].index].pos;
    // An offset curve has the same end tangents as its source, so the handles lie along those, a
    // third of the distance to the next point away. The end handle is subtracted because it lies
    // back inside the curve.
    const DVec2 hs = add(o0, mul(unit_tangent(lo), norm(sub(o0, o1)) / 3));
    const DVec2 he = sub(on, mul(unit_tangent(hi), norm(sub(on, om)) / 3));
    const PointId a = add_point(s, hs.x, hs.y);
    const PointId b = add_point(s, he.x, he.y);
    s.splines[id.index].handles = {a, b};
  }
  return id;
}

std::optional<SketchSelection> offset_curves(Sketch& s, const SketchSelection& selection, double distance) {
  // Parts of the offset are appended before a later step can fail: work on a copy.
  return edit_on_copy(s, [&](Sketch& w) { return offset_in_place(w, selection, distance); });
}

}  // namespace vx::sketch
