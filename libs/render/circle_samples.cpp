/*
 * Turns index ranges into points on circles, arcs and the straight rulings of a loft. The samplers
 * append to the caller's vector without clearing it, so a curve can be built in pieces, and a
 * range whose last index is below its first adds nothing. Angles come from `arc_angle`, called
 * directly or through `for_arc_samples`, which keeps samples of the same index identical between
 * pieces. Screen variants compute the model point first and then pass it through `screen_point`.
 */
#include "render/circle_samples.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/projection.hpp"

namespace vx::render {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Angle 0 lies along u and a quarter turn along v. The two must be perpendicular unit vectors for
// r to be the true radius.
Point3d on_circle(const Point3d& c, double r, const Point3d& u, const Point3d& v, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  return {c[0] + r * (cs * u[0] + sn * v[0]), c[1] + r * (cs * u[1] + sn * v[1]), c[2] + r * (cs * u[2] + sn * v[2])};
}

Point3d on_plane(const PlaneFrame& p, double u, double v) {
  return {p.origin[0] + u * p.x[0] + v * p.y[0], p.origin[1] + u * p.x[1] + v * p.y[1],
          p.origin[2] + u * p.x[2] + v * p.y[2]};
}

}  // namespace

// Narrows to float only here, after the sampling has been done in double.
Point2f screen_point(const OrbitCamera& camera, const ScreenRect& rect, const Point3d& p) {
  return project_point(camera, rect, {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
}

void circle_72(const Point3d& centre, double radius, const Point3d& u, const Point3d& v, int first, int last,
               std::vector<Point3d>& out) {
  // Steps of 5°: sample 18 lies along v. A full circle takes 0 to 72, which is 73 points.
  for (int i = first; i <= last; ++i) out.push_back(on_circle(centre, radius, u, v, arc_angle(0.0, kTwoPi, i, 72)));
}

void axis_circle_48(const Point3d& centre, const Point3d& axis, const Point3d& s, int first, int last,
                    std::vector<Point3d>& out) {
  // Splits the spoke into a part along the axis, which stays, and a part e that turns. For the
  // axis +Z and spoke (3, 0, 2), the circle has radius 3 and lies 2 above the centre.
  const double along = s[0] * axis[0] + s[1] * axis[1] + s[2] * axis[2];
  const Point3d e{s[0] - along * axis[0], s[1] - along * axis[1], s[2] - along * axis[2]};
  // As the axis is a unit vector, w is as long as e, so the radius needs no separate factor. A
  // spoke along the axis puts the samples at one point.
  const Point3d w{axis[1] * e[2] - axis[2] * e[1], axis[2] * e[0] - axis[0] * e[2], axis[0] * e[1] - axis[1] * e[0]};
  const Point3d base{centre[0] + along * axis[0], centre[1] + along * axis[1], centre[2] + along * axis[2]};
  for_arc_samples(0.0, kTwoPi, 48, first, last, [&](double cs, double sn) {
    out.push_back({base[0] + cs * e[0] + sn * w[0], base[1] + cs * e[1] + sn * w[1], base[2] + cs * e[2] + sn * w[2]});
  });
}

void ring_48_on_screen(const OrbitCamera& camera, const ScreenRect& rect, const Point3d& centre, double radius,
                       const Point3d& u, const Point3d& v, int first, int last, std::vector<Point2f>& out) {
  for (int i = first; i <= last; ++i)
    out.push_back(screen_point(camera, rect, on_circle(centre, radius, u, v, arc_angle(0.0, kTwoPi, i, 48))));
}

void gizmo_arc(const OrbitCamera& camera, const ScreenRect& rect, const Point3d& centre, double size,
               const Point3d& u, const Point3d& v, int first, int last, std::vector<std::pair<Point3d, Point2f>>& out) {
  constexpr double kDegree = std::numbers::pi / 180.0;
  for (int i = first; i <= last; ++i) {
    // Sampled about the origin to keep the offset itself; the centre is added for the projection
    // alone. The second angle is the sweep, not the end: sample 8 stands at 12° + 33° = 45°.
    const Point3d o = on_circle({0, 0, 0}, 0.72 * size, u, v, arc_angle(12.0 * kDegree, 66.0 * kDegree, i, 16));
    out.emplace_back(o, screen_point(camera, rect, {centre[0] + o[0], centre[1] + o[1], centre[2] + o[2]}));
  }
}

void sketch_ring_64(const OrbitCamera& camera, const ScreenRect& rect, const PlaneFrame& plane, const Point2d& centre,
                    double scale, int first, int last, std::vector<Point2f>& out) {
  // A length in the plane's own units, not in pixels, so the ring's size on the screen follows the
  // camera.
  const double r = 46.0 * scale;
  for_arc_samples(0.0, kTwoPi, 64, first, last, [&](double cs, double sn) {
    out.push_back(screen_point(camera, rect, on_plane(plane, centre[0] + r * cs, centre[1] + r * sn)));
  });
}

void sketch_arc(const OrbitCamera& camera, const ScreenRect& rect, const PlaneFrame& plane, const Point2d& centre,
                double rho, double q, double a0, double sweep, int segments, int first, int last,
                std::vector<Point2f>& out) {
  // The radius is the quotient, so q must not be 0: a `rho` of 30 with q = 2 gives 15.
  const double r = rho / q;
  for_arc_samples(a0, sweep, segments, first, last, [&](double cs, double sn) {
    out.push_back(screen_point(camera, rect, on_plane(plane, centre[0] + r * cs, centre[1] + r * sn)));
  });
}

void sheet_arc_24(const Point2d& centre, double radius, double a0, double a1, int first, int last,
                  std::vector<Point2d>& out) {
  // The sweep is the plain difference and is not wrapped: from 350° to 10° it runs back through
  // 340°.
  for_arc_samples(a0, a1 - a0, 24, first, last,
                  [&](double cs, double sn) { out.push_back({centre[0] + radius * cs, centre[1] + radius * sn}); });
}

void help_arc(const Point3f& centre, float radius, float a0, float a1, int segments, int first, int last,
              std::vector<Point3f>& out) {
  // Widened before subtracting, so the sweep is not rounded to float.
  for_arc_samples(a0, double(a1) - double(a0), segments, first, last, [&](double cs, double sn) {
    out.push_back({centre[0] + radius * static_cast<float>(cs), centre[1] + radius * static_cast<float>(sn), centre[2]});
  });
}

void help_circle_24(const Point3f& centre, const Point3f& u, int first, int last, std::vector<Point3f>& out) {
  for_arc_samples(0.0, kTwoPi, 24, first, last, [&](double cs, double sn) {
    // The cosine moves along u's x and y, the sine straight up; u's own z is not read. Sample 6 is
    // the top, 0.3 above the centre.
    const float c = static_cast<float>(cs), s = static_cast<float>(sn);
    out.push_back({centre[0] + 0.3f * c * u[0], centre[1] + 0.3f * c * u[1], centre[2] + 0.3f * s});
  });
}

void help_loft_ruling(int k, double reach, int first, int last, std::vector<Point3f>& out) {
  const double t = arc_angle(0.0, kTwoPi, k, 32), c = std::cos(t), s = std::sin(t);
  // The distance from the centre to the square's edge at this angle: 0.85 at 0° and about 1.202 at
  // the corner, k = 4. The larger of the two is at least about 0.707, so the division is well
  // defined.
  const double square = 0.85 / std::max(std::abs(c), std::abs(s));
  for (int i = first; i <= last; ++i) {
    const double f = i * reach / 10.0;
    // Blends from the square's edge to the circle. For k = 0, `reach` 0.5 and i = 10, f is 0.5,
    // the radius 0.725 and the height 0.75.
    const double r = square + f * (0.6 - square);
    out.push_back({static_cast<float>(r * c), static_cast<float>(r * s), static_cast<float>(1.5 * f)});
  }
}

std::vector<std::pair<std::size_t, Point2f>> project_points(const OrbitCamera& camera, const ScreenRect& rect,
                                                            const std::vector<Point3d>& points) {
  std::vector<std::pair<std::size_t, Point2f>> out;
  out.reserve(points.size());
  // No point is dropped, so the stored index equals the entry's place in the result.
  for (std::size_t i = 0; i < points.size(); ++i) out.emplace_back(i, screen_point(camera, rect, points[i]));
  return out;
}

}  // namespace vx::render
