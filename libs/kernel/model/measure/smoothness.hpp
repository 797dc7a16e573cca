#pragma once
// Whether edges are smooth transitions between their two faces rather than creases.
#include "kernel/model/base/model_common.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vx::kernel::model {

// One byte per given edge number, in order: 1 when the normals of the edge's first and last face
// differ by at most `angle` (radians) at five points along it, 0 otherwise or when it cannot be judged.
std::vector<std::uint8_t> classify_smooth_edges(const Shape& shape, std::span<const std::int32_t> numbers,
                                                double angle);

}  // namespace vx::kernel::model
