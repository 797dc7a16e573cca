#pragma once
// Faces that lie on one surface merged into one across the edges between them, with the edges of one line
// joined, as a union of copies leaves them split along each seam. No edge in `kept_edges` (0-based in the
// shape's edge map) is merged away, so faces that meet there stay apart. Each result face reads (0, i): of
// the shape's faces merged into it, the one of the lowest rank (`face_rank`, one number per face of the
// shape's face map; a face beyond the list ranks by its own number), the lower number on a tie. A null or
// refused shape fails. `ok` is cleared on entry and set only when a shape is returned.
#include <cstdint>
#include <span>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape unify_same_domain_faces(const Shape& shape, std::span<const std::int32_t> kept_edges,
                              std::span<const std::int32_t> face_rank, FaceHistory& history, bool& ok) noexcept;

}  // namespace vx::kernel::model
