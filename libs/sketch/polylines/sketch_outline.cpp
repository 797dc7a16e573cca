#include "sketch/polylines/sketch_outline.hpp"

#include <algorithm>
#include <numbers>

#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/geometry/ellipse.hpp"

namespace vx::sketch {

namespace {

namespace kt = kernel::traits;

kt::Point2 to_point(DVec2 p) { return {p.x, p.y}; }

// Straight segments give their two ends; curved ones start from four spans, refined to the policy.
template <class Policy>
Polyline2 glyph_segment_fine(const OutlineSegment& segment, const Policy& policy) {
  if (const auto* l = std::get_if<outline::Line>(&segment)) return {to_point(l->start), to_point(l->end)};
  if (const auto* q = std::get_if<outline::Quad>(&segment))
    return kt::sample_quadratic_bezier_fine(to_point(q->start), to_point(q->control), to_point(q->end), 0.0, 1.0, 4,
                                            policy);
  const auto& c = std::get<outline::Cubic>(segment);
  return kt::sample_cubic_bezier_fine(to_point(c.start), to_point(c.control1), to_point(c.control2), to_point(c.end),
                                      0.0, 1.0, 4, policy);
}

template <class Policy>
std::vector<Polyline2> text_contours(const Sketch& s, std::size_t text, const Policy& policy) {
  std::vector<Polyline2> out;
  for (const OutlineContour& contour : text_curves(s, text)) {
    Polyline2 line;
    for (const OutlineSegment& segment : contour) {
      const Polyline2 part = glyph_segment_fine(segment, policy);
      line.insert(line.end(), part.begin(), part.end());
    }
    if (line.size() > 1) out.push_back(std::move(line));
  }
  return out;
}

template <class Policy>
std::vector<Polyline2> outline_of(const Sketch& s, const Policy& policy) {
  const std::size_t n = s.points.size();
  auto ok = [&](PointId p) { return p.index < n; };
  auto at = [&](PointId p) { return to_point(s.points[p.index].pos); };
  std::vector<Polyline2> out;
  auto push = [&](Polyline2 p) {
    if (!p.empty()) out.push_back(std::move(p));
  };
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const Line& l = s.lines[i];
    if (l.construction || i == s.axes.first.index || i == s.axes.second.index || !ok(l.a) || !ok(l.b)) continue;
    out.push_back({at(l.a), at(l.b)});
  }
  for (const Circle& c : s.circles)
    if (!c.construction && ok(c.center))
      push(kt::sample_arc_fine(at(c.center), c.radius, 0.0, 2 * std::numbers::pi, policy));
  for (const Arc& a : s.arcs)
    if (!a.construction && ok(a.center)) push(kt::sample_arc_fine(at(a.center), a.radius, a.start, a.end, policy));
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    const Spline& spline = s.splines[i];
    if (spline.construction || !std::all_of(spline.points.begin(), spline.points.end(), ok)) continue;
    if ((spline.handles.first && !ok(*spline.handles.first)) || (spline.handles.second && !ok(*spline.handles.second)))
      continue;
    if (!std::all_of(spline.inner.begin(), spline.inner.end(), [&](const auto& h) { return ok(h.first) && ok(h.second); }))
      continue;
    const auto g = curve_geometry(s, path_curve::Spline{SplineId{i}});
    if (!g) continue;
    const auto& sp = std::get<SplineCurve>(*g);
    Polyline2 control;
    for (DVec2 p : sp.control_points) control.push_back(to_point(p));
    const DVec2 end = curve_point(*g, curve_param_range(*g).second);
    push(kt::sample_bspline_fine(control, sp.knots, sp.degree, to_point(end), policy));
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    const Ellipse& e = s.ellipses[i];
    if (e.construction || !ok(e.center) || !ok(e.major) || (e.ends && (!ok(e.ends->first) || !ok(e.ends->second))))
      continue;
    const EllipseId id{i};
    if (const auto range = ellipse_arc_range(s, id)) {
      const EllipseFrame f = ellipse_frame(s, id);
      push(kt::sample_fine([&f](double t) { return to_point(ellipse_point(f, t)); }, range->first, range->second,
                           kt::arc_segment_count(range->first, range->second), policy));
    } else {
      push(kt::sample_ellipse_fine(at(e.center), at(e.major), e.minor, policy));
    }
  }
  for (const Conic& k : s.conics)
    if (!k.construction && ok(k.start) && ok(k.end) && ok(k.apex))
      push(kt::sample_conic_fine(at(k.start), at(k.apex), at(k.end), k.rho, policy));
  for (std::size_t i = 0; i < s.texts.size(); ++i) {
    if (!ok(s.texts[i].anchor)) continue;
    for (Polyline2& line : text_contours(s, i, policy)) out.push_back(std::move(line));
  }
  return out;
}

}  // namespace

std::vector<Polyline2> sketch_outline_polylines(const Sketch& s, const kernel::traits::FixedTolerance& policy) {
  return outline_of(s, policy);
}

std::vector<Polyline2> sketch_outline_polylines(const Sketch& s, const kernel::traits::ViewTolerance& policy) {
  return outline_of(s, policy);
}

std::vector<Polyline2> text_outline_polylines(const Sketch& s, std::size_t text, const kernel::traits::FixedTolerance& policy) {
  return text_contours(s, text, policy);
}

}  // namespace vx::sketch
