/*
 * Pulls a base64 PNG out of the raw head of a document by text search, decodes it and shrinks it
 * to a requested size. extract_thumbnail runs the whole chain: locate the quoted value, undo the
 * base64, decode the PNG, scale; an empty result at one step ends it. Callers that read in chunks
 * use find_thumbnail_value and thumbnail_value_open on their growing prefix to decide whether to
 * read on. The functions keep no state between calls.
 */
#include "extract.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace vx::thumbnail {
namespace {

// The quotes belong to the pattern, so a longer name such as "thumbnails" does not match.
constexpr std::string_view kKey = "\"thumbnail\"";

bool is_space(std::uint8_t b) { return b == 0x20 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D; }

// The key must lie wholly inside the search window: its 11 bytes may start at offset 4085 at the
// latest (4096 - 11). The size test comes first because the subtraction would otherwise wrap for
// very short input.
std::optional<std::size_t> find_key(std::span<const std::uint8_t> bytes) {
  const std::size_t n = kKey.size();
  if (bytes.size() < n) return std::nullopt;
  const std::size_t last = std::min(bytes.size(), kSearchWindow) - n;
  for (std::size_t i = 0; i <= last; ++i) {
    if (std::memcmp(bytes.data() + i, kKey.data(), n) == 0) return i;
  }
  return std::nullopt;
}

// Where the string value begins (the byte after its opening quote), or why not: the bytes ended on the way
// (ended) or something else stands there.
struct ValueStart {
  // Stays 0 unless the opening quote was reached; thumbnail_value_open relies on that.
  std::size_t at = 0;
  bool found = false;
  bool ended = false;
};

// Accepts the key, optional space, a colon, optional space and a quote. Only the first occurrence
// of the key is examined; if something else follows it, no later one is tried.
ValueStart value_start(std::span<const std::uint8_t> bytes) {
  auto key = find_key(bytes);
  if (!key) return {};
  std::size_t i = *key + kKey.size();
  const std::size_t l = bytes.size();
  if (i >= l) return {0, false, true};
  while (i < l && is_space(bytes[i])) ++i;
  if (i >= l) return {0, false, true};
  if (bytes[i] != ':') return {};
  ++i;
  if (i >= l) return {0, false, true};
  while (i < l && is_space(bytes[i])) ++i;
  if (i >= l) return {0, false, true};
  if (bytes[i] != '"') return {};
  ++i;
  // The quote is the last byte so far: not found yet, but the non-zero position tells this case
  // from bytes that ended earlier.
  if (i >= l) return {i, false, true};
  return {i, true, false};
}

// Value 0 to 63 of a base64 symbol, or -1. '=' also gives -1, so padding in the middle of the text
// is refused.
int base64_symbol(std::uint8_t b) {
  if (b >= 'A' && b <= 'Z') return b - 'A';
  if (b >= 'a' && b <= 'z') return b - 'a' + 26;
  if (b >= '0' && b <= '9') return b - '0' + 52;
  if (b == '+') return 62;
  if (b == '/') return 63;
  return -1;
}

// Read cursor over the PNG bytes; at never passes bytes.size(), which keeps the subtraction in
// read_from_source from wrapping.
struct PngSource {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// libpng expects exactly size bytes or an error. png_error does not return, so the copy runs only
// when enough bytes remain.
void read_from_source(png_structp png, png_bytep out, png_size_t size) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (size > src->bytes.size() - src->at) png_error(png, "truncated");
  std::memcpy(out, src->bytes.data() + src->at, size);
  src->at += size;
}

// libpng would print its messages on standard error; the caller only needs to know the decode failed.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// A warning is dropped and decoding goes on.
void quiet_warning(png_structp, png_const_charp) {}

// rows holds pointers into pixels, so pixels must keep its size while libpng is writing rows.
struct PngDecode {
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int color_type = 0;
};

// libpng reports its errors by a long jump back here; everything it may jump over lives in the caller's
// PngDecode, so no object of this frame is left half-changed.
bool run_png_decode(png_structp png, png_infop info, PngDecode& out) {
  // Returns 0 when first called; quiet_error makes it return a second time with 1.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 w = 0;
  png_uint_32 h = 0;
  int depth = 0;
  int color = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
  const std::uint64_t channels = png_get_channels(png, info);
  const std::uint64_t row_bits = std::uint64_t{w} * channels * static_cast<std::uint64_t>(depth);
  const std::uint64_t row_bytes = (row_bits + 7) / 8;
  // Dividing the limit avoids an overflowing product. An RGBA picture of 4096 x 4096 has rows of
  // 16384 bytes, and 64 MiB / 4096 is 16384, so it just passes; one more row is refused. This runs
  // before the pixels are allocated.
  if (h != 0 && row_bytes > kPngMemoryLimit / h) return false;
  // No conversions are requested from libpng, so palette, grey and 16-bit pictures are refused
  // here.
  if (depth != 8 || (color != PNG_COLOR_TYPE_RGBA && color != PNG_COLOR_TYPE_RGB)) return false;
  if (w == 0 || h == 0 || row_bytes != png_get_rowbytes(png, info)) return false;
  // Must precede png_read_update_info; it lets png_read_image assemble interlaced passes into full
  // rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out.pixels.resize(static_cast<std::size_t>(row_bytes * h));
  out.rows.resize(h);
  for (std::uint32_t y = 0; y < h; ++y) out.rows[y] = out.pixels.data() + y * row_bytes;
  png_read_image(png, out.rows.data());
  out.width = w;
  out.height = h;
  out.color_type = color;
  return true;
}

}  // namespace

// The range excludes both quotes: {"thumbnail": "iVBO"} gives offset 15, length 4. The first quote
// after the opening one ends the value, with no regard to backslashes. An empty string gives
// length 0; a closing quote that has not arrived gives none.
std::optional<ByteRange> find_thumbnail_value(std::span<const std::uint8_t> bytes) {
  auto start = value_start(bytes);
  if (!start.found) return std::nullopt;
  const auto* close = static_cast<const std::uint8_t*>(
      std::memchr(bytes.data() + start.at, '"', bytes.size() - start.at));
  if (close == nullptr) return std::nullopt;
  return ByteRange{start.at, static_cast<std::size_t>(close - bytes.data()) - start.at};
}

bool thumbnail_value_open(std::span<const std::uint8_t> bytes) {
  // Keeps a string that never closes from drawing in a whole large file.
  if (bytes.size() > kOpenValueBound) return false;
  auto start = value_start(bytes);
  // Ended before the opening quote: once the window is in, such a prefix is a refusal, not a wait.
  if (!start.found && !(start.ended && start.at != 0)) return false;
  return !find_thumbnail_value(bytes);
}

// Whitespace is dropped first, so wrapped text decodes, and padding is optional. A backslash has
// no base64 value, so text with JSON escapes is refused.
std::optional<std::vector<std::uint8_t>> decode_thumbnail_base64(std::span<const std::uint8_t> text) {
  std::vector<std::uint8_t> symbols;
  symbols.reserve(text.size());
  for (auto b : text) {
    if (!is_space(b)) symbols.push_back(b);
  }
  if (symbols.size() >= 2 && symbols[symbols.size() - 1] == '=' && symbols[symbols.size() - 2] == '=') {
    symbols.resize(symbols.size() - 2);
  } else if (!symbols.empty() && symbols.back() == '=') {
    symbols.pop_back();
  }
  // One symbol left over carries 6 bits, too few for a byte.
  if (symbols.size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(symbols.size() / 4 * 3 + 2);
  for (std::size_t i = 0; i < symbols.size(); i += 4) {
    const std::size_t count = std::min<std::size_t>(4, symbols.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < count; ++k) {
      int s = base64_symbol(symbols[i + k]);
      if (s < 0) return std::nullopt;
      // The first symbol takes the top 6 of 24 bits. "TWFu" has the values 19, 22, 5, 46, which
      // make 0x4D616E, the bytes of "Man".
      v |= static_cast<std::uint32_t>(s) << (18 - 6 * k);
    }
    // Two symbols give one byte, three give two, four give three; leftover low bits are ignored.
    for (std::size_t k = 0; k + 1 < count; ++k) out.push_back(static_cast<std::uint8_t>(v >> (16 - 8 * k)));
  }
  return out;
}

// Returns RGBA whatever the accepted PNG type. The libpng structures are freed here on success and
// failure alike, since run_png_decode catches the jump itself and returns normally.
std::optional<PreviewImage> decode_preview_png(std::span<const std::uint8_t> bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  // No single chunk (compressed text, ICC profile...) may take more than the decoding limit either.
  png_set_chunk_malloc_max(png, kPngMemoryLimit);
  // libpng keeps a pointer to this object, so it must outlive the decode.
  PngSource source{bytes, 0};
  png_set_read_fn(png, &source, read_from_source);
  PngDecode decoded;
  const bool ok = run_png_decode(png, info, decoded);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::nullopt;

  PreviewImage image;
  image.width = decoded.width;
  image.height = decoded.height;
  const std::size_t count = std::size_t{decoded.width} * decoded.height;
  if (decoded.color_type == PNG_COLOR_TYPE_RGBA) {
    decoded.pixels.resize(count * 4);
    image.rgba = std::move(decoded.pixels);
  } else {
    // RGB pixels are spread from 3 to 4 bytes each and made opaque.
    image.rgba.resize(count * 4);
    for (std::size_t k = 0; k < count; ++k) {
      std::memcpy(&image.rgba[k * 4], &decoded.pixels[k * 3], 3);
      image.rgba[k * 4 + 3] = 255;
    }
  }
  return image;
}

// Averages blocks of source pixels and never enlarges: a picture that already fits, or a cx of 0,
// comes back unchanged.
PreviewImage downscale_to_fit(PreviewImage image, std::uint32_t cx) {
  const std::uint32_t w = image.width;
  const std::uint32_t h = image.height;
  const std::uint32_t m = std::max(w, h);
  if (cx == 0 || m <= cx) return image;
  const double s = static_cast<double>(cx) / m;
  // 1000 x 500 with cx 256 becomes 256 x 128. A side that rounds to 0, as in 3000 x 1, is kept at
  // 1.
  auto side = [s](std::uint32_t v) {
    double r = std::round(v * s);
    r = std::clamp(r, 0.0, 4294967295.0);
    auto u = static_cast<std::uint32_t>(r);
    return u == 0 ? 1u : u;
  };
  const std::uint32_t nw = side(w);
  const std::uint32_t nh = side(h);
  // Half-open source range behind one output pixel, start rounded down and end rounded up, so
  // neighbours may share a pixel: 5 pixels onto 2 give [0, 3) and [2, 5).
  auto span_of = [](std::uint64_t i, std::uint64_t src, std::uint64_t dst) {
    std::uint64_t a = i * src / dst;
    std::uint64_t b = ((i + 1) * src + dst - 1) / dst;
    b = std::min(std::max(b, a + 1), src);
    return std::pair{a, b};
  };
  PreviewImage out;
  out.width = nw;
  out.height = nh;
  out.rgba.resize(std::size_t{nw} * nh * 4);
  for (std::uint32_t i = 0; i < nh; ++i) {
    auto [y0, y1] = span_of(i, h, nh);
    for (std::uint32_t j = 0; j < nw; ++j) {
      auto [x0, x1] = span_of(j, w, nw);
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (std::uint64_t y = y0; y < y1; ++y) {
        const std::uint8_t* row = image.rgba.data() + (y * w) * 4;
        for (std::uint64_t x = x0; x < x1; ++x) {
          for (int c = 0; c < 4; ++c) sum[c] += row[x * 4 + c];
        }
      }
      const auto n = static_cast<std::uint32_t>((x1 - x0) * (y1 - y0));
      std::uint8_t* px = out.rgba.data() + (std::size_t{i} * nw + j) * 4;
      // Each channel, alpha included, is averaged separately and rounded down.
      for (int c = 0; c < 4; ++c) px[c] = static_cast<std::uint8_t>(sum[c] / n);
    }
  }
  return out;
}

std::optional<PreviewImage> extract_thumbnail(std::span<const std::uint8_t> bytes, std::uint32_t cx) {
  auto range = find_thumbnail_value(bytes);
  if (!range) return std::nullopt;
  auto png = decode_thumbnail_base64(bytes.subspan(range->offset, range->length));
  if (!png) return std::nullopt;
  auto image = decode_preview_png(*png);
  if (!image) return std::nullopt;
  return downscale_to_fit(std::move(*image), cx);
}

}  // namespace vx::thumbnail
