/*
 * Sizes and places the drawn extent of planes and axes. By default each is centred by projecting
 * the middle of the model box onto it and scaled by the box's diagonal, so it stays around the
 * part wherever its own origin lies. Without a box, model_size supplies a size of 60 centred on
 * the model origin.
 */
#include "app/view/construction_extent.hpp"

#include <algorithm>
#include <cmath>

#include "doc-model/document/document.hpp"

namespace vx::app {

namespace {

double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3d minus(const Vec3d& a, const Vec3d& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

struct ModelSize {
  Vec3d centre{};
  double size = 60.0;
};

ModelSize model_size(const AppState& app) {
  if (!app.model_bounds) return {};
  const ModelBox& b = *app.model_bounds;
  const Vec3d d = minus(b.max, b.min);
  const double diagonal = std::sqrt(dot(d, d));
  // The diagonal is raised to at least 20 so a tiny model still gets usable planes and axes: a
  // 10-unit cube has diagonal 17.3, counts as 20 and gives a plane half size of 7. A diagonal that
  // is not finite counts as 0 and so ends at 20 too.
  return {{0.5 * (b.min[0] + b.max[0]), 0.5 * (b.min[1] + b.max[1]), 0.5 * (b.min[2] + b.max[2])},
          std::max(std::isfinite(diagonal) ? diagonal : 0.0, 20.0)};
}

}  // namespace

PlaneFrame plane_frame(const AppState& app, std::optional<std::uint32_t> id, const PlanePlacement& placement) {
  const std::size_t index = active_part(app);
  if (id && index < app.document->parts.size()) {
    for (const doc::PlaneView& view : app.document->parts[index].plane_views) {
      if (view.feature.value == *id) return {view.center[0], view.center[1], view.half[0], view.half[1], *id};
    }
  }
  const ModelSize m = model_size(app);
  const double half = 0.35 * m.size;
  const Vec3d rel = minus(m.centre, placement.origin);
  // Reading the offset along the two axes gives plane coordinates only if those axes are
  // perpendicular and of unit length.
  return {dot(rel, placement.x_axis), dot(rel, placement.y_axis), half, half, id.value_or(0)};
}

AxisSegment axis_segment(const AppState& app, const Vec3d& origin, const Vec3d& direction) {
  const double length = std::sqrt(dot(direction, direction));
  const double inverse = 1.0 / length;
  Vec3d unit{};
  // A zero direction has an infinite inverse and an infinitely long one has 0; unit then stays
  // zero, t is 0 and both ends fall on `origin`.
  if (std::isfinite(inverse) && inverse > 0.0)
    unit = {direction[0] * inverse, direction[1] * inverse, direction[2] * inverse};
  const ModelSize m = model_size(app);
  const double t = dot(minus(m.centre, origin), unit);
  const Vec3d foot{origin[0] + t * unit[0], origin[1] + t * unit[1], origin[2] + t * unit[2]};
  const double half = 0.6 * m.size;
  return {{foot[0] - half * unit[0], foot[1] - half * unit[1], foot[2] - half * unit[2]},
          {foot[0] + half * unit[0], foot[1] + half * unit[1], foot[2] + half * unit[2]}};
}

double frame_axis_length(const AppState& app) {
  if (!app.model_bounds) return 0.12 * 60.0;
  const ModelBox& b = *app.model_bounds;
  const double d = std::hypot(b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2]);
  return 0.12 * std::max(std::isfinite(d) ? d : 0.0, 20.0);
}

}  // namespace vx::app
