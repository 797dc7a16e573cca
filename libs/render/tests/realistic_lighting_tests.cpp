/*
 * Checks numbers that the realistic view computes on the CPU before anything is drawn: sky tables,
 * half floats, light and ground matrices, buffer and target sizes, and the equality of looks.
 * Matrices are tested by sending known points through apply and comparing clip coordinates. Sizes,
 * bit patterns and equality are compared exactly, while most lighting and matrix results get a
 * small tolerance. Each test builds its own input, so none depends on the order they run in.
 */
#include "render/realistic_lighting.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/realistic_maps.hpp"

namespace vx::render {
namespace {

// The matrix is stored column by column, with the translation in m[12] to m[14], and the point has
// an implied fourth coordinate of 1. There is no division by r[3], so callers read r[0] to r[2] as
// clip coordinates directly.
std::array<float, 4> apply(const std::array<float, 16>& m, std::array<float, 3> p) {
  std::array<float, 4> r{};
  for (int i = 0; i < 4; ++i) r[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
  return r;
}

TEST(SkyTable, AnEvenSkyGivesItsColourEverywhereAndPiTimesItsLuminance) {
  const SkyTable t = sky_table(std::vector<Rgb>(65, Rgb{0.6f, 0.6f, 0.6f}));
  ASSERT_EQ(t.texels.size(), 512u);
  for (const Rgb& c : t.texels)
    for (float v : c) ASSERT_NEAR(v, 0.6f, 1e-4f);
  // For an even sky the ambient value is pi times its luminance: 3.14159 * 0.6 = 1.885.
  EXPECT_NEAR(t.ambient, 1.885f, 1e-3f);
}

TEST(SkyTable, ADarkLowerHalfReachesOnlyNormalsFacingUp) {
  std::vector<Rgb> stops(65, Rgb{0.0f, 0.0f, 0.0f});
  // Stop 32 of the 65 is the horizon and stays black, so the sky rises from 0 to 1 between stops
  // 32 and 33.
  for (std::size_t i = 33; i < 65; ++i) stops[i] = {1.0f, 1.0f, 1.0f};
  const SkyTable t = sky_table(stops);
  EXPECT_LT(t.texels[0][0], 0.02f);   // irradiance, normal almost straight down
  EXPECT_GT(t.texels[63][0], 0.98f);  // almost straight up
  for (int j = 0; j < 64; ++j) {
    // Texel centres run from straight down to straight up. For j = 32, z = 32.5 / 32 - 1 =
    // 0.015625 and tt = 32.5, so 0.5 is expected. j = 31 gives tt = 31.5 and clamps to 0, j = 33
    // gives 33.5 and clamps to 1. The texels from index 64 on hold the sky itself, not irradiance.
    const float z = (j + 0.5f) / 32.0f - 1.0f;
    const float tt = (z * 0.5f + 0.5f) * 64.0f;
    const float expected = std::clamp(tt - 32.0f, 0.0f, 1.0f);  // the ramp between stops 32 and 33
    EXPECT_NEAR(t.texels[64 + j][1], expected, 1e-5f) << j;
  }
  EXPECT_GT(t.ambient, 0.0f);
  EXPECT_EQ(sky_table({}).ambient, 0.0f);
}

TEST(HalfFloat, ConversionsRoundAwayFromZeroAndNeverOverflow) {
  // The 7 already in the vector must survive, because packing appends. Each colour becomes four
  // halves, the last being an alpha of 1 (0x3C00).
  std::vector<std::uint16_t> out{7};
  pack_half_rgba({Rgb{1.0f, 70000.0f, NAN}}, out);
  EXPECT_EQ(out, (std::vector<std::uint16_t>{7, 0x3C00, 0x7BFF, 0x7E00, 0x3C00}));

  // Too large a magnitude, even infinity, becomes the largest finite half and keeps its sign. 1 +
  // 2^-11 lies midway between 0x3C00 and 0x3C01; rounding ties to even would give 0x3C00 instead.
  // Between 1024 and 2048 halves are 1 apart, so 2047.9 becomes 2048, the first value of the next
  // exponent.
  const struct {
    float x;
    std::uint16_t bits;
  } cases[] = {
      {0.0f, 0x0000},           {-0.0f, 0x8000},         {0.5f, 0x3800},        {-2.0f, 0xC000},
      {65504.0f, 0x7BFF},       {-INFINITY, 0xFBFF},     {0x1p-24f, 0x0001},    {0x1p-14f, 0x0400},
      {0x1.8p-25f, 0x0001},     // half of the smallest subnormal and more rounds up
      {1.0f + 0x1p-11f, 0x3C01},  // a tie goes away from zero
      {2047.9f, 0x6800},          // the rounding carries into the exponent
  };
  for (const auto& c : cases) EXPECT_EQ(half_bits(c.x), c.bits) << c.x;
}

TEST(LightShadow, ALightStraightAboveTheUnitBoxCentresItAtHalfDepth) {
  const LightShadow s = light_shadow_matrix({0, 0, 1}, {-1, -1, -1}, {1, 1, 1}, {0, 0});
  EXPECT_NEAR(s.extent, 1.01f, 1e-5f);
  const auto centre = apply(s.matrix, {0, 0, 0});
  EXPECT_NEAR(centre[0], 0.0f, 1e-6f);
  EXPECT_NEAR(centre[1], 0.0f, 1e-6f);
  EXPECT_NEAR(centre[2], 0.5f, 1e-6f);
  // A light without a direction falls back to straight above, giving exactly the same matrix.
  EXPECT_EQ(light_shadow_matrix({0, 0, 0}, {-1, -1, -1}, {1, 1, 1}, {0, 0}).matrix, s.matrix);
}

TEST(LightShadow, AnySlantedLightKeepsTheBoxInsideItsMapAndJitterShiftsClip) {
  const std::array<float, 3> lo{2, -1, 0}, hi{5, 3, 1};
  // The entry already present shows that matrices are appended, so the two lights are found at
  // indices 1 and 2.
  std::vector<LightShadow> shadows{LightShadow{}};
  light_shadow_matrices({LookLight{{1, 2, 3}}, LookLight{{-0.2f, 0.1f, -1.0f}}}, lo, hi, {0, 0}, shadows);
  ASSERT_EQ(shadows.size(), 3u);  // appended
  for (std::size_t i = 1; i < shadows.size(); ++i) {
    for (int k = 0; k < 8; ++k) {
      // The three bits of k pick the corner: k = 5 takes the high x, the low y and the high z.
      const auto p = apply(shadows[i].matrix, {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]});
      EXPECT_LE(std::fabs(p[0]), 1.0f);
      EXPECT_LE(std::fabs(p[1]), 1.0f);
      EXPECT_GE(p[2], 0.0f);
      EXPECT_LE(p[2], 1.0f);
    }
  }
  // The end nearer the light is nearer in depth.
  const auto top = apply(shadows[1].matrix, {3.5f, 1.0f, 1.0f});
  const auto bottom = apply(shadows[1].matrix, {3.5f, 1.0f, 0.0f});
  EXPECT_LT(top[2], bottom[2]);
  // Jitter is given in clip units, so it shows up unchanged in x and y. Depth must stay bit for
  // bit the same, or moving the map would also change the depth comparisons.
  const LightShadow j = light_shadow_matrix({1, 2, 3}, lo, hi, {0.25f, -0.5f});
  const auto a = apply(shadows[1].matrix, {3, 0, 0.5f});
  const auto b = apply(j.matrix, {3, 0, 0.5f});
  EXPECT_NEAR(b[0] - a[0], 0.25f, 1e-6f);
  EXPECT_NEAR(b[1] - a[1], -0.5f, 1e-6f);
  EXPECT_EQ(b[2], a[2]);
}

TEST(GroundMap, TheTopViewSpansTwiceTheRadiusAroundTheCentre) {
  const auto m = ground_map_matrix({1, 2, 3}, 2);
  const auto c = apply(m, {1, 2, 3});
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  EXPECT_FLOAT_EQ(c[1], 0.0f);
  EXPECT_FLOAT_EQ(c[2], 0.5f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
  // With radius 2 the view reaches 4 units from the centre: x is 2 away, giving 2 / 4 = 0.5. The
  // point is also 4 above the centre, which is the near end of the depth range, 0.
  const auto e = apply(m, {3, 2, 7});
  EXPECT_FLOAT_EQ(e[0], 0.5f);
  EXPECT_FLOAT_EQ(e[1], 0.0f);
  EXPECT_FLOAT_EQ(e[2], 0.0f);
}

TEST(RealisticMaps, MapArraysStorageAndTargetSizes) {
  // Without any maps the shape is still one texel, one layer and one level, never zero.
  const MaterialMapsShape none = material_maps_shape(0);
  EXPECT_EQ(none.side, 1u);
  EXPECT_EQ(none.layers, 1u);
  EXPECT_EQ(none.levels, 1u);
  const MaterialMapsShape two = material_maps_shape(2);
  EXPECT_EQ(two.side, 1024u);
  EXPECT_EQ(two.layers, 4u);
  // Halving 1024 down to 1 takes 11 levels, counting both ends.
  EXPECT_EQ(two.levels, 11u);

  const std::vector<std::uint8_t> ten(10, 3);
  const auto padded = padded_storage(ten.data(), ten.size());
  ASSERT_EQ(padded.size(), 64u);
  EXPECT_EQ(padded[9], 3);
  EXPECT_TRUE(std::all_of(padded.begin() + 10, padded.end(), [](std::uint8_t b) { return b == 0xFF; }));
  const std::vector<std::uint8_t> long_content(70, 1);
  // 64 bytes is a minimum and not a multiple: 70 bytes stay 70.
  EXPECT_EQ(padded_storage(long_content.data(), long_content.size()), long_content);
  EXPECT_EQ(padded_storage(nullptr, 0), std::vector<std::uint8_t>(64, 0xFF));

  // Divisions round up: 1001 / 2 gives 501 and 1001 / 4 gives 251. The divisor acts on the mirror
  // only, and each bloom level halves the one before, as 63 to 32.
  const TargetSizes t = target_sizes(1001, 601, 4);
  EXPECT_EQ(t.occlusion, (Size2{501, 301}));
  EXPECT_EQ(t.mirror, (Size2{251, 151}));
  const std::array<Size2, 5> chain{Size2{501, 301}, {251, 151}, {126, 76}, {63, 38}, {32, 19}};
  EXPECT_EQ(t.bloom, chain);
  const TargetSizes one = target_sizes(1, 1, 2);
  EXPECT_EQ(one.occlusion, (Size2{1, 1}));
  EXPECT_EQ(one.mirror, (Size2{1, 1}));
  EXPECT_EQ(one.bloom[4], (Size2{1, 1}));
  EXPECT_EQ(target_sizes(1001, 601, 1).mirror, (Size2{1001, 601}));
}

TEST(RealisticMaps, LooksAreEqualByValueAndTheFaceListByContent) {
  LookSettings a = default_look();
  a.materials.push_back(RenderMaterial{});
  a.face_materials = std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{0, 0});
  EXPECT_TRUE(look_equal(a, a));

  LookSettings copy = a;
  copy.face_materials = std::make_shared<const std::vector<std::uint32_t>>(*a.face_materials);
  EXPECT_TRUE(look_equal(a, copy));

  // Comparing in both directions catches an equality that looks at one side only. The copy shares
  // the face list of a, so a change has to assign a new list.
  const auto differs = [&](auto change) {
    LookSettings b = a;
    change(b);
    return !look_equal(a, b) && !look_equal(b, a);
  };
  EXPECT_TRUE(differs([](LookSettings& b) {
    b.face_materials = std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{0, 1});
  }));
  EXPECT_TRUE(differs([](LookSettings& b) { b.materials[0].texture = 0; }));
  EXPECT_TRUE(differs([](LookSettings& b) { b.materials[0].finish = Finish::Glass; }));
  EXPECT_TRUE(differs([](LookSettings& b) { b.lights[0].radiance[2] = 4.0f; }));
  EXPECT_TRUE(differs([](LookSettings& b) { b.sky.pop_back(); }));
  EXPECT_TRUE(differs([](LookSettings& b) { b.background = Rgb{1, 1, 1}; }));
  EXPECT_TRUE(differs([](LookSettings& b) { b.quality = RealisticQuality::High; }));
  EXPECT_TRUE(differs([](LookSettings& b) { b.ground = true; }));

  LookSettings nan = a;
  nan.exposure = NAN;
  // NaN differs from itself, so a look holding one is unequal even to the same object; an early
  // return on equal addresses would break this.
  EXPECT_FALSE(look_equal(nan, nan));
  LookSettings nan_sky = a;
  nan_sky.sky[3][1] = NAN;
  EXPECT_FALSE(look_equal(nan_sky, nan_sky));
}

}  // namespace
}  // namespace vx::render
