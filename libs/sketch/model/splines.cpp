/*
 * Derives spline shapes from sketch points and edits the point list of a spline. Positions are
 * read into plain arrays, from which the geometry functions build or sample the curve. Handles are
 * sketch points too, paired with the first, the last or an inner point, and count just for open
 * splines that are not control splines. Adding a point keeps existing ids, but deleting renumbers
 * them, so the functions that delete return a ConstraintMap, and point ids held across such a call
 * must be looked up afresh.
 */
#include "sketch/model/splines.hpp"

#include <algorithm>
#include <cmath>

#include "sketch/geometry/curve_model.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {

namespace {
// Squared distance, enough for comparisons without taking a root.
double dist2(DVec2 a, DVec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
}  // namespace

std::vector<DVec2> spline_control_points(const Sketch& s, SplineId spline) {
  std::vector<DVec2> out;
  for (PointId p : s.splines[spline.index].points) out.push_back(s.points[p.index].pos);
  return out;
}

// Gives one slot per spline point, empty where there is no handle; control and closed splines get
// an empty list.
HandleList spline_handles(const Sketch& s, SplineId spline) {
  const Spline& sp = s.splines[spline.index];
  HandleList h;
  std::size_t n = sp.points.size();
  if (sp.control || sp.closed || n == 0) return h;
  h.resize(n);
  if (sp.handles.first) h[0] = s.points[sp.handles.first->index].pos;
  // With a single point the first and last slot coincide, and the second handle would overwrite
  // the first.
  if (n == 1) return h;
  if (sp.handles.second) h[n - 1] = s.points[sp.handles.second->index].pos;
  // Handles are matched by point id, so they survive shifts in the list. An entry whose point has
  // become an end is passed over.
  for (auto [pt, handle] : sp.inner)
    for (std::size_t i = 1; i + 1 < n; ++i)
      if (sp.points[i] == pt) h[i] = s.points[handle.index].pos;
  return h;
}

namespace {
// The index must be below the point count; both callers check this first.
std::optional<PointId> existing_handle(const Spline& sp, std::size_t index) {
  std::size_t n = sp.points.size();
  if (index == 0) return sp.handles.first;
  if (index == n - 1) return sp.handles.second;
  for (auto [pt, handle] : sp.inner)
    if (pt == sp.points[index]) return handle;
  return std::nullopt;
}
}  // namespace

std::optional<DVec2> default_handle_position(const Sketch& s, SplineId spline, std::size_t index) {
  const Spline& sp = s.splines[spline.index];
  std::size_t n = sp.points.size();
  if (sp.control || sp.closed || n < 2 || index >= n) return std::nullopt;
  if (auto h = existing_handle(sp, index)) return s.points[h->index].pos;
  std::vector<DVec2> pos = spline_control_points(s, spline);
  BSplineData c = interpolate_spline_handles(pos, spline_handles(s, spline));
  // An end handle defaults to the control point next to that end.
  if (index == 0) return c.control_points.size() > 1 ? c.control_points[1] : pos[0];
  if (index == n - 1) return c.control_points.size() > 1 ? c.control_points[c.control_points.size() - 2] : pos.back();
  std::vector<double> t = chord_params(pos);
  double ti = t[index];
  // Central difference over 1e-6 on either side, hence the division by 2e-6.
  DVec2 a = bspline_point(c.knots, c.control_points, 3, ti + 1e-6);
  DVec2 b = bspline_point(c.knots, c.control_points, 3, ti - 1e-6);
  DVec2 d{(a.x - b.x) / 2e-6, (a.y - b.y) / 2e-6};
  // One third of the following span along the derivative is where a cubic Bezier piece starting
  // here has its second control point. With parameters 0.2 and 0.5 and derivative (4, 0), k is 0.1
  // and the handle lies 0.4 to the right. The last index has returned already, so t[index + 1]
  // exists.
  double k = (t[index + 1] - ti) / 3.0;
  return DVec2{pos[index].x + k * d.x, pos[index].y + k * d.y};
}

std::optional<PointId> ensure_handle(Sketch& s, SplineId spline, std::size_t index) {
  {
    const Spline& sp = s.splines[spline.index];
    if (!sp.control && !sp.closed && index < sp.points.size())
      if (auto h = existing_handle(sp, index)) return h;
  }
  // Computed before the handle is attached, so it follows the curve as it stands.
  auto pos = default_handle_position(s, spline, index);
  if (!pos) return std::nullopt;
  // Always a new point: reusing a nearby one would make the handle move with unrelated geometry.
  PointId p = add_point(s, pos->x, pos->y);
  Spline& sp = s.splines[spline.index];
  std::size_t n = sp.points.size();
  if (index == 0)
    sp.handles.first = p;
  else if (index == n - 1)
    sp.handles.second = p;
  else
    sp.inner.emplace_back(sp.points[index], p);
  return p;
}

std::vector<DVec2> spline_curve(const Sketch& s, SplineId spline, std::size_t density) {
  const Spline& sp = s.splines[spline.index];
  return sample_spline(spline_control_points(s, spline), spline_handles(s, spline), sp.control,
                       sp.degree, sp.closed, density);
}

std::optional<BSplineData> sketch_spline_curve(const Sketch& s, std::uint64_t spline) {
  if (spline >= s.splines.size()) return std::nullopt;
  const Spline& sp = s.splines[spline];
  // Checked here because spline_control_points indexes the points list without looking.
  for (PointId p : sp.points)
    if (p.index >= s.points.size()) return std::nullopt;
  return spline_from_points(spline_control_points(s, SplineId{spline}), sp.control, sp.degree, sp.closed,
                            spline_handles(s, SplineId{spline}));
}

namespace {

// The non-empty spans between knots[first] and knots[last], in order.
std::vector<std::pair<double, double>> distinct_knot_spans(const std::vector<double>& knots, std::size_t first,
                                                           std::size_t last) {
  std::vector<std::pair<double, double>> spans;
  // Repeated knots span nothing and are skipped: 0, 0.5, 0.5, 1 gives (0, 0.5) and (0.5, 1).
  for (std::size_t k = first; k < last; ++k)
    if (knots[k + 1] > knots[k]) spans.emplace_back(knots[k], knots[k + 1]);
  return spans;
}

}  // namespace

std::vector<CombSample> spline_curvature_comb(const Sketch& s, std::uint64_t spline, std::size_t total) {
  std::vector<CombSample> out;
  const std::optional<BSplineData> curve = sketch_spline_curve(s, spline);
  if (!curve) return out;
  const std::size_t n = curve->control_points.size();
  const std::uint64_t p = curve->degree;
  // Degree 1 is made of straight pieces without curvature, and the knot count must fit the control
  // points before the curve is evaluated.
  if (p <= 1 || curve->knots.size() != n + p + 1) return out;
  const auto spans = distinct_knot_spans(curve->knots, p, n);
  // The total is shared out with a floor of 3 per span: 100 over 4 spans gives 25 each, while 2
  // over 4 spans still gives 12 in all.
  const std::size_t m = std::max<std::size_t>(total / std::max<std::size_t>(spans.size(), 1), 3);
  const auto at = [&](double t) { return bspline_point(curve->knots, curve->control_points, p, t); };
  for (const auto& [u, v] : spans) {
    const double h = (v - u) * 1e-4;
    for (std::size_t i = 0; i < m; ++i) {
      // Samples sit mid-cell, at 1/6, 1/2 and 5/6 for m = 3. This keeps t - h and t + h inside the
      // span while m is below 5000, so the differences do not straddle a knot, where the second
      // derivative may jump.
      const double t = u + (static_cast<double>(i) + 0.5) * (v - u) / static_cast<double>(m);
      const DVec2 P = at(t), Pm = at(t - h), Pp = at(t + h);
      const DVec2 d1{(Pp.x - Pm.x) / (2.0 * h), (Pp.y - Pm.y) / (2.0 * h)};
      const double speed = std::hypot(d1.x, d1.y);
      // Without speed there is no direction to divide by, so the sample is dropped and the result
      // can be shorter.
      if (speed < 1e-12) continue;
      const DVec2 d2{(Pp.x - 2.0 * P.x + Pm.x) / (h * h), (Pp.y - 2.0 * P.y + Pm.y) / (h * h)};
      // The normal is the tangent turned a quarter counter-clockwise, and the curvature is signed:
      // a counter-clockwise circle of radius 2 gives +0.5.
      out.push_back({P, {-d1.y / speed, d1.x / speed}, (d1.x * d2.y - d1.y * d2.x) / (speed * speed * speed)});
    }
  }
  return out;
}

// The new point goes to the nearest place found on the curve, or on the control polygon, not to
// (x, y) itself. A false result leaves the sketch unchanged.
bool insert_spline_point(Sketch& s, SplineId spline, double x, double y) {
  if (spline.index >= s.splines.size()) return false;
  const Spline& sp = s.splines[spline.index];
  std::vector<DVec2> P = spline_control_points(s, spline);
  std::size_t n = P.size();
  if (n < 2) return false;
  std::size_t segments = sp.closed ? n : n - 1;
  DVec2 X{x, y};
  DVec2 at;
  std::size_t where = 0;
  bool placed = false;
  if (sp.control) {
    double best = 0.0;
    for (std::size_t i = 0; i < segments; ++i) {
      DVec2 a = P[i], b = P[(i + 1) % n], d{b.x - a.x, b.y - a.y};
      double dd = d.x * d.x + d.y * d.y;
      // From (0, 0) to (4, 0) with X at (1, 2), t is 4/16 = 0.25 and the foot is (1, 0). A segment
      // of no length uses its start.
      double t = dd < 1e-24 ? 0.0 : std::clamp(((X.x - a.x) * d.x + (X.y - a.y) * d.y) / dd, 0.0, 1.0);
      DVec2 q{a.x + t * d.x, a.y + t * d.y};
      double dq = dist2(q, X);
      if (i == 0 || dq < best) {
        best = dq;
        at = q;
        where = i + 1;
      }
    }
    placed = true;
  } else {
    auto data = spline_from_points(P, false, sp.degree, sp.closed, spline_handles(s, spline));
    bool exact = false;
    if (data && data->knots.size() == data->control_points.size() + data->degree + 1) {
      // Keeps the knots bounding the curve's domain, without the outer ones.
      std::vector<double> k(data->knots.begin() + std::ptrdiff_t(data->degree),
                            data->knots.begin() + std::ptrdiff_t(data->control_points.size()) + 1);
      dedup_knots(k);
      // With one more knot than segments, interval j is taken as the piece from point j to the
      // next, so a parameter names its segment. Otherwise the sampling below decides.
      if (k.size() == segments + 1) {
        exact = true;
        SplineCurve curve{sp.closed, data->degree, data->control_points, data->knots};
        CurveGeometry g = curve;
        auto d2 = [&](double t) { return dist2(curve_point(g, t), X); };
        double tau = k[0], h = 0.0, best = 0.0;
        bool have = false;
        // A coarse scan comes first because the distance can have several minima; the search below
        // refines just the best one.
        for (std::size_t j = 0; j + 1 < k.size(); ++j) {
          double step = (k[j + 1] - k[j]) / 64.0;
          for (int i = 0; i <= 64; ++i) {
            double t = k[j] + i * step;
            double d = d2(t);
            if (!have || d < best) {
              best = d;
              tau = t;
              h = step;
              have = true;
            }
          }
        }
        double a = std::max(tau - h, k.front()), b = std::min(tau + h, k.back());
        // Each pass keeps two thirds of the window, so 80 passes shrink it below 1e-14 of its
        // width.
        for (int it = 0; it < 80; ++it) {
          double m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
          if (d2(m1) <= d2(m2))
            b = m2;
          else
            a = m1;
        }
        double ts = 0.5 * (a + b);
        // The last segment is the fallback for a parameter at the very end, which lies below no
        // knot.
        std::size_t j = segments - 1;
        for (std::size_t i = 0; i + 1 < k.size(); ++i)
          if (ts < k[i + 1]) {
            j = i;
            break;
          }
        DVec2 q = curve_point(g, ts);
        // A point on top of a neighbour is refused, as it would make a segment of no length.
        if (std::sqrt(dist2(q, P[j])) <= 1e-9 || std::sqrt(dist2(q, P[(j + 1) % n])) <= 1e-9) return false;
        at = q;
        where = j + 1;
        placed = true;
      }
    }
    if (!exact) {
      std::vector<DVec2> samples = spline_curve(s, spline, 24);
      if (samples.empty()) return false;
      // Each point takes its nearest sample at or after the previous point's, which keeps them in
      // order even where the curve crosses itself.
      std::vector<std::size_t> point_sample(n, 0);
      std::size_t from = 0;
      for (std::size_t i = 0; i < n; ++i) {
        std::size_t best = from;
        for (std::size_t k = from; k < samples.size(); ++k)
          if (dist2(samples[k], P[i]) < dist2(samples[best], P[i])) best = k;
        point_sample[i] = best;
        from = best;
      }
      std::size_t pick = 0;
      for (std::size_t k = 1; k < samples.size(); ++k)
        if (dist2(samples[k], X) < dist2(samples[pick], X)) pick = k;
      // c is the last point not after the picked sample. At the end of an open spline of 4 points
      // c is 3, and the clamp to segments - 1 makes the insert position 3, before the last point.
      std::size_t c = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (point_sample[i] <= pick) c = i;
      at = samples[pick];
      where = std::min(c, segments - 1) + 1;
      placed = true;
    }
  }
  if (!placed) return false;
  PointId p = add_point(s, at.x, at.y);
  auto& pts = s.splines[spline.index].points;
  pts.insert(pts.begin() + std::ptrdiff_t(where), p);
  return true;
}

std::optional<ConstraintMap> remove_spline_point(Sketch& s, PointId point, SplineId spline) {
  if (spline.index >= s.splines.size()) return std::nullopt;
  Spline& sp = s.splines[spline.index];
  auto it = std::find(sp.points.begin(), sp.points.end(), point);
  if (it == sp.points.end()) return std::nullopt;
  std::size_t minimum = sp.closed ? 3 : 2;
  // A control spline needs degree + 1 points, so a cubic one with 4 gives none up.
  if (sp.control) minimum = std::max<std::size_t>(minimum, sp.degree + 1);
  if (sp.points.size() <= minimum) return std::nullopt;
  // The point leaves the spline before the test for other uses, which would otherwise find it
  // here. The handle pair is erased before its deletion for the same reason.
  sp.points.erase(it);
  ConstraintMap first = identity_constraint_map(s.constraints.size());
  auto pair = std::find_if(sp.inner.begin(), sp.inner.end(), [&](const auto& e) { return e.first == point; });
  if (pair != sp.inner.end()) {
    PointId handle = pair->second;
    sp.inner.erase(pair);
    std::size_t before = s.points.size();
    first = delete_with_constraint_map(s, {handle.index});
    // Deleting the handle renumbers the points after it.
    if (s.points.size() < before && handle.index < point.index) --point.index;
  }
  // Sized after the first deletion, since the second map starts from the list the first one left.
  ConstraintMap second = identity_constraint_map(s.constraints.size());
  // A point that another entity still uses stays in the sketch, as does the origin.
  if (point != s.origin && !point_in_entity(s, point)) {
    SketchSelection only;
    only.points = {point.index};
    second = delete_points(s, only);
  }
  return compose(first, second);
}

std::vector<PointId> spline_aux_points(const Spline& sp) {
  std::vector<PointId> out;
  if (sp.handles.first) out.push_back(*sp.handles.first);
  if (sp.handles.second) out.push_back(*sp.handles.second);
  // The spline point p is left out, since callers get it from sp.points.
  for (auto [p, h] : sp.inner) out.push_back(h);
  return out;
}

ConstraintMap clear_spline_handles(Sketch& s, SplineId spline) {
  if (spline.index >= s.splines.size()) return identity_constraint_map(s.constraints.size());
  Spline& sp = s.splines[spline.index];
  std::vector<std::uint64_t> handles;
  // The ids are collected before the links are cleared, and the links are cleared before deleting,
  // because points still in use are not deleted.
  for (PointId p : spline_aux_points(sp)) handles.push_back(p.index);
  sp.handles = {};
  sp.inner.clear();
  return delete_with_constraint_map(s, handles);
}

}  // namespace vx::sketch
