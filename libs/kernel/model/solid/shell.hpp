#pragma once
// Hollowing a solid: the listed faces (0-based in the shape's face map) are removed as openings and the
// other faces become walls of the given thickness, grown inwards. On success `done` is true and the
// history gives each result face (0, i) when it is input face i kept or modified, (2, i) when it was
// generated from input face i, or (-1, 0). The kernel's builder is tried in a fixed order of settings;
// a result is taken only when it is valid and its volume fits a shell. When none is, `failure` tells
// what stops it, with the input faces to blame.
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

enum class ShellCause : std::uint8_t {
  Unknown = 0,
  Hanging = 1,    // once the openings are removed, these faces hold to no other wall (a hole in an opening)
  Curvature = 2,  // the thickness reaches the radius of these faces
  Wall = 3,       // the shell is made when this face is opened too: its wall stops it
};

struct ShellFailure {
  ShellCause cause = ShellCause::Unknown;
  std::vector<std::int32_t> faces;
};

Shape make_shell(const Shape& shape, std::span<const std::int32_t> faces, double thickness, FaceHistory& history,
                 bool& done, ShellFailure& failure) noexcept;

}  // namespace vx::kernel::model
