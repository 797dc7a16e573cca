#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "quorlax/mesher/insertion_order.hpp"

namespace vx::quorlax {
namespace {

using Order = std::vector<std::size_t>;

TEST(HilbertIndex, KnownValuesAndFaceNeighbours) {
  EXPECT_EQ(hilbert_index(0, 0, 0), 0u);
  EXPECT_EQ(hilbert_index(1, 0, 0), 1u);
  EXPECT_EQ(hilbert_index(0, 0, 1), 3u);
  EXPECT_EQ(hilbert_index(1, 1, 0), 6u);
  EXPECT_EQ(hilbert_index(0, 1, 0), 7u);
  EXPECT_EQ(hilbert_index(2097151, 0, 0), (std::uint64_t{1} << 63) - 1);
  // Over an 8 x 8 x 8 corner of the grid (the curve's first 512 cells), consecutive indices are
  // face neighbours.
  std::vector<std::array<int, 3>> cell(512);
  std::vector<bool> seen(512, false);
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      for (int z = 0; z < 8; ++z) {
        const auto h = hilbert_index(x, y, z);
        ASSERT_LT(h, 512u);
        cell[h] = {x, y, z};
        seen[h] = true;
      }
    }
  }
  ASSERT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
  for (int i = 1; i < 512; ++i) {
    const int d = std::abs(cell[i][0] - cell[i - 1][0]) + std::abs(cell[i][1] - cell[i - 1][1]) +
                  std::abs(cell[i][2] - cell[i - 1][2]);
    EXPECT_EQ(d, 1) << i;
  }
}

TEST(InsertionOrder, ShuffleAndBatches) {
  EXPECT_TRUE(insertion_order({}).empty());
  EXPECT_EQ(insertion_order(std::vector<Point>{{1, 2, 3}}), Order{0});
  // Coincident points all get key 0, so the order is the shuffle alone.
  EXPECT_EQ(insertion_order(std::vector<Point>(2, Point{1, 1, 1})), (Order{0, 1}));
  EXPECT_EQ(insertion_order(std::vector<Point>(3, Point{1, 1, 1})), (Order{1, 2, 0}));
  EXPECT_EQ(insertion_order(std::vector<Point>(5, Point{1, 1, 1})), (Order{4, 3, 2, 0, 1}));

  // Points along x: each batch is sorted by its Hilbert keys and holds what the shuffle put there.
  for (std::size_t n : {63u, 64u, 100u, 128u}) {
    std::vector<Point> pts;
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < n; ++i) {
      pts.push_back({static_cast<double>(i), 0, 0});
      keys.push_back(hilbert_index(static_cast<std::uint32_t>(i / double(n - 1) * 2097151.0), 0, 0));
    }
    const Order order = insertion_order(pts);
    Order sorted = order;
    std::sort(sorted.begin(), sorted.end());
    Order identity(n);
    std::iota(identity.begin(), identity.end(), 0);
    ASSERT_EQ(sorted, identity);
    std::vector<std::size_t> cuts{n};
    for (std::size_t f = n; f >= 64; f /= 2) cuts.push_back(f / 2);
    cuts.push_back(0);
    auto by_key = [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; };
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
      EXPECT_TRUE(std::is_sorted(order.begin() + cuts[c + 1], order.begin() + cuts[c], by_key)) << n;
    }
    if (n == 63) {
      Order all = identity;
      std::sort(all.begin(), all.end(), by_key);
      EXPECT_EQ(order, all);
    }
  }
}

}  // namespace
}  // namespace vx::quorlax
