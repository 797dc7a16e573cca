#pragma once
// Screen positions of many points at once, for picking, snapping, handles and overlays: plane points
// on a frame or model points, through one view's camera and rectangle.
#include <array>
#include <span>
#include <vector>

#include "kernel/traits/fine_sampling.hpp"
#include "sketch/records/sketch_records.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::tessellate {

using ScreenPoint = std::array<float, 2>;  // in the rectangle's units, y down

// A plane in the model: its origin and two axes.
struct PlaneFrame {
  Point3 origin;
  Point3 x_axis;
  Point3 y_axis;
};

// The view-projection for the rectangle's aspect, w / max(h, 1).
ProjectionMatrix view_projection_for(const ScreenView& view);

// One point through a view-projection: clip w is held at 1e-6 or more, so points on or behind the eye
// land far outside the rectangle instead of failing.
ScreenPoint project_point(const ProjectionMatrix& view_projection, const ScreenView& view,
                          const std::array<float, 3>& point);

// A plane point (a, b) in the model: origin + (Y b + X a) in doubles, then rounded to floats.
std::array<float, 3> plane_point(const PlaneFrame& frame, double a, double b);

std::vector<ScreenPoint> points_to_screen(std::span<const Point3> points, const ScreenView& view);
std::vector<ScreenPoint> points_to_screen(std::span<const Point2> points, const PlaneFrame& frame,
                                          const ScreenView& view);

// The sample points of each curve, in sketch coordinates; a curve the sketch no longer has gives an
// empty list.
std::vector<std::vector<sketch::DVec2>> entity_sample_points(std::span<const sketch::PathCurve> curves,
                                                             const sketch::Sketch& sketch);

struct EntityScreenPolyline {
  sketch::PathCurve curve;
  std::vector<ScreenPoint> points;
};

// Each curve's display polyline (`entity_display_polyline` under the workspace's sampling) on the
// sketch plane, on screen; empty for a curve the sketch lacks.
std::vector<EntityScreenPolyline> entity_screen_polylines(std::span<const sketch::PathCurve> curves,
                                                          const sketch::Sketch& sketch,
                                                          const kernel::traits::FixedTolerance& sampling,
                                                          const PlaneFrame& frame, const ScreenView& view);

}  // namespace vx::tessellate
