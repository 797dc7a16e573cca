#pragma once
// What the tools that write pictures and scripts read and answer: the screenshot's size, view, display
// and camera; render_image's size rule and sample count; the PNG answer; the CAD script's path and
// target, and its answer from the status message the export left.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/status.hpp"
#include "doc-model/records/appearance_records.hpp"
#include "tools/words.hpp"

namespace vx::tools {

struct ScreenshotArgs {
  std::uint32_t width = 1024;
  std::uint32_t height = 768;
  std::optional<Json> camera;
  std::optional<StandardView> view;  // none: the current direction
  std::optional<DisplayMode> display;
  std::optional<std::string> path;
  bool inline_png = true;
};
// Sides clamped to 16..4096; the view is iso unless a camera is given.
Read<ScreenshotArgs> read_screenshot_args(const Json& args);

struct RenderImageArgs {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t passes = 1;
  std::optional<StandardView> view;  // none: the current camera
  std::optional<std::string> path;
  bool inline_png = true;
};
// One side alone gives the other at 4:3; neither gives the document's. Sides 16..4000, passes 1..20000.
Read<RenderImageArgs> read_render_image_args(const Json& args, const doc::RenderSettings& settings);

// {"width", "height"} with "path" when the file was written and "png_base64" when inline.
Json picture_answer(std::uint32_t width, std::uint32_t height, const std::optional<std::string>& written,
                    std::string_view png, bool inline_png);

// Whole or not at all, through a link to the file it names; a target that is not a regular file is
// refused. The error text names the path.
std::optional<std::string> write_picture_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

enum class CadScriptTarget : std::uint8_t { SolidWorks, Fusion360 };
struct CadScriptArgs {
  std::string path;
  CadScriptTarget target = CadScriptTarget::Fusion360;
};
Read<CadScriptArgs> read_cad_script_args(const Json& args);
// No message: {"path"}; a warning or a critical message is the error; any other {"written": text}.
Read<Json> cad_script_answer(const std::optional<app::StatusReport>& message, std::string_view path);

}  // namespace vx::tools
