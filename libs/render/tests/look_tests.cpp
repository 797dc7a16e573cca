/*
 * Checks the default look record, the fingerprint that tells whether materials changed, and the
 * packing of materials into the records the GPU reads.
 */
#include "render/look.hpp"

#include <gtest/gtest.h>

namespace vx::render {
namespace {

TEST(Look, TheDefaultRecordHasOneLightAndGreySky) {
  const LookSettings look = default_look();
  ASSERT_EQ(look.sky.size(), 65u);
  EXPECT_EQ(look.sky[32], (Rgb{0.6f, 0.6f, 0.6f}));
  ASSERT_EQ(look.lights.size(), 1u);
  EXPECT_FLOAT_EQ(look.lights[0].cone_cos, 0.9612617f);
  // The face list is present but empty, so it can be read without a null check.
  ASSERT_TRUE(look.face_materials);
  EXPECT_TRUE(look.face_materials->empty());
  EXPECT_FALSE(look.background);
}

TEST(Look, TheFingerprintSeesMaterialWordsAndTheFaceListByIdentity) {
  LookSettings a = default_look();
  a.materials.push_back(RenderMaterial{});
  const std::uint64_t base = material_fingerprint(a);
  EXPECT_EQ(material_fingerprint(a), base);
  LookSettings tile = a;
  tile.materials[0].tile = 50.0f;
  EXPECT_NE(material_fingerprint(tile), base);
  LookSettings list = a;
  list.face_materials = std::make_shared<const std::vector<std::uint32_t>>();  // equal, but new
  EXPECT_NE(material_fingerprint(list), base);
  LookSettings textured = a;
  textured.materials[0].texture = 0;
  // Texture index 0 is a real texture and must not hash like having none.
  EXPECT_NE(material_fingerprint(textured), base);
}

TEST(Look, PackingClampsAndDropsTexturesNotHeld) {
  std::vector<RenderMaterial> mats(3);
  mats[0].roughness = 1.7f;
  mats[0].emission = -2.0f;
  mats[1].texture = 0;
  mats[1].finish = Finish::Metal;
  mats[2].texture = 5;
  // One record is already there, so material i lands at out[i + 1].
  std::vector<GpuMaterial> out{GpuMaterial{}};
  // Two textures are held, so index 5 is dropped. The packed value is the index plus one, with 0
  // for none: texture 0 becomes 1.
  pack_materials(mats, 2, out);
  ASSERT_EQ(out.size(), 4u);  // appended
  EXPECT_FLOAT_EQ(out[1].color[3], 1.0f);
  EXPECT_FLOAT_EQ(out[1].params[1], 0.0f);
  EXPECT_FLOAT_EQ(out[1].params[2], 0.0f);
  EXPECT_FLOAT_EQ(out[1].params[3], 100.0f);
  EXPECT_FLOAT_EQ(out[2].params[0], 2.0f);
  EXPECT_FLOAT_EQ(out[2].params[2], 1.0f);
  EXPECT_FLOAT_EQ(out[3].params[2], 0.0f);
}

}  // namespace
}  // namespace vx::render
