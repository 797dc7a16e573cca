#pragma once
// Baked texture maps of one textured material, the colour coding shared by the material and rendering
// code, and the processor-side samplers (bilinear and triplanar).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "materials/vec3.hpp"

namespace vx::materials {

inline constexpr std::uint32_t MAP_SIDE = 1024;
inline constexpr std::size_t MAP_TEXELS = std::size_t{MAP_SIDE} * MAP_SIDE;

inline constexpr float LUMA_R = 0.2126f;
inline constexpr float LUMA_G = 0.7152f;
inline constexpr float LUMA_B = 0.0722f;

// sRGB transfer function, both ways, on one component.
float srgb_decode(float c);
float srgb_encode(float c);
// trunc(min(clamp(v, 0, 1) * 255 + 0.5, 255)).
std::uint8_t quantize(float v);
// Entry b is srgb_decode(b / 255).
const std::array<float, 256>& srgb_decode_table();
inline float luminance(Vec3 c) { return LUMA_R * c.x + LUMA_G * c.y + LUMA_B * c.z; }

// Two 1024 x 1024 RGBA8 images, texel word = R | G << 8 | B << 16 | A << 24, row-major.
// colour: sRGB base colour, alpha 255; data: relief x, relief y, roughness min(1, 2 r^2), metalness.
struct MapSet {
  std::vector<std::uint32_t> color;
  std::vector<std::uint32_t> data;
  std::uint64_t id = 0;  // distinct for every map set made in the process
  Vec3 mean_color;       // mean linear colour of the colour image
};
using SharedMapSet = std::shared_ptr<const MapSet>;

// One triplanar sample: linear colour, the new shading normal, roughness and metalness.
struct Texel {
  Vec3 color;
  Vec3 normal;
  float rough = 0;
  float metal = 0;
};

// Checks both sizes (a broken size is fatal), computes the mean colour and takes the next id.
MapSet finish_map_set(std::vector<std::uint32_t> color, std::vector<std::uint32_t> data);

struct MapSample {
  std::array<float, 4> color;  // bytes / 255, not decoded
  std::array<float, 4> data;
};
// Bilinear sample of both images with repeat addressing; texel centres at (i + 0.5) / 1024.
MapSample sample_map_set(const MapSet& maps, float u, float v);

// Triplanar projection of the maps at p with normal n (n receives the new shading normal) and
// pattern size in model units. Projections weighing at most 1e-4 are skipped.
Texel triplanar(const MapSet& maps, Vec3 p, Vec3& n, float pattern_size);

}  // namespace vx::materials
