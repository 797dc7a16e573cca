#pragma once
// Screen segments the hover searches under a moving pointer, projected once for a camera and kept in a
// grid of screen cells, so that a search looks only at the cells about the pointer. Each segment names
// an owner; the nearest segment wins, the lower owner on a tie, exactly as a walk over them all.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "render/viewport.hpp"

namespace vx::app {

using ScreenPoint = std::array<float, 2>;

struct ScreenSegment {
  ScreenPoint a{}, b{};  // a point is a segment of no length
  std::uint32_t owner = 0;
};

// The distance from `p` to the segment; for one of no length, to its point.
float segment_distance(ScreenPoint a, ScreenPoint b, ScreenPoint p);

class SegmentGrid {
 public:
  SegmentGrid() = default;
  // The view the searches look in; segments with a coordinate that is not finite are never near.
  SegmentGrid(std::vector<ScreenSegment> segments, const render::ScreenRect& rect);

  // The nearest segment within `tolerance` of `p`: its distance and owner.
  std::optional<std::pair<float, std::uint32_t>> nearest(ScreenPoint p, float tolerance) const;
  // Whether `nearest` finds nothing at any point of the box from `lo` to `hi` within any tolerance up to
  // `tolerance`: every segment's box lies beyond the reach of the whole box.
  bool clear(ScreenPoint lo, ScreenPoint hi, float tolerance) const;
  bool empty() const { return segments_.empty(); }
  std::size_t size() const { return segments_.size(); }

 private:
  std::vector<ScreenSegment> segments_;
  // Cells of the view grown by a margin, row after row; `starts_` opens each cell's run of `cells_`.
  float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> cells_;
};

}  // namespace vx::app
