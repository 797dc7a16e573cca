#pragma once
// Solids from sketch profiles and changes of bodies by their planar faces. None of these takes the kernel
// lock.
#include <cstdint>
#include <span>

#include "kernel/adapter/adapter.hpp"
#include "kernel/traits/profile_input.hpp"

namespace vx::kernel::adapter {

// Extrudes the regions from `start` to `end` along the placement normal. Origins by the solid-sweep
// rule: side faces from their profile curve, start and end caps.
Built<ShapeWithOrigins> extrude(const kernel::traits::ProfileInput& profile, double start, double end);

// Revolves the regions about the axis given in the sketch plane (point and direction as (u, v) pairs)
// by `angle` radians. Origins by the solid-sweep rule.
Built<ShapeWithOrigins> revolve(const kernel::traits::ProfileInput& profile, kernel::traits::Point2 axis_point,
                                kernel::traits::Point2 axis_direction, double angle);

// Offsets the chosen planar faces along their outward normals by `distance` (fused when positive, cut
// when negative). Origins by the body rule.
Built<ShapeWithOrigins> press_pull(const ShapeHandle& body, std::span<const std::int32_t> faces, double distance);

}  // namespace vx::kernel::adapter
