#pragma once
// Thickening: the chosen faces (0-based in the shape's face map; none chosen means every face) sewn into
// one sheet and given a constant thickness along their normals, to the other side for a negative value,
// or half to each side. An offset that would take a cylinder, a sphere or a torus to its axis, centre or
// tube centre fails. A closed sheet (a sphere's whole face) gives the shell between it and its offset; a
// sheet whose faces meet at sharp edges gets its walls joined there; a result that is not one closed
// solid fails.
// The solid comes back with outward faces; every result face reads (2, its own
// number). `ok` is cleared on entry and set only when a shape is returned.
#include <cstdint>
#include <span>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape vextrel_thicken(const Shape& shape, std::span<const std::int32_t> faces, double thickness, bool both_sides,
                      FaceHistory& history, bool& ok) noexcept;

}  // namespace vx::kernel::model
