#pragma once
// Small rules of the drawing workspace: placing the pieces of a shaded view's picture on the sheet and
// finding a balloon's parts-list entry.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vx::app {

using SheetPoint = std::array<double, 2>;

// Where a view sits: model point `origin` lands on sheet point `position`, `scale` sheet units per
// model unit.
struct ViewPlacement {
  SheetPoint position{};
  double scale = 1.0;
  SheetPoint origin{};
};

struct CropCircle {
  double centre_x = 0.0, centre_y = 0.0, radius = 0.0;
  bool operator==(const CropCircle&) const = default;
};

// Between `start` and `end` the view is cut away; everything at or beyond `end` moves back by `gap`.
struct PreparedBreak {
  std::uint32_t axis = 0;  // 0 for x, 1 for y
  double start = 0.0;
  double end = 0.0;
  double gap = 0.0;
  bool operator==(const PreparedBreak&) const = default;
};

struct ViewClip {
  std::optional<CropCircle> circle;
  std::vector<PreparedBreak> breaks;
  bool operator==(const ViewClip&) const = default;
};

// The model rectangle a shaded view's picture covers.
struct PictureBounds {
  double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
};

struct ViewRegion {
  std::vector<SheetPoint> points;
  std::vector<std::array<float, 2>> uv;  // v grows downwards
  SheetPoint min{};
  SheetPoint max{};
  bool operator==(const ViewRegion&) const = default;
};

// One region per polygon (model points), moved rigidly by the breaks that its centroid passes.
std::vector<ViewRegion> place_view_regions(std::span<const std::vector<SheetPoint>> polygons,
                                           const ViewPlacement& placement, const ViewClip& clip,
                                           const PictureBounds& bounds);

using ComponentPath = std::vector<std::uint32_t>;

// The first entry whose path equals `path` element by element.
std::optional<std::pair<ComponentPath, std::uint64_t>> find_parts_list_entry(
    std::span<const std::pair<ComponentPath, std::uint64_t>> entries, std::span<const std::uint32_t> path);

}  // namespace vx::app
