/*
 * Exercises load_picture through real files and resample_picture through arrays in memory. The
 * load tests write a small picture or text into a TempFolder, load it by path, and compare either
 * the error text or packed pixels with red in the lowest byte and alpha in the highest. A loaded
 * picture is stored row by row at 1024 x 1024 whatever its source size, so index 1023 is the right
 * end of the first row. Language scopes fix which translation of an error is expected.
 */
#include "materials/picture.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {
namespace {

using testing::rgba;
using testing::TempFolder;

TEST(Picture, FilesThatAreNeitherPngNorJpeg) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The single byte 0x89 starts the PNG signature but is too short to be one, so a partial match
  // must fall through to the format error.
  const Case cases[] = {{"one.png", "\x89"}, {"text.jpg", "hello, this is text"}, {"empty.png", ""}};
  i18n::LanguageScope english(true);
  for (const Case& c : cases) {
    testing::write_text(dir.path() / c.name, c.bytes);
    auto p = load_picture(dir.path() / c.name, false);
    ASSERT_FALSE(p) << c.name;
    EXPECT_EQ(p.error(), (dir.path() / c.name).string() + " : unsupported image format (PNG or JPEG expected)");
  }
  i18n::LanguageScope french(false);
  auto missing = load_picture(dir.path() / "missing.png", false);
  ASSERT_FALSE(missing);
  // rfind with position 0 is a prefix test: the path and separator are fixed, while the reason
  // after them is left open.
  EXPECT_EQ(missing.error().rfind((dir.path() / "missing.png").string() + " : ", 0), 0u);
  // Starts like a JPEG but is cut: the decoder's own text after the path.
  testing::write_text(dir.path() / "cut.png", std::string("\xFF\xD8\xFF", 3));
  auto cut = load_picture(dir.path() / "cut.png", false);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().rfind((dir.path() / "cut.png").string() + " : ", 0), 0u);
  EXPECT_EQ(cut.error().find("format d'image"), std::string::npos);
}

TEST(Picture, FullSizeRgbaIsTakenUnchangedAndKeepsItsFlag) {
  TempFolder dir;
  std::vector<std::uint8_t> s(1024 * 1024 * 4);
  // Adding i / 4096, the row number, makes neighbouring rows differ: 4096 * 31 is a multiple of
  // 256, so i * 31 alone would repeat the same row and hide a row mix-up.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i * 31 + i / 4096);
  // Named like a JPEG: the first bytes decide.
  testing::write_png_file(dir.path() / "wood.jpg", 1024, 1024, PNG_COLOR_TYPE_RGBA, 8, s);
  for (bool srgb : {false, true}) {
    auto p = load_picture(dir.path() / "wood.jpg", srgb);
    ASSERT_TRUE(p) << p.error();
    // Both passes expect the same bytes, so the flag is only recorded and converts nothing.
    EXPECT_EQ(p->srgb, srgb);
    ASSERT_EQ(p->pixels.size(), 1024u * 1024u);
    for (std::size_t i : {std::size_t{0}, std::size_t{777}, std::size_t{1048575}})
      EXPECT_EQ(p->pixels[i], rgba(s[4 * i], s[4 * i + 1], s[4 * i + 2], s[4 * i + 3]));
  }
}

TEST(Picture, PngLayoutsAreNormalised) {
  TempFolder dir;
  // 16-bit RGB: strip to 8 bits, alpha 255.
  testing::write_png_file(dir.path() / "rgb16.png", 1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00});
  auto p = load_picture(dir.path() / "rgb16.png", false);
  ASSERT_TRUE(p) << p.error();
  // The high byte of each sample is kept. 0xFF00 tells this from scaling, which would give 254
  // instead of 255.
  EXPECT_EQ(p->pixels[0], rgba(0x12, 0xAB, 0xFF, 255));
  // Grey with a transparency chunk: the pixel of the transparent grey gets alpha 0.
  testing::write_png_file(dir.path() / "grey.png", 2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 200}, 7);
  p = load_picture(dir.path() / "grey.png", false);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->pixels[0], rgba(7, 7, 7, 0));
  EXPECT_EQ(p->pixels[1023], rgba(200, 200, 200, 255));
  // 1-bit palette-free grey expands to 8 bits.
  testing::write_png_file(dir.path() / "bits.png", 8, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10000000});
  p = load_picture(dir.path() / "bits.png", false);
  ASSERT_TRUE(p) << p.error();
  // The highest bit is the leftmost pixel, so only source column 0 is white, and it fills output
  // columns 0 to 127.
  EXPECT_EQ(p->pixels[0], rgba(255, 255, 255, 255));
  EXPECT_EQ(p->pixels[1023], rgba(0, 0, 0, 255));
}

TEST(Picture, GreyJpegBecomesGreyRgb) {
  TempFolder dir;
  testing::write_jpeg_file(dir.path() / "g.jpg", 16, 16, 1, std::vector<std::uint8_t>(256, 90));
  auto p = load_picture(dir.path() / "g.jpg", true);
  ASSERT_TRUE(p) << p.error();
  EXPECT_TRUE(p->srgb);
  std::uint32_t px = p->pixels[5000];
  EXPECT_EQ(px & 0xff, (px >> 8) & 0xff);
  EXPECT_EQ(px & 0xff, (px >> 16) & 0xff);
  // JPEG is lossy, hence the tolerance of 1.
  EXPECT_NEAR(static_cast<int>(px & 0xff), 90, 1);
  EXPECT_EQ(px >> 24, 255u);
}

TEST(Resample, BoxFilterRule) {
  // 2 x 2: four 512 x 512 blocks.
  std::vector<std::uint32_t> four = {rgba(1, 0, 0, 255), rgba(2, 0, 0, 255), rgba(3, 0, 0, 255), rgba(4, 0, 0, 255)};
  std::vector<std::uint32_t> out = resample_picture(four, 2, 2);
  EXPECT_EQ(out[0], four[0]);
  EXPECT_EQ(out[511], four[0]);
  EXPECT_EQ(out[512], four[1]);
  // Row 511, column 1023 is the last texel of the top right block; the next index starts row 512
  // and the bottom left block.
  EXPECT_EQ(out[511 * 1024 + 1023], four[1]);
  EXPECT_EQ(out[512 * 1024], four[2]);
  EXPECT_EQ(out[1024 * 1024 - 1], four[3]);
  // 3 wide: output column 341 averages source columns 0 and 1 (rounded).
  std::vector<std::uint32_t> three = {rgba(10, 0, 0, 0), rgba(21, 0, 0, 0), rgba(50, 0, 0, 0)};
  out = resample_picture(three, 3, 1);
  // Column 341 spans source positions 0.999 to 1.002. Both columns touched count equally;
  // weighting by overlap would give 17.
  EXPECT_EQ(out[341] & 0xff, 16u);  // (10 + 21 + 1) / 2
  EXPECT_EQ(out[340] & 0xff, 10u);
  // A larger picture is reduced by averaging each box.
  std::vector<std::uint32_t> big(2048 * 1, rgba(0, 0, 0, 0));
  for (std::size_t i = 1; i < big.size(); i += 2) big[i] = rgba(255, 0, 0, 0);
  out = resample_picture(big, 2048, 1);
  EXPECT_EQ(out[0] & 0xff, 128u);  // (0 + 255 + 1) / 2
}

}  // namespace
}  // namespace vx::materials
