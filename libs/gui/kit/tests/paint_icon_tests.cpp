#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui/kit/paint_icon.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/texture_cache.hpp"

namespace {

using vx::kit::paint_icon;
using vx::pennox::Color;
using vx::pennox::Rect;
using vx::pennox::ShapeKind;

struct CountingUploader : vx::pennox::TextureUploader {
  std::uintptr_t next = 100;
  int uploads = 0;
  vx::pennox::TextureResult upload(const vx::pennox::Bitmap& b) override {
    ++uploads;
    return vx::pennox::Texture{next++, b.width, b.height};
  }
  void release(const vx::pennox::Texture&) override {}
};

// Frames of the widget harness, with a texture cache that counts what it uploads.
class PaintIcon : public ::testing::Test {
 protected:
  void SetUp() override { vx::pennox::install_texture_cache(&cache); }
  void TearDown() override { vx::pennox::install_texture_cache(nullptr); }
  CountingUploader uploader;
  vx::pennox::TextureCache cache{uploader};
  vx::pennox::Harness harness{{400.0f, 300.0f}};
};

const Color kInk = Color::hex(0x202020FFu);
const Color kAccent = Color::hex(0x3070F0FFu);

TEST_F(PaintIcon, OneTexturePerIconAndSize) {
  harness.frame([](vx::pennox::Ui& ui) {
    EXPECT_EQ(paint_icon(ui, {0, 0, 30, 20}, "g/par-a", "g/par-b", kInk, kAccent), 2);
    EXPECT_EQ(paint_icon(ui, {40, 0, 70, 20}, "g/par-a", "g/par-b", kInk, kAccent), 2);
  });
  EXPECT_EQ(uploader.uploads, 2);
  const auto images = harness.shapes(ShapeKind::Image);
  ASSERT_EQ(images.size(), 4u);
  // The icon first, then its overlay, in their own tints, as 20-point squares centred in the rectangle.
  EXPECT_EQ(images[0].rect, (Rect{5, 0, 25, 20}));
  EXPECT_EQ(images[0].color, kInk);
  EXPECT_EQ(images[1].color, kAccent);
  EXPECT_NE(images[0].texture, images[1].texture);
  EXPECT_EQ(images[2].texture, images[0].texture);
  EXPECT_EQ(images[3].texture, images[1].texture);
  EXPECT_TRUE(cache.holds("bytes://vextrel/g/par-a.svg", 20));
  EXPECT_TRUE(cache.holds("bytes://vextrel/g/par-b.svg", 20));

  // The next frame reuses them; framework names go through the same cache, unknown ones as "circle-help".
  harness.frame([](vx::pennox::Ui& ui) {
    paint_icon(ui, {0, 0, 30, 20}, "g/par-a", "", kInk, kAccent);
    paint_icon(ui, {0, 40, 16, 56}, "scissors", "no-such", kInk, kInk);
    paint_icon(ui, {20, 40, 36, 56}, "Scissors", "", kInk, kInk);
  });
  EXPECT_EQ(uploader.uploads, 4);
  EXPECT_TRUE(cache.holds("bytes://lucide/scissors.svg", 16));
  EXPECT_TRUE(cache.holds("bytes://lucide/circle-help.svg", 16));
}

// Icons remember their textures between frames: one whose texture left the cache, or painted after
// another cache was installed, is looked up again rather than painted with a texture gone; a buffer that
// now holds another name paints that name's icon.
TEST_F(PaintIcon, ATextureGoneOrAnotherNameInTheSameBufferIsLookedUpAgain) {
  std::string name = "g/par-a";
  const auto paint = [&] {
    harness.frame([&](vx::pennox::Ui& ui) { EXPECT_EQ(paint_icon(ui, {0, 0, 20, 20}, name, "", kInk, kInk), 1); });
    const auto images = harness.shapes(ShapeKind::Image);
    return images.empty() ? std::uintptr_t{0} : images.back().texture;
  };
  const std::uintptr_t first = paint();
  EXPECT_EQ(paint(), first);
  EXPECT_EQ(uploader.uploads, 1);
  // The same name at another size, in turn with the first: each size its own texture.
  for (int turn = 0; turn < 2; ++turn) {
    std::vector<std::uintptr_t> textures;
    harness.frame([&](vx::pennox::Ui& ui) {
      for (const float side : {20.0f, 16.0f}) (void)paint_icon(ui, {0, 0, side, side}, name, "", kInk, kInk);
    });
    for (const auto& image : harness.shapes(ShapeKind::Image)) textures.push_back(image.texture);
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0], first);
    EXPECT_NE(textures[1], first);
  }
  EXPECT_EQ(uploader.uploads, 2);
  EXPECT_TRUE(cache.holds("bytes://vextrel/g/par-a.svg", 16));

  cache.clear();
  const std::uintptr_t cleared = paint();
  EXPECT_EQ(uploader.uploads, 3);
  EXPECT_NE(cleared, first);
  EXPECT_TRUE(cache.holds("bytes://vextrel/g/par-a.svg", 20));

  name.replace(6, 1, "b");  // the same buffer, another name
  const std::uintptr_t other_name = paint();
  EXPECT_EQ(uploader.uploads, 4);
  EXPECT_NE(other_name, cleared);
  EXPECT_TRUE(cache.holds("bytes://vextrel/g/par-b.svg", 20));

  CountingUploader second_uploader;
  second_uploader.next = 900;
  vx::pennox::TextureCache second{second_uploader};
  vx::pennox::install_texture_cache(&second);
  EXPECT_EQ(paint(), 900u);
  EXPECT_TRUE(second.holds("bytes://vextrel/g/par-b.svg", 20));
  vx::pennox::install_texture_cache(&cache);
  EXPECT_EQ(paint(), other_name) << "the first cache still holds it";

  // A name longer than a slot's copy of it is resolved every time, and still painted.
  name = "no-such-icon-with-a-name-longer-than-a-slot";
  const std::uintptr_t long_name = paint();
  EXPECT_EQ(paint(), long_name);
  EXPECT_TRUE(cache.holds("bytes://lucide/circle-help.svg", 20));
}

TEST_F(PaintIcon, TexturesFollowThePixelsPerPoint) {
  harness.ctx().set_window({800.0f, 600.0f}, 2.0f);
  harness.frame([](vx::pennox::Ui& ui) { paint_icon(ui, {0, 0, 18, 18}, "t-menu", "", kInk, kInk); });
  EXPECT_TRUE(cache.holds("bytes://vextrel/t-menu.svg", 36));
  EXPECT_FALSE(cache.holds("bytes://vextrel/t-menu.svg", 18));
  const auto images = harness.shapes(ShapeKind::Image);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rect, (Rect{0, 0, 18, 18}));  // still 18 points
}

TEST_F(PaintIcon, NoSideOrNoFiniteSidePaintsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  harness.frame([&](vx::pennox::Ui& ui) {
    for (const Rect rect : {Rect{5, 5, 5, 25}, Rect{5, 5, 25, -5}, Rect{nan, 5, 25, 25}, Rect{5, 5, 25, nan}}) {
      EXPECT_EQ(paint_icon(ui, rect, "t-menu", "g/par-b", kInk, kAccent), 0);
    }
  });
  EXPECT_TRUE(harness.shapes(ShapeKind::Image).empty());
  EXPECT_EQ(uploader.uploads, 0);
}

}  // namespace
