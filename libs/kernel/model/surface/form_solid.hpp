#pragma once
// Form (freeform) bodies to kernel bodies: every point grid of a patch stream becomes one interpolating
// B-spline face; the faces are sewn, closed shells become solids and a solid lying inside a larger one
// becomes a void of it.
//
// Patch stream: N, then N patches of a (groups), b (points per group) and a x b points (x, y, z).
#include <cstdint>
#include <span>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

// Face of patch k: (2, k). `flag` is set when at least one solid was made. `ok` is cleared on entry and
// set only with a shape; a patch of fewer than 2 x 2 points, a count below 1, a short stream or a patch
// that cannot be interpolated fails the whole call.
Shape vextrel_form_solid(std::span<const double> patches, double tolerance, FaceHistory& history,
                         std::uint8_t& flag, bool& ok) noexcept;

// A new compound holding the first shape, then the second.
Shape vextrel_compound_pair(const Shape& first, const Shape& second) noexcept;

}  // namespace vx::kernel::model
