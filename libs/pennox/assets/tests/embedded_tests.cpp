/*
 * Checks the embedded files through the public lookup and listing: whole fonts, exact paths, the
 * listing's order and its agreement with the lookup, and the window icon's header.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "pennox/assets/embedded.hpp"

namespace {

using vx::assets::embedded_file;
using vx::assets::embedded_files;

TEST(EmbeddedAssets, FontsAreWholeTrueTypeFilesFollowedByAZero) {
  for (const char* path : {"fonts/Geist-Regular.ttf", "fonts/Geist-Medium.ttf", "fonts/Geist-SemiBold.ttf",
                           "fonts/GeistMono-Regular.ttf", "fonts/GeistMono-Medium.ttf"}) {
    SCOPED_TRACE(path);
    const auto bytes = embedded_file(path);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_GT(bytes->size(), 10000u);
    // The length 4 is given because a string made from the bare literal would end at its first
    // zero byte.
    EXPECT_EQ(bytes->substr(0, 4), std::string("\0\1\0\0", 4));  // TrueType outlines
    EXPECT_EQ(bytes->data()[bytes->size()], '\0');
  }
}

TEST(EmbeddedAssets, LookupIsByExactPath) {
  EXPECT_TRUE(embedded_file("icons/lucide/save.svg").has_value());
  // Near misses: a folder, another case, one character short, a trailing space.
  for (const char* path : {"", "fonts", "fonts/", "Fonts/Geist-Regular.ttf", "fonts/Geist-Regular.tt",
                           "fonts/Geist-Regular.ttf ", "icons/lucide/LICENSE", "zzz"}) {
    EXPECT_FALSE(embedded_file(path).has_value()) << path;
  }
}

TEST(EmbeddedAssets, ListingByPrefixIsSortedAndFindsEveryListedFile) {
  const auto all = embedded_files();
  ASSERT_FALSE(all.empty());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.path < b.path; }));
  for (const auto& file : all) {
    const auto found = embedded_file(file.path);
    ASSERT_TRUE(found.has_value()) << file.path;
    // Addresses are compared, not contents: listing and lookup must name the same stored bytes.
    EXPECT_EQ(found->data(), file.bytes.data());
  }
  const auto lucide = embedded_files("icons/lucide/");
  // An exact count, so adding or removing a file under this prefix means changing it.
  EXPECT_EQ(lucide.size(), 197u);
  for (const auto& file : lucide) EXPECT_TRUE(file.path.ends_with(".svg")) << file.path;
}

}  // namespace

namespace {

TEST(EmbeddedAssets, WindowIconIsA256PixelSquarePng) {
  const auto png = vx::assets::embedded_file("icons/window/vextrel-256.png");
  ASSERT_TRUE(png.has_value());
  // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, which keeps the reads below in
  // range.
  ASSERT_GT(png->size(), 33u);
  EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png->substr(12, 4), "IHDR");
  // PNG stores numbers high byte first: 00 00 01 00 reads as 256. The unsigned bytes keep values
  // from 0x80 up from being sign-extended.
  auto be32 = [&](std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(png->data() + at);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  };
  EXPECT_EQ(be32(16), 256u);
  EXPECT_EQ(be32(20), 256u);
  EXPECT_EQ(png->at(25), 6);  // RGBA
  EXPECT_TRUE(vx::assets::embedded_file("icons/window/vextrel.svg").has_value());
}

}  // namespace
