// Feeds arbitrary bytes to the DXF and SVG drawing readers (the first byte chooses): whatever the
// file, reading must end with curves or an error, never a crash, a hang or a leak, and every curve's
// layer must name one of the listed layers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "io/drawing/dxf_reader.hpp"
#include "io/drawing/svg_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool dxf = (data[0] & 1) == 0;
  const auto read = dxf ? vx::io::read_dxf_drawing(bytes) : vx::io::read_svg_drawing(bytes);
  if (!read) {
    if (read.error().empty()) {
      std::fprintf(stderr, "an error without a text\n");
      std::abort();
    }
    return 0;
  }
  std::vector<bool> used(read->layers.size(), false);
  for (const auto& [layer, curve] : read->curves) {
    if (layer >= read->layers.size()) {
      std::fprintf(stderr, "layer %u of %zu\n", layer, read->layers.size());
      std::abort();
    }
    used[layer] = true;
  }
  // A DXF lists only the layers that hold a curve.
  if (dxf)
    for (bool u : used)
      if (!u) {
        std::fprintf(stderr, "a DXF layer without a curve\n");
        std::abort();
      }
  return 0;
}
