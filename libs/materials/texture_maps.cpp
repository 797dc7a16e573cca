/*
 * Turns a material's expressions into two packed images and derives their mipmap chain.
 * bake_map_set evaluates the expressions once per texel, packs colour and surface data, and passes
 * both arrays to finish_map_set. map_levels starts from a finished set and halves it until one
 * texel is left, averaging colour in linear light and data as plain bytes.
 */
#include "materials/texture_maps.hpp"

#include <cmath>

namespace vx::materials {

namespace {

std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 | std::uint32_t{a} << 24;
}

// A NaN becomes 0, because fmax returns its other argument.
float clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

}  // namespace

MapSet bake_map_set(const LibraryMaterial& m, std::span<const Picture> pictures, std::uint32_t side) {
  // Points into m, and stays null for any other kind of normal or a NormalMap without operands;
  // the relief is then flat.
  const MaterialExpr* normal_map =
      m.normal.kind == MaterialExpr::Kind::NormalMap && !m.normal.operands.empty() ? &m.normal.operands[0] : nullptr;
  const std::size_t count = std::size_t{side} * side;
  std::vector<std::uint32_t> color(count), data(count);
  for (std::size_t i = 0; i < count; ++i) {
    float w = clamp01(evaluate_expr(m.base_weight, pictures, i)[0]);
    Value4 base = evaluate_expr(m.base_color, pictures, i);
    std::uint8_t rgb[3];
    // The weight is clamped before the product: weight 2 with colour 0.5 gives 0.5, not 1.
    for (int c = 0; c < 3; ++c) rgb[c] = quantize(srgb_encode(clamp01(base[c] * w)));
    color[i] = pack(rgb[0], rgb[1], rgb[2], 255);
    std::uint8_t rx = 128, ry = 128;
    if (normal_map) {
      Value4 n = evaluate_expr(*normal_map, pictures, i);
      rx = quantize(n[0]);
      ry = quantize(n[1]);
    }
    float r = clamp01(evaluate_expr(m.roughness, pictures, i)[0]);
    // The stored value is twice the squared roughness, so 0.5 gives 128 and anything from about
    // 0.708 up gives 255.
    std::uint8_t rough = quantize(std::fmin(1.0f, 2 * r * r));
    std::uint8_t metal = quantize(evaluate_expr(m.metalness, pictures, i)[0]);
    data[i] = pack(rx, ry, rough, metal);
  }
  return finish_map_set(std::move(color), std::move(data));
}

std::vector<MapLevel> map_levels(const MapSet& maps) {
  std::vector<MapLevel> levels;
  levels.push_back(MapLevel{maps.color, MAP_SIDE, maps.data});
  const auto& decode = srgb_decode_table();
  while (levels.back().side > 1) {
    // A reference into levels, which push_back may reallocate; next is therefore pushed last,
    // after prev has been read.
    const MapLevel& prev = levels.back();
    const std::uint32_t ps = prev.side, s = ps / 2;
    MapLevel next{std::vector<std::uint32_t>(std::size_t{s} * s), s, std::vector<std::uint32_t>(std::size_t{s} * s)};
    for (std::uint32_t e = 0; e < s; ++e)
      for (std::uint32_t j = 0; j < s; ++j) {
        // The 2 x 2 block above texel (e, j). With ps = 1024, e = 0 and j = 1 it is 2, 3, 1026 and
        // 1027.
        const std::size_t q[4] = {std::size_t{2 * e} * ps + 2 * j, std::size_t{2 * e} * ps + 2 * j + 1,
                                  std::size_t{2 * e + 1} * ps + 2 * j, std::size_t{2 * e + 1} * ps + 2 * j + 1};
        std::uint32_t c = 0, d = 0;
        for (int ch = 0; ch < 3; ++ch) {
          float sum = 0;
          for (std::size_t k : q) sum += decode[(prev.color[k] >> (8 * ch)) & 0xff];
          c |= std::uint32_t{quantize(srgb_encode(clamp01(sum / 4)))} << (8 * ch);
        }
        c |= 255u << 24;
        for (int ch = 0; ch < 4; ++ch) {
          // Starting at 2 rounds to nearest: 2 + 1 + 1 + 2 gives 8 / 4 = 2, where plain division
          // would give 1. Four times 255 still yields 255, so no channel spills into the next.
          std::uint32_t sum = 2;
          for (std::size_t k : q) sum += (prev.data[k] >> (8 * ch)) & 0xff;
          d |= (sum / 4) << (8 * ch);
        }
        next.color[std::size_t{e} * s + j] = c;
        next.data[std::size_t{e} * s + j] = d;
      }
    levels.push_back(std::move(next));
  }
  return levels;
}

}  // namespace vx::materials
