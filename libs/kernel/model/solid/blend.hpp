#pragma once
// Fillets and chamfers of edges of a solid. Type codes: 0 constant-radius fillet (a), 1 equal-distance
// chamfer (a), 2 fillet from radius a to radius b, 3 two-distance chamfer (a, b), 4 distance (a) and
// angle (b, radians) chamfer; any other code is a constant-radius fillet. Edge positions index the
// shape's edge map (edges with their faces, 0-based).
//
// Fillets and equal-distance chamfers are retried in a fixed order: all edges; all edges after merging
// same-domain faces; all edges with the values reduced by 0.1 %; then edge group by edge group, each
// group with its values and then reduced. On success `done` is true and the history gives each face
// (0, i) for input face i, (2, p) for a face made by the blend of the edge at position p, or (-1, 0).
// On failure `failing_edge` is the position of the first edge of the group the kernel refused (0 for a
// refused two-value chamfer), or -1 when no edge is to blame. A set `stop` ends the work between the
// kernel's blends, with `done` false and no edge to blame.
#include <atomic>
#include <cstdint>
#include <span>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape blend_edges(const Shape& shape, std::span<const std::int32_t> edges, std::int32_t type, double a,
                  double b, FaceHistory& history, std::int32_t& failing_edge, bool& done,
                  const std::atomic<bool>* stop = nullptr) noexcept;

}  // namespace vx::kernel::model
