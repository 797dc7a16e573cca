/*
 * Checks that pictures are sized from their headers, refused or decoded to RGBA, and reduced for
 * preview. Small encoders and hand-built headers produce the input in memory, so no sample files
 * are needed. The header tests pair a plausible size with broken data: the error returned then
 * tells whether the size limit or the decoder refused the picture. The later tests write files to
 * a temporary folder and go through read_picture_preview, which adds the checks on the file
 * itself.
 */
#include "pennox/file_dialog/picture.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>
#include <webp/encode.h>

#include "testing/temp_folder.hpp"

namespace vx::file_dialog {
namespace {

std::string png_bytes(int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  // A predictable pattern, each byte being its index times 7 modulo 256, lets a test check a
  // decoded byte by position: byte 23 is 161.
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call writes into a buffer
  // of that size and updates it to the bytes used.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

std::string jpeg_bytes(int w, int h) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  // libjpeg needs its error handler in place before the compressor is created, and the input
  // colour space before the defaults are set, because the defaults depend on it.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Starting from a null pointer, libjpeg allocates the buffer itself and leaves it to the caller.
  // The pointer and size are final only after jpeg_finish_compress, hence the copy after it and
  // the std::free.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  // A uniform grey survives lossy compression almost unchanged, so the test can compare a pixel
  // with a tolerance of 3.
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3, 200);
  while (info.next_scanline < info.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

// A PNG signature and IHDR announcing w × h, then bytes that would fail any decoder.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  // The explicit length of 16 covers the 8-byte signature, the chunk length and its type; without
  // it the string would end at the first zero byte. The sizes follow with the high byte first, so
  // 640 becomes 00 00 02 80.
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xFF);
  return b + std::string("\x08\x06\0\0\0garbage", 12);
}

// SOI, an APP0 segment to skip, then a baseline frame header announcing w × h.
std::string jpeg_header(unsigned w, unsigned h) {
  // The segment length of 4 includes its own two bytes, so two bytes of content are skipped to
  // reach the frame header. That header gives the height before the width, high byte first: 1080
  // is 04 38.
  std::string b("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08", 13);
  b += static_cast<char>(h >> 8);
  b += static_cast<char>(h & 0xFF);
  b += static_cast<char>(w >> 8);
  b += static_cast<char>(w & 0xFF);
  return b + std::string("\x03garbage", 8);
}

TEST(PicturePreview, HeaderSizeDecidesBeforeAnyDecoding) {
  EXPECT_EQ(picture_header_size(png_header(640, 480)), (PictureSize{640, 480}));
  EXPECT_EQ(picture_header_size(jpeg_header(1920, 1080)), (PictureSize{1920, 1080}));
  EXPECT_FALSE(picture_header_size("GIF89a"));  // cut before its size
  // Twenty bytes hold the 16 fixed ones and the width but not the height, so no size may be
  // reported.
  EXPECT_FALSE(picture_header_size(png_header(1, 1).substr(0, 20)));

  struct Case {
    std::string bytes;
    PictureError error;
  };
  // The limit applies to each side, not to the area: 9000 × 16 is refused although it has few
  // pixels, and 8192 is still allowed. A width of 0xFFFFFFFF would turn into -1 if narrowed to a
  // signed int before the check. A zero width counts as undecodable.
  const Case cases[] = {
      {png_header(9000, 16), PictureError::TooLarge},
      {png_header(16, 8193), PictureError::TooLarge},
      {png_header(0xFFFFFFFF, 1), PictureError::TooLarge},
      {jpeg_header(8193, 2), PictureError::TooLarge},
      // Within the limit the same broken bytes do reach the decoder, which refuses them.
      {png_header(8192, 8192), PictureError::Undecodable},
      {jpeg_header(100, 100), PictureError::Undecodable},
      {png_header(0, 5), PictureError::Undecodable},
      {"BM not a png", PictureError::Undecodable},
  };
  for (const auto& c : cases) {
    const auto got = decode_picture(c.bytes);
    ASSERT_FALSE(got) << c.bytes.size();
    EXPECT_EQ(got.error(), c.error) << c.bytes.size();
  }
}

// Low byte first, as BMP and GIF store their numbers: le(9000, 2) gives 28 23.
std::string le(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// A 24-bit BMP, bottom-up, each pixel (r, g, b) = (10 x, 20 y, 99).
std::string bmp_bytes(int w, int h) {
  // BMP rows are padded to a multiple of four bytes: three pixels take 9 bytes and become 12, two
  // take 6 and become 8.
  const int row = (w * 3 + 3) / 4 * 4;
  std::string pixels;
  for (int y = h - 1; y >= 0; --y) {
    std::string line;
    // Each pixel is stored blue, green, red, the reverse of the decoded order.
    for (int x = 0; x < w; ++x) line += {char(99), char(20 * y), char(10 * x)};
    line.resize(static_cast<std::size_t>(row), '\0');
    pixels += line;
  }
  // Pixels start at 54, after a 14-byte file header and a 40-byte info header. For 3 × 2 the
  // pixels take 24 bytes, so the announced file size is 78.
  std::string b = "BM" + le(54 + static_cast<std::uint32_t>(pixels.size()), 4) + le(0, 4) + le(54, 4);
  b += le(40, 4) + le(static_cast<std::uint32_t>(w), 4) + le(static_cast<std::uint32_t>(h), 4) + le(1, 2) + le(24, 2);
  b += le(0, 4) + le(static_cast<std::uint32_t>(pixels.size()), 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4);
  return b + pixels;
}

// One red pixel: the smallest GIF, its palette of two colours and one LZW block.
const std::string kRedGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                          "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                          35);

TEST(PicturePreview, GifBmpAndWebpDecodeTooAndAreJudgedByTheirHeaders) {
  const auto gif = decode_picture(kRedGif);
  ASSERT_TRUE(gif);
  EXPECT_EQ((PictureSize{gif->width, gif->height}), (PictureSize{1, 1}));
  EXPECT_EQ((std::vector<std::uint8_t>(gif->rgba.begin(), gif->rgba.end())), (std::vector<std::uint8_t>{255, 0, 0, 255}));

  const auto bmp = decode_picture(bmp_bytes(3, 2));
  ASSERT_TRUE(bmp);
  ASSERT_EQ((PictureSize{bmp->width, bmp->height}), (PictureSize{3, 2}));
  // Row 1, column 2, read top-down whatever the file's row order.
  const std::size_t at = (1 * 3 + 2) * 4;
  // At x = 2, y = 1 the pattern gives (20, 20, 99). The format stores no alpha here, so the
  // decoder must fill in 255.
  EXPECT_EQ((std::vector<std::uint8_t>(bmp->rgba.begin() + at, bmp->rgba.begin() + at + 4)),
            (std::vector<std::uint8_t>{20, 20, 99, 255}));

  std::vector<std::uint8_t> rgba(5 * 4 * 4, 0);
  // Opaque green throughout: lossless encoding then returns the same bytes, and the whole buffer
  // can be compared.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = 180, rgba[i + 3] = 255;
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), 5, 4, 5 * 4, &encoded);
  ASSERT_GT(size, 0u);
  const std::string webp(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  EXPECT_EQ(picture_header_size(webp), (PictureSize{5, 4}));
  const auto decoded = decode_picture(webp);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->rgba, rgba);

  std::string huge_gif = kRedGif;
  // The GIF's width is the two bytes at offset 6. The height after them stays 1, so the header
  // reads 9000 × 1.
  huge_gif.replace(6, 2, le(9000, 2));
  EXPECT_EQ(picture_header_size(huge_gif), (PictureSize{9000, 1}));
  EXPECT_EQ(decode_picture(huge_gif).error(), PictureError::TooLarge);
  std::string huge_bmp = bmp_bytes(2, 2);
  // The height follows the width at offset 22. Its sign only tells the row order, so the size must
  // use the absolute value, or -9000 would slip under the limit.
  huge_bmp.replace(22, 4, le(static_cast<std::uint32_t>(-9000), 4));  // top-down rows: a negative height
  EXPECT_EQ(picture_header_size(huge_bmp), (PictureSize{2, 9000}));
  EXPECT_EQ(decode_picture(huge_bmp).error(), PictureError::TooLarge);
  EXPECT_EQ(decode_picture(webp.substr(0, 20)).error(), PictureError::Undecodable);
}

TEST(PicturePreview, SmallPngDecodesToItsSizeAndLargeOnesAreReduced) {
  testing::TempFolder dir;
  {
    // Each stream is a temporary destroyed at the end of its statement, which flushes and closes
    // the file before it is read.
    std::ofstream(dir.path() / "small.png", std::ios::binary) << png_bytes(3, 2);
    std::ofstream(dir.path() / "wide.png", std::ios::binary) << png_bytes(1000, 10);
    // Sixty bytes reach past the 33 of signature and header, so the size is readable and the
    // failure comes from the decoder.
    std::ofstream(dir.path() / "cut.png", std::ios::binary) << png_bytes(40, 40).substr(0, 60);
  }
  const auto small = read_picture_preview((dir.path() / "small.png").string());
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 3);
  EXPECT_EQ(small->height, 2);
  // 3 × 2 pixels of 4 bytes make 24. A picture this small is neither enlarged nor reduced, so its
  // last byte still follows the pattern.
  ASSERT_EQ(small->rgba.size(), 24u);
  EXPECT_EQ(small->rgba[23], static_cast<std::uint8_t>(23 * 7));

  const auto wide = read_picture_preview((dir.path() / "wide.png").string());
  ASSERT_TRUE(wide);
  // The longer side is brought to the preview limit and the other follows in proportion, 10 rows
  // becoming 5.
  EXPECT_EQ(wide->width, kPreviewPictureSide);
  EXPECT_EQ(wide->height, 5);
  EXPECT_EQ(wide->rgba.size(), static_cast<std::size_t>(kPreviewPictureSide) * 5 * 4);

  const auto photo = decode_picture(jpeg_bytes(7, 5));
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 7);
  EXPECT_EQ(photo->height, 5);
  EXPECT_NEAR(photo->rgba[0], 200, 3);
  EXPECT_EQ(photo->rgba[3], 255);
  const std::string whole = jpeg_bytes(64, 64);
  EXPECT_EQ(decode_picture(whole.substr(0, 24)).error(), PictureError::Undecodable);  // cut before its frame

  const auto cut = read_picture_preview((dir.path() / "cut.png").string());
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), PictureError::Undecodable);
}

TEST(PicturePreview, OnlyRegularFilesAreRead) {
  testing::TempFolder dir;
  // The .png ending shows that the refusal comes from the kind of file, not from its name.
  const auto fifo = dir.path() / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No writer ever opens the FIFO: a blocking open or read would hang here.
  const auto got = read_picture_preview(fifo.string());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), PictureError::NotRegular);
  EXPECT_EQ(read_picture_preview(dir.path().string()).error(), PictureError::NotRegular);
  // A path that cannot be opened is reported apart from one that exists but is not a regular file,
  // as the folder above is.
  EXPECT_EQ(read_picture_preview((dir.path() / "missing.png").string()).error(), PictureError::Unreadable);
}

}  // namespace
}  // namespace vx::file_dialog
