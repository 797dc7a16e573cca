#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "pennox/core/texture_cache.hpp"

namespace {

using vx::pennox::Bitmap;
using vx::pennox::rasterise_svg;
using vx::pennox::Texture;
using vx::pennox::TextureCache;
using vx::pennox::TextureResult;

std::string svg(std::string_view size_attrs, std::string_view body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + std::string(size_attrs) + ">" + std::string(body) +
         "</svg>";
}

const std::uint8_t* pixel(const Bitmap& b, int x, int y) { return &b.rgba[(std::size_t(y) * b.width + x) * 4]; }

TEST(RasteriseSvg, FillsTheSquareWithStraightAlpha) {
  // Left half opaque white, right half white at 40 % opacity.
  const auto doc = svg("width=\"8\" height=\"8\" viewBox=\"0 0 8 8\"",
                       "<rect x=\"0\" y=\"0\" width=\"4\" height=\"8\" fill=\"#FFFFFF\"/>"
                       "<rect x=\"4\" y=\"0\" width=\"4\" height=\"8\" fill=\"#FFFFFF\" fill-opacity=\"0.4\"/>");
  const auto bitmap = rasterise_svg(doc, 16);
  ASSERT_TRUE(bitmap.has_value()) << bitmap.error();
  ASSERT_EQ(bitmap->width, 16);
  ASSERT_EQ(bitmap->height, 16);
  ASSERT_EQ(bitmap->rgba.size(), 16u * 16u * 4u);
  for (int y : {0, 7, 15}) {
    const auto* left = pixel(*bitmap, 2, y);
    const auto* right = pixel(*bitmap, 13, y);
    EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{255, 255, 255, 255}));
    // Not premultiplied: the colour stays white, only alpha drops.
    EXPECT_EQ(std::vector<int>(right, right + 3), (std::vector<int>{255, 255, 255}));
    EXPECT_NEAR(right[3], 102, 1);
  }
}

TEST(RasteriseSvg, KeepsTheAspectRatioCentred) {
  // A 20 × 10 document filled whole lands as a band across the middle of a square.
  const auto doc = svg("width=\"20\" height=\"10\" viewBox=\"0 0 20 10\"",
                       "<rect width=\"20\" height=\"10\" fill=\"#FFFFFF\"/>");
  const auto bitmap = rasterise_svg(doc, 20);
  ASSERT_TRUE(bitmap.has_value()) << bitmap.error();
  EXPECT_EQ(pixel(*bitmap, 10, 2)[3], 0);
  EXPECT_EQ(pixel(*bitmap, 10, 10)[3], 255);
  EXPECT_EQ(pixel(*bitmap, 0, 10)[3], 255);
  EXPECT_EQ(pixel(*bitmap, 10, 17)[3], 0);
}

TEST(RasteriseSvg, RefusesBadDocumentsAndSizes) {
  const auto good = svg("width=\"4\" height=\"4\"", "<rect width=\"4\" height=\"4\" fill=\"#FFF\"/>");
  EXPECT_FALSE(rasterise_svg("not an svg", 16).has_value());
  EXPECT_FALSE(rasterise_svg("", 16).has_value());
  EXPECT_FALSE(rasterise_svg("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect", 16).has_value());
  for (int px : {0, -3, 4097}) EXPECT_FALSE(rasterise_svg(good, px).has_value()) << px;
  EXPECT_TRUE(rasterise_svg(good, 1).has_value());
}

// Counts uploads and releases instead of touching a graphics card.
struct CountingUploader : vx::pennox::TextureUploader {
  std::uintptr_t next = 1;
  std::vector<std::uintptr_t> live;
  std::vector<std::uintptr_t> released;
  bool fail = false;
  TextureResult upload(const Bitmap& b) override {
    if (fail) return std::unexpected(std::string("upload refused"));
    live.push_back(next);
    return Texture{next++, b.width, b.height};
  }
  void release(const Texture& t) override {
    std::erase(live, t.id);
    released.push_back(t.id);
  }
};

int g_rasterised = 0;
std::expected<Bitmap, std::string> counting_rasteriser(std::string_view, std::string_view bytes, int px) {
  if (bytes == "bad") return std::unexpected(std::string("bad bytes"));
  ++g_rasterised;
  return Bitmap{px, px, std::vector<std::uint8_t>(std::size_t(px) * px * 4, 255)};
}

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { g_rasterised = 0; }
  CountingUploader uploader;
};

TEST_F(TextureCacheTest, OneTexturePerUriAndSize) {
  TextureCache cache(uploader, 1 << 20, counting_rasteriser);
  const auto a16 = cache.texture("bytes://lucide/save.svg", "doc", 16);
  ASSERT_TRUE(a16.has_value());
  EXPECT_EQ(*a16, (Texture{1, 16, 16}));
  // The same pair again, even with other bytes, is the same texture without another rasterising.
  EXPECT_EQ(cache.texture("bytes://lucide/save.svg", "doc", 16), a16);
  EXPECT_EQ(cache.texture("bytes://lucide/save.svg", "other", 16), a16);
  EXPECT_EQ(g_rasterised, 1);
  // Another size, or another URI with the same bytes, is another texture.
  const auto a32 = cache.texture("bytes://lucide/save.svg", "doc", 32);
  const auto b16 = cache.texture("bytes://lucide/copy.svg", "doc", 16);
  ASSERT_TRUE(a32 && b16);
  EXPECT_NE(a32->id, a16->id);
  EXPECT_NE(b16->id, a16->id);
  EXPECT_EQ(a32->width, 32);
  EXPECT_EQ(g_rasterised, 3);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.bytes_held(), (16u * 16 * 2 + 32u * 32) * 4);
  EXPECT_TRUE(cache.holds("bytes://lucide/save.svg", 32));
  EXPECT_FALSE(cache.holds("bytes://lucide/save.svg", 24));
}

// Callers pass the same string frame after frame, and the cache remembers where it lay: a buffer
// that now holds another uri, or an entry evicted since, must not answer with the old texture; nor a
// uri too long for the remembered copy of its text.
TEST_F(TextureCacheTest, AReusedBufferOrAnEvictedEntryIsLookedUpAgain) {
  constexpr std::size_t one = 16 * 16 * 4;
  for (const std::string_view start : {"bytes://lucide/save.svg", "bytes://lucide/save.svg?longer=than-the-copy-a-slot-holds"}) {
    SCOPED_TRACE(start);
    TextureCache cache(uploader, 2 * one, counting_rasteriser);
    std::string uri(start);
    const auto save = *cache.texture(uri, "doc", 16);
    EXPECT_EQ(cache.texture(uri, "doc", 16), save);
    uri.replace(15, 4, "copy");  // same buffer, same length, another uri
    const auto copy = *cache.texture(uri, "doc", 16);
    EXPECT_NE(copy.id, save.id);
    EXPECT_EQ(cache.texture(uri, "doc", 16), copy);
    EXPECT_EQ(cache.texture(uri, "doc", 24)->width, 24) << "another size in the same buffer";
    cache.next_frame();
    // Over budget: the older entries go, and asking again through the same buffer makes a new texture.
    const int before = g_rasterised;
    uri.replace(15, 4, "save");
    const auto again = *cache.texture(uri, "doc", 16);
    EXPECT_EQ(g_rasterised, before + 1);
    EXPECT_NE(again.id, save.id);
    EXPECT_TRUE(std::find(uploader.live.begin(), uploader.live.end(), again.id) != uploader.live.end());
  }
}

TEST_F(TextureCacheTest, FailuresHoldNothing) {
  TextureCache cache(uploader, 1 << 20, counting_rasteriser);
  EXPECT_FALSE(cache.texture("u.svg", "bad", 16).has_value());
  EXPECT_FALSE(cache.texture("u.svg", "doc", 0).has_value());
  EXPECT_FALSE(cache.texture("u.svg", "doc", -16).has_value());
  uploader.fail = true;
  EXPECT_FALSE(cache.texture("u.svg", "doc", 16).has_value());
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes_held(), 0u);
  // A later success is cached as usual.
  uploader.fail = false;
  EXPECT_TRUE(cache.texture("u.svg", "doc", 16).has_value());
  EXPECT_EQ(cache.size(), 1u);
}

TEST_F(TextureCacheTest, BudgetEvictsTheLeastRecentlyUsedOfEarlierFrames) {
  constexpr std::size_t one = 16 * 16 * 4;
  TextureCache cache(uploader, 2 * one, counting_rasteriser);
  const auto a = *cache.texture("a.svg", "doc", 16);
  const auto b = *cache.texture("b.svg", "doc", 16);
  cache.next_frame();
  EXPECT_EQ(cache.texture("a.svg", "doc", 16), a);  // a is now the more recent
  const auto c = *cache.texture("c.svg", "doc", 16);
  EXPECT_EQ(uploader.released, (std::vector<std::uintptr_t>{b.id}));
  EXPECT_FALSE(cache.holds("b.svg", 16));
  EXPECT_TRUE(cache.holds("a.svg", 16));
  EXPECT_TRUE(cache.holds("c.svg", 16));
  EXPECT_EQ(cache.bytes_held(), 2 * one);
  (void)c;
}

TEST_F(TextureCacheTest, TexturesOfTheCurrentFrameOutliveTheBudgetUntilTheNextFrame) {
  constexpr std::size_t one = 16 * 16 * 4;
  TextureCache cache(uploader, 2 * one, counting_rasteriser);
  const auto a = *cache.texture("a.svg", "doc", 16);
  (void)*cache.texture("b.svg", "doc", 16);
  (void)*cache.texture("c.svg", "doc", 16);
  // All three may still be drawn this frame.
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_TRUE(uploader.released.empty());
  cache.next_frame();
  EXPECT_EQ(uploader.released, (std::vector<std::uintptr_t>{a.id}));
  EXPECT_EQ(cache.bytes_held(), 2 * one);
  // A texture bigger than the whole budget is still handed out, and goes a frame later.
  const auto big = cache.texture("big.svg", "doc", 64);
  ASSERT_TRUE(big.has_value());
  EXPECT_TRUE(cache.holds("big.svg", 64));
  cache.next_frame();
  (void)*cache.texture("d.svg", "doc", 16);
  EXPECT_FALSE(cache.holds("big.svg", 64));
  EXPECT_LE(cache.bytes_held(), 2 * one);
}

// A kept hold stands for a lookup only while no entry went: renewing it marks its entry used as a
// lookup would (so the budget spares it), and after an eviction, a clearing, or in another cache (one
// made where the first lay among them) it is stale and must not answer.
TEST_F(TextureCacheTest, AHoldRenewsItsEntryUntilAnyEntryGoes) {
  constexpr std::size_t one = 16 * 16 * 4;
  std::optional<TextureCache> cache(std::in_place, uploader, 2 * one, counting_rasteriser);
  const auto a = cache->hold("a.svg", "doc", 16);
  const auto b = cache->hold("b.svg", "doc", 16);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->texture, cache->texture("a.svg", "doc", 16));
  EXPECT_FALSE(cache->hold("a.svg", "bad", 0).has_value());
  cache->next_frame();
  ASSERT_TRUE(cache->renew(*a));  // a is now the more recent, as after a lookup
  (void)*cache->texture("c.svg", "doc", 16);
  EXPECT_EQ(uploader.released, (std::vector<std::uintptr_t>{b->texture.id}));
  EXPECT_FALSE(cache->renew(*a)) << "an entry went: every hold is stale";
  EXPECT_FALSE(cache->renew(*b));

  const auto again = cache->hold("a.svg", "doc", 16);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->texture, a->texture);
  EXPECT_TRUE(cache->renew(*again));
  cache->clear();
  EXPECT_FALSE(cache->renew(*again));

  const auto last = cache->hold("a.svg", "doc", 16);
  ASSERT_TRUE(last.has_value());
  cache.reset();
  cache.emplace(uploader, 2 * one, counting_rasteriser);
  (void)*cache->texture("a.svg", "doc", 16);
  EXPECT_FALSE(cache->renew(*last)) << "a hold of a cache gone";
  TextureCache other(uploader, 2 * one, counting_rasteriser);
  const auto theirs = other.hold("a.svg", "doc", 16);
  ASSERT_TRUE(theirs.has_value());
  EXPECT_FALSE(cache->renew(*theirs)) << "a hold of another cache";
  EXPECT_TRUE(other.renew(*theirs));
}

TEST_F(TextureCacheTest, ClearAndDestructionReleaseEveryTexture) {
  {
    TextureCache cache(uploader, 1 << 20, counting_rasteriser);
    vx::pennox::install_texture_cache(&cache);
    (void)*cache.texture("a.svg", "doc", 16);
    (void)*cache.texture("a.svg", "doc", 24);
    cache.clear();
    EXPECT_TRUE(uploader.live.empty());
    EXPECT_EQ(cache.bytes_held(), 0u);
    (void)*cache.texture("a.svg", "doc", 16);
    EXPECT_EQ(g_rasterised, 3);
    EXPECT_EQ(vx::pennox::installed_texture_cache(), &cache);
  }
  EXPECT_TRUE(uploader.live.empty());
  // A destroyed cache is no longer the installed one.
  EXPECT_EQ(vx::pennox::installed_texture_cache(), nullptr);
}

TEST_F(TextureCacheTest, TheDefaultRasteriserLoadsSvgByItsUri) {
  TextureCache cache(uploader);
  const auto doc = svg("width=\"4\" height=\"4\"", "<rect width=\"4\" height=\"4\" fill=\"#FFF\"/>");
  EXPECT_TRUE(cache.texture("bytes://x/square.svg", doc, 8).has_value());
  EXPECT_FALSE(cache.texture("bytes://x/square.png", doc, 8).has_value());
}

}  // namespace
