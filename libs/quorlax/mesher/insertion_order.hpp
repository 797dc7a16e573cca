#pragma once
// The order in which the skin points enter the Delaunay tetrahedralisation: a fixed-seed shuffle cut
// into batches of doubling size, each batch sorted along a Hilbert curve over the points' cube.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"

namespace vx::quorlax {

// A permutation of 0 .. n-1, the same for the same points.
std::vector<std::size_t> insertion_order(std::span<const Point> points);

// Index along the 3D Hilbert curve of three 21-bit coordinates (63 bits).
std::uint64_t hilbert_index(std::uint32_t x, std::uint32_t y, std::uint32_t z);

}  // namespace vx::quorlax
