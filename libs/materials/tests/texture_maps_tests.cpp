/*
 * Checks baking and mipmap reduction on materials and maps built in memory, without reading files.
 * The bake tests go from expressions through bake_map_set to packed texels: color holds the
 * encoded base colour, data holds normal x, normal y, roughness and metalness from the lowest byte
 * up. The level test starts at finish_map_set with a pattern whose averages can be worked out by
 * hand.
 */
#include "materials/texture_maps.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace vx::materials {
namespace {

using testing::rgba;

// The normal is a constant, not a NormalMap expression, so a bake ignores its value and writes
// 128, 128.
LibraryMaterial constant_material(Value4 color, float weight, float rough, float metal) {
  LibraryMaterial m;
  m.base_color = MaterialExpr::constant(color);
  m.base_weight = MaterialExpr::constant({weight, weight, weight, weight});
  m.roughness = MaterialExpr::constant({rough, rough, rough, rough});
  m.metalness = MaterialExpr::constant({metal, metal, metal, metal});
  m.normal = MaterialExpr::constant({0.5f, 0.5f, 1, 1});
  return m;
}

TEST(Bake, ConstantMaterialBakesUniformImages) {
  MapSet s = bake_map_set(constant_material({0.5f, 1.5f, 0.2f, 1}, 0.8f, 0.5f, 1), {}, MAP_SIDE);
  // Weight times colour: 0.5 * 0.8 = 0.4, 1.5 * 0.8 = 1.2 clamped to 1 and so 255, 0.2 * 0.8 =
  // 0.16.
  std::uint32_t c = rgba(quantize(srgb_encode(0.4f)), 255, quantize(srgb_encode(0.16f)), 255);
  EXPECT_EQ(s.color[0], c);
  EXPECT_EQ(s.color[MAP_TEXELS - 1], c);
  // A plain (non normal-map) normal gives flat relief; roughness 0.5 gives 128.
  EXPECT_EQ(s.data[777], rgba(128, 128, 128, 255));
  // 2 * 0.71 * 0.71 = 1.008, just over the cap, so the roughness byte must stop at 255 and not
  // wrap.
  MapSet rough = bake_map_set(constant_material({1, 1, 1, 1}, 1, 0.71f, 0), {}, MAP_SIDE);
  EXPECT_EQ((rough.data[0] >> 16) & 0xff, 255u);
}

TEST(Bake, NormalMapAndImagesAreEvaluatedPerTexel) {
  LibraryMaterial m = constant_material({1, 1, 1, 1}, 1, 0, 0);
  MaterialExpr img;
  img.kind = MaterialExpr::Kind::Image;
  img.index = 0;
  m.base_color = img;
  MaterialExpr nm;
  nm.kind = MaterialExpr::Kind::NormalMap;
  nm.operands.push_back(img);
  m.normal = nm;
  Picture p{std::vector<std::uint32_t>(MAP_TEXELS, rgba(10, 20, 30, 255)), false};
  // One texel differs from all the others, so reading texel 5 and its neighbour 6 shows that the
  // index reaches the picture unchanged.
  p.pixels[5] = rgba(200, 100, 0, 255);
  std::vector<Picture> pics = {p};
  MapSet s = bake_map_set(m, pics, MAP_SIDE);
  EXPECT_EQ(s.data[5] & 0xffff, 200u | 100u << 8);
  EXPECT_EQ(s.data[6] & 0xffff, 10u | 20u << 8);
  EXPECT_EQ(s.color[5] & 0xff, quantize(srgb_encode(200.0f / 255)));
}

TEST(MapLevels, ElevenLevelsDownToOneTexel) {
  std::vector<std::uint32_t> color(MAP_TEXELS), data(MAP_TEXELS);
  for (std::size_t i = 0; i < MAP_TEXELS; ++i) {
    // Each 2 x 2 block holds two texels of each kind, so level 1 is already uniform.
    bool odd = (i % MAP_SIDE + i / MAP_SIDE) % 2;  // checkerboard of black and white
    color[i] = odd ? rgba(255, 255, 255, 255) : rgba(0, 0, 0, 255);
    data[i] = odd ? rgba(1, 2, 3, 4) : rgba(2, 2, 4, 4);
  }
  MapSet s = finish_map_set(color, data);
  std::vector<MapLevel> levels = map_levels(s);
  ASSERT_EQ(levels.size(), 11u);
  EXPECT_EQ(levels[0].side, 1024u);
  EXPECT_EQ(levels[0].color, s.color);
  EXPECT_EQ(levels[10].side, 1u);
  // The mean of black and white in linear light, encoded again, not the byte mean.
  std::uint8_t grey = quantize(srgb_encode(0.5f));
  EXPECT_EQ(levels[1].color[0], rgba(grey, grey, grey, 255));
  // From level 1 on, four equal texels are averaged, so the grey must survive nine more rounds of
  // decoding and encoding without drift.
  EXPECT_EQ(levels[10].color[0], rgba(grey, grey, grey, 255));
  EXPECT_EQ(levels[1].data[0], rgba(2, 2, 4, 4));  // red (2 + 1 + 1 + 2 + 2) / 4, blue (4 + 3 + 3 + 4 + 2) / 4
}

}  // namespace
}  // namespace vx::materials
