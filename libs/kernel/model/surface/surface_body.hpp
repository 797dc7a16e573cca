#pragma once
// Surface bodies (faces without thickness) from curves, for the surface extrude, revolve, sweep, loft
// and patch features.
//
//   kind  first stream                       second stream   numbers
//   0     curve list                         -               direction (3, any length), start, end
//   1     curve list                         -               axis point (3), axis direction (3), angle (rad)
//   2     profile path                       path            orientation flag (set: the profile keeps it)
//   3     section count, then section paths  -               ruled flag, closed flag
//   4     region count, then regions         -               -
//
// Flags are set above 0.5. History: kinds 0 and 1 tag every face with (2, its curve); kind 2 (2, profile
// curve) and caps (3, 0) / (3, 1); kind 3 (2, own position); kind 4 (2, region). One patch region is its
// face; none or several a compound of unsewn faces. `ok` is cleared on entry and set only with a shape.
#include <cstdint>
#include <span>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

enum SurfaceKind : std::int32_t {
  kSurfaceExtrude = 0,
  kSurfaceRevolve = 1,
  kSurfaceSweep = 2,
  kSurfaceLoft = 3,
  kSurfacePatch = 4,
};

Shape vextrel_surface(std::int32_t kind, std::span<const double> first, std::span<const double> second,
                      std::span<const double> numbers, FaceHistory& history, bool& ok) noexcept;

}  // namespace vx::kernel::model
