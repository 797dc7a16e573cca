/*
 * Measures the corner between two lines and replaces it with a tangent arc or a straight cut.
 * fillet_corner and chamfer_corner both start from corner_of_point, check that the cut fits on the
 * shorter line, and then call cut_corner to shorten the lines before adding the new curve and its
 * constraints. The order matters: cut_corner detaches the lines from the corner, so the directions
 * and lengths have to be measured before it runs.
 */
#include "sketch/edit/corner.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/edit/trim_queries.hpp"

namespace vx::sketch {

namespace {

using plane::pos;
using plane::turn;
using plane::kTwoPi;

bool valid_line(const Sketch& s, LineId l) {
  return l.index < s.lines.size() && s.lines[l.index].a.index < s.points.size() &&
         s.lines[l.index].b.index < s.points.size();
}

// For a line that does not touch the corner this gives its first end, so callers must pass one
// that does.
PointId far_end(const Line& l, PointId corner) { return l.a == corner ? l.b : l.a; }

}  // namespace

std::optional<std::pair<LineId, LineId>> lines_meeting_at(const Sketch& s, PointId p) {
  const std::vector<LineId> lines = lines_touching_point(s, p);
  if (lines.size() != 2) return std::nullopt;
  return std::pair{lines[0], lines[1]};
}

std::expected<CornerData, CornerError> corner_of_point(const Sketch& s, PointId corner) {
  if (corner.index >= s.points.size()) return std::unexpected(CornerError::NotACorner);
  const auto lines = lines_meeting_at(s, corner);
  if (!lines || !valid_line(s, lines->first) || !valid_line(s, lines->second))
    return std::unexpected(CornerError::NotACorner);
  const DVec2 c = pos(s, corner);
  const DVec2 e1 = pos(s, far_end(s.lines[lines->first.index], corner));
  const DVec2 e2 = pos(s, far_end(s.lines[lines->second.index], corner));
  const DVec2 v1{e1.x - c.x, e1.y - c.y}, v2{e2.x - c.x, e2.y - c.y};
  const double len1 = std::hypot(v1.x, v1.y), len2 = std::hypot(v2.x, v2.y);
  // The directions below divide by these lengths.
  if (len1 <= 1e-9 || len2 <= 1e-9) return std::unexpected(CornerError::Degenerate);
  CornerData out;
  out.u1 = {v1.x / len1, v1.y / len1};
  out.u2 = {v2.x / len2, v2.y / len2};
  out.l1 = lines->first;
  out.l2 = lines->second;
  // Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN.
  out.angle = std::acos(std::clamp(out.u1.x * out.u2.x + out.u1.y * out.u2.y, -1.0, 1.0));
  // Refuses lines folded onto each other and lines in one straight run: the first makes tan(angle
  // / 2) vanish, the second leaves no bisector to put a centre on. The negated form refuses NaN
  // too.
  if (!(out.angle >= 1e-6 && out.angle < 3.141591653589793)) return std::unexpected(CornerError::Degenerate);
  out.shorter = std::min(len1, len2);
  return out;
}

std::pair<PointId, PointId> cut_corner(Sketch& s, PointId corner, LineId l1, LineId l2, DVec2 p1, DVec2 p2) {
  // Must run while the lines still end at the corner. A length of 50 becomes a distance of 50 from
  // the far end to the corner, so its value still holds once the line is shorter. Driven
  // dimensions are converted as well.
  for (LineId l : {l1, l2}) {
    const PointId far = far_end(s.lines[l.index], corner);
    for (auto* list : {&s.constraints, &s.driven})
      for (Constraint& c : *list)
        if (const auto* k = std::get_if<kind::Length>(&c); k && k->l == l) c = kind::Distance{far, corner, k->v};
  }
  const PointId e1 = add_point(s, p1.x, p1.y);
  const PointId e2 = add_point(s, p2.x, p2.y);
  // The line keeps its far end and its index; just the end at the corner is swapped. The corner
  // stays at the crossing of both lines through the two PointOnLine constraints.
  for (const auto& [l, e] : {std::pair{l1, e1}, std::pair{l2, e2}}) {
    Line& line = s.lines[l.index];
    (line.a == corner ? line.a : line.b) = e;
    s.constraints.push_back(kind::PointOnLine{corner, l});
  }
  return {e1, e2};
}

std::expected<ArcId, CornerError> fillet_corner(Sketch& s, PointId corner, double r) {
  const auto data = corner_of_point(s, corner);
  if (!data) return std::unexpected(data.error());
  // Distance from the corner to each tangent point. A radius of 5 needs 5 at a right angle, but
  // about 8.66 at 60 degrees.
  const double t = r / std::tan(data->angle / 2);
  // Both tests are negated so that NaN is refused, and some of the shorter line has to remain.
  // Nothing has been changed yet at this point.
  if (!(r > 0) || !(t < data->shorter - 1e-9)) return std::unexpected(CornerError::TooLarge);
  const DVec2 c = pos(s, corner);
  const DVec2 p1{c.x + t * data->u1.x, c.y + t * data->u1.y}, p2{c.x + t * data->u2.x, c.y + t * data->u2.y};
  const auto [e1, e2] = cut_corner(s, corner, data->l1, data->l2, p1, p2);
  DVec2 w{data->u1.x + data->u2.x, data->u1.y + data->u2.y};
  const double wl = std::hypot(w.x, w.y);
  w = {w.x / wl, w.y / wl};
  // The centre lies on the bisector, r / sin(angle / 2) from the corner: about 7.07 for a radius
  // of 5 at a right angle.
  const double d = r / std::sin(data->angle / 2);
  const DVec2 m{c.x + d * w.x, c.y + d * w.y};
  const double a1 = std::atan2(p1.y - m.y, p1.x - m.x), a2 = std::atan2(p2.y - m.y, p2.x - m.x);
  const double sweep = turn(a2 - a1);
  double start = 0, end = 0;
  std::pair<PointId, LineId> start_side{e1, data->l1}, end_side{e2, data->l2};
  // An arc runs from start up to end, and the fillet is the shorter way round. With a1 at 0 and a2
  // at 270 degrees the sweep is 270, so the arc goes from 270 to 360 instead and the two sides
  // swap, keeping each end with its own line.
  if (sweep <= std::numbers::pi) {
    start = a1;
    end = a1 + sweep;
  } else {
    start = a2;
    end = a2 + turn(a1 - a2);
    std::swap(start_side, end_side);
  }
  const PointId centre = add_point(s, m.x, m.y);
  s.arcs.push_back(Arc{centre, r, start, end, false});
  const ArcId arc{s.arcs.size() - 1};
  s.constraints.push_back(kind::ArcEndpoint{start_side.first, arc, ArcEnd::Start});
  s.constraints.push_back(kind::ArcTangent{arc, ArcEnd::Start, start_side.second});
  s.constraints.push_back(kind::ArcEndpoint{end_side.first, arc, ArcEnd::End});
  s.constraints.push_back(kind::ArcTangent{arc, ArcEnd::End, end_side.second});
  s.constraints.push_back(kind::ArcRadius{arc, r});
  for (PointId e : {e1, e2}) {
    const LineId stub = add_line(s, e, corner);
    s.lines[stub.index].construction = true;
  }
  return arc;
}

// The distance is measured along each line from the corner, not across the cut: 3 at a right angle
// gives a chamfer about 4.24 long.
std::expected<LineId, CornerError> chamfer_corner(Sketch& s, PointId corner, double dist) {
  const auto data = corner_of_point(s, corner);
  if (!data) return std::unexpected(data.error());
  if (!(dist > 0) || !(dist < data->shorter - 1e-9)) return std::unexpected(CornerError::TooLarge);
  const DVec2 c = pos(s, corner);
  const DVec2 p1{c.x + dist * data->u1.x, c.y + dist * data->u1.y};
  const DVec2 p2{c.x + dist * data->u2.x, c.y + dist * data->u2.y};
  const auto [e1, e2] = cut_corner(s, corner, data->l1, data->l2, p1, p2);
  const LineId line = add_line(s, e1, e2);
  // These two distances hold the size of the cut, while the corner itself is held by the
  // constraints from cut_corner.
  s.constraints.push_back(kind::Distance{corner, e1, dist});
  s.constraints.push_back(kind::Distance{corner, e2, dist});
  return line;
}

}  // namespace vx::sketch
