#pragma once
// Face deletion: the chosen faces (0-based in the body's face map) removed and the body closed again by
// extending the neighbouring faces. A surviving or extended face reads (0, the body face it comes from);
// other faces (-1, 0). An index outside the face map, a refused removal and a result without faces fail.
// `ok` is cleared on entry and set only when a shape is returned.
#include <cstdint>
#include <span>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape vextrel_delete_faces(const Shape& body, std::span<const std::int32_t> faces, FaceHistory& history,
                           bool& ok) noexcept;

}  // namespace vx::kernel::model
