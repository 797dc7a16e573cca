/*
 * Checks the PNG writer at two depths. Byte by byte, the tests read the chunks and inflate the
 * filtered rows, which ties them to the exact layout and choice of filter. As a whole, they decode
 * the file with libpng and compare the pixels, which ties them only to the image.
 */
#include "raytrace/png_writer.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

namespace vx::raytrace {
namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The inflated IDAT stream of a file made by write_png (signature, IHDR, one IDAT, IEND).
std::vector<std::uint8_t> filtered_rows(const std::vector<std::uint8_t>& png, std::size_t expected) {
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, CRC 4.
  std::size_t idat = 8 + 25;
  std::uint32_t len = be32(png, idat);
  EXPECT_EQ(std::memcmp(png.data() + idat + 4, "IDAT", 4), 0);
  std::vector<std::uint8_t> out(expected);
  // Going in, the room in out; coming back, the bytes written. A longer stream fails with
  // Z_BUF_ERROR and a shorter one at the length check, so the size must match exactly.
  uLongf out_len = static_cast<uLongf>(expected);
  EXPECT_EQ(uncompress(out.data(), &out_len, png.data() + idat + 8, len), Z_OK);
  EXPECT_EQ(out_len, expected);
  return out;
}

// Decodes with libpng, as any viewer would.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, std::uint32_t& w, std::uint32_t& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  // Set between the two calls: PNG_IMAGE_SIZE reads it, giving 4 bytes a pixel, and the second
  // call converts to it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
  w = image.width;
  h = image.height;
  return px;
}

TEST(PngWriter, OnePixelImage) {
  auto png = write_png(1, 1, std::vector<std::uint8_t>{10, 20, 30, 0});
  ASSERT_TRUE(png);
  EXPECT_EQ(std::vector<std::uint8_t>(png->begin(), png->begin() + 8),
            (std::vector<std::uint8_t>{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
  // IHDR: 13 bytes, 1 x 1, depth 8, colour type 6, no interlace.
  EXPECT_EQ(be32(*png, 8), 13u);
  EXPECT_EQ(std::memcmp(png->data() + 12, "IHDR", 4), 0);
  EXPECT_EQ(be32(*png, 16), 1u);
  EXPECT_EQ(be32(*png, 20), 1u);
  EXPECT_EQ((std::vector<std::uint8_t>(png->begin() + 24, png->begin() + 29)), (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));
  EXPECT_EQ(filtered_rows(*png, 5), (std::vector<std::uint8_t>{0, 10, 20, 30, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(png->end() - 12, png->end()),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82}));
}

TEST(PngWriter, FirstRowNoneThenUpAndExtraBytesIgnored) {
  std::vector<std::uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8,  // row 0
                                  0, 9, 3, 255, 5, 6, 7, 8,  // row 1
                                  99, 99};                   // beyond the last row
  auto png = write_png(2, 2, px);
  ASSERT_TRUE(png);
  // Each row is a filter byte and 8 pixel bytes, 18 in all. Row 1 uses filter 2, the difference
  // from the byte above modulo 256: 0 - 1 = 255, 9 - 2 = 7, 255 - 4 = 251.
  EXPECT_EQ(filtered_rows(*png, 18),
            (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 255, 7, 0, 251, 0, 0, 0, 0}));
  std::uint32_t w, h;
  std::vector<std::uint8_t> back = decode(*png, w, h);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(back, std::vector<std::uint8_t>(px.begin(), px.begin() + 16));
}

TEST(PngWriter, LargerImageRoundTripsWithStraightAlpha) {
  const std::uint32_t w = 37, h = 23;
  std::vector<std::uint8_t> px(w * h * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
  // Steps over two pixels at a time, so every other alpha becomes 0; a writer that multiplied
  // colour by alpha would lose those colours.
  for (std::size_t i = 3; i < px.size(); i += 8) px[i] = 0;  // transparent pixels keep their colour
  auto png = write_png(w, h, px);
  ASSERT_TRUE(png);
  std::uint32_t dw, dh;
  EXPECT_EQ(decode(*png, dw, dh), px);
}

TEST(PngWriter, MissingRowsAreAnErrorNotAPartialFile) {
  // 37 bytes where 4 x 3 pixels need 48: two full rows and 5 bytes of the third.
  auto png = write_png(4, 3, std::vector<std::uint8_t>(4 * 4 * 2 + 5));
  ASSERT_FALSE(png);
  EXPECT_NE(png.error().find("PNG"), std::string::npos);
}

}  // namespace
}  // namespace vx::raytrace
