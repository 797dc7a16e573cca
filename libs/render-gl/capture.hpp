#pragma once
// One draw record rendered into a colour and a depth target of its own and read back, with the same
// prepare and paint steps as a window frame.
#include <array>
#include <cstdint>
#include <expected>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "render-gl/mesh_renderer.hpp"

namespace vx::render_gl {

struct OffscreenImage {
  std::vector<std::uint8_t> pixels;  // width x height x 4, RGBA8, rows from the top
  std::vector<float> depth_values;   // width x height in 0..1, 1 where nothing was drawn
};

// What is read back: nothing (the work is still waited for), the colours, or the depths too.
enum class ReadBack : std::uint8_t { None, Colour, ColourAndDepth };

// On the context current on this thread; the bindings found are restored. Width and height at least
// 1. A failed wait or read-back is an error ("la capture a echoue" / "the capture failed"); a list not
// read back is empty.
std::expected<OffscreenImage, i18n::TextPair> capture_offscreen(MeshRenderer& renderer,
                                                                 const render::ViewportDrawData& data,
                                                                 std::uint32_t width, std::uint32_t height,
                                                                 std::array<double, 4> clear, ReadBack read_back);

i18n::TextPair capture_failed();

}  // namespace vx::render_gl
