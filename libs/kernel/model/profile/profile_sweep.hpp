#pragma once
// Profile sweeps: the regions of a region-list curve stream (curve_stream.hpp) extruded along a vector or
// revolved about an axis, each region swept on its own and the sweeps gathered in region order (one
// region: its solid; several: a compound, not fused).
//
// Face history: side faces (2, curve index they were swept from), start caps (3, 0), end caps (3, 1),
// anything else (-1, 0). `success` is cleared on entry and set only when a shape is returned; no
// exception leaves these calls.
#include <cstdint>
#include <span>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape extrude_profile(std::span<const double> stream, double x, double y, double z,
                      FaceHistory& history, bool& success) noexcept;

// The axis direction may have any non-zero length; the angle is in radians.
Shape revolve_profile(std::span<const double> stream, double axis_x, double axis_y, double axis_z,
                      double dir_x, double dir_y, double dir_z, double angle, FaceHistory& history,
                      bool& success) noexcept;

}  // namespace vx::kernel::model
