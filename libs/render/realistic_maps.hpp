#pragma once
// The shapes of the Realistic mode's GPU objects, decided without a GPU: the material map array, the
// storage buffers' minimum content, the sizes of a target set, and when two looks draw the same image.
#include <array>
#include <cstdint>
#include <vector>

#include "render/look.hpp"

namespace vx::render {

// Set t holds layers 2t (colour) and 2t + 1 (second map), each with its whole mip chain.
struct MaterialMapsShape {
  std::uint32_t side = 1;
  std::uint32_t layers = 1;
  std::uint32_t levels = 1;
};
// 1024 x 1024, 2n layers, 11 levels; 1 x 1 with one layer and level when there is no set.
MaterialMapsShape material_maps_shape(std::size_t sets);

// The bytes a storage buffer is created with: short content is filled with 0xFF up to 64 bytes, so a
// binding is never empty and a word read past the data is 0xFFFFFFFF.
std::vector<std::uint8_t> padded_storage(const std::uint8_t* data, std::size_t size);

struct Size2 {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  bool operator==(const Size2&) const = default;
};
// One target set drawn at `full` with the mirror divided by `divisor` (1, 2 or 4): occlusion at half
// size, the bloom chain from half size down, every division rounded up.
struct TargetSizes {
  Size2 full;
  Size2 occlusion;
  Size2 mirror;
  std::array<Size2, 5> bloom;
};
TargetSizes target_sizes(std::uint32_t width, std::uint32_t height, std::uint32_t divisor);

// Whether an image accumulated under `a` is still valid under `b`. Floats compare by value, so a NaN
// anywhere makes a look unequal even to itself; the face list is equal by identity or by content.
bool look_equal(const LookSettings& a, const LookSettings& b);

}  // namespace vx::render
