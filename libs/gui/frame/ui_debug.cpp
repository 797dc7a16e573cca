#include "gui/frame/ui_debug.hpp"

#include <GL/gl.h>
#include <png.h>

namespace vx::gui {

void capture_frame(FrameCapture& capture, int width, int height) {
  capture.width = width;
  capture.height = height;
  capture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, capture.rgba.data());
}

std::expected<void, std::string> write_capture_png(const FrameCapture& capture, const std::string& path) {
  if (capture.width <= 0 || capture.height <= 0) return std::unexpected("no frame shown yet");
  // Opaque RGB: the window's alpha says nothing about what the screen shows.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(capture.width) * capture.height * 3);
  for (int y = 0; y < capture.height; ++y) {
    const std::uint8_t* from = capture.rgba.data() + static_cast<std::size_t>(capture.height - 1 - y) * capture.width * 4;
    std::uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * capture.width * 3;
    for (int x = 0; x < capture.width; ++x)
      for (int c = 0; c < 3; ++c) to[x * 3 + c] = from[x * 4 + c];
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(capture.width);
  image.height = static_cast<png_uint_32>(capture.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
    return std::unexpected(std::string(path) + " : " + image.message);
  return {};
}

control::ToolResult ui_debug_answer(const pennox::Context& ctx, std::uint64_t frame, const FrameCapture& capture,
                                    const control::Json& args) {
  std::string prefix;
  if (args.is_object() && args.contains("prefix") && args["prefix"].is_string()) prefix = args["prefix"].get<std::string>();
  control::Json widgets = control::Json::array();
  for (const pennox::WidgetInfo& w : ctx.widgets()) {
    if (!w.label.starts_with(prefix)) continue;
    widgets.push_back({{"id", w.id},
                       {"role", w.role},
                       {"label", w.label},
                       {"rect", {w.rect.x0, w.rect.y0, w.rect.x1, w.rect.y1}},
                       {"hovered", w.hovered},
                       {"selected", w.selected},
                       {"enabled", w.enabled}});
  }
  // The answer comes between frames: the pointer and the button count are what the frames so far took.
  const pennox::Vec2 pointer = ctx.input().pointer_taken();
  control::Json answer = {{"frame", frame},
                          {"widgets", std::move(widgets)},
                          {"pixels_per_point", ctx.pixels_per_point()},
                          {"pointer", {pointer.x, pointer.y}},
                          {"buttons_taken", ctx.input().buttons_taken()}};
  // What will wake the window after the frame this answer brings: frames owed to input, and the next
  // deadline (a status message's end, a timer), none when only input or a call can.
  const auto now = pennox::RepaintScheduler::Clock::now();
  const auto next = ctx.repaint().next_deadline_after(now);
  answer["frames_owed"] = ctx.repaint().frames_owed();
  answer["next_deadline_ms"] =
      next ? control::Json(std::chrono::duration<double, std::milli>(*next - now).count()) : control::Json();
  if (args.is_object() && args.contains("png") && args["png"].is_string()) {
    const std::string path = args["png"].get<std::string>();
    if (auto written = write_capture_png(capture, path); !written) return std::unexpected(written.error());
    answer["png"] = path;
  }
  return answer;
}

}  // namespace vx::gui
