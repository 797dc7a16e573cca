#pragma once
// The Realistic mode's lighting inputs computed on the processor before drawing: the sky by elevation
// prefiltered into a small table, the ground's sky weight, one shadow projection per light and the
// top view of the ground map.
#include <array>
#include <cstdint>
#include <vector>

#include "render/look.hpp"

namespace vx::render {

// 8 rows of 64 columns; column j stands for every normal with z = (j + 0.5) / 32 - 1. Row 0 is the
// diffuse irradiance, row 1 the sky itself, rows 2 to 7 glossy reflection of roughness (k / 6)^2.
struct SkyTable {
  std::vector<Rgb> texels;  // 512, row by row
  float ambient = 0.0f;     // pi times the luminance of the upper hemisphere's cosine-weighted mean
};

struct LightShadow {
  std::array<float, 16> matrix{};  // world to the shadow map's clip space, column by column
  float extent = 0.0f;             // half the side of the square the map covers, world units
};

SkyTable sky_table(const std::vector<Rgb>& stops);

// The 16-bit float of x: NaN 0x7E00, never infinity (0x7BFF with the sign beyond), ties away from 0.
std::uint16_t half_bits(float x);
// Four halves per colour (R, G, B, 1.0), appended.
void pack_half_rgba(const std::vector<Rgb>& colours, std::vector<std::uint16_t>& out);

// An orthographic view from the light over the box's bounding sphere, depth 0 to 1 across it, shifted
// by `jitter` in clip units. A direction without length counts as straight up.
LightShadow light_shadow_matrix(std::array<float, 3> direction, std::array<float, 3> box_min,
                                std::array<float, 3> box_max, std::array<float, 2> jitter);
void light_shadow_matrices(const std::vector<LookLight>& lights, std::array<float, 3> box_min,
                           std::array<float, 3> box_max, std::array<float, 2> jitter, std::vector<LightShadow>& out);

// Straight down on `centre` over a square of 4 radius, depth 0 at centre.z + 2 radius, 1 at -2 radius.
std::array<float, 16> ground_map_matrix(std::array<float, 3> centre, float radius);

}  // namespace vx::render
