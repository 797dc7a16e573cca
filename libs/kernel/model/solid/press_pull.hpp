#pragma once
// Press-pull of planar faces: each chosen face of the body is extruded along its outward normal by one
// signed distance and the prisms are fused with the body (distance > 0) or cut from it (distance < 0).
// Moved faces keep the identity of the faces they came from in the face history: (0, body face index).
// Clears `ok` on entry; the history is written only on success.
#include <cstdint>
#include <span>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape vextrel_press_pull(const Shape& body, std::span<const std::int32_t> faces, double distance,
                         FaceHistory& history, bool& ok);

}  // namespace vx::kernel::model
