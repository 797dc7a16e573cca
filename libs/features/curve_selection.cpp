/*
 * Picks placed sketch curves for feature construction and works on them as plane polylines. One
 * function flattens the usable open curves of a rib, another appends the offset return side of its
 * outline to a caller's list, and the last searches by name and can be resumed. They share no
 * state.
 */
#include "features/curve_selection.hpp"

#include <algorithm>
#include <cmath>

#include "kernel/bridge/fatal.hpp"

namespace vx::features {

std::vector<std::vector<Point2>> rib_open_polylines(std::span<const PlacedCurve> curves,
                                                    std::span<const std::string> chosen, const PlaneAxes& plane) {
  std::vector<std::vector<Point2>> out;
  for (const PlacedCurve& curve : curves) {
    if (curve.construction) continue;
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), curve.name) == chosen.end()) continue;
    std::vector<Point2> polyline;
    polyline.reserve(curve.points.size());
    for (const Point3& p : curve.points) {
      const Point3 v = p - plane.origin;
      polyline.push_back({dot(v, plane.x_axis), dot(v, plane.y_axis)});
    }
    // Closed curves are dropped here, since a rib needs two separate ends.
    if (polyline.size() > 1 && distance(polyline.front(), polyline.back()) > 1e-6) out.push_back(std::move(polyline));
  }
  return out;
}

void rib_return_side(std::span<const Point2> p, std::span<const Point2> r, double d, std::size_t a, std::size_t b,
                     std::vector<Point2>& outline) {
  // The test runs before the decrement, so i goes from b - 1 to a, a = 0 ends properly, and b <= a
  // appends nothing.
  for (std::size_t i = b; i-- > a;) {
    const std::size_t prev = i == 0 ? 0 : i - 1;
    const std::size_t next = r.empty() ? 0 : std::min(i + 1, r.size() - 1);
    if (i >= p.size() || prev >= r.size()) kernel::bridge::fatal_error("rib outline index outside its polyline");
    // The neighbours on both sides give the direction, so a corner gets an averaged normal. With R
    // (0, 0), (10, 0), (20, 0), i = 1 and d = 2, u is (1, 0) and the point moves by (0, 2).
    const Point2 t = r[next] - r[prev];
    const double len = length(t);
    const Point2 u = len > 0 && std::isfinite(len) ? t * (1.0 / len) : Point2{0, 0};
    outline.push_back(p[i] + Point2{-u.y, u.x} * d);
  }
}

std::optional<std::pair<const PlacedCurve*, std::size_t>> find_named_curve(std::span<const PlacedCurve> curves,
                                                                           std::string_view name, std::size_t start) {
  for (std::size_t i = start; i < curves.size(); ++i) {
    // Returning i + 1 lets a caller pass it as the next start and walk through curves of the same
    // name.
    if (curves[i].name == name) return std::make_pair(&curves[i], i + 1);
  }
  return std::nullopt;
}

}  // namespace vx::features
