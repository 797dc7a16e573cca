#include "materials/map_set.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vx::materials {
namespace {

std::uint32_t word(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 | std::uint32_t{a} << 24;
}

MapSet uniform(std::uint32_t color, std::uint32_t data) {
  return finish_map_set(std::vector<std::uint32_t>(MAP_TEXELS, color), std::vector<std::uint32_t>(MAP_TEXELS, data));
}

TEST(ColourCoding, QuantiseAndTransferFunctions) {
  EXPECT_EQ(quantize(-1), 0);
  EXPECT_EQ(quantize(0.5f), 128);
  EXPECT_EQ(quantize(2), 255);
  EXPECT_NEAR(srgb_decode(srgb_encode(0.3f)), 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(srgb_decode_table()[255], 1.0f);
  EXPECT_FLOAT_EQ(srgb_decode_table()[10], srgb_decode(10.0f / 255.0f));
}

TEST(MapSet, UniformImageMeanAndDistinctIds) {
  MapSet a = uniform(word(200, 100, 50, 255), word(128, 128, 0, 0));
  MapSet b = uniform(word(200, 100, 50, 255), word(128, 128, 0, 0));
  EXPECT_NE(a.id, b.id);
  EXPECT_FLOAT_EQ(a.mean_color.x, srgb_decode_table()[200]);
  EXPECT_FLOAT_EQ(a.mean_color.y, srgb_decode_table()[100]);
  EXPECT_FLOAT_EQ(a.mean_color.z, srgb_decode_table()[50]);
}

TEST(MapSet, BilinearSampleRepeatsWithPeriodOne) {
  std::vector<std::uint32_t> color(MAP_TEXELS, word(0, 0, 0, 255)), data(MAP_TEXELS, 0);
  color[0] = word(255, 0, 0, 255);                    // row 0, column 0
  color[MAP_SIDE - 1] = word(0, 255, 0, 255);         // row 0, column 1023
  MapSet m = finish_map_set(std::move(color), std::move(data));
  MapSample at0 = sample_map_set(m, 0, 0.5f / MAP_SIDE), at1 = sample_map_set(m, 1, 0.5f / MAP_SIDE);
  EXPECT_EQ(at0.color, at1.color);
  // u = 0 lies halfway between column 1023 and column 0.
  EXPECT_FLOAT_EQ(at0.color[0], 0.5f);
  EXPECT_FLOAT_EQ(at0.color[1], 0.5f);
  // A texel centre reads that texel alone; NaN and huge coordinates stay inside the image.
  EXPECT_FLOAT_EQ(sample_map_set(m, 0.5f / MAP_SIDE, 0.5f / MAP_SIDE).color[0], 1.0f);
  EXPECT_FLOAT_EQ(sample_map_set(m, -1 + 0.5f / MAP_SIDE, 0.5f / MAP_SIDE).color[0], 1.0f);
  EXPECT_TRUE(std::isfinite(sample_map_set(m, 1e30f, 3).color[3]));
}

TEST(Triplanar, ProjectionWeights) {
  // Colour varies along u only: column c has red = c / 4 (mod 256), so each projection reads its own u.
  std::vector<std::uint32_t> color(MAP_TEXELS), data(MAP_TEXELS, word(128, 128, 64, 255));
  for (std::size_t i = 0; i < MAP_TEXELS; ++i) color[i] = word(static_cast<std::uint8_t>((i % MAP_SIDE) / 4), 0, 0, 255);
  MapSet m = finish_map_set(std::move(color), std::move(data));
  const float size = 10;
  Vec3 p{2.5f, 5.0f, -1.25f};
  auto red_at = [&](float u) { return srgb_decode(sample_map_set(m, u, 0).color[0]); };
  Vec3 n{0, 0, 1};
  Texel t = triplanar(m, p, n, size);
  EXPECT_NEAR(t.color.x, red_at(p.x / size), 1e-6);  // z projection only: u = p.x / size
  EXPECT_NEAR(t.metal, 1, 1e-6);
  EXPECT_NEAR(t.rough, 64.0f / 255, 1e-6);
  // Relief bytes of 128 barely tilt the normal (128 / 255 is not exactly one half).
  EXPECT_NEAR(n.z, 1, 1e-4);

  Vec3 e = normalized(Vec3{1, 1, 1});
  Texel mix = triplanar(m, p, e, size);
  float expected = (red_at(p.y / size) + red_at(p.x / size) + red_at(p.x / size)) / 3;
  EXPECT_NEAR(mix.color.x, expected, 1e-5);
}

TEST(Triplanar, ReliefTiltsTheNormal) {
  MapSet m = uniform(word(255, 255, 255, 255), word(255, 128, 0, 0));  // relief x = +1
  Vec3 n{0, 0, 1};
  triplanar(m, {0, 0, 0}, n, 1);
  EXPECT_GT(n.x, 0.5f);
  EXPECT_NEAR(length(n), 1, 1e-6);
}

}  // namespace
}  // namespace vx::materials
