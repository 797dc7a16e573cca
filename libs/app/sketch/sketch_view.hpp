#pragma once
// The sketch viewport's geometry: viewport pixels to sketch points and back through the editor's camera
// and plane, the view metrics (pixels per unit, visible box, sampling tolerance), the camera fitted to
// the sketch, and the item under a sketch point.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/sketch/editor.hpp"
#include "kernel/traits/fine_sampling.hpp"
#include "tessellate/screen_points.hpp"

namespace vx::app {

using ScreenPoint = std::array<float, 2>;

// None when the pointer's ray runs along the plane or meets it behind the eye.
std::optional<sketch::DVec2> screen_to_sketch(const SketchEditor& editor, float x, float y, const ViewRect& rect);
// screen_to_sketch, else the camera target projected onto the plane.
sketch::DVec2 pointer_sketch_point(const SketchEditor& editor, float x, float y, const ViewRect& rect);
ScreenPoint sketch_to_screen(const SketchEditor& editor, double u, double v, const ViewRect& rect);

// The sketch's plane and view as the screen projection of points takes them.
tessellate::PlaneFrame sketch_plane_frame(const SketchEditor& editor);
tessellate::ScreenView sketch_screen_view(const SketchEditor& editor, const ViewRect& rect);

// `sketch_to_screen` for many points under one camera, plane and view: the camera's matrix made once,
// the same numbers per point. `matches` tells whether it still holds for the editor and view.
struct SketchScreenMap {
  render::OrbitCamera camera;
  SketchPlaneFrame plane{};
  ViewRect rect{};
  tessellate::ProjectionMatrix view_projection{};
  ScreenPoint operator()(double u, double v) const;
  bool matches(const SketchEditor& editor, const ViewRect& rect) const;
};
SketchScreenMap sketch_screen_map(const SketchEditor& editor, const ViewRect& rect);

void update_view_metrics(SketchEditor& editor, const ViewRect& rect);

// Looks straight at the plane, framing the sketch's own points (or `default_extent` about the origin)
// with a margin; sets `camera_fitted`.
void fit_sketch_camera(SketchEditor& editor, const ViewRect& rect);
// The points that fit frames (the sketch's own, not the origin or the axes' ends), placed on the plane.
std::vector<std::array<float, 3>> sketch_framed_model_points(const SketchEditor& editor);
// The same with the corners of the dimensions' labels as the last pass drew them under `rect` (a label
// stands off its curve: a fit of the points alone cut the ones at the sketch's edge).
std::vector<std::array<float, 3>> sketch_framed_points_and_labels(const SketchEditor& editor, const ViewRect& rect);

// A new plane refits the camera at the next frame; the same plane keeps the user's view.
void set_sketch_plane(SketchEditor& editor, const SketchPlaneFrame& plane);

// The frame's view preparation before any drawing or input: plane, viewport, fit, metrics. False when
// the viewport is too small to use (under 8 points either way).
bool prepare_sketch_view(SketchEditor& editor, const SketchPlaneFrame& plane, const ViewRect& rect);

// The fixed tolerance the workspace samples curves with: the editor's sampling tolerance, refined only
// inside its visible box when it has one.
kernel::traits::FixedTolerance sketch_fine_policy(const SketchEditor& editor);

// The fine polyline of a sketch curve by its item kind (line: its two ends; circle: the full turn; arc:
// start to end angle; spline, ellipse, conic: their fine polylines) under the editor's sampling, the
// one polyline that is drawn, picked and snapped to. Empty for a point, a text or an index out of range.
std::vector<sketch::DVec2> fine_curve_polyline(const SketchEditor& editor, SketchItemKind kind, std::uint64_t index);
// The sketch curve an item names; none for a point or a text.
std::optional<sketch::PathCurve> item_curve(SketchItemKind kind, std::uint64_t index);

// The contours of a text's outline, each a fine polyline under the editor's sampling.
std::vector<std::vector<sketch::DVec2>> fine_text_contours(const SketchEditor& editor, std::size_t text);

// Points first (14 px), then curves (9 px: circles, arcs, splines, ellipses, conics), texts, lines, and
// last the axes; the pixel radii double once touch input has been seen.
std::optional<SketchItem> pick_sketch_item(const SketchEditor& editor, double u, double v);

}  // namespace vx::app
