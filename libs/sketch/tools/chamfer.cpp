/*
 * Cuts a corner where two curve ends meet and joins the cut ends with a new line. Two lines go
 * through chamfer_two_distances; other pairs find their cut parameters by chord distance, and
 * cut_back_curve_end then shortens each curve. The old corner point stays, held by Distance
 * constraints to the new ends. Cutting only collects obsolete constraints and points;
 * chamfer_curves deletes them afterwards and returns a map covering the constraints that existed
 * before.
 */
#include "sketch/tools/chamfer.hpp"

#include <algorithm>
#include <cmath>

#include "sketch/geometry/conic.hpp"
#include "sketch/edit/corner.hpp"
#include "sketch/geometry/curve_eval.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/model/model.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/solve/residuals.hpp"
#include "sketch/geometry/spline_pieces.hpp"

namespace vx::sketch {
namespace {

using plane::pos;

constexpr double kPi = 3.141592653589793;

double line_length(const Sketch& s, LineId l) {
  const DVec2 a = pos(s, s.lines[l.index].a), b = pos(s, s.lines[l.index].b);
  return std::hypot(b.x - a.x, b.y - a.y);
}

using plane::distance;

// Every Length of the line, in both lists, becomes a Distance from its far end to the corner.
void lengths_to_corner(Sketch& s, LineId line, PointId far, PointId corner) {
  for (auto* list : {&s.constraints, &s.driven})
    for (Constraint& c : *list)
      if (const auto* k = std::get_if<kind::Length>(&c); k && k->l == line) c = kind::Distance{far, corner, k->v};
}

}  // namespace

std::expected<LineId, CornerError> chamfer_two_distances(Sketch& s, PointId corner, double d1, double d2) {
  const auto c = corner_of_point(s, corner);
  if (!c) return std::unexpected(c.error());
  // Written as a negation so that NaN distances are refused too. The 1e-9 margin leaves some of
  // each line standing.
  if (!(d1 > 0 && d2 > 0 && d1 < line_length(s, c->l1) - 1e-9 && d2 < line_length(s, c->l2) - 1e-9))
    return std::unexpected(CornerError::TooLarge);
  const DVec2 v = pos(s, corner);
  const DVec2 q1{v.x + d1 * c->u1.x, v.y + d1 * c->u1.y}, q2{v.x + d2 * c->u2.x, v.y + d2 * c->u2.y};
  const auto [e1, e2] = cut_corner(s, corner, c->l1, c->l2, q1, q2);
  const LineId line = add_line(s, e1, e2);
  s.constraints.push_back(kind::Distance{corner, e1, d1});
  // The second distance goes last; chamfer_distance_angle relies on this to find and remove it.
  s.constraints.push_back(kind::Distance{corner, e2, d2});
  return line;
}

std::expected<LineId, CornerError> chamfer_distance_angle(Sketch& s, PointId corner, double d, double angle) {
  const auto c = corner_of_point(s, corner);
  if (!c) return std::unexpected(c.error());
  // The triangle's two other angles add up to this, so `angle` must lie strictly between 0 and it.
  // With a right-angled corner, angle 30 degrees and d = 10, the third angle is 60 degrees and d2
  // = 10 * 0.5 / 0.866, about 5.77.
  const double rest = kPi - c->angle;
  if (angle <= 1e-6 || angle >= rest - 1e-6) return std::unexpected(CornerError::TooLarge);
  const double d2 = d * std::sin(angle) / std::sin(rest - angle);  // law of sines in the cut-off triangle
  const auto line = chamfer_two_distances(s, corner, d, d2);
  if (!line) return line;
  // Searching from the back finds the second distance just added, which the angle replaces;
  // keeping both would fix the same cut twice.
  for (std::size_t i = s.constraints.size(); i-- > 0;)
    if (const auto* k = std::get_if<kind::Distance>(&s.constraints[i]); k && k->p == corner) {
      s.constraints.erase(s.constraints.begin() + long(i));
      break;
    }
  const Constraint measured = kind::Angle{c->l1, *line, 0.0};
  // Stores the angle as the sketch measures it between these two lines, which need not be the
  // `angle` passed in.
  s.constraints.push_back(kind::Angle{c->l1, *line, measure_dimension(s, measured).value_or(0.0)});
  return line;
}

// Finds the parameter whose point lies at straight-line distance d from the chosen end, not at arc
// length d. Samples are walked from that end: at distances 0, 3 and 7, d = 5 is bracketed by the
// last two. None if no sample reaches d, or if the first one already does, as for d = 0.
std::optional<double> param_at_chord_distance(const CurveGeometry& geometry, bool from_end, double d) {
  std::vector<CurveSample> samples = sample_curve_params(geometry);
  const auto [lo, hi] = curve_param_range(geometry);
  const DVec2 e = curve_point(geometry, from_end ? hi : lo);
  if (from_end) std::reverse(samples.begin(), samples.end());
  for (std::size_t j = 0; j < samples.size(); ++j) {
    if (!(d <= distance(samples[j].point, e))) continue;
    if (j == 0) return std::nullopt;
    double g = samples[j - 1].param, h = samples[j].param;
    // Throughout, g is nearer than d and h is not. g may exceed h when walking from the end;
    // halving works either way, and 80 rounds use up double precision.
    for (int k = 0; k < 80; ++k) {
      const double m = (g + h) / 2;
      if (distance(curve_point(geometry, m), e) < d)
        g = m;
      else
        h = m;
    }
    return (g + h) / 2;
  }
  return std::nullopt;
}

// `geometry` must be the curve's shape before the cut, and t a parameter on it. Removals are
// returned as indices instead of being erased, since erasing now would shift those the other cut
// reports.
CutBack cut_back_curve_end(Sketch& s, const PathCurve& curve, PointId corner, bool at_end,
                           const CurveGeometry& geometry, double t) {
  CutBack out;
  const DVec2 at = curve_point(geometry, t);
  out.end = add_point(s, at.x, at.y);
  const PointId n = out.end;
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, path_curve::Line>) {
          Line& l = s.lines[c.value.index];
          const PointId far = l.a == corner ? l.b : l.a;
          lengths_to_corner(s, c.value, far, corner);
          Line& line = s.lines[c.value.index];
          (line.a == corner ? line.a : line.b) = n;
          // The corner is no longer an end of the line, so this keeps it on the line's extension.
          s.constraints.push_back(kind::PointOnLine{corner, c.value});
        } else if constexpr (std::is_same_v<C, path_curve::Arc>) {
          const ArcEnd end = at_end ? ArcEnd::End : ArcEnd::Start;
          (at_end ? s.arcs[c.value.index].end : s.arcs[c.value.index].start) = t;
          for (std::size_t i = 0; i < s.constraints.size(); ++i) {
            Constraint& k = s.constraints[i];
            if (auto* e = std::get_if<kind::ArcEndpoint>(&k); e && e->a == c.value && e->end == end) e->p = n;
            // A tangency at this end belonged to the old endpoint and would wrongly apply at the
            // cut. Driven entries are erased at once because the returned indices cover
            // s.constraints alone.
            if (const auto* g = std::get_if<kind::ArcTangent>(&k); g && g->a == c.value && g->end == end)
              out.removals.push_back(i);
          }
          std::erase_if(s.driven, [&](const Constraint& k) {
            const auto* g = std::get_if<kind::ArcTangent>(&k);
            return g && g->a == c.value && g->end == end;
          });
          s.constraints.push_back(kind::PointOnArc{corner, c.value});
        } else if constexpr (std::is_same_v<C, path_curve::Spline>) {
          // A copy, because the slot is overwritten below while the old points and handles are
          // still needed.
          const Spline source = s.splines[c.value.index];
          const auto [lo, hi] = curve_param_range(geometry);
          const PointId first = source.points.empty() ? n : source.points.front();
          const PointId last = source.points.empty() ? n : source.points.back();
          Spline piece = at_end ? build_spline_piece(s, source, geometry, lo, t, first, n, false, true)
                                : build_spline_piece(s, source, geometry, t, hi, n, last, true, false);
          s.splines[c.value.index] = std::move(piece);
          EndPieces ends;
          (at_end ? ends.start : ends.end) = c.value;
          const SplinePiece kept{c.value, at_end ? lo : t, at_end ? t : hi};
          out.removals = carry_spline_constraints(s, c.value, geometry, {kept}, ends);
          std::vector<PointId> former = source.points;
          if (source.handles.first) former.push_back(*source.handles.first);
          if (source.handles.second) former.push_back(*source.handles.second);
          for (const auto& [point, handle] : source.inner) former.push_back(handle);
          // The corner is left out because the chamfer's Distance constraints refer to it.
          for (PointId p : former)
            if (p != corner) out.leftover_points.push_back(p.index);
        } else if constexpr (std::is_same_v<C, path_curve::Ellipse>) {
          Ellipse& e = s.ellipses[c.value.index];
          if (e.ends) (at_end ? e.ends->second : e.ends->first) = n;
          s.constraints.push_back(kind::PointOnEllipse{n, c.value});
          const Constraint held = kind::PointOnEllipse{corner, c.value};
          // The corner may already be held on the ellipse; a second identical constraint is not
          // added.
          if (std::find(s.constraints.begin(), s.constraints.end(), held) == s.constraints.end())
            s.constraints.push_back(held);
        } else if constexpr (std::is_same_v<C, path_curve::Conic>) {
          const ConicCurve& k = std::get<ConicCurve>(geometry);
          const ConicPiece p = at_end ? conic_head(k, t) : conic_tail(k, t);
          set_conic(s, c.value, p.p0, p.p1, p.p2, p.rho, false, false);
          (at_end ? s.conics[c.value.index].end : s.conics[c.value.index].start) = n;
        }
      },
      curve);
  return out;
}

std::expected<CurveChamfer, CornerError> chamfer_curves(Sketch& s, PointId corner, double d1, double d2) {
  // Taken before anything is appended; the returned map is cut to this size at the end.
  const std::size_t before = s.constraints.size();
  const std::vector<CurveEnd> ends = curve_ends_at_point(s, corner);
  if (ends.size() != 2) return std::unexpected(CornerError::NotACorner);
  if (std::holds_alternative<path_curve::Line>(ends[0].curve) && std::holds_alternative<path_curve::Line>(ends[1].curve)) {
    const auto line = chamfer_two_distances(s, corner, d1, d2);
    if (!line) return std::unexpected(line.error());
    return CurveChamfer{*line, identity_constraint_map(before)};
  }
  if (d1 <= 0 || d2 <= 0) return std::unexpected(CornerError::TooLarge);
  const auto g1 = curve_geometry(s, ends[0].curve), g2 = curve_geometry(s, ends[1].curve);
  if (!g1 || !g2) return std::unexpected(CornerError::Degenerate);
  // Both parameters are found before either curve is cut, so a distance that is too large leaves
  // the sketch unchanged.
  const auto t1 = param_at_chord_distance(*g1, ends[0].at_end, d1);
  const auto t2 = param_at_chord_distance(*g2, ends[1].at_end, d2);
  if (!t1 || !t2) return std::unexpected(CornerError::TooLarge);

  const CutBack c1 = cut_back_curve_end(s, ends[0].curve, corner, ends[0].at_end, *g1, *t1);
  const CutBack c2 = cut_back_curve_end(s, ends[1].curve, corner, ends[1].at_end, *g2, *t2);
  std::vector<std::uint64_t> removals = c1.removals;
  removals.insert(removals.end(), c2.removals.begin(), c2.removals.end());
  // Both cuts may name the same constraint, so duplicates are dropped before one joint deletion.
  std::sort(removals.begin(), removals.end());
  removals.erase(std::unique(removals.begin(), removals.end()), removals.end());
  ConstraintMap map = delete_constraints(s, removals);
  const LineId line = add_line(s, c1.end, c2.end);
  s.constraints.push_back(kind::Distance{corner, c1.end, d1});
  s.constraints.push_back(kind::Distance{corner, c2.end, d2});

  // A cut spline's former points go last, once every new id above has been used: deleting points
  // renumbers points and may drop constraints.
  std::vector<std::uint64_t> leftovers = c1.leftover_points;
  leftovers.insert(leftovers.end(), c2.leftover_points.begin(), c2.leftover_points.end());
  if (!leftovers.empty()) {
    std::vector<std::uint64_t> others;
    for (auto p : leftovers)
      if (p != c1.end.index && p != c2.end.index) others.push_back(p);
    // Composing carries original indices through both deletions in turn.
    map = compose(map, delete_with_constraint_map(s, others));
  }
  // Drops the entries of constraints added by the cuts, leaving one per original constraint.
  map.resize(before);
  return CurveChamfer{line, std::move(map)};
}

}  // namespace vx::sketch
