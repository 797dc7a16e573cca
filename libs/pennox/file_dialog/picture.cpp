/*
 * Turns the bytes of PNG, JPEG, GIF, BMP and WebP files into RGBA pixels, reduced to a requested
 * longest side. read_tile_picture is the widest entry: a reader registered for the end of the name
 * takes the file, otherwise read_picture_preview loads it whole and hands it to decode_picture.
 * That function judges the size from the header bytes first, so an oversized picture is refused
 * before pixel memory is reserved, then picks the decoder by signature and not by file name. The
 * table of registered readers is the only state kept between calls, and a mutex guards it.
 */
#include "pennox/file_dialog/picture.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <jpeglib.h>
#include <png.h>
#include <stb_image.h>
#include <webp/decode.h>

#include "pennox/posix/fd.hpp"

namespace vx::file_dialog {

namespace {

// A picture file bigger than this is not read at all (8192² pictures compress far below it).
constexpr off_t kMaxPictureFileBytes = off_t{256} << 20;

// No bounds check here: the caller must know that at + 1 is inside the view. The casts matter
// because a plain char of 0x80 or more may be negative and would spread its sign over the upper
// bits.
unsigned be16(std::string_view b, std::size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at) {
  return (std::uint32_t{be16(b, at)} << 16) | be16(b, at + 2);
}

unsigned le16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// Signed on purpose, so that bytes FF FF FF FF read as -1, as a BMP height with top-down rows
// needs.
std::int32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::int32_t>(le16(b, at) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}

// The minimum lengths also cover the fixed reads made later without a check: GIF sides end at byte
// 10, BMP sides at byte 26.
bool is_gif(std::string_view b) { return b.size() >= 10 && (b.starts_with("GIF87a") || b.starts_with("GIF89a")); }
bool is_bmp(std::string_view b) { return b.size() >= 26 && b.starts_with("BM"); }
bool is_webp(std::string_view b) { return b.size() >= 16 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP"; }

std::optional<PictureSize> bmp_size(std::string_view b) {
  const std::int32_t header = le32(b, 14);
  // The old OS/2 header holds 16-bit sizes; the others 32-bit ones, a negative height for rows top-down.
  if (header == 12) return PictureSize{static_cast<int>(le16(b, 18)), static_cast<int>(le16(b, 20))};
  // Header sizes of 2^31 or more have turned negative in le32 and are refused here too.
  if (header < 40) return std::nullopt;
  const std::int64_t w = le32(b, 18), h = le32(b, 22);
  // Works in 64 bits because -2147483648 has no positive counterpart in 32; it becomes 2147483648
  // and is then capped at 2147483647.
  const auto side = [](std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(v < 0 ? -v : v, 0x7FFFFFFF)); };
  return PictureSize{side(w), side(h)};
}

// GIF (its first frame) and BMP through stb_image, WebP through libwebp.
std::expected<Picture, PictureError> decode_other(std::string_view bytes, PictureSize size) {
  Picture p;
  if (is_webp(bytes)) {
    int w = 0, h = 0;
    std::uint8_t* rgba = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &w, &h);
    if (!rgba) return std::unexpected(PictureError::Undecodable);
    p.width = w;
    p.height = h;
    p.rgba.assign(rgba, rgba + static_cast<std::size_t>(w) * h * 4);
    WebPFree(rgba);
    return p;
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; channels only receives the file's own count
  // and is not used.
  stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &channels, 4);
  if (!rgba) return std::unexpected(PictureError::Undecodable);
  // The decoder reads its own header: it must agree with the one judged before.
  if (w != size.width || h != size.height) {
    stbi_image_free(rgba);
    return std::unexpected(PictureError::Undecodable);
  }
  p.width = w;
  p.height = h;
  p.rgba.assign(rgba, rgba + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(rgba);
  return p;
}

bool is_png(std::string_view b) { return b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }
bool is_jpeg(std::string_view b) {
  return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
         static_cast<unsigned char>(b[2]) == 0xFF;
}

// Walks the segments after the two-byte start marker until a frame header gives the sides. A first
// segment at 2 with length 16, for example, moves the walk to 2 + 2 + 16 = 20.
std::optional<PictureSize> jpeg_size(std::string_view b) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    const unsigned marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker's two, hence the minimum of 2 here
    // and the extra 2 in the step below.
    const unsigned length = be16(b, at + 2);
    if (length < 2) return std::nullopt;
    // C4, C8 and CC lie inside the frame range but do not start a frame: C4 and CC carry coding
    // tables, C8 is reserved.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      // A frame header stores the height before the width.
      return PictureSize{static_cast<int>(be16(b, at + 7)), static_cast<int>(be16(b, at + 5))};
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan or end before any frame header
    at += 2 + length;
  }
  return std::nullopt;
}

// Nearest-pixel reduction: the pane shows at most a few hundred points of it.
Picture fit_picture(Picture p, int fit) {
  const int side = std::max(p.width, p.height);
  // A fit of zero or less means full size, and a small picture is never enlarged.
  if (fit <= 0 || side <= fit) return p;
  // 4000 x 3000 with fit 256 gives 256 x 192. A 10000 x 10 strip would give a height of 0, which
  // the max raises to 1 so that a row remains.
  const int w = std::max(1, static_cast<int>(static_cast<long long>(p.width) * fit / side));
  const int h = std::max(1, static_cast<int>(static_cast<long long>(p.height) * fit / side));
  Picture out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    // Rounding down keeps the source row inside the picture: for 3000 rows reduced to 192, the
    // last one, 191, reads row 2984.
    const std::size_t sy = static_cast<std::size_t>(y) * p.height / h;
    for (int x = 0; x < w; ++x) {
      const std::size_t sx = static_cast<std::size_t>(x) * p.width / w;
      std::memcpy(&out.rgba[(static_cast<std::size_t>(y) * w + x) * 4], &p.rgba[(sy * p.width + sx) * 4], 4);
    }
  }
  return out;
}

std::expected<Picture, PictureError> decode_png(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::unexpected(PictureError::Undecodable);
  if (image.width > kMaxPictureSide || image.height > kMaxPictureSide || image.width == 0 || image.height == 0) {
    png_image_free(&image);
    return std::unexpected(PictureError::TooLarge);
  }
  // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it; libpng converts
  // palette, grey and 16-bit pictures to this format.
  image.format = PNG_FORMAT_RGBA;
  Picture p{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::unexpected(PictureError::Undecodable);
  }
  return p;
}

// mgr must stay the first member: libjpeg only hands back a pointer to it, and jpeg_fail casts
// that to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process. The jump
// goes back to decode_jpeg_into, whose frame is still live.
[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

// Plain C state only between setjmp and longjmp: the picture's buffer is made before the jump point.
bool decode_jpeg_into(std::string_view bytes, Picture& p) {
  jpeg_decompress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  // Set before the first library call that can fail. Any later libjpeg error lands here, so this
  // one branch releases the decompressor for all of them.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxPictureSide ||
      info.image_height > kMaxPictureSide) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Has to come after jpeg_read_header, which sets a default, and before jpeg_start_decompress,
  // which fixes the conversion.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
  // The buffer was sized from jpeg_size's reading of the header. If libjpeg found a larger frame,
  // the rows below would run past its end.
  if (p.rgba.size() < stride * info.output_height) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  p.width = static_cast<int>(info.output_width);
  p.height = static_cast<int>(info.output_height);
  while (info.output_scanline < info.output_height) {
    // The library advances output_scanline itself, so each pass points at the next row of the
    // buffer.
    JSAMPROW row = p.rgba.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<PictureSize> picture_header_size(std::string_view b) {
  if (is_png(b)) {
    // The IHDR chunk always comes first: length, "IHDR", width, height.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    const std::uint32_t w = be32(b, 16), h = be32(b, 20);
    // A side above 2147483647 would become a negative int and be reported as undecodable; capped,
    // it is reported as too large.
    const auto clamp = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 0x7FFFFFFF)); };
    return PictureSize{clamp(w), clamp(h)};
  }
  if (is_jpeg(b)) return jpeg_size(b);
  if (is_gif(b)) return PictureSize{static_cast<int>(le16(b, 6)), static_cast<int>(le16(b, 8))};
  if (is_bmp(b)) return bmp_size(b);
  if (is_webp(b)) {
    int w = 0, h = 0;
    if (!WebPGetInfo(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), &w, &h)) return std::nullopt;
    return PictureSize{w, h};
  }
  return std::nullopt;
}

std::expected<Picture, PictureError> decode_picture(std::string_view bytes, int fit) {
  const auto size = picture_header_size(bytes);
  if (!size || size->width <= 0 || size->height <= 0) return std::unexpected(PictureError::Undecodable);
  if (size->width > kMaxPictureSide || size->height > kMaxPictureSide) return std::unexpected(PictureError::TooLarge);
  if (is_png(bytes)) {
    auto p = decode_png(bytes);
    if (!p) return p;
    return fit_picture(std::move(*p), fit);
  }
  if (!is_jpeg(bytes)) {
    auto p = decode_other(bytes, *size);
    if (!p) return p;
    return fit_picture(std::move(*p), fit);
  }
  Picture p;
  p.rgba.resize(static_cast<std::size_t>(size->width) * size->height * 4);
  if (!decode_jpeg_into(bytes, p)) return std::unexpected(PictureError::Undecodable);
  // Drops the surplus when libjpeg's frame was smaller than the header size judged above, so the
  // buffer matches the sides again.
  p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
  return fit_picture(std::move(p), fit);
}

std::expected<Picture, PictureError> read_picture_preview(const std::string& path, int fit) {
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. The type is checked afterwards on the open
  // descriptor, so it is that of the file actually read.
  posix::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::unexpected(PictureError::Unreadable);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(PictureError::Unreadable);
  if (!S_ISREG(st.st_mode)) return std::unexpected(PictureError::NotRegular);
  if (st.st_size > kMaxPictureFileBytes) return std::unexpected(PictureError::TooLarge);
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    // A signal interrupted the read before any byte came: try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(PictureError::Unreadable);
    if (n == 0) break;  // shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return decode_picture(bytes, fit);
}

namespace {

struct EmbeddedReaders {
  std::mutex mutex;
  std::vector<std::pair<std::string, EmbeddedPictureReader>> readers;
};

EmbeddedReaders& embedded_readers() {
  // Built on first use, so registration works even from another file's static initialiser.
  static EmbeddedReaders readers;
  return readers;
}

bool ends_with_ignoring_case(std::string_view name, std::string_view lower_tail) {
  // The name must be longer than the tail: a file called just ".abc" does not match ".abc". The
  // tail must already be lower-case, since only the name's ASCII letters are folded.
  if (name.size() <= lower_tail.size()) return false;
  const std::string_view tail = name.substr(name.size() - lower_tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
    if (c != lower_tail[i]) return false;
  }
  return true;
}

// The reader for the name, copied out of the lock: a reader runs on a picture thread for a while.
EmbeddedPictureReader reader_for(std::string_view name) {
  EmbeddedReaders& all = embedded_readers();
  std::lock_guard lock(all.mutex);
  // The first match in registration order wins.
  for (const auto& [extension, reader] : all.readers)
    if (ends_with_ignoring_case(name, extension)) return reader;
  return {};
}

}  // namespace

// Replaces the reader held for exactly this extension; an empty reader just removes it.
void register_embedded_picture(std::string extension, EmbeddedPictureReader reader) {
  EmbeddedReaders& all = embedded_readers();
  std::lock_guard lock(all.mutex);
  // Runs before the move below, because the comparison still needs extension.
  std::erase_if(all.readers, [&](const auto& entry) { return entry.first == extension; });
  if (reader) all.readers.emplace_back(std::move(extension), std::move(reader));
}

bool has_embedded_picture(std::string_view name) {
  EmbeddedReaders& all = embedded_readers();
  std::lock_guard lock(all.mutex);
  for (const auto& entry : all.readers)
    if (ends_with_ignoring_case(name, entry.first)) return true;
  return false;
}

std::expected<Picture, PictureError> read_tile_picture(const std::string& path, int fit) {
  // A registered reader has the last word: when it yields nothing, the file is not tried as an
  // ordinary picture.
  if (const EmbeddedPictureReader reader = reader_for(path)) {
    if (auto picture = reader(path, fit)) return std::move(*picture);
    return std::unexpected(PictureError::Undecodable);
  }
  return read_picture_preview(path, fit);
}

}  // namespace vx::file_dialog
