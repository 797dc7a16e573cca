/*
 * Decides in which order points are inserted. They are shuffled with a fixed seed, cut into rounds
 * that roughly double in size, and each round is sorted along a Hilbert curve, so consecutive
 * points tend to lie close together while early rounds sample the whole set.
 */
#include "quorlax/mesher/insertion_order.hpp"

#include <algorithm>
#include <cmath>

#include "quorlax/mesher/geometry.hpp"

namespace vx::quorlax {

std::uint64_t hilbert_index(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  std::uint32_t X[3] = {x, y, z};
  // Inverse undo of the transposed form (Skilling), from the top bit down.
  for (std::uint32_t q = 1u << 20; q > 1; q >>= 1) {
    const std::uint32_t p = q - 1;
    for (int i = 0; i < 3; ++i) {
      if (X[i] & q) {
        X[0] ^= p;
      } else {
        const std::uint32_t t = (X[0] ^ X[i]) & p;
        X[0] ^= t;
        X[i] ^= t;
      }
    }
  }
  X[1] ^= X[0];
  X[2] ^= X[1];
  std::uint32_t t = 0;
  for (std::uint32_t q = 1u << 20; q > 1; q >>= 1) {
    if (X[2] & q) t ^= q - 1;
  }
  for (auto& v : X) v ^= t;
  // Interleaves bits 20 to 0, x highest in each triple, into a 63-bit key; higher input bits never
  // reach it.
  std::uint64_t index = 0;
  for (int b = 20; b >= 0; --b) {
    for (int i = 0; i < 3; ++i) index = (index << 1) | ((X[i] >> b) & 1u);
  }
  return index;
}

std::vector<std::size_t> insertion_order(std::span<const Point> points) {
  const std::size_t n = points.size();
  geo::Box box;
  for (const Point& p : points) box.add(p);
  double scale = 0;
  if (n > 0) {
    for (int a = 0; a < 3; ++a) {
      const double e = box.max[a] - box.min[a];
      if (e > scale) scale = e;
    }
  }
  // Keeps the division below defined when all points coincide.
  if (!(scale > 1e-300)) scale = 1e-300;
  std::vector<std::uint64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t g[3];
    for (int a = 0; a < 3; ++a) {
      const double v = (points[i][a] - box.min[a]) / scale * 2097151.0;
      // NaN must go first, as clamp passes it through and casting it is undefined.
      g[a] = std::isnan(v) ? 0u : static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0));
    }
    keys[i] = hilbert_index(g[0], g[1], g[2]);
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  for (std::size_t j = n; j-- > 1;) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::swap(order[j], order[state % (j + 1)]);
  }
  std::size_t f = n;
  while (f > 0) {
    // Works from the back: 200 points give rounds [100, 200), [50, 100) and [0, 50).
    const std::size_t e = f >= 64 ? f / 2 : 0;
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(e), order.begin() + static_cast<std::ptrdiff_t>(f),
              [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    f = e;
  }
  return order;
}

}  // namespace vx::quorlax
