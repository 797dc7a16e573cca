#pragma once
// A reference frame of a component carried into the assembly's coordinates: the frames that probes and
// analyses of an assembly express their values in.
#include <variant>

#include "doc-model/records/assembly_records.hpp"

namespace vx::app {

namespace reference_frame {
struct World {
  bool operator==(const World&) const = default;
};
struct Origin {
  bool operator==(const Origin&) const = default;
};
struct TwoAxes {
  doc::Vec3 origin{}, first{}, second{};
  bool operator==(const TwoAxes&) const = default;
};
struct ThreeAxes {
  doc::Vec3 origin{}, x{}, y{}, z{};
  bool operator==(const ThreeAxes&) const = default;
};
}  // namespace reference_frame
using ReferenceFrame =
    std::variant<reference_frame::World, reference_frame::Origin, reference_frame::TwoAxes, reference_frame::ThreeAxes>;

// The frame moved by the placement: the origin rotated and translated, the axes rotated. The quaternion
// is normalised first, so a stored one need not have length 1.
reference_frame::ThreeAxes frame_in_assembly(const ReferenceFrame& frame, const doc::Transform& placement);

}  // namespace vx::app
