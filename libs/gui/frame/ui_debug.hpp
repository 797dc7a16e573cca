#pragma once
// The window's debugging tool, offered while VEXTREL_UI_DEBUG is set: the widget registry of the last
// frame by id prefix, the frame counter, and the last frame shown written as a PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "control/tool_result.hpp"
#include "pennox/core/context.hpp"

namespace vx::gui {

// The last frame shown, as read back before it went to the screen (rows from the bottom, RGBA).
struct FrameCapture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads the bound framebuffer's colour into the capture.
void capture_frame(FrameCapture& capture, int width, int height);

// Writes the capture, rows from the top, as an RGB PNG; the error text when it cannot.
std::expected<void, std::string> write_capture_png(const FrameCapture& capture, const std::string& path);

// {"frame", "widgets": [{"id", "role", "label", "rect": [x0, y0, x1, y1], "hovered", "selected", "enabled"}],
//  "pixels_per_point", "pointer": [x, y], "buttons_taken"} for the widgets whose label starts with the "prefix"
// argument; "pointer" (points) and "buttons_taken" (mouse presses and releases) are what the frames so far
// took of the input, so that a driver can wait until its pointer and clicks are seen; with "png", the
// capture written there.
control::ToolResult ui_debug_answer(const pennox::Context& ctx, std::uint64_t frame, const FrameCapture& capture,
                                    const control::Json& args);

}  // namespace vx::gui
