/*
 * Builds the open cubic that replaces a spline over one parameter range, and moves the old
 * spline's constraints onto such pieces. build_spline_piece gathers interior points, puts them in
 * curve order and adds end handles; it may append to s.points, but leaves storing the finished
 * record to the caller. carry_spline_constraints comes after the pieces have ids, since it writes
 * those ids into the constraints. On a periodic curve both use wrap_from to express parameters
 * relative to a piece's lo.
 */
#include "sketch/geometry/spline_pieces.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace vx::sketch {
namespace {

PointId append_free_point(Sketch& s, DVec2 pos) {
  s.points.push_back(Point{pos, false, std::nullopt});
  return PointId{s.points.size() - 1};
}

// fmod keeps the sign of t - lo, so a negative remainder is moved up by one span. With lo 0.8 and
// span 1, t 0.1 leaves -0.7, then 0.3, and returns 1.1, which fits a piece running past the
// domain's end.
double wrap_from(double t, double lo, double span) {
  double r = std::fmod(t - lo, span);
  if (r < 0) r += std::abs(span);
  return lo + r;
}

}  // namespace

Spline build_spline_piece(Sketch& s, const Spline& source, const CurveGeometry& geometry, double lo, double hi,
                          PointId start, PointId end, bool start_is_cut, bool end_is_cut) {
  const auto [dlo, dhi] = curve_param_range(geometry);
  const bool periodic = is_periodic(geometry);
  std::vector<PointId> interior;
  std::vector<std::pair<PointId, PointId>> inner;
  if (source.control) {
    const std::size_t k = source.points.size();
    // Clamping the count to 3..12 gives one to ten interior samples: 4 control points make n = 3,
    // sampled at one and two thirds of the range.
    const std::size_t n = std::min<std::size_t>(std::max<std::size_t>(k, 3), 12) - 1;
    for (std::size_t i = 1; i < n; ++i) {
      const double t = lo + static_cast<double>(i) * (hi - lo) / static_cast<double>(n);
      interior.push_back(append_free_point(s, curve_point(geometry, t)));
    }
  } else {
    // Points within this margin of lo or hi are left out, so none lands almost on top of start or
    // end.
    const double e = std::max(std::abs(dhi - dlo), 1.0) * 1e-6;
    std::vector<std::pair<double, PointId>> kept;
    for (PointId q : source.points) {
      if (q == start || q == end) continue;
      const DVec2 p = s.points[q.index].pos;
      double t = closest_curve_param(geometry, p.x, p.y);
      if (periodic) t = wrap_from(t, lo, dhi - dlo);
      if (!(lo + e < t && t < hi - e)) continue;
      kept.emplace_back(t, q);
      const auto it = std::find_if(source.inner.begin(), source.inner.end(), [&](const auto& h) { return h.first == q; });
      if (it != source.inner.end()) inner.push_back(*it);
    }
    // On a periodic curve the source's order may begin elsewhere than at lo, so the points are put
    // in parameter order; equal parameters keep the source's order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) < 0; });
    for (const auto& [t, q] : kept) interior.push_back(q);
  }
  Spline piece;
  piece.points.push_back(start);
  piece.points.insert(piece.points.end(), interior.begin(), interior.end());
  piece.points.push_back(end);

  // Places a handle along the tangent at a third of the distance to the neighbouring point: 6
  // units give 2. The sign turns it backwards at the far end. The piece's points must already be
  // in place.
  auto new_handle = [&](bool at_start) {
    const PointId e_id = at_start ? piece.points.front() : piece.points.back();
    const PointId n_id = at_start ? piece.points[1] : piece.points[piece.points.size() - 2];
    const DVec2 e = s.points[e_id.index].pos, n = s.points[n_id.index].pos;
    const double len = std::hypot(n.x - e.x, n.y - e.y) / 3;
    const DVec2 tan = curve_tangent(geometry, normalize_curve_param(geometry, at_start ? lo : hi));
    const double inv = 1.0 / std::hypot(tan.x, tan.y);
    DVec2 u{0, 0};
    // A zero tangent makes inv infinite; u then stays zero and the handle falls on the end point
    // itself.
    if (std::isfinite(inv) && inv > 0) u = {tan.x * inv, tan.y * inv};
    const double sign = at_start ? 1.0 : -1.0;
    return append_free_point(s, {e.x + sign * len * u.x, e.y + sign * len * u.y});
  };
  for (int slot = 0; slot < 2; ++slot) {
    const bool cut = slot == 0 ? start_is_cut : end_is_cut;
    std::optional<PointId> h;
    // An uncut end of an open interpolated source keeps its old handle, if it had one; an uncut
    // end of a closed one gets none.
    if (cut || source.control)
      h = new_handle(slot == 0);
    else if (!source.closed)
      h = slot == 0 ? source.handles.first : source.handles.second;
    (slot == 0 ? piece.handles.first : piece.handles.second) = h;
  }
  piece.inner = std::move(inner);
  piece.degree = 3;
  piece.control = false;
  piece.closed = false;
  piece.construction = source.construction;
  return piece;
}

std::vector<std::uint64_t> carry_spline_constraints(Sketch& s, SplineId source, const CurveGeometry& geometry,
                                                    const std::vector<SplinePiece>& pieces, const EndPieces& ends) {
  const auto [dlo, dhi] = curve_param_range(geometry);
  const double span = dhi - dlo;
  const bool periodic = is_periodic(geometry);
  auto piece_at = [&](PointId p) -> std::optional<SplineId> {
    const DVec2 pos = s.points[p.index].pos;
    const double t = closest_curve_param(geometry, pos.x, pos.y);
    // The first match wins, so a point on a shared cut goes to the piece listed earlier.
    for (const SplinePiece& piece : pieces) {
      const double e = periodic ? wrap_from(t, piece.lo, span) : t;
      if (e >= piece.lo - 1e-7 && e <= piece.hi + 1e-7) return piece.spline;
    }
    return std::nullopt;
  };
  // Retargets in place; false when the constraint is to go.
  auto carry = [&](Constraint& c) {
    using namespace kind;
    if (auto* k = std::get_if<PointOnSpline>(&c); k && k->s == source) {
      const auto to = piece_at(k->p);
      if (to) k->s = *to;
      return to.has_value();
    }
    if (auto* k = std::get_if<TangentSplineAt>(&c); k && k->s == source) {
      const auto to = piece_at(k->p);
      if (to) k->s = *to;
      return to.has_value();
    }
    auto by_end = [&](SplineId& sp, ArcEnd end) {
      const auto& to = end == ArcEnd::Start ? ends.start : ends.end;
      if (to) sp = *to;
      return to.has_value();
    };
    if (auto* k = std::get_if<SplineTangent>(&c); k && k->s == source) return by_end(k->s, k->end);
    if (auto* k = std::get_if<SplineTangentRound>(&c); k && k->s == source) return by_end(k->s, k->end);
    return true;
  };
  std::vector<std::uint64_t> removed;
  // Only indices are collected here; the list keeps its length, so they stay valid for the caller.
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    if (!carry(s.constraints[i])) removed.push_back(i);
  std::vector<Constraint> kept;
  kept.reserve(s.driven.size());
  for (Constraint& c : s.driven)
    if (carry(c)) kept.push_back(std::move(c));
  s.driven = std::move(kept);
  return removed;
}

}  // namespace vx::sketch
