/*
 * Turns polygons cut from a view's picture into sheet regions with texture coordinates, and looks
 * up a parts-list entry by component path. Each polygon travels as one rigid piece: its centroid
 * is run through the breaks, and the resulting offset is added to the plain origin, scale and
 * position mapping. The lookup stands alone.
 */
#include "app/drawing/drawing_view_rules.hpp"

#include <algorithm>

#include "jobs/fatal.hpp"

namespace vx::app {

std::vector<ViewRegion> place_view_regions(std::span<const std::vector<SheetPoint>> polygons,
                                           const ViewPlacement& placement, const ViewClip& clip,
                                           const PictureBounds& bounds) {
  // A flat or inverted rectangle gets a tiny positive width, so the divisions for `uv` below have
  // no zero divisor.
  const double width = bounds.max_x - bounds.min_x > 1e-12 ? bounds.max_x - bounds.min_x : 1e-12;
  const double height = bounds.max_y - bounds.min_y > 1e-12 ? bounds.max_y - bounds.min_y : 1e-12;
  std::vector<ViewRegion> out;
  out.reserve(polygons.size());
  for (const std::vector<SheetPoint>& polygon : polygons) {
    SheetPoint centroid{0.0, 0.0};
    for (const SheetPoint& p : polygon) {
      centroid[0] += p[0];
      centroid[1] += p[1];
    }
    if (!polygon.empty()) {
      centroid[0] /= static_cast<double>(polygon.size());
      centroid[1] /= static_cast<double>(polygon.size());
    }
    SheetPoint broken = centroid;
    for (const PreparedBreak& b : clip.breaks) {
      if (b.axis > 1) jobs::fatal_error("view break on an axis other than x or y");
      double& c = broken[b.axis];
      // With a break from 10 to 30 and gap 18, a centroid at 40 moves to 22 and one at 15 moves to
      // 10.
      if (c >= b.end) {
        c -= b.gap;
      } else if (c > b.start) {
        c = b.start;
      }
    }
    const SheetPoint shift{placement.scale * (broken[0] - centroid[0]), placement.scale * (broken[1] - centroid[1])};
    auto place = [&](double x, double y) -> SheetPoint {
      return {(x - placement.origin[0]) * placement.scale + placement.position[0] + shift[0],
              (y - placement.origin[1]) * placement.scale + placement.position[1] + shift[1]};
    };
    ViewRegion region;
    region.points.reserve(polygon.size());
    region.uv.reserve(polygon.size());
    for (const SheetPoint& p : polygon) {
      region.points.push_back(place(p[0], p[1]));
      region.uv.push_back({static_cast<float>((p[0] - bounds.min_x) / width),
                           static_cast<float>((bounds.max_y - p[1]) / height)});
    }
    // The corners are those of the whole picture, moved with this piece, not the piece's own
    // extent.
    region.min = place(bounds.min_x, bounds.min_y);
    region.max = place(bounds.max_x, bounds.max_y);
    out.push_back(std::move(region));
  }
  return out;
}

std::optional<std::pair<ComponentPath, std::uint64_t>> find_parts_list_entry(
    std::span<const std::pair<ComponentPath, std::uint64_t>> entries, std::span<const std::uint32_t> path) {
  for (const auto& entry : entries) {
    if (std::ranges::equal(entry.first, path)) return entry;
  }
  return std::nullopt;
}

}  // namespace vx::app
