#pragma once
// Modelled threads: the helical tooth alone, over the given turns, about an axis. The profile is a list
// of (x, z) pairs: x the distance from the axis, z the position along it from the origin (an odd
// trailing value is ignored; at least three points). The helix that carries a general profile has the
// given radius.
//
// A flat-crest tooth (four points, one axial flat at each of two radii) is built turn by turn from exact
// helical bands and the turns are fused: every face reads (2, its face number mod 6). Any other profile,
// or a flat-crest tooth whose turns cannot be lofted, is swept as a closed polygon along the helix:
// (2, polygon edge index) for its walls, (3, 0) and (3, 1) for its end sections.
// `ok` is cleared on entry and set only when a shape is returned. A set `stop` ends the work between turns
// and inside the kernel's fuse and sweep: no shape then.
#include <atomic>
#include <span>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape vextrel_thread(double origin_x, double origin_y, double origin_z, double dir_x, double dir_y, double dir_z,
                     double radius, double pitch, double turns, std::span<const double> profile, bool left_hand,
                     FaceHistory& history, bool& ok, const std::atomic<bool>* stop = nullptr) noexcept;

}  // namespace vx::kernel::model
