#include "tools/output_args.hpp"

#include <algorithm>

#include "doc-model/records/brep_form.hpp"
#include "io/history_export.hpp"
#include "pennox/posix/write_target.hpp"
#include "persist/atomic_write.hpp"
#include "record/json.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

std::optional<std::uint64_t> count_arg(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v || record::kind_of(*v) != record::Kind::Unsigned) return std::nullopt;
  return v->get<std::uint64_t>();
}

std::uint32_t clamp_side(std::uint64_t v, std::uint64_t high) {
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v, 16, high));
}

bool inline_arg(const Json& args, const std::optional<std::string>& path) {
  return arg_bool(args, "inline").value_or(!path);
}

}  // namespace

Read<ScreenshotArgs> read_screenshot_args(const Json& args) {
  ScreenshotArgs out;
  if (auto w = count_arg(args, "width")) out.width = clamp_side(*w, 4096);
  if (auto h = count_arg(args, "height")) out.height = clamp_side(*h, 4096);
  if (const Json* camera = arg_value(args, "camera")) out.camera = *camera;
  const std::string view = arg_str(args, "view").value_or(out.camera ? "current" : "iso");
  if (view != "current") {
    auto v = parse_standard_view(view);
    if (!v) return Fail(v.error());
    out.view = *v;
  }
  if (auto word = arg_str(args, "display")) {
    auto d = parse_display_mode(*word);
    if (!d) return Fail(d.error());
    out.display = *d;
  }
  out.path = arg_str(args, "path");
  out.inline_png = inline_arg(args, out.path);
  return out;
}

Read<RenderImageArgs> read_render_image_args(const Json& args, const doc::RenderSettings& settings) {
  // Beyond this every side ends at the upper limit anyway; it keeps the 4:3 products in range.
  constexpr std::uint64_t kLarge = 1ull << 32;
  auto w = count_arg(args, "width"), h = count_arg(args, "height");
  if (w) w = std::min(*w, kLarge);
  if (h) h = std::min(*h, kLarge);
  std::uint64_t width = settings.width, height = settings.height;
  if (w && h) {
    width = *w;
    height = *h;
  } else if (w) {
    width = *w;
    height = *w * 3 / 4;
  } else if (h) {
    height = *h;
    width = *h * 4 / 3;
  }
  RenderImageArgs out;
  out.width = clamp_side(width, 4000);
  out.height = clamp_side(height, 4000);
  out.passes = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>(count_arg(args, "passes").value_or(settings.passes), 1, 20000));
  if (auto view = arg_str(args, "view"); view && *view != "current") {
    auto v = parse_standard_view(*view);
    if (!v) return Fail(v.error());
    out.view = *v;
  }
  out.path = arg_str(args, "path");
  out.inline_png = inline_arg(args, out.path);
  return out;
}

std::optional<std::string> write_picture_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  auto written = persist::write_file_atomically(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
  if (!written) return posix::write_error_text(path, written.error());
  return std::nullopt;
}

Json picture_answer(std::uint32_t width, std::uint32_t height, const std::optional<std::string>& written,
                    std::string_view png, bool inline_png) {
  Json r = Json::object();
  r["width"] = record::num_u(width);
  r["height"] = record::num_u(height);
  if (written) r["path"] = *written;
  if (inline_png) r["png_base64"] = doc::encode_base64(png);
  return r;
}

Read<CadScriptArgs> read_cad_script_args(const Json& args) {
  auto path = arg_str(args, "path");
  if (!path) return Fail(missing_argument_error("path"));
  const auto target = arg_str(args, "target");
  auto solidworks = io::cad_script_target(target ? &*target : nullptr);
  if (!solidworks) return Fail(solidworks.error());
  return CadScriptArgs{*path, *solidworks ? CadScriptTarget::SolidWorks : CadScriptTarget::Fusion360};
}

Read<Json> cad_script_answer(const std::optional<app::StatusReport>& message, std::string_view path) {
  if (!message) return Json::object({{"path", std::string(path)}});
  if (message->kind == app::StatusKind::Warn || message->kind == app::StatusKind::Critical) return Fail(message->text);
  return Json::object({{"written", message->text}});
}

}  // namespace vx::tools
