#include "app/interaction/screen_segments.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::app {
namespace {

// Below this many segments a walk over all of them is as quick as the grid.
constexpr std::size_t kGridFrom = 16;
constexpr float kCell = 48.0f;
// Beyond the view by more than any pick reach: a pointer this close to the view's edge still searches
// the grid; farther out it walks every segment.
constexpr float kMargin = 32.0f;
// Rounding in the distance never moves a near point by this much.
constexpr float kSlack = 1.0f;

bool finite(ScreenPoint p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

}  // namespace

float segment_distance(ScreenPoint a, ScreenPoint b, ScreenPoint p) {
  if (a == b) return std::hypot(p[0] - a[0], p[1] - a[1]);
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

SegmentGrid::SegmentGrid(std::vector<ScreenSegment> segments, const render::ScreenRect& rect) {
  std::erase_if(segments, [](const ScreenSegment& s) { return !finite(s.a) || !finite(s.b); });
  segments_ = std::move(segments);
  const float width = std::max(rect.width, 1.0f), height = std::max(rect.height, 1.0f);
  if (segments_.size() < kGridFrom || !finite({rect.x, rect.y}) || !std::isfinite(width) || !std::isfinite(height))
    return;
  x0_ = rect.x - kMargin;
  y0_ = rect.y - kMargin;
  x1_ = rect.x + width + kMargin;
  y1_ = rect.y + height + kMargin;
  columns_ = std::clamp(static_cast<int>(std::ceil((x1_ - x0_) / kCell)), 1, 256);
  rows_ = std::clamp(static_cast<int>(std::ceil((y1_ - y0_) / kCell)), 1, 256);
  const float cell_w = (x1_ - x0_) / static_cast<float>(columns_), cell_h = (y1_ - y0_) / static_cast<float>(rows_);
  // The cells a segment's box covers, none when it lies wholly outside the grid.
  const auto span = [&](const ScreenSegment& s, int& c0, int& c1, int& r0, int& r1) {
    const float lx = std::min(s.a[0], s.b[0]), hx = std::max(s.a[0], s.b[0]);
    const float ly = std::min(s.a[1], s.b[1]), hy = std::max(s.a[1], s.b[1]);
    if (hx < x0_ || lx > x1_ || hy < y0_ || ly > y1_) return false;
    c0 = std::clamp(static_cast<int>((lx - x0_) / cell_w), 0, columns_ - 1);
    c1 = std::clamp(static_cast<int>((hx - x0_) / cell_w), 0, columns_ - 1);
    r0 = std::clamp(static_cast<int>((ly - y0_) / cell_h), 0, rows_ - 1);
    r1 = std::clamp(static_cast<int>((hy - y0_) / cell_h), 0, rows_ - 1);
    return true;
  };
  starts_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
  int c0, c1, r0, r1;
  for (const ScreenSegment& s : segments_)
    if (span(s, c0, c1, r0, r1))
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) ++starts_[static_cast<std::size_t>(r * columns_ + c) + 1];
  for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
  cells_.resize(starts_.back());
  std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
  for (std::uint32_t i = 0; i < segments_.size(); ++i)
    if (span(segments_[i], c0, c1, r0, r1))
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) cells_[fill[static_cast<std::size_t>(r * columns_ + c)]++] = i;
}

std::optional<std::pair<float, std::uint32_t>> SegmentGrid::nearest(ScreenPoint p, float tolerance) const {
  std::optional<std::pair<float, std::uint32_t>> best;
  if (segments_.empty()) return best;
  const float reach = tolerance + kSlack;
  const auto offer = [&](const ScreenSegment& s) {
    // Most segments the cells hold pass well beside the pointer: a point beyond the segment's box by more
    // than the reach is beyond the tolerance, whatever the rounding of the distance.
    if (p[0] + reach < std::min(s.a[0], s.b[0]) || p[0] - reach > std::max(s.a[0], s.b[0]) ||
        p[1] + reach < std::min(s.a[1], s.b[1]) || p[1] - reach > std::max(s.a[1], s.b[1]))
      return;
    const float d = segment_distance(s.a, s.b, p);
    if (!(d <= tolerance)) return;
    if (!best || d < best->first || (d == best->first && s.owner < best->second)) best = std::pair{d, s.owner};
  };
  const bool inside = columns_ > 0 && finite(p) && std::isfinite(reach) && p[0] - reach > x0_ &&
                      p[0] + reach < x1_ && p[1] - reach > y0_ && p[1] + reach < y1_;
  if (!inside) {
    for (const ScreenSegment& s : segments_) offer(s);
    return best;
  }
  const float cell_w = (x1_ - x0_) / static_cast<float>(columns_), cell_h = (y1_ - y0_) / static_cast<float>(rows_);
  const int c0 = std::clamp(static_cast<int>((p[0] - reach - x0_) / cell_w), 0, columns_ - 1);
  const int c1 = std::clamp(static_cast<int>((p[0] + reach - x0_) / cell_w), 0, columns_ - 1);
  const int r0 = std::clamp(static_cast<int>((p[1] - reach - y0_) / cell_h), 0, rows_ - 1);
  const int r1 = std::clamp(static_cast<int>((p[1] + reach - y0_) / cell_h), 0, rows_ - 1);
  // A segment in several of these cells is measured again, to the same distance: the answer holds.
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const std::size_t cell = static_cast<std::size_t>(r * columns_ + c);
      for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) offer(segments_[cells_[k]]);
    }
  return best;
}

bool SegmentGrid::clear(ScreenPoint lo, ScreenPoint hi, float tolerance) const {
  if (segments_.empty()) return true;
  const float reach = tolerance + kSlack;
  // The test `nearest` makes first, passed for every point of the box at once: a point of the box plus
  // a smaller reach rounds to no more than the box's far side plus this one.
  const auto apart = [&](const ScreenSegment& s) {
    return hi[0] + reach < std::min(s.a[0], s.b[0]) || lo[0] - reach > std::max(s.a[0], s.b[0]) ||
           hi[1] + reach < std::min(s.a[1], s.b[1]) || lo[1] - reach > std::max(s.a[1], s.b[1]);
  };
  if (!finite(lo) || !finite(hi) || !std::isfinite(reach)) return false;
  // The cells `nearest` looks in from any point of the box are among these, and a search that walks
  // every segment starts only outside them.
  const bool inside = columns_ > 0 && lo[0] - reach > x0_ && hi[0] + reach < x1_ && lo[1] - reach > y0_ &&
                      hi[1] + reach < y1_;
  if (!inside) return std::ranges::all_of(segments_, apart);
  const float cell_w = (x1_ - x0_) / static_cast<float>(columns_), cell_h = (y1_ - y0_) / static_cast<float>(rows_);
  const int c0 = std::clamp(static_cast<int>((lo[0] - reach - x0_) / cell_w), 0, columns_ - 1);
  const int c1 = std::clamp(static_cast<int>((hi[0] + reach - x0_) / cell_w), 0, columns_ - 1);
  const int r0 = std::clamp(static_cast<int>((lo[1] - reach - y0_) / cell_h), 0, rows_ - 1);
  const int r1 = std::clamp(static_cast<int>((hi[1] + reach - y0_) / cell_h), 0, rows_ - 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const std::size_t cell = static_cast<std::size_t>(r * columns_ + c);
      for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k)
        if (!apart(segments_[cells_[k]])) return false;
    }
  return true;
}

}  // namespace vx::app
