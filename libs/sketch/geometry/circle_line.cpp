/*
 * Intersects two circles, or a line and a circle, in closed form, with tolerances that keep
 * near-tangent contacts from being lost to rounding.
 */
#include "sketch/geometry/circle_line.hpp"

#include <algorithm>
#include <cmath>

namespace vx::sketch {

std::vector<DVec2> circle_circle_points(DVec2 c1, double r1, DVec2 c2, double r2) {
  const DVec2 v{c2.x - c1.x, c2.y - c1.y};
  const double l = std::hypot(v.x, v.y);
  if (l < 1e-12 || l > r1 + r2 + 1e-9 || l < std::abs(r1 - r2) - 1e-9) return {};
  // Distance from c1 to the common chord; h is half that chord. Two radii of 5 with centres 6
  // apart give a = 3 and h = 4.
  const double a = (l * l + r1 * r1 - r2 * r2) / (2 * l);
  const DVec2 m{c1.x + a * v.x / l, c1.y + a * v.y / l};
  const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
  const DVec2 n{-v.y / l, v.x / l};
  return {{m.x + h * n.x, m.y + h * n.y}, {m.x - h * n.x, m.y - h * n.y}};
}

std::vector<double> line_circle_params(DVec2 p, DVec2 d, DVec2 c, double r) {
  const double a = d.x * d.x + d.y * d.y;
  if (a >= 1e-18) {
    const DVec2 w{p.x - c.x, p.y - c.y};
    const double b = 2 * (d.x * w.x + d.y * w.y), cc = w.x * w.x + w.y * w.y - r * r;
    const double disc = b * b - 4 * a * cc;
    if (disc >= -1e-9 * std::max(std::abs(4 * a * cc) + b * b, 1e-30)) {
      const double s = std::sqrt(std::max(disc, 0.0));
      return {(-b - s) / (2 * a), (-b + s) / (2 * a)};
    }
  }
  if (a == 0.0) return {};
  // When the discriminant test fails, the point of the line nearest the centre is still accepted
  // if it misses the circle by no more than the tolerance.
  const double t0 = ((c.x - p.x) * d.x + (c.y - p.y) * d.y) / a;
  const DVec2 f{p.x + t0 * d.x, p.y + t0 * d.y};
  if (std::abs(std::hypot(f.x - c.x, f.y - c.y) - r) <= 1e-6 * std::max(r, 1.0)) return {t0};
  return {};
}

}  // namespace vx::sketch
