#pragma once
// Tangent chains for blend selections: the listed edges (0-based in the shape's edge map) grown by every
// edge that meets a chain edge at a shared vertex with tangents at most `angle` radians apart, repeatedly.
// Fills one flag per edge of the edge map (1 in the chain, 0 otherwise); a listed index outside the map is
// passed over. A kernel failure leaves the flags found so far.
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

void vextrel_edge_chain(const Shape& shape, std::span<const std::int32_t> edges, double angle,
                        std::vector<std::int32_t>& flags) noexcept;

}  // namespace vx::kernel::model
