#pragma once
// Solids from sketch profiles and changes of bodies by their planar faces. None of these takes the kernel
// lock.
#include <cstdint>
#include <span>

#include "kernel-occt/adapter.hpp"
#include "kernel-traits/profile_input.hpp"

namespace vx::kernel_occt {

// Offsets the chosen planar faces along their outward normals by `distance` (fused when positive, cut
// when negative). Origins by the body rule.
Built<ShapeWithOrigins> press_pull(const ShapeHandle& body, std::span<const std::int32_t> faces, double distance);

}  // namespace vx::kernel_occt
