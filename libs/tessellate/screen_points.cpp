/*
 * Turns plane points, model points and whole sketch curves into screen positions. Plane points are
 * first lifted into the model through the frame, then take the same path as model points: one
 * view-projection matrix is built per call and applied to each point. Curves are first sampled in
 * sketch coordinates. Nothing is kept between calls.
 */
#include "tessellate/screen_points.hpp"

#include <algorithm>

#include "sketch/geometry/curve_eval.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "tessellate/sketch_fine.hpp"

namespace vx::tessellate {

// The axes are used as given, without normalising, so a and b count in axis lengths.
std::array<float, 3> plane_point(const PlaneFrame& f, double a, double b) {
  return {static_cast<float>(f.origin.x + (f.y_axis.x * b + f.x_axis.x * a)),
          static_cast<float>(f.origin.y + (f.y_axis.y * b + f.x_axis.y * a)),
          static_cast<float>(f.origin.z + (f.y_axis.z * b + f.x_axis.z * a))};
}

ProjectionMatrix view_projection_for(const ScreenView& view) {
  // A rectangle 800 wide and 0 high yields aspect 800 instead of a division by zero. With no
  // projection set, a default matrix is returned.
  const float w = view.rect_max[0] - view.rect_min[0];
  const float h = view.rect_max[1] - view.rect_min[1];
  return view.projection ? view.projection(w / std::max(h, 1.0f)) : ProjectionMatrix{};
}

ScreenPoint project_point(const ProjectionMatrix& m, const ScreenView& view, const std::array<float, 3>& p) {
  const float w = view.rect_max[0] - view.rect_min[0];
  const float h = view.rect_max[1] - view.rect_min[1];
  std::array<float, 4> clip{};
  // The matrix is indexed column first, then row, so m[3] holds the translation and the point's
  // own w is taken as 1.
  for (int r = 0; r < 4; ++r) clip[r] = m[0][r] * p[0] + m[1][r] * p[1] + m[2][r] * p[2] + m[3][r];
  const float cw = std::max(clip[3], 1e-6f);
  // Maps -1..1 onto the rectangle and flips y: with x from 100 to 300, a centred point lands at
  // 200, and clip y equal to w lands on rect_min[1].
  return {(clip[0] / cw + 1.0f) * 0.5f * w + view.rect_min[0], (1.0f - clip[1] / cw) * 0.5f * h + view.rect_min[1]};
}

std::vector<ScreenPoint> points_to_screen(std::span<const Point3> points, const ScreenView& view) {
  const ProjectionMatrix m = view_projection_for(view);
  std::vector<ScreenPoint> out(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point3& p = points[i];
    out[i] = project_point(m, view, {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  }
  return out;
}

std::vector<ScreenPoint> points_to_screen(std::span<const Point2> points, const PlaneFrame& frame,
                                          const ScreenView& view) {
  const ProjectionMatrix m = view_projection_for(view);
  std::vector<ScreenPoint> out(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    out[i] = project_point(m, view, plane_point(frame, points[i].x, points[i].y));
  }
  return out;
}

std::vector<std::vector<sketch::DVec2>> entity_sample_points(std::span<const sketch::PathCurve> curves,
                                                             const sketch::Sketch& sketch) {
  std::vector<std::vector<sketch::DVec2>> out;
  out.reserve(curves.size());
  for (const sketch::PathCurve& curve : curves) {
    // The list is added before the lookup, so result i belongs to curve i even when no geometry is
    // found.
    std::vector<sketch::DVec2>& points = out.emplace_back();
    if (auto geometry = sketch::curve_geometry(sketch, curve)) {
      for (const sketch::CurveSample& sample : sketch::sample_curve_params(*geometry)) points.push_back(sample.point);
    }
  }
  return out;
}

std::vector<EntityScreenPolyline> entity_screen_polylines(std::span<const sketch::PathCurve> curves,
                                                          const sketch::Sketch& sketch,
                                                          const kernel::traits::FixedTolerance& sampling,
                                                          const PlaneFrame& frame, const ScreenView& view) {
  std::vector<EntityScreenPolyline> out;
  out.reserve(curves.size());
  std::vector<Point2> points;
  for (const sketch::PathCurve& curve : curves) {
    // The buffer is reused between curves, so it must be emptied or a curve would also carry its
    // predecessors' points.
    points.clear();
    for (const sketch::DVec2& p : entity_display_polyline(sketch, curve, sampling)) points.push_back({p.x, p.y});
    out.push_back(EntityScreenPolyline{curve, points_to_screen(points, frame, view)});
  }
  return out;
}

}  // namespace vx::tessellate
