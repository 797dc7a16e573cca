#include "tools/output_args.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc-model/records/brep_form.hpp"
#include "io/history_export.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/write_target.hpp"
#include "persist/atomic_write.hpp"
#include "record/json.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// The dispatcher has checked the range, so a number here is whole (40 or 40.0) and in range.
std::optional<std::uint64_t> count_arg(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  if (record::kind_of(*v) == record::Kind::Unsigned) return v->get<std::uint64_t>();
  const double d = v->get<double>();
  if (!(d >= 0.0) || d >= 18446744073709551616.0 || d != std::trunc(d)) return std::nullopt;
  return static_cast<std::uint64_t>(d);
}

std::uint32_t clamp_side(std::uint64_t v, std::uint64_t high) {
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v, 16, high));
}

bool inline_arg(const Json& args, const std::optional<std::string>& path) {
  return arg_bool(args, "inline").value_or(!path);
}

// The file name's extension, lower-cased, with its dot; empty when it has none.
std::string extension_of(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(name.substr(dot));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Pictures are written as PNG: a path that asks for another format is refused rather than given PNG
// bytes under a name that says otherwise.
std::optional<std::string> picture_path_error(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  const std::string ext = extension_of(*path);
  if (ext.empty() || ext == ".png") return std::nullopt;
  return fmt::format(fmt::runtime(i18n::ui("path : format d'image non pris en charge ({}), seul .png est ecrit : {}",
                                           "path: image format not supported ({}), only .png is written: {}")),
                     ext, *path);
}

// The picture's file: a name without extension gets ".png", as a document's gets ".vxtl".
std::optional<std::string> picture_file(std::optional<std::string> path) {
  if (path && !path->empty() && path->back() != '/' && extension_of(*path).empty()) {
    const auto slash = path->find_last_of('/');
    const std::string_view name = std::string_view(*path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name != "." && name != "..") *path += ".png";
  }
  return path;
}

}  // namespace

Read<ScreenshotArgs> read_screenshot_args(const Json& args) {
  ScreenshotArgs out;
  // The dispatcher refuses sides outside 16..4096; the bounds here only guard other callers.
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
  out.path = picture_file(arg_str(args, "path"));
  if (auto error = picture_path_error(out.path)) return Fail(std::move(*error));
  out.inline_png = inline_arg(args, out.path);
  return out;
}

Read<RenderImageArgs> read_render_image_args(const Json& args, const doc::RenderSettings& settings) {
  // The given sides were checked against their range before the call came here; only a side made from
  // the other one (4:3) or from the document's settings is brought within it.
  auto w = count_arg(args, "width"), h = count_arg(args, "height");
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
  out.path = picture_file(arg_str(args, "path"));
  if (auto error = picture_path_error(out.path)) return Fail(std::move(*error));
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
  // A SolidWorks macro is one .swb file, a Fusion 360 script a folder: the name chooses when no target
  // does, and a target that the name contradicts is refused.
  const bool macro_name = extension_of(*path) == ".swb";
  // A .swp name is SolidWorks' binary macro project, which this export does not write: neither a Fusion
  // folder named otherwise nor a text macro under that name is what was asked for.
  if (extension_of(*path) == ".swp")
    return Fail(fmt::format(
        fmt::runtime(i18n::ui("path : {} est le nom d'un projet de macro SolidWorks (.swp), que cet export n'ecrit pas : "
                              "la macro SolidWorks s'ecrit en .swb",
                              "path: {} names a SolidWorks macro project (.swp), which this export does not write: the "
                              "SolidWorks macro is written as .swb")),
        *path));
  if (!target && macro_name) return CadScriptArgs{*path, CadScriptTarget::SolidWorks};
  auto solidworks = io::cad_script_target(target ? &*target : nullptr);
  if (!solidworks) return Fail(solidworks.error());
  if (macro_name && !*solidworks)
    return Fail(fmt::format(
        fmt::runtime(i18n::ui("path : {} est le nom d'une macro SolidWorks, la cible {} ecrit un dossier de script",
                              "path: {} names a SolidWorks macro, the target {} writes a script folder")),
        *path, *target));
  return CadScriptArgs{*path, *solidworks ? CadScriptTarget::SolidWorks : CadScriptTarget::Fusion360};
}

Read<Json> cad_script_answer(const std::optional<app::StatusReport>& message, std::string_view path) {
  if (!message) return Json::object({{"path", std::string(path)}});
  if (message->kind == app::StatusKind::Warn || message->kind == app::StatusKind::Critical) return Fail(message->text);
  return Json::object({{"written", message->text}});
}

}  // namespace vx::tools
