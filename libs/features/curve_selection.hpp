#pragma once
// Choosing sketch curves placed on their plane for feature construction: the open polylines of a rib
// and the way back of its outline, a projection link's source curve and the names of a grid loft's
// sections. (A split by sketch curves takes every curve of the sketch, construction ones too.)
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "features/profile_curves.hpp"
#include "features/vec.hpp"

namespace vx::features {

// The sketch plane's origin and unit axes; a model point has plane coordinates ((p − O)·X, (p − O)·Y).
struct PlaneAxes {
  Point3 origin;
  Point3 x_axis;
  Point3 y_axis;
};

// In curve order, the plane polylines of the curves that are not construction, are among `chosen`
// (when it is not empty), have more than one point and whose ends lie more than 1e-6 apart.
std::vector<std::vector<Point2>> rib_open_polylines(std::span<const PlacedCurve> curves,
                                                    std::span<const std::string> chosen, const PlaneAxes& plane);

// Appends, for i from b − 1 down to a, P[i] moved by d along the left normal of R's local direction
// (from R[i − 1] to R[i + 1], clamped to R's ends; no direction where that has no length).
void rib_return_side(std::span<const Point2> p, std::span<const Point2> r, double d, std::size_t a, std::size_t b,
                     std::vector<Point2>& outline);

// The first curve named exactly `name` at or after `start`, with the position after it.
std::optional<std::pair<const PlacedCurve*, std::size_t>> find_named_curve(std::span<const PlacedCurve> curves,
                                                                           std::string_view name, std::size_t start);

// Each section with the name "E" and its position: E0, E1, ...
template <class Section>
std::vector<std::pair<std::string, Section>> name_section_curves(std::vector<Section> sections) {
  std::vector<std::pair<std::string, Section>> out;
  out.reserve(sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) out.emplace_back("E" + std::to_string(i), std::move(sections[i]));
  return out;
}

}  // namespace vx::features
