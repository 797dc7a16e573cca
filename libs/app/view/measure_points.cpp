#include "app/view/measure_points.hpp"

namespace vx::app {

namespace {

double dot(const doc::Vec3& a, const doc::Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

doc::Vec3 cross(const doc::Vec3& a, const doc::Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace

void measure_report_points(std::span<const PickedPoint> picks, std::vector<MeasuredPoint>& report) {
  for (const PickedPoint& pick : picks) {
    const doc::Vec3& p = pick.point;
    const MeasureFrame& f = pick.frame;
    const doc::Vec3 d{p[0] - f.origin[0], p[1] - f.origin[1], p[2] - f.origin[2]};
    MeasuredPoint m{p[0], p[1], p[2], d[0], d[1], d[2]};
    if (f.kind == MeasureFrameKind::Plane || f.kind == MeasureFrameKind::Axes) {
      const doc::Vec3 third = f.kind == MeasureFrameKind::Plane ? cross(f.axes[0], f.axes[1]) : f.axes[2];
      m[3] = dot(d, f.axes[0]);
      m[4] = dot(d, f.axes[1]);
      m[5] = dot(d, third);
    }
    report.push_back(m);
  }
}

}  // namespace vx::app
