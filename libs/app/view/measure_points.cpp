#include "app/view/measure_points.hpp"

#include "tessellate/pick_rules.hpp"

namespace vx::app {

namespace {

using kernel::traits::Point3;

Point3 point_of(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }

// The frame as the measure's coordinates read it: the model frame and a moved one are the model axes at
// the frame's origin, whatever axes they store.
tessellate::MeasureFrame coordinates_frame(const MeasureFrame& f) {
  const Point3 origin = point_of(f.origin);
  switch (f.kind) {
    case MeasureFrameKind::Plane: return tessellate::MeasurePlaneFrame{origin, point_of(f.axes[0]), point_of(f.axes[1])};
    case MeasureFrameKind::Axes:
      return tessellate::MeasureFullFrame{origin, point_of(f.axes[0]), point_of(f.axes[1]), point_of(f.axes[2])};
    case MeasureFrameKind::Model:
    case MeasureFrameKind::Moved: break;
  }
  return tessellate::MeasureFullFrame{origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
}

}  // namespace

void measure_report_points(std::span<const PickedPoint> picks, std::vector<MeasuredPoint>& report) {
  for (const PickedPoint& pick : picks) {
    const Point3 p = point_of(pick.point);
    const Point3 local = tessellate::frame_coordinates(std::span(&p, 1), coordinates_frame(pick.frame)).front().second;
    report.push_back({p.x, p.y, p.z, local.x, local.y, local.z});
  }
}

}  // namespace vx::app
