#pragma once
// Hollowing a solid: the listed faces (0-based in the shape's face map) are removed as openings and the
// other faces become walls of the given thickness, grown inwards. On success `done` is true and the
// history gives each result face (0, i) when it is input face i kept or modified, (2, i) when it was
// generated from input face i, or (-1, 0).
#include <cstdint>
#include <span>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape make_shell(const Shape& shape, std::span<const std::int32_t> faces, double thickness,
                 FaceHistory& history, bool& done) noexcept;

}  // namespace vx::kernel::model
