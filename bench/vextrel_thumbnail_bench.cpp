// Extracting a .vxtl preview (key search, base64, PNG decode, box downscale from 512 to 256 px) beside
// libpng's simplified decode of the same PNG to RGBA, in the same run: the extraction's own cost is the
// difference.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "extract.hpp"
#include "ratios.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kSide = 512;

Bytes preview_png() {
  // libpng expects the structure zeroed, with the version set, before use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Unsigned arithmetic wraps, as this generator needs. The picture takes the top three bits, a
    // noise of 0 to 7, added to a ramp over column plus row.
    seed = seed * 1664525u + 1013904223u;
    // A smooth picture with a little noise, as a rendered part is.
    pixels[i] = static_cast<std::uint8_t>((i / 4 % kSide + i / 4 / kSide) / 4 + (seed >> 29));
  }
  png_alloc_size_t size = 0;
  // With a null buffer libpng just reports the size needed; the second call then writes into a
  // buffer of that size.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  // Trims the buffer to the bytes really written.
  out.resize(size);
  return out;
}

std::string base64(const Bytes& bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 because size() - 2 would wrap around for input shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    // Takes six bits at a time from the top, at shifts 18, 12, 6 and 0: the bytes 77, 97, 110
    // become "TWFu".
    for (int k = 0; k < 4; ++k) out += a[(v >> (18 - 6 * k)) & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    // One or two bytes remain, padded with zero bits: 77 alone gives "TQ==", and 77, 97 give
    // "TWE=".
    std::uint32_t v = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += left == 2 ? a[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Both benchmarks use this one PNG, so the difference in their times is not due to the picture.
const Bytes& png_bytes() {
  static const Bytes png = preview_png();
  return png;
}

const Bytes& document_bytes() {
  static const Bytes doc = [] {
    const std::string text = "{\n  \"format\": \"vextrel\",\n  \"schema_version\": 2,\n  \"application\": \"Vextrel\",\n"
                             "  \"thumbnail\": \"" + base64(png_bytes()) + "\",\n  \"document\": {}\n}\n";
    return Bytes(text.begin(), text.end());
  }();
  return doc;
}

void BM_extract_thumbnail(benchmark::State& state) {
  const Bytes& doc = document_bytes();
  for (auto _ : state) {
    auto image = vx::thumbnail::extract_thumbnail(doc, 256);
    if (!image || image->width != 256) state.SkipWithError("extraction failed");
    benchmark::DoNotOptimize(image);
  }
  // Counts the whole JSON text, whose base64 is a third larger than the PNG; the decode counts PNG
  // bytes, so compare times, not byte rates.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_extract_thumbnail)->Unit(benchmark::kMillisecond);

void BM_libpng_decode(benchmark::State& state) {
  const Bytes& png = png_bytes();
  // Allocated once outside the loop, so the decode is timed without it.
  std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) state.SkipWithError("decode failed");
    // Set after the begin call, which fills in the file's own format; the finish call converts to
    // the one set here.
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * png.size()));
}
BENCHMARK(BM_libpng_decode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // These names must match the functions registered above.
  return vx::bench::run_with_ratios(argc, argv, {
      {"BM_extract_thumbnail", "BM_libpng_decode"},
  });
}
