#pragma once
// Coils: a section swept along a helix about an axis, on a cylinder or, with a taper (the cone's
// half-angle in radians), on a cone whose axial rise per turn is still the pitch. The section lies in
// the plane through the axis at the start of the helix; the axis direction stays in the section's plane
// along the whole sweep.
//
// Section codes as for pipes (pipe.hpp); positions 0 inside the diameter, 2 outside, any other value
// centred on it. Clockwise turns the helix the other way about the axis direction.
//
// Face history: (2, section edge index) for the coil's walls, (3, 0) and (3, 1) for the end sections.
// `ok` is cleared on entry and set only when a shape is returned.
#include <cstdint>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

enum class SectionPosition : std::int32_t { Inside = 0, Center = 1, Outside = 2 };

Shape vextrel_coil(double origin_x, double origin_y, double origin_z, double dir_x, double dir_y, double dir_z,
                   double diameter, double pitch, double turns, double taper, std::int32_t section, double size,
                   std::int32_t position, bool clockwise, FaceHistory& history, bool& ok) noexcept;

}  // namespace vx::kernel::model
