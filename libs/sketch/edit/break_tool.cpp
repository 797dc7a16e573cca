/*
 * Splits a curve at its cuts into consecutive pieces that share their end points. Each kind of
 * curve has its own routine, which finds the cuts as sorted parameters, builds the pieces, and
 * carries over or recreates the constraints that hold them. Lines, splines, ellipses and conics
 * reuse the original slot for the first piece, while circles and arcs are replaced by new arcs and
 * then deleted. break_curve picks the routine and afterwards drops point-on-curve constraints that
 * the new end points have made redundant.
 */
#include "sketch/edit/break_tool.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "sketch/geometry/conic.hpp"
#include "sketch/edit/crossings.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/geometry/cut_points.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/model/model.hpp"
#include "sketch/model/splines.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/geometry/spline_pieces.hpp"

namespace vx::sketch {

namespace {

using plane::kTwoPi;
using plane::pos;
using plane::turn;

// Of several cuts within 1e-7 of the last kept one, the first in order survives; the stable sort
// lets equal parameters keep the order in which they were found. Without this, pieces of almost no
// length would appear.
void sort_and_thin(std::vector<TrimCut>& cuts) {
  std::stable_sort(cuts.begin(), cuts.end(),
                   [](const TrimCut& a, const TrimCut& b) { return std::strong_order(a.param, b.param) < 0; });
  std::vector<TrimCut> kept;
  for (const TrimCut& c : cuts)
    if (kept.empty() || !(std::abs(c.param - kept.back().param) < 1e-7)) kept.push_back(c);
  cuts = std::move(kept);
}

// Splits a line, circle or arc at its crossings (the sketch is a working copy).
bool break_in_place(Sketch& s, CutKind kind, std::uint64_t index) {
  const std::vector<Crossing> crossings = line_circle_arc_crossings(s, kind, index);
  std::vector<TrimCut> cuts;
  if (kind == CutKind::Line) {
    // Copied by value, because adding pieces to s.lines can reallocate the vector and the
    // original's end is overwritten.
    const Line me = s.lines[index];
    const DVec2 a = pos(s, me.a), b = pos(s, me.b), d{b.x - a.x, b.y - a.y};
    const double dd = d.x * d.x + d.y * d.y;
    for (const Crossing& x : crossings) {
      // Position along the line as a fraction, by projection: from (0,0) to (10,0), a crossing at
      // (4,0) gives 40/100 = 0.4. A zero-length line gives 0/0, which fails both comparisons
      // below, so nothing is broken.
      const double t = ((x.point.x - a.x) * d.x + (x.point.y - a.y) * d.y) / dd;
      if (t > 1e-7 && t < 0.9999999) cuts.push_back({t, x.kind, x.index});
    }
    sort_and_thin(cuts);
    if (cuts.empty()) return false;
    std::vector<PointId> q;
    // The original line shrinks to the first piece and later pieces are appended. With cuts at
    // 0.25 and 0.5 it ends at the first cut, a new line joins the two cuts, and the line added
    // after the loop runs on to the old end.
    for (std::size_t k = 0; k < cuts.size(); ++k) {
      q.push_back(find_or_add_point(s, a.x + cuts[k].param * d.x, a.y + cuts[k].param * d.y));
      if (k == 0)
        s.lines[index].b = q[0];
      else
        s.lines.push_back(Line{q[k - 1], q[k], me.construction, false});
      constrain_point_to_curve(s, q[k], cuts[k].kind, cuts[k].index);
    }
    s.lines.push_back(Line{q.back(), me.b, me.construction, false});
    return true;
  }
  const bool arc = kind == CutKind::Arc;
  const PointId centre = arc ? s.arcs[index].center : s.circles[index].center;
  const double r = arc ? s.arcs[index].radius : s.circles[index].radius;
  const DVec2 c = pos(s, centre);
  if (!arc) {
    for (const Crossing& x : crossings) cuts.push_back({turn(std::atan2(x.point.y - c.y, x.point.x - c.x)), x.kind, x.index});
    if (cuts.size() < 2) return false;
    sort_and_thin(cuts);
    // Checked again because thinning can merge two cuts into one, and a single cut does not divide
    // a closed circle.
    if (cuts.size() < 2) return false;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      const TrimCut& n = cuts[(i + 1) % cuts.size()];
      // The last piece wraps round to the first cut, so its end is raised by a full turn to stay
      // above its start. Cuts at 1, 3 and 5 give arcs 1 to 3, 3 to 5 and 5 to about 7.28.
      const double end = cuts[i].param >= n.param ? n.param + kTwoPi : n.param;
      const auto [a, ps, pe] = add_arc(s, centre, r, cuts[i].param, end);
      constrain_point_to_curve(s, ps, cuts[i].kind, cuts[i].index);
      constrain_point_to_curve(s, pe, n.kind, n.index);
    }
    // The circle is deleted after its replacement arcs exist, since they share its centre point.
    delete_items(s, {}, {}, {index}, {}, {});
    return true;
  }
  const Arc me = s.arcs[index];
  for (const Crossing& x : crossings) {
    const double t = me.start + turn(std::atan2(x.point.y - c.y, x.point.x - c.x) - me.start);
    if (me.start + 1e-7 < t && t < me.end - 1e-7) cuts.push_back({t, x.kind, x.index});
  }
  sort_and_thin(cuts);
  if (cuts.empty()) return false;
  std::vector<double> angles{me.start};
  for (const TrimCut& k : cuts) angles.push_back(k.param);
  angles.push_back(me.end);
  // Looks up the cut that produced an angle and ties the point to that cut's curve.
  auto tie = [&](PointId p, double angle) {
    for (const TrimCut& k : cuts)
      if (std::abs(k.param - angle) <= 1e-9) {
        constrain_point_to_curve(s, p, k.kind, k.index);
        return;
      }
  };
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    const auto [a, ps, pe] = add_arc(s, centre, r, angles[i], angles[i + 1]);
    // The outer ends of the first and last pieces are the arc's own ends rather than cuts, so they
    // are not tied. With two cuts there are four angles and three pieces, and just the four inner
    // ends are tied.
    if (i > 0) tie(ps, angles[i]);
    if (i + 2 < angles.size()) tie(pe, angles[i + 1]);
  }
  delete_items(s, {}, {}, {}, {index}, {});
  return true;
}

// A spline's defining points, then its handle and inner handle points.
std::vector<std::uint64_t> spline_points_and_aux(const Spline& sp) {
  std::vector<std::uint64_t> out;
  for (PointId p : sp.points) out.push_back(p.index);
  for (PointId p : spline_aux_points(sp)) out.push_back(p.index);
  return out;
}

bool break_spline_in_place(Sketch& s, SplineId id) {
  const PathCurve curve = path_curve::Spline{id};
  const auto geometry = curve_geometry(s, curve);
  if (!geometry) return false;
  const std::vector<TrimCut> cuts = curve_cut_points(s, curve, *geometry);
  const auto [lo, hi] = curve_param_range(*geometry);
  // A copy is needed because the first piece overwrites this slot, while later pieces and the
  // final clean-up still read the source.
  const Spline source = s.splines[id.index];
  if (source.points.empty()) return false;
  const bool periodic = is_periodic(*geometry);
  std::vector<std::pair<double, PointId>> bounds;
  if (periodic) {
    if (cuts.size() < 2) return false;
    for (const TrimCut& c : cuts) bounds.emplace_back(c.param, make_cut_point(s, *geometry, c.param, c.kind, c.index));
    // A closed spline ends where it began: the first cut comes back one period later with the same
    // point, so the last piece runs across the seam.
    bounds.emplace_back(hi - lo + cuts[0].param, bounds[0].second);
  } else {
    if (cuts.empty()) return false;
    bounds.emplace_back(lo, source.points.front());
    for (const TrimCut& c : cuts) bounds.emplace_back(c.param, make_cut_point(s, *geometry, c.param, c.kind, c.index));
    bounds.emplace_back(hi, source.points.back());
  }
  std::vector<SplinePiece> pieces;
  const std::size_t last = bounds.size() - 1;
  for (std::size_t i = 0; i < last; ++i) {
    // The two flags tell whether the piece begins and ends at a cut. On an open spline the first
    // start and the last end are the source's own ends.
    Spline piece = build_spline_piece(s, source, *geometry, bounds[i].first, bounds[i + 1].first, bounds[i].second,
                                      bounds[i + 1].second, i > 0 || periodic, i + 1 < last || periodic);
    SplineId pid = id;
    if (i == 0) {
      s.splines[id.index] = std::move(piece);
    } else {
      s.splines.push_back(std::move(piece));
      pid = SplineId{s.splines.size() - 1};
    }
    pieces.push_back({pid, bounds[i].first, bounds[i + 1].first});
  }
  EndPieces ends;
  if (!periodic) {
    ends.start = id;
    ends.end = pieces.back().spline;
  }
  std::vector<std::uint64_t> remove = carry_spline_constraints(s, id, *geometry, pieces, ends);
  std::sort(remove.begin(), remove.end());
  remove.erase(std::unique(remove.begin(), remove.end()), remove.end());
  // The indices in remove refer to the list as it stands now, so they are used before the point
  // deletion below can shift them. Sorting and removing repeats makes each index appear once.
  delete_constraints(s, remove);
  delete_with_constraint_map(s, spline_points_and_aux(source));
  return true;
}

bool break_ellipse_in_place(Sketch& s, EllipseId id) {
  const PathCurve curve = path_curve::Ellipse{id};
  const auto geometry = curve_geometry(s, curve);
  if (!geometry) return false;
  const std::vector<TrimCut> cuts = curve_cut_points(s, curve, *geometry);
  const Ellipse e = s.ellipses[id.index];
  // An open elliptical arc is divided by one cut, a full ellipse needs two.
  if (cuts.size() < (e.ends ? 1u : 2u)) return false;
  std::vector<PointId> bounds;
  if (e.ends) bounds.push_back(e.ends->first);
  const std::size_t first_cut = bounds.size();
  for (const TrimCut& c : cuts) {
    const PointId p = make_cut_point(s, *geometry, c.param, c.kind, c.index);
    s.constraints.push_back(kind::PointOnEllipse{p, id});
    bounds.push_back(p);
  }
  // A full ellipse closes on its first cut point. Two cuts p and q give the bounds p, q, p and
  // therefore the pieces p to q and q to p.
  bounds.push_back(e.ends ? e.ends->second : bounds[first_cut]);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    const std::pair<PointId, PointId> ends{bounds[i], bounds[i + 1]};
    if (i == 0) {
      s.ellipses[id.index].ends = ends;
      continue;
    }
    s.ellipses.push_back(Ellipse{e.center, e.major, e.minor, e.construction, ends});
    // The pieces share the centre and major points but each stores its own minor radius, so the
    // new one is tied to that of the first piece.
    s.constraints.push_back(kind::MinorEqual{id, EllipseId{s.ellipses.size() - 1}});
  }
  return true;
}

bool break_conic_in_place(Sketch& s, ConicId id) {
  if (id.index >= s.conics.size()) return false;
  const ConicCurve k = conic_geometry(s, id);
  const CurveGeometry geometry = k;
  const std::vector<TrimCut> cuts = curve_cut_points(s, path_curve::Conic{id}, geometry);
  if (cuts.empty()) return false;
  const Conic old = s.conics[id.index];
  std::vector<std::pair<double, PointId>> bounds{{0.0, old.start}};
  for (const TrimCut& c : cuts) bounds.emplace_back(c.param, make_cut_point(s, geometry, c.param, c.kind, c.index));
  bounds.emplace_back(1.0, old.end);
  // Parameters of points on the conic are measured against the original curve before it is
  // replaced. The recorded indices stay valid because no constraint is added or removed until they
  // are used.
  std::vector<std::pair<std::size_t, double>> on;
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    if (const auto* c = std::get_if<kind::PointOnConic>(&s.constraints[i]); c && c->k == id) {
      const DVec2 p = s.points[c->p.index].pos;
      on.emplace_back(i, conic_param(k, p.x, p.y));
    }
  struct Piece {
    ConicId id;
    double lo, hi;
  };
  std::vector<Piece> pieces;
  const double w = k.weight;
  // Denominator of the conic as a rational quadratic curve with end weights of 1 and middle weight
  // w.
  auto f = [&](double t) { return (1 - t) * (1 - t) + 2 * t * (1 - t) * w + t * t; };
  constexpr double kEps = 0x1p-52;
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    const auto [d, p] = bounds[i];
    const auto [e, q] = bounds[i + 1];
    // Subdivides the curve between d and e. The weights kk, j and g blend the three control points
    // into the piece's apex, and dividing l by the root of both end denominators brings the end
    // weights back to 1. With w = 1, d = 0 and e = 0.5, the apex is midway between p0 and p1, w2
    // is 1 and rho is 0.5.
    const double g = d * e, kk = (1 - d) * (1 - e), j = d * (1 - e) + (1 - d) * e, l = j * w + kk + g;
    const double den = std::max(l, kEps);
    const DVec2 m{(kk * k.p0.x + j * w * k.p1.x + g * k.p2.x) / den, (kk * k.p0.y + j * w * k.p1.y + g * k.p2.y) / den};
    const double w2 = std::max(l / std::sqrt(std::max(f(d) * f(e), kEps)), 1e-6);
    const double rho = clamp_rho(w2 / (1 + w2));
    s.points.push_back(Point{m, false, std::nullopt});
    const PointId x{s.points.size() - 1};
    ConicId pid = id;
    if (i == 0) {
      s.conics[id.index] = Conic{p, q, x, rho, old.construction};
    } else {
      s.conics.push_back(Conic{p, q, x, rho, old.construction});
      pid = ConicId{s.conics.size() - 1};
    }
    pieces.push_back({pid, d, e});
  }
  // Moves each recorded point to the piece that covers its parameter. On a shared bound the
  // earlier piece wins. A point matching no piece keeps the original id, which is now the first
  // piece.
  for (const auto& [i, t] : on)
    for (const Piece& piece : pieces)
      if (piece.lo - 1e-9 <= t && t <= piece.hi + 1e-9) {
        if (auto* c = std::get_if<kind::PointOnConic>(&s.constraints[i])) c->k = piece.id;
        break;
      }
  // Each piece has its own new apex, so the old one goes once the pieces are in place.
  delete_with_constraint_map(s, {old.apex.index});
  return true;
}

}  // namespace

bool break_line_circle_arc(Sketch& s, CutKind kind, std::uint64_t index) {
  if (!is_line_circle_arc(s, kind, index)) return false;
  return edit_on_copy(s, [&](Sketch& w) { return break_in_place(w, kind, index); });
}

// An id out of range counts as not redundant. PointOnEllipse is not tested for and gives false, so
// the constraints that break_ellipse_in_place adds survive the clean-up.
bool is_redundant_point_on_curve(const Sketch& s, const Constraint& c) {
  using namespace kind;
  if (const auto* k = std::get_if<PointOnLine>(&c)) {
    if (k->l.index >= s.lines.size()) return false;
    const Line& l = s.lines[k->l.index];
    return k->p == l.a || k->p == l.b;
  }
  if (const auto* k = std::get_if<PointOnArc>(&c)) {
    const auto start = arc_end_point(s, k->a, ArcEnd::Start), end = arc_end_point(s, k->a, ArcEnd::End);
    return (start && *start == k->p) || (end && *end == k->p);
  }
  if (const auto* k = std::get_if<PointOnSpline>(&c)) {
    if (k->s.index >= s.splines.size()) return false;
    const auto& pts = s.splines[k->s.index].points;
    return std::find(pts.begin(), pts.end(), k->p) != pts.end();
  }
  if (const auto* k = std::get_if<PointOnConic>(&c)) {
    if (k->k.index >= s.conics.size()) return false;
    return k->p == s.conics[k->k.index].start || k->p == s.conics[k->k.index].end;
  }
  return false;
}

bool break_spline(Sketch& s, SplineId spline) {
  if (spline.index >= s.splines.size()) return false;
  return edit_on_copy(s, [&](Sketch& w) { return break_spline_in_place(w, spline); });
}

bool break_ellipse(Sketch& s, EllipseId ellipse) {
  if (ellipse.index >= s.ellipses.size()) return false;
  return edit_on_copy(s, [&](Sketch& w) { return break_ellipse_in_place(w, ellipse); });
}

bool break_conic(Sketch& s, ConicId conic) {
  if (conic.index >= s.conics.size()) return false;
  return edit_on_copy(s, [&](Sketch& w) { return break_conic_in_place(w, conic); });
}

std::optional<ConstraintMap> break_curve(Sketch& s, const PathCurve& curve) {
  const std::uint64_t index = curve_index(curve);
  bool broken = false;
  switch (curve.index()) {
    case 0: broken = break_line_circle_arc(s, CutKind::Line, index); break;
    case 1: broken = break_line_circle_arc(s, CutKind::Circle, index); break;
    case 2: broken = break_line_circle_arc(s, CutKind::Arc, index); break;
    case 3: broken = break_spline(s, SplineId{index}); break;
    case 4: broken = break_ellipse(s, EllipseId{index}); break;
    default: broken = break_conic(s, ConicId{index}); break;
  }
  if (!broken) return std::nullopt;
  std::vector<std::uint64_t> redundant;
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    if (is_redundant_point_on_curve(s, s.constraints[i])) redundant.push_back(i);
  std::vector<bool> drop_driven(s.driven.size());
  // The flags are worked out for the whole list before any entry is moved out of it, so the test
  // does not see a half-emptied list.
  for (std::size_t i = 0; i < s.driven.size(); ++i) drop_driven[i] = is_redundant_point_on_curve(s, s.driven[i]);
  std::vector<Constraint> driven;
  for (std::size_t i = 0; i < s.driven.size(); ++i)
    if (!drop_driven[i]) driven.push_back(std::move(s.driven[i]));
  s.driven = std::move(driven);
  return delete_constraints(s, redundant);
}

}  // namespace vx::sketch
