#pragma once
// Bounds on the counts that reach the cage operations from outside (a stored feature, a control tool):
// the largest each tool panel offers. Operations cut larger counts down to these, and the index checks
// refuse them (checks.hpp), so no input can ask for an unbounded amount of work or memory.
#include <cstdint>

namespace vx::freeform {

inline constexpr std::uint32_t max_subdivision_levels = 4;  // Form bodies; the display uses 3
inline constexpr std::uint32_t max_relax_iterations = 100;
inline constexpr std::uint32_t max_bridge_segments = 64;
inline constexpr std::uint32_t max_circular_count = 64;
inline constexpr std::uint32_t max_grid_faces = 32;      // box and plane faces along an axis
inline constexpr std::uint32_t max_ring_faces = 64;      // around, along, rings, sections, steps
inline constexpr std::uint32_t max_quadball_faces = 16;  // faces per side

}  // namespace vx::freeform
