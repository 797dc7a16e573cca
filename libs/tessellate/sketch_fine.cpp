/*
 * Samples sketch curves into polylines fine enough for a given tolerance. Private templates hold
 * one algorithm per curve kind, and the public overloads instantiate them for the fixed and the
 * view tolerance. Two functions work on top of these: one gathers the drawable outline of a whole
 * sketch, the other samples a single path curve. Both check entity and point ids before sampling,
 * because the templates index the sketch's arrays directly. The sketch is only read.
 */
#include "tessellate/sketch_fine.hpp"

#include <algorithm>
#include <numbers>
#include <type_traits>
#include <variant>

#include "sketch/geometry/ellipse.hpp"
#include "sketch/geometry/spline_math.hpp"
#include "sketch/model/splines.hpp"
#include "sketch/polylines/sketch_outline.hpp"

namespace vx::tessellate {
namespace {

namespace kt = kernel::traits;
using sketch::DVec2;

Point2 to_point(DVec2 p) { return {p.x, p.y}; }
DVec2 to_dvec(Point2 p) { return {p.x, p.y}; }

std::vector<Point2> to_points(const std::vector<DVec2>& points) {
  std::vector<Point2> out;
  out.reserve(points.size());
  for (const DVec2& p : points) out.push_back(to_point(p));
  return out;
}

// Has no range check, so the id must already be known to lie inside s.points. The two whole-entity
// functions further down test their ids first; direct callers of the per-kind functions must pass
// valid ones.
Point2 point_of(const sketch::Sketch& s, sketch::PointId id) { return to_point(s.points[id.index].pos); }

// The sketch's own curve data of the spline, sampled to the tolerance.
template <class Policy>
std::vector<Point2> spline_fine(std::span<const Point2> points, bool control, std::uint64_t degree, bool closed,
                                std::span<const std::optional<Point2>> handles, const Policy& policy) {
  const std::size_t n = points.size();
  // Empty input has to leave here, because points.back() and points.front() below need at least
  // one element. A single point is returned as it is, without a fit.
  if (n == 0) return {};
  if (n == 1) return {points.front()};
  std::vector<DVec2> p;
  p.reserve(n);
  for (const Point2& q : points) p.push_back(to_dvec(q));
  sketch::HandleList h;
  h.reserve(handles.size());
  // Missing handles are kept as empty entries, so handle i still belongs to point i.
  for (const auto& handle : handles) h.push_back(handle ? std::optional<DVec2>(to_dvec(*handle)) : std::nullopt);
  const std::optional<sketch::BSplineData> fit = sketch::spline_from_points(p, control, degree, closed, h);
  if (!fit) return {};
  // The end is given exactly so that a closed polyline closes: the point at the domain start of a
  // wrapped control polygon, the first point of a closed fit, else the last point.
  Point2 end = points.back();
  // Two closed points keep the last point as their end, which leaves the polyline open. For a
  // closed control polygon the curve need not touch any control point, so the end is evaluated:
  // with a fitted degree of 3 that is the curve point at parameter 3.0. The degree is read from
  // the fit rather than from the argument, because the fit may have clamped it.
  if (closed && n != 2)
    end = control ? to_point(sketch::bspline_point(fit->knots, fit->control_points, fit->degree,
                                                   static_cast<double>(fit->degree)))
                  : points.front();
  return kt::sample_bspline_fine(to_points(fit->control_points), fit->knots, fit->degree, end, policy);
}

template <class Policy>
std::vector<Point2> conic_fine(const sketch::Sketch& s, sketch::ConicId id, const Policy& policy) {
  const sketch::Conic& c = s.conics[id.index];
  return kt::sample_conic_fine(point_of(s, c.start), point_of(s, c.apex), point_of(s, c.end), c.rho, policy);
}

// Collects the spline's points and handles from the sketch, then hands them to the same routine
// that serves splines given as loose points, so stored and loose splines are sampled alike.
template <class Policy>
std::vector<Point2> spline_of(const sketch::Sketch& s, sketch::SplineId id, const Policy& policy) {
  const sketch::Spline& spline = s.splines[id.index];
  const std::vector<Point2> points = to_points(sketch::spline_control_points(s, id));
  std::vector<std::optional<Point2>> handles;
  for (const auto& h : sketch::spline_handles(s, id))
    handles.push_back(h ? std::optional<Point2>(to_point(*h)) : std::nullopt);
  return spline_fine<Policy>(points, spline.control, spline.degree, spline.closed, handles, policy);
}

template <class Policy>
std::vector<Point2> ellipse_arc_fine(const sketch::Sketch& s, sketch::EllipseId id, double start, double end,
                                     std::uint64_t n, const Policy& policy) {
  // The frame is worked out once and shared by each evaluation; the lambda holds it by reference
  // and must not outlive this call.
  const sketch::EllipseFrame frame = sketch::ellipse_frame(s, id);
  const auto eval = [&frame](double t) { return to_point(sketch::ellipse_point(frame, t)); };
  return kt::sample_fine(eval, start, end, n, policy);
}

template <class Policy>
std::vector<Point2> ellipse_fine(const sketch::Sketch& s, sketch::EllipseId id, const Policy& policy) {
  // An ellipse with an arc range is sampled from its start to its end parameter, with a starting
  // segment count derived from that range. Without a range it is sampled as a full ellipse from
  // its centre, major point and minor value.
  if (const auto range = sketch::ellipse_arc_range(s, id))
    return ellipse_arc_fine(s, id, range->first, range->second, kt::arc_segment_count(range->first, range->second),
                            policy);
  const sketch::Ellipse& e = s.ellipses[id.index];
  return kt::sample_ellipse_fine(point_of(s, e.center), point_of(s, e.major), e.minor, policy);
}

}  // namespace

// These overloads are the way into the templates above, which are private to this source. A
// further tolerance type needs its own overload here.
std::vector<Point2> conic_polyline(const sketch::Sketch& s, sketch::ConicId c, const FixedTolerance& p) {
  return conic_fine(s, c, p);
}
std::vector<Point2> conic_polyline(const sketch::Sketch& s, sketch::ConicId c, const ViewTolerance& p) {
  return conic_fine(s, c, p);
}
std::vector<Point2> spline_polyline(const sketch::Sketch& s, sketch::SplineId id, const FixedTolerance& p) {
  return spline_of(s, id, p);
}
std::vector<Point2> spline_polyline(const sketch::Sketch& s, sketch::SplineId id, const ViewTolerance& p) {
  return spline_of(s, id, p);
}
std::vector<Point2> ellipse_polyline(const sketch::Sketch& s, sketch::EllipseId id, const FixedTolerance& p) {
  return ellipse_fine(s, id, p);
}
std::vector<Point2> ellipse_polyline(const sketch::Sketch& s, sketch::EllipseId id, const ViewTolerance& p) {
  return ellipse_fine(s, id, p);
}
std::vector<Point2> sample_spline_fine(std::span<const Point2> points, bool control, std::uint64_t degree,
                                       bool closed, std::span<const std::optional<Point2>> handles,
                                       const FixedTolerance& p) {
  return spline_fine(points, control, degree, closed, handles, p);
}
std::vector<Point2> sample_spline_fine(std::span<const Point2> points, bool control, std::uint64_t degree,
                                       bool closed, std::span<const std::optional<Point2>> handles,
                                       const ViewTolerance& p) {
  return spline_fine(points, control, degree, closed, handles, p);
}
std::vector<Point2> sample_ellipse_arc_fine(const sketch::Sketch& s, sketch::EllipseId id, double start, double end,
                                            std::uint64_t n, const FixedTolerance& p) {
  return ellipse_arc_fine(s, id, start, end, n, p);
}
std::vector<Point2> sample_ellipse_arc_fine(const sketch::Sketch& s, sketch::EllipseId id, double start, double end,
                                            std::uint64_t n, const ViewTolerance& p) {
  return ellipse_arc_fine(s, id, start, end, n, p);
}

// Goes through the entity kinds one after another and appends what survives the filters. Skipped
// entities leave no placeholder, so a position in the result can't be used as an entity index.
std::vector<std::vector<Point2>> sketch_outline_polylines(const sketch::Sketch& s, const ViewTolerance& policy) {
  const std::size_t n = s.points.size();
  // The index must be strictly below the point count: with 5 points, index 4 passes and 5 is
  // refused.
  auto ok = [&](sketch::PointId p) { return p.index < n; };
  std::vector<std::vector<Point2>> out;
  // Drops empty polylines, such as a spline whose fit failed, so that consumers don't receive
  // curves without points from the sampled kinds.
  auto push = [&](std::vector<Point2> p) {
    if (!p.empty()) out.push_back(std::move(p));
  };
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const sketch::Line& l = s.lines[i];
    // The axes are ordinary entries in s.lines and are recognised by index alone. Both end ids are
    // tested before point_of reads them.
    if (l.construction || i == s.axes.first.index || i == s.axes.second.index || !ok(l.a) || !ok(l.b)) continue;
    out.push_back({point_of(s, l.a), point_of(s, l.b)});
  }
  // A circle is sampled as an arc over a full turn, from 0 to 2 pi, by the same routine as the
  // arcs below.
  for (const sketch::Circle& c : s.circles)
    if (!c.construction && ok(c.center))
      push(kt::sample_arc_fine(point_of(s, c.center), c.radius, 0.0, 2 * std::numbers::pi, policy));
  for (const sketch::Arc& a : s.arcs)
    if (!a.construction && ok(a.center)) push(kt::sample_arc_fine(point_of(s, a.center), a.radius, a.start, a.end, policy));
  // The curved entities as the sketch workspace samples them, at the view's tolerance.
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    const sketch::Spline& spline = s.splines[i];
    if (spline.construction || !std::all_of(spline.points.begin(), spline.points.end(), ok)) continue;
    // End handles are optional: an absent one is fine, but one that is present must name an
    // existing point. The same holds for both points of each inner handle pair. One bad id leaves
    // out the whole spline.
    if ((spline.handles.first && !ok(*spline.handles.first)) || (spline.handles.second && !ok(*spline.handles.second)))
      continue;
    if (!std::all_of(spline.inner.begin(), spline.inner.end(), [&](const auto& h) { return ok(h.first) && ok(h.second); }))
      continue;
    push(spline_polyline(s, sketch::SplineId{i}, policy));
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    const sketch::Ellipse& e = s.ellipses[i];
    // The ends exist only for some ellipses, so they are tested for presence before their ids are
    // read.
    if (e.construction || !ok(e.center) || !ok(e.major) || (e.ends && (!ok(e.ends->first) || !ok(e.ends->second))))
      continue;
    push(ellipse_polyline(s, sketch::EllipseId{i}, policy));
  }
  for (std::size_t i = 0; i < s.conics.size(); ++i) {
    const sketch::Conic& k = s.conics[i];
    if (!k.construction && ok(k.start) && ok(k.end) && ok(k.apex)) push(conic_polyline(s, sketch::ConicId{i}, policy));
  }
  for (std::size_t i = 0; i < s.texts.size(); ++i) {
    if (!ok(s.texts[i].anchor)) continue;
    // The loop takes each contour by non-const reference so that its points can be moved into the
    // result instead of copied.
    for (std::vector<Point2>& line : sketch::text_outline_polylines(s, i, policy)) out.push_back(std::move(line));
  }
  return out;
}

namespace {

// Overload for whole polylines, used to bring sampled points back to the sketch's own vector type.
std::vector<sketch::DVec2> to_dvec(const std::vector<Point2>& points) {
  std::vector<sketch::DVec2> out;
  out.reserve(points.size());
  for (const Point2& p : points) out.push_back({p.x, p.y});
  return out;
}

}  // namespace

// Dispatches on the kind of curve held in the variant. Unlike the outline above, it does not
// filter out construction geometry or the axes: a curve that is asked for is sampled if its ids
// hold.
std::vector<sketch::DVec2> entity_display_polyline(const sketch::Sketch& s, const sketch::PathCurve& curve,
                                                   const FixedTolerance& policy) {
  namespace pc = sketch::path_curve;
  const auto has = [&](sketch::PointId p) { return p.index < s.points.size(); };
  // Reads the point without a check, so has() must have accepted the id first.
  const auto at = [&](sketch::PointId p) { return Point2{s.points[p.index].pos.x, s.points[p.index].pos.y}; };
  return std::visit(
      [&](const auto& c) -> std::vector<sketch::DVec2> {
        using C = std::decay_t<decltype(c)>;
        const std::size_t i = c.value.index;
        if constexpr (std::is_same_v<C, pc::Line>) {
          // The order of the tests matters: the entity index is checked first, and || stops there,
          // so s.lines[i] is not read when i is out of range. The other branches follow the same
          // order.
          if (i >= s.lines.size() || !has(s.lines[i].a) || !has(s.lines[i].b)) return {};
          // A straight line needs no sampling, so the tolerance plays no part and the stored
          // positions are returned directly.
          return {s.points[s.lines[i].a.index].pos, s.points[s.lines[i].b.index].pos};
        } else if constexpr (std::is_same_v<C, pc::Circle>) {
          if (i >= s.circles.size() || !has(s.circles[i].center)) return {};
          return to_dvec(kt::sample_arc_fine(at(s.circles[i].center), s.circles[i].radius, 0.0,
                                             2.0 * std::numbers::pi, policy));
        } else if constexpr (std::is_same_v<C, pc::Arc>) {
          if (i >= s.arcs.size() || !has(s.arcs[i].center)) return {};
          const sketch::Arc& a = s.arcs[i];
          return to_dvec(kt::sample_arc_fine(at(a.center), a.radius, a.start, a.end, policy));
        } else if constexpr (std::is_same_v<C, pc::Spline>) {
          if (i >= s.splines.size()) return {};
          const sketch::Spline& sp = s.splines[i];
          // Same id rules as for splines in the outline, but a failure gives an empty polyline
          // here, not a skipped entry.
          if (!std::all_of(sp.points.begin(), sp.points.end(), has) || (sp.handles.first && !has(*sp.handles.first)) ||
              (sp.handles.second && !has(*sp.handles.second)) ||
              !std::all_of(sp.inner.begin(), sp.inner.end(), [&](const auto& h) { return has(h.first) && has(h.second); }))
            return {};
          return to_dvec(spline_polyline(s, sketch::SplineId{i}, policy));
        } else if constexpr (std::is_same_v<C, pc::Ellipse>) {
          if (i >= s.ellipses.size()) return {};
          const sketch::Ellipse& el = s.ellipses[i];
          if (!has(el.center) || !has(el.major) || (el.ends && (!has(el.ends->first) || !has(el.ends->second))))
            return {};
          return to_dvec(ellipse_polyline(s, sketch::EllipseId{i}, policy));
        } else {
          // This last branch takes whatever kind was not matched above and treats its index as a
          // conic's. A new kind of path curve needs its own branch before it.
          if (i >= s.conics.size()) return {};
          const sketch::Conic& k = s.conics[i];
          if (!has(k.start) || !has(k.apex) || !has(k.end)) return {};
          return to_dvec(conic_polyline(s, sketch::ConicId{i}, policy));
        }
      },
      curve);
}

}  // namespace vx::tessellate
