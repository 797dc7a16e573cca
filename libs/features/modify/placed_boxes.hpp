#pragma once
// The boxes of the pieces a pattern has placed, and whether a new box is apart from all of them. From a
// few dozen copies on, the boxes sit in the cells of a grid over the copies' expected extent, so a copy
// is compared with the pieces near it rather than with every piece placed before it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "features/modify/transforms.hpp"

namespace vx::features {

// A box with the larger of 1 and its longest side, which sets the tolerance of the apart test.
struct PlacedBox {
  Box3 box;
  double largest = 1;
};

PlacedBox placed_box(const Box3& b);
// Apart by more than a millionth of the longest side of either box.
bool apart(const PlacedBox& a, const PlacedBox& b);

class PlacedBoxes {
 public:
  // `expected`: the boxes of the copies to come, which size the grid; a box outside them is still found.
  PlacedBoxes(const PlacedBox& first, std::span<const Box3> expected);

  // What testing `apart` against every box added would answer.
  bool apart_from_all(const PlacedBox& b) const;
  void add(const PlacedBox& b);

 private:
  struct Range {
    std::size_t lo[3], hi[3];
    std::size_t cells() const { return (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1); }
  };
  struct Entry {
    std::uint32_t box;
    std::int32_t next;
  };
  bool apart_from_each(const PlacedBox& b) const;
  Range range(const Box3& b, double margin) const;
  std::size_t cell(std::size_t x, std::size_t y, std::size_t z) const { return (z * counts_[1] + y) * counts_[0] + x; }

  std::vector<PlacedBox> boxes_;
  // Without cells every box is tested. Otherwise each cell lists the boxes that cover it, and `loose_`
  // those too large or not finite, which every test reads.
  std::vector<std::int32_t> heads_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> loose_;
  double origin_[3] = {};
  double inverse_[3] = {1, 1, 1};
  std::size_t counts_[3] = {1, 1, 1};
  double last_[3] = {};
  double largest_ = 1;
};

}  // namespace vx::features
