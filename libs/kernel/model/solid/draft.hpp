#pragma once
// Draft: the chosen faces (0-based in the body's face map) tilted by `angle` radians about the neutral
// plane through the point with the pull direction as its normal. Every face keeps (0, the body face it
// comes from). An index outside the face map, a face the draft cannot take, a zero direction and a draft
// that is not done fail. `ok` is cleared on entry and set only when a shape is returned.
#include <cstdint>
#include <span>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape vextrel_draft(const Shape& body, std::span<const std::int32_t> faces, double dir_x, double dir_y,
                    double dir_z, double point_x, double point_y, double point_z, double angle,
                    FaceHistory& history, bool& ok) noexcept;

}  // namespace vx::kernel::model
