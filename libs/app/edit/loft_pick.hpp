#pragma once
// Growing a picked segment into a contour for the loft dialog: at one joint, which candidates carry
// the current segment on smoothly.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kernel/traits/curves.hpp"

namespace vx::app {

using kernel::traits::Point3;

// Keeps, in order, the candidates whose unit direction leaving `joint` is nearly opposite to
// `reference` (dot strictly below -0.98). A candidate meets the joint by its first point when that is
// closer than 1e-4, else by its last. Short polylines, zero-length end pieces and a missing reference
// drop candidates. The chain grows at the joint only when exactly one passes.
std::vector<std::uint64_t> tangent_continuations(std::vector<std::uint64_t> candidates,
                                                 std::span<const std::vector<Point3>> segments,
                                                 const std::optional<Point3>& reference, Point3 joint);

}  // namespace vx::app
