#pragma once
// Kernel-neutral profile records that the kernel adapter turns into curve streams.
#include <cstdint>
#include <vector>

#include "kernel/traits/curves.hpp"

namespace vx::kernel::traits {

// A sketch plane in model space. Its normal is x_axis × y_axis as computed, not normalised.
struct Placement {
  Point3 origin{0, 0, 0};
  Point3 x_axis{1, 0, 0};
  Point3 y_axis{0, 1, 0};
  bool operator==(const Placement&) const = default;
};

// A closed region of a profile: the outer loop and its holes, curves in chain order.
struct ProfileRegion {
  std::vector<ProfileCurve> outer;
  std::vector<std::vector<ProfileCurve>> holes;
  bool operator==(const ProfileRegion&) const = default;
};

// The regions of one sketch profile and the sketch's plane.
struct ProfileInput {
  std::vector<ProfileRegion> regions;
  Placement placement;
  bool operator==(const ProfileInput&) const = default;
};

// A freeform patch: rows × columns points, row after row.
struct PatchGrid {
  std::vector<Point3> points;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  bool operator==(const PatchGrid&) const = default;
};

}  // namespace vx::kernel::traits
