/*
 * Loads a texture file into a fixed-size picture. load_picture reads the bytes, picks a decoder
 * from the leading signature and hands the decoded pixels to resample_picture, unless they already
 * have the target size. Both decoders work in two layers: an inner frame calls the C library and
 * catches its errors with setjmp, while an outer function owns the heap state, turns outcomes into
 * error texts and packs the samples into 32-bit pixels.
 */
#include "materials/picture.hpp"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "materials/file_text.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {

namespace {

using i18n::model;

// Gives the errors raised here one form, with the path in front of the message.
std::string fail(const std::filesystem::path& path, std::string_view message) {
  return path_message(path, message);
}

// Pixels of a decoded file before resampling.
struct Decoded {
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Red goes in the lowest byte: pack(1, 2, 3, 255) is 0xFF030201. Each byte is widened before its
// shift, so alpha << 24 stays in unsigned arithmetic.
std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 | std::uint32_t{a} << 24;
}

// libpng reports errors by longjmp: everything that must survive one lives in this heap record.
struct PngState {
  // Borrowed from the caller's byte vector, which must outlive the decode; pos counts the bytes
  // already handed to libpng and never exceeds size.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  std::string error;
  std::vector<std::uint8_t> buffer;
  std::vector<png_bytep> rows;
};

// libpng requires that an error handler does not return. The text is copied into the state first,
// because the message need not outlive the jump.
void png_on_error(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  s->error = message ? message : "PNG";
  std::longjmp(png_jmpbuf(png), 1);
}

// Warnings are dropped and decoding goes on; a null handler would make libpng print them to
// stderr.
void png_on_warning(png_structp, png_const_charp) {}

// Compares with the bytes left instead of adding to pos, so the sum cannot wrap. With size 10 and
// pos 8, a request for 4 exceeds the remaining 2 and png_error leaves the function before the
// copy.
void png_read_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  if (length > s->size - s->pos) png_error(png, "Read Error: file truncated");
  std::memcpy(out, s->data + s->pos, length);
  s->pos += length;
}

// DecoderError has its text in PngState::error; decode_png words the other failures itself.
enum class PngOutcome { Ok, DecoderError, TooLarge, Palette };

struct PngResult {
  PngOutcome outcome = PngOutcome::Ok;
  std::uint32_t width = 0, height = 0;
  int color_type = 0;
  std::size_t rowbytes = 0;
};

// The setjmp frame holds no object with a destructor; the state is owned by the caller.
PngResult png_decode_frame(PngState& st) {
  PngResult res;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, png_on_error, png_on_warning);
  if (!png) {
    st.error = "png_create_read_struct";
    res.outcome = PngOutcome::DecoderError;
    return res;
  }
  // Created before setjmp, so both pointers still have defined values after a jump and the cleanup
  // can free them.
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    res.outcome = PngOutcome::DecoderError;
    return res;
  }
  // Raised only now because png_error needs the jump target set just above.
  if (!info) png_error(png, "png_create_info_struct");
  png_set_read_fn(png, &st, png_read_memory);
  png_set_chunk_malloc_max(png, PNG_MEMORY_LIMIT);
  // The JPEG limit serves for PNG as well: a side above 16384 makes png_read_info fail, before any
  // pixel buffer is allocated.
  png_set_user_limits(png, JPEG_SIZE_LIMIT, JPEG_SIZE_LIMIT);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  int bit_depth = png_get_bit_depth(png, info), color_type = png_get_color_type(png, info);
  // These conversions leave one byte per sample and 1 to 4 samples per pixel, the layouts
  // decode_png can unpack. A 1-bit grey image, for instance, becomes 8-bit grey.
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_strip_16(png);
  png_set_interlace_handling(png);
  // Must follow the conversions and precede the queries below: it updates the colour type and row
  // size to those of the converted rows.
  png_read_update_info(png, info);
  res.width = w;
  res.height = h;
  res.color_type = png_get_color_type(png, info);
  res.rowbytes = png_get_rowbytes(png, info);
  // Rows still holding palette indices would be taken by decode_png for four-sample pixels, so
  // they are refused here.
  if (res.color_type == PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    res.outcome = PngOutcome::Palette;
    return res;
  }
  // Dividing the limit by h tests rowbytes * h without computing a product that could overflow; h
  // is checked first to avoid dividing by zero.
  if (h != 0 && res.rowbytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / h) {
    png_destroy_read_struct(&png, &info, nullptr);
    res.outcome = PngOutcome::TooLarge;
    return res;
  }
  st.buffer.resize(res.rowbytes * h);
  st.rows.resize(h);
  // The row pointers aim into buffer, which must not be resized until the image is read.
  for (png_uint_32 y = 0; y < h; ++y) st.rows[y] = st.buffer.data() + y * res.rowbytes;
  png_read_image(png, st.rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return res;
}

std::expected<Decoded, std::string> decode_png(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  auto st = std::make_unique<PngState>();
  st->data = bytes.data();
  st->size = bytes.size();
  PngResult r = png_decode_frame(*st);
  switch (r.outcome) {
    case PngOutcome::DecoderError:
      return std::unexpected(fail(path, st->error));
    case PngOutcome::TooLarge:
      return std::unexpected(fail(path, model("image trop grande", "image too large")));
    case PngOutcome::Palette:
      return std::unexpected(fail(path, model("palette PNG non convertie", "unconverted PNG palette")));
    case PngOutcome::Ok:
      break;
  }
  Decoded d;
  d.width = r.width;
  d.height = r.height;
  // Follows the colour type after conversion, so a palette image counts as 3 samples, or 4 when it
  // had transparency.
  int samples = r.color_type == PNG_COLOR_TYPE_GRAY ? 1
                : r.color_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                : r.color_type == PNG_COLOR_TYPE_RGB ? 3
                                                     : 4;
  const std::size_t count = std::size_t{r.width} * r.height;
  d.pixels.reserve(count);
  for (std::uint32_t y = 0; y < r.height; ++y) {
    const std::uint8_t* row = st->buffer.data() + std::size_t{y} * r.rowbytes;
    for (std::uint32_t x = 0; x < r.width; ++x) {
      const std::uint8_t* p = row + std::size_t{x} * samples;
      switch (samples) {
        // Grey is repeated over the three colours, and a missing alpha becomes 255, fully opaque.
        case 1: d.pixels.push_back(pack(p[0], p[0], p[0], 255)); break;
        case 2: d.pixels.push_back(pack(p[0], p[0], p[0], p[1])); break;
        case 3: d.pixels.push_back(pack(p[0], p[1], p[2], 255)); break;
        default: d.pixels.push_back(pack(p[0], p[1], p[2], p[3])); break;
      }
    }
  }
  return d;
}

struct JpegError {
  // Must stay the first member: jpeg_on_error casts the library's pointer to mgr back to the whole
  // JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. The message is formatted before the
// jump, while cinfo still describes the error.
void jpeg_on_error(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

struct JpegState {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  std::vector<std::uint8_t> out;
  std::uint32_t width = 0, height = 0;
  int components = 0;
  std::string error;
};

// The setjmp frame holds no object with a destructor.
bool jpeg_decode_frame(JpegState& st, const std::uint8_t* data, std::size_t size) {
  // The error manager is installed before jpeg_create_decompress, since creation can itself report
  // an error.
  st.cinfo.err = jpeg_std_error(&st.err.mgr);
  st.err.mgr.error_exit = jpeg_on_error;
  st.err.message[0] = 0;
  if (setjmp(st.err.jump)) {
    st.error = st.err.message;
    jpeg_destroy_decompress(&st.cinfo);
    return false;
  }
  jpeg_create_decompress(&st.cinfo);
  jpeg_mem_src(&st.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&st.cinfo, TRUE);
  // Checked after the header and before decompression starts, so an oversized image costs no pixel
  // buffer. A side of 16384 passes, 16385 does not.
  if (st.cinfo.image_width > JPEG_SIZE_LIMIT || st.cinfo.image_height > JPEG_SIZE_LIMIT) {
    std::snprintf(st.err.message, sizeof st.err.message, "image too large: %u x %u (limit %u)", st.cinfo.image_width,
                  st.cinfo.image_height, JPEG_SIZE_LIMIT);
    st.error = st.err.message;
    jpeg_destroy_decompress(&st.cinfo);
    return false;
  }
  // Grey stays at one component; everything else is requested as RGB. A conversion libjpeg lacks,
  // such as CMYK to RGB, ends in the error path above.
  if (st.cinfo.jpeg_color_space != JCS_GRAYSCALE) st.cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&st.cinfo);
  st.width = st.cinfo.output_width;
  st.height = st.cinfo.output_height;
  st.components = st.cinfo.output_components;
  const std::size_t stride = std::size_t{st.width} * static_cast<std::size_t>(st.components);
  st.out.resize(stride * st.height);
  // jpeg_read_scanlines advances output_scanline, which both moves the row pointer and ends the
  // loop.
  while (st.cinfo.output_scanline < st.cinfo.output_height) {
    JSAMPROW row = st.out.data() + std::size_t{st.cinfo.output_scanline} * stride;
    jpeg_read_scanlines(&st.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&st.cinfo);
  jpeg_destroy_decompress(&st.cinfo);
  return true;
}

std::expected<Decoded, std::string> decode_jpeg(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  auto st = std::make_unique<JpegState>();
  if (!jpeg_decode_frame(*st, bytes.data(), bytes.size())) return std::unexpected(fail(path, st->error));
  if (st->width == 0 && st->height == 0 && !st->out.empty())
    return std::unexpected(fail(path, model("en-tete JPEG illisible", "unreadable JPEG header")));
  Decoded d;
  d.width = st->width;
  d.height = st->height;
  const std::size_t n = std::size_t{d.width} * d.height;
  d.pixels.reserve(n);
  // A 2 x 2 image has n = 4 and needs 12 bytes as RGB; with one component its 4 bytes take the
  // grey branch.
  if (st->out.size() >= 3 * n && st->components >= 3) {
    for (std::size_t i = 0; i < n; ++i) d.pixels.push_back(pack(st->out[3 * i], st->out[3 * i + 1], st->out[3 * i + 2], 255));
  } else if (st->out.size() >= n) {
    for (std::size_t i = 0; i < n; ++i) d.pixels.push_back(pack(st->out[i], st->out[i], st->out[i], 255));
  } else {
    return std::unexpected(fail(path, model("image JPEG tronquee", "truncated JPEG image")));
  }
  return d;
}

}  // namespace

// Each output pixel is the plain average of the source texels its area touches, which serves for
// enlarging too. Both sides must be nonzero and pixels must hold width * height entries, or the
// indexing and the division by count fail; load_picture checks this first.
std::vector<std::uint32_t> resample_picture(const std::vector<std::uint32_t>& pixels, std::uint32_t width,
                                            std::uint32_t height) {
  constexpr std::uint64_t S = PICTURE_SIZE;
  // Gives the half-open source range of output i, rounded outward. For n = 3000, output 0 covers 0
  // to 2 and output 1 covers 2 to 5, sharing texel 2. For n = 512, outputs 0 and 1 both read texel
  // 0.
  auto range = [](std::uint64_t i, std::uint64_t n, std::uint64_t& lo, std::uint64_t& hi) {
    lo = i * n / S;
    hi = ((i + 1) * n + S - 1) / S;
    if (hi < lo + 1) hi = lo + 1;
    if (hi > n) hi = n;
  };
  // Column ranges are the same for each row, so they are computed once.
  std::vector<std::uint64_t> x0(S), x1(S);
  for (std::uint64_t x = 0; x < S; ++x) range(x, width, x0[x], x1[x]);
  std::vector<std::uint32_t> out;
  out.reserve(S * S);
  for (std::uint64_t y = 0; y < S; ++y) {
    std::uint64_t y0, y1;
    range(y, height, y0, y1);
    for (std::uint64_t x = 0; x < S; ++x) {
      // At the decoders' size limit a box spans at most 17 x 17 texels, and 289 * 255 = 73695 fits
      // easily.
      std::uint32_t sum[4] = {0, 0, 0, 0};
      std::uint32_t count = 0;
      for (std::uint64_t sy = y0; sy < y1; ++sy)
        for (std::uint64_t sx = x0[x]; sx < x1[x]; ++sx) {
          std::uint32_t p = pixels[sy * width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xff;
          ++count;
        }
      std::uint32_t packed = 0;
      // Adding count / 2 rounds to nearest: a sum of 5 over 2 texels gives 3. The stored bytes are
      // averaged as they are, without undoing any sRGB encoding.
      for (int c = 0; c < 4; ++c) packed |= ((sum[c] + count / 2) / count) << (8 * c);
      out.push_back(packed);
    }
  }
  return out;
}

std::expected<Picture, std::string> load_picture(const std::filesystem::path& path, bool srgb) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  std::expected<Decoded, std::string> decoded;
  const std::vector<std::uint8_t>& b = *bytes;
  // The length is tested before the bytes are indexed, so an empty or very short file falls
  // through to the unsupported-format error.
  if (b.size() >= 4 && b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47)
    decoded = decode_png(path, b);
  else if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8)
    decoded = decode_jpeg(path, b);
  else
    return std::unexpected(fail(path, model("format d'image non pris en charge (PNG ou JPEG attendu)",
                                            "unsupported image format (PNG or JPEG expected)")));
  if (!decoded) return std::unexpected(decoded.error());
  const Decoded& d = *decoded;
  // Guards the preconditions of resample_picture.
  if (d.width == 0 || d.height == 0 || std::size_t{d.width} * d.height != d.pixels.size())
    return std::unexpected(fail(path, model("image vide", "empty image")));
  Picture pic;
  // Only recorded for the reader of the picture; the pixel values do not depend on it.
  pic.srgb = srgb;
  if (d.width == PICTURE_SIZE && d.height == PICTURE_SIZE)
    pic.pixels = std::move(decoded->pixels);
  else
    pic.pixels = resample_picture(d.pixels, d.width, d.height);
  return pic;
}

}  // namespace vx::materials
