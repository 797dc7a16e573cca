#pragma once
// Small cages the freeform tests share.
#include <cstdint>
#include <vector>

#include "freeform/cage.hpp"

namespace vx::freeform::test {

// The cube [lo, hi]^3, vertex x + 2y + 4z, every loop turning outwards.
inline Cage cube(double lo = -1.0, double hi = 1.0) {
  Cage c;
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) c.vertices.push_back({x ? hi : lo, y ? hi : lo, z ? hi : lo});
  c.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  return c;
}

// An n x m grid of unit quads in the plane z = 0, vertex i + (n + 1) j at (i, j).
inline Cage grid(std::uint32_t n, std::uint32_t m) {
  Cage c;
  for (std::uint32_t j = 0; j <= m; ++j)
    for (std::uint32_t i = 0; i <= n; ++i) c.vertices.push_back({double(i), double(j), 0.0});
  for (std::uint32_t j = 0; j < m; ++j)
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t a = i + (n + 1) * j;
      c.faces.push_back({a, a + 1, a + n + 2, a + n + 1});
    }
  return c;
}

// A closed torus of n x m quads, every vertex of valence four.
inline Cage torus(std::uint32_t n, std::uint32_t m, double big = 3.0, double small = 1.0) {
  Cage c;
  for (std::uint32_t j = 0; j < m; ++j)
    for (std::uint32_t i = 0; i < n; ++i) {
      const double u = 2 * 3.14159265358979323846 * i / n, v = 2 * 3.14159265358979323846 * j / m;
      c.vertices.push_back(
          {(big + small * std::cos(v)) * std::cos(u), (big + small * std::cos(v)) * std::sin(u), small * std::sin(v)});
    }
  const auto at = [&](std::uint32_t i, std::uint32_t j) { return (i % n) + n * (j % m); };
  for (std::uint32_t j = 0; j < m; ++j)
    for (std::uint32_t i = 0; i < n; ++i) c.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  return c;
}

inline void all_edges_creased(Cage& c) {
  const CageTopology t = build_cage_topology(c);
  for (const EdgeKey& k : t.edges) c.creases.push_back({k.lo, k.hi});
}

}  // namespace vx::freeform::test
