#include "render/shade_image.hpp"

#include <gtest/gtest.h>

#include "tessellate/display_mesh.hpp"

namespace vx::render {
namespace {

// A square facing the viewer at depth z, covering [0, 1]^2.
std::shared_ptr<const tessellate::DisplayMesh> square(float z, bool normals = true) {
  auto m = std::make_shared<tessellate::DisplayMesh>();
  m->positions = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
  if (normals) m->normals.assign(4, {0, 0, 1});
  m->triangles = {0, 1, 2, 0, 2, 3};
  return m;
}

const std::uint8_t* at(const ShadedImage& img, std::uint32_t x, std::uint32_t y) {
  return &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
}

TEST(ShadeImage, SizesFromTheLongerSide) {
  const ShadedImage img = shade_view_image({}, {}, {0, 0}, {2, 1}, 100);
  EXPECT_EQ(img.width, 100u);
  EXPECT_EQ(img.height, 50u);
  for (std::uint8_t b : img.pixels) ASSERT_EQ(b, 0);
  const ShadedImage thin = shade_view_image({}, {}, {0, 0}, {0, 3}, 64);
  EXPECT_EQ(thin.width, 1u);
  EXPECT_EQ(thin.height, 64u);
  const ShadedImage huge = shade_view_image({}, {}, {0, 0}, {1, 1}, 1e9);
  EXPECT_EQ(huge.width, 4096u);
}

TEST(ShadeImage, AFacingBodyTakesTheTwoLightShading) {
  const ShadedImage white = shade_view_image({{std::nullopt, square(0), {1, 1, 1}}}, {}, {0, 0}, {1, 1}, 8);
  EXPECT_EQ(at(white, 4, 4)[0], 232);
  EXPECT_EQ(at(white, 4, 4)[3], 255);
  const ShadedImage grey = shade_view_image({{std::nullopt, square(0, false), {0.5f, 0.5f, 0.5f}}}, {}, {0, 0},
                                            {1, 1}, 8);
  EXPECT_EQ(at(grey, 1, 6)[1], 121);  // flat, from the face normal
  // Seen from behind it is lit alike.
  ViewAxes behind{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};
  const ShadedImage back = shade_view_image({{std::nullopt, square(0), {1, 1, 1}}}, behind, {-1, 0}, {0, 1}, 8);
  EXPECT_EQ(at(back, 4, 4)[0], 232);
}

TEST(ShadeImage, NearerWinsEqualDepthKeepsTheFirstAndBrokenTrianglesAreSkipped) {
  std::array<double, 12> lift{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5};
  const std::vector<ShadeBody> bodies{{std::nullopt, square(0), {1, 0, 0}},
                                      {lift, square(0), {0, 1, 0}},
                                      {std::nullopt, square(0.5f), {0, 0, 1}}};
  const ShadedImage img = shade_view_image(bodies, {}, {0, 0}, {1, 1}, 8);
  // The lifted green square, drawn first at that depth: red and blue hold only the highlight.
  EXPECT_EQ(at(img, 3, 3)[1], 232);
  EXPECT_EQ(at(img, 3, 3)[0], 9);
  EXPECT_EQ(at(img, 3, 3)[2], 9);

  auto broken = std::make_shared<tessellate::DisplayMesh>(*square(0));
  broken->triangles[0] = 40;
  const ShadedImage half = shade_view_image({{std::nullopt, broken, {1, 1, 1}}}, {}, {0, 0}, {1, 1}, 8);
  EXPECT_EQ(at(half, 6, 6)[3], 0);    // the lower right triangle is gone
  EXPECT_EQ(at(half, 1, 1)[3], 255);  // the upper left one stays
}

}  // namespace
}  // namespace vx::render
