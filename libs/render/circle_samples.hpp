#pragma once
// The circles and arcs the overlays and sheets draw as polylines, sampled one point per index of a range
// [first, last] (both included, appended in index order; a full circle over 0 … n closes on its first
// point), and the one projection of a model point to the screen they share.
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "render/camera_ops.hpp"
#include "render/viewport.hpp"

namespace vx::render {

using Point2d = std::array<double, 2>;
using Point3d = std::array<double, 3>;

// A sketch plane: (u, v) stands at origin + u x + v y.
struct PlaneFrame {
  Point3d origin{};
  Point3d x{1, 0, 0};
  Point3d y{0, 1, 0};
};

// The angle of sample i of an arc from `a0` turning `sweep` in `steps` equal steps: a0 + sweep i / steps,
// the one formula every sampler here uses, so that a circle from 0 by 2π gives 2π i / steps to the bit,
// sample 0 stands at a0 and sample `steps` at the arc's end.
inline double arc_angle(double a0, double sweep, int i, int steps) { return a0 + sweep * i / steps; }

// at(cos, sin) of the angles of samples first … last of that arc (both included), in index order.
template <class At>
void for_arc_samples(double a0, double sweep, int steps, int first, int last, At&& at) {
  for (int i = first; i <= last; ++i) {
    const double a = arc_angle(a0, sweep, i, steps);
    at(std::cos(a), std::sin(a));
  }
}

// The camera's view-projection for the rect's width over max(height, 1), the clip w raised to 1e-6: a
// point behind the eye lands far outside the rect.
Point2f screen_point(const OrbitCamera& camera, const ScreenRect& rect, const Point3d& point);

// 2π i / 72 about `centre` in the plane of (u, v): the part view's circles.
void circle_72(const Point3d& centre, double radius, const Point3d& u, const Point3d& v, int first, int last,
               std::vector<Point3d>& out);
// The vector `spoke` from `centre` turned 2π i / 48 about the unit `axis` through `centre`.
void axis_circle_48(const Point3d& centre, const Point3d& axis, const Point3d& spoke, int first, int last,
                    std::vector<Point3d>& out);
// 2π i / 48 about `centre` in the plane of (u, v), on the screen: the assembly view's rings.
void ring_48_on_screen(const OrbitCamera& camera, const ScreenRect& rect, const Point3d& centre, double radius,
                       const Point3d& u, const Point3d& v, int first, int last, std::vector<Point2f>& out);
// From 12° to 78° in 16 steps at 0.72 × `size` about `centre`: each sample's offset from the centre and
// its screen point (the Form gizmo's rotation arcs).
void gizmo_arc(const OrbitCamera& camera, const ScreenRect& rect, const Point3d& centre, double size,
               const Point3d& u, const Point3d& v, int first, int last, std::vector<std::pair<Point3d, Point2f>>& out);
// 2π i / 64 at 46 × `scale` about the sketch point `centre`, on the screen: rings around sketch points.
void sketch_ring_64(const OrbitCamera& camera, const ScreenRect& rect, const PlaneFrame& plane, const Point2d& centre,
                    double scale, int first, int last, std::vector<Point2f>& out);
// a0 + sweep i / segments at ρ / q about the sketch point `centre`, on the screen: sketch arcs.
void sketch_arc(const OrbitCamera& camera, const ScreenRect& rect, const PlaneFrame& plane, const Point2d& centre,
                double rho, double q, double a0, double sweep, int segments, int first, int last,
                std::vector<Point2f>& out);
// a0 + i (a1 − a0) / 24 about `centre`, in the sheet's plane: drawing sheet arcs.
void sheet_arc_24(const Point2d& centre, double radius, double a0, double a1, int first, int last,
                  std::vector<Point2d>& out);
// a0 + (a1 − a0) i / segments about `centre` in its horizontal plane: the help pictures' arcs.
void help_arc(const Point3f& centre, float radius, float a0, float a1, int segments, int first, int last,
              std::vector<Point3f>& out);
// 2π i / 24 at 0.3 in the vertical plane through the horizontal direction `u`: the help pictures' circles.
void help_circle_24(const Point3f& centre, const Point3f& u, int first, int last, std::vector<Point3f>& out);
// Ruling `k` of 32 of the help picture's loft from a square of half side 0.85 at height 0 to a circle of
// radius 0.6 at height 1.5: sample i at the fraction i × `reach` / 10 of the way (`reach` 1: all of it).
void help_loft_ruling(int k, double reach, int first, int last, std::vector<Point3f>& out);
// Each point's screen point, with its index.
std::vector<std::pair<std::size_t, Point2f>> project_points(const OrbitCamera& camera, const ScreenRect& rect,
                                                            const std::vector<Point3d>& points);

}  // namespace vx::render
