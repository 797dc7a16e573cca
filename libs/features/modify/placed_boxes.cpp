#include "features/modify/placed_boxes.hpp"

#include <algorithm>
#include <cmath>

namespace vx::features {

namespace {

// Below this many copies testing every box costs less than setting up the cells.
constexpr std::size_t grid_from = 32;
// A box covering more cells than this is tested by every query instead; a query covering more tests
// every box.
constexpr std::size_t most_cells_stored = 64;
constexpr std::size_t most_cells_read = 512;

bool apart(const Box3& a, const Box3& b, double q) {
  return b.min.x > a.max.x + q || a.min.x > b.max.x + q || b.min.y > a.max.y + q || a.min.y > b.max.y + q ||
         b.min.z > a.max.z + q || a.min.z > b.max.z + q;
}

bool finite(const Box3& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
         std::isfinite(b.max.y) && std::isfinite(b.max.z) && b.min.x <= b.max.x && b.min.y <= b.max.y &&
         b.min.z <= b.max.z;
}

double lower(const Box3& b, int axis) { return axis == 0 ? b.min.x : axis == 1 ? b.min.y : b.min.z; }
double upper(const Box3& b, int axis) { return axis == 0 ? b.max.x : axis == 1 ? b.max.y : b.max.z; }

}  // namespace

PlacedBox placed_box(const Box3& b) {
  return {b, std::max({1.0, b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z})};
}

bool apart(const PlacedBox& a, const PlacedBox& b) {
  return apart(a.box, b.box, 1e-6 * std::max(a.largest, b.largest));
}

PlacedBoxes::PlacedBoxes(const PlacedBox& first, std::span<const Box3> expected) {
  boxes_.reserve(expected.size() + 1);
  if (expected.size() >= grid_from && expected.size() < (std::size_t{1} << 24) && finite(first.box)) {
    Box3 bounds = first.box;
    for (const Box3& b : expected) {
      if (!finite(b)) continue;
      bounds.min = {std::min(bounds.min.x, b.min.x), std::min(bounds.min.y, b.min.y), std::min(bounds.min.z, b.min.z)};
      bounds.max = {std::max(bounds.max.x, b.max.x), std::max(bounds.max.y, b.max.y), std::max(bounds.max.z, b.max.z)};
    }
    // Cells twice the first box's size, so that a copy of it covers one or two along each axis and a few
    // copies share each cell, made larger while there would be more than a few per copy.
    double size[3], count[3];
    for (int a = 0; a < 3; ++a) {
      size[a] = 2 * std::max(upper(first.box, a) - lower(first.box, a), first.largest / 4);
      count[a] = std::floor((upper(bounds, a) - lower(bounds, a)) / size[a]) + 1;
    }
    const double most = 8.0 * static_cast<double>(expected.size() + 1);
    while (count[0] * count[1] * count[2] > most) {
      const int a = static_cast<int>(std::max_element(count, count + 3) - count);
      size[a] *= 2;
      count[a] = std::floor((upper(bounds, a) - lower(bounds, a)) / size[a]) + 1;
    }
    for (int a = 0; a < 3; ++a) {
      origin_[a] = lower(bounds, a);
      inverse_[a] = 1 / size[a];
      counts_[a] = static_cast<std::size_t>(count[a]);
      last_[a] = count[a] - 1;
    }
    heads_.assign(counts_[0] * counts_[1] * counts_[2], -1);
    entries_.reserve(4 * (expected.size() + 1));
  }
  add(first);
}

// The cells of the box widened by `margin`, clamped to the grid: a box beyond it falls in the cells at
// its edge, where the boxes near it are found all the same.
PlacedBoxes::Range PlacedBoxes::range(const Box3& b, double margin) const {
  Range r{};
  for (int a = 0; a < 3; ++a) {
    // Truncation is the floor from 0 on; below 0 the cell is the first.
    const auto index = [&](double v) -> std::size_t {
      const double i = (v - origin_[a]) * inverse_[a];
      if (!(i > 0)) return 0;
      return i >= last_[a] ? counts_[a] - 1 : static_cast<std::size_t>(i);
    };
    r.lo[a] = index(lower(b, a) - margin);
    r.hi[a] = index(upper(b, a) + margin);
  }
  return r;
}

void PlacedBoxes::add(const PlacedBox& b) {
  const auto k = static_cast<std::uint32_t>(boxes_.size());
  boxes_.push_back(b);
  if (heads_.empty()) return;
  if (!finite(b.box)) {
    loose_.push_back(k);
    return;
  }
  const Range r = range(b.box, 0);
  if (r.cells() > most_cells_stored) {
    loose_.push_back(k);
    return;
  }
  largest_ = std::max(largest_, b.largest);
  for (std::size_t z = r.lo[2]; z <= r.hi[2]; ++z) {
    for (std::size_t y = r.lo[1]; y <= r.hi[1]; ++y) {
      for (std::size_t x = r.lo[0]; x <= r.hi[0]; ++x) {
        std::int32_t& head = heads_[cell(x, y, z)];
        entries_.push_back({k, head});
        head = static_cast<std::int32_t>(entries_.size() - 1);
      }
    }
  }
}

bool PlacedBoxes::apart_from_each(const PlacedBox& b) const {
  return std::all_of(boxes_.begin(), boxes_.end(), [&](const PlacedBox& c) { return apart(c, b); });
}

bool PlacedBoxes::apart_from_all(const PlacedBox& b) const {
  if (heads_.empty() || !finite(b.box)) return apart_from_each(b);
  // A box in the cells that is not apart from `b` reaches within the tolerance of the larger of the two,
  // at most half this margin; the last term covers the rounding of coordinates far from 0.
  const double scale = std::max({std::abs(b.box.min.x), std::abs(b.box.min.y), std::abs(b.box.min.z),
                                 std::abs(b.box.max.x), std::abs(b.box.max.y), std::abs(b.box.max.z)});
  const double margin = 2e-6 * std::max(b.largest, largest_) + 1e-12 * scale;
  const Range r = range(b.box, margin);
  if (r.cells() > most_cells_read) return apart_from_each(b);
  for (std::size_t z = r.lo[2]; z <= r.hi[2]; ++z) {
    for (std::size_t y = r.lo[1]; y <= r.hi[1]; ++y) {
      for (std::size_t x = r.lo[0]; x <= r.hi[0]; ++x) {
        for (std::int32_t i = heads_[cell(x, y, z)]; i >= 0; i = entries_[static_cast<std::size_t>(i)].next) {
          if (!apart(boxes_[entries_[static_cast<std::size_t>(i)].box], b)) return false;
        }
      }
    }
  }
  return std::all_of(loose_.begin(), loose_.end(), [&](std::uint32_t k) { return apart(boxes_[k], b); });
}

}  // namespace vx::features
