#include "io/drawing/drawing_import.hpp"

#include <fstream>

#include <fmt/format.h>
#include <system_error>

#include "expr/chars.hpp"
#include "io/drawing/dxf_reader.hpp"
#include "io/drawing/svg_reader.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/atomic_write.hpp"

namespace vx::io {

namespace {

namespace pc = kernel::traits::profile;

// The text after the last "." of the file name; none for "name", ".name" and "..".
std::string extension_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..") return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Invalid UTF-8 sequences become U+FFFD, so that no reader ever sees a malformed text.
std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out += bytes[i++];
      continue;
    }
    const std::size_t from = i;
    if (expr::detail::next_char(bytes, i) == 0xFFFD)
      out += "\xEF\xBF\xBD";
    else
      out.append(bytes.substr(from, i - from));
  }
  return out;
}

}  // namespace

std::uint32_t layer_index(std::vector<std::string>& layers, std::string_view name) {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i] == name) return static_cast<std::uint32_t>(i);
  layers.emplace_back(name);
  return static_cast<std::uint32_t>(layers.size() - 1);
}

ProfileCurve scale_profile_curve(const ProfileCurve& curve, double f) {
  const auto s = [f](Point2 p) { return Point2{p.x * f, p.y * f}; };
  return std::visit(
      [&](const auto& c) -> ProfileCurve {
        using T = std::decay_t<decltype(c)>;
        T out = c;
        if constexpr (std::is_same_v<T, pc::Line>) {
          out.start = s(c.start);
          out.end = s(c.end);
        } else if constexpr (std::is_same_v<T, pc::Arc>) {
          out.start = s(c.start);
          out.mid = s(c.mid);
          out.end = s(c.end);
        } else if constexpr (std::is_same_v<T, pc::Circle>) {
          out.centre = s(c.centre);
          out.radius = c.radius * f;
        } else if constexpr (std::is_same_v<T, pc::Ellipse>) {
          out.centre = s(c.centre);
          out.major = s(c.major);
          out.minor = c.minor * f;
        } else {
          for (Point2& p : out.points) p = s(p);
        }
        return out;
      },
      curve);
}

std::vector<ProfileCurve> curves_on_layers(const std::vector<std::pair<std::uint32_t, ProfileCurve>>& curves,
                                           const std::vector<bool>& switches, double factor) {
  std::vector<ProfileCurve> out;
  for (const auto& [layer, curve] : curves)
    if (layer >= switches.size() || switches[layer]) out.push_back(scale_profile_curve(curve, factor));
  return out;
}

std::expected<DrawingImport, std::string> import_drawing(const std::filesystem::path& path) {
  // The file is read before its extension is looked at: a missing file reports that first. A file
  // too large to be a drawing is refused before it is read into memory.
  std::error_code size_error;
  if (const auto size = std::filesystem::file_size(path, size_error); !size_error && size > max_drawing_file_bytes)
    return std::unexpected(fmt::format(fmt::runtime(i18n::model("fichier trop volumineux ({} octets, limite {})",
                                                                "file too large ({} bytes, limit {})")),
                                       size, max_drawing_file_bytes));
  auto bytes = persist::read_file(path);
  if (!bytes) return std::unexpected(bytes.error().message());
  const std::string ext = extension_of(path);
  std::expected<DrawingImport, std::string> result;
  if (ext == "dxf")
    result = read_dxf_drawing(utf8_lossy(*bytes));
  else if (ext == "svg")
    result = read_svg_drawing(*bytes);
  else
    return std::unexpected(std::string(
        i18n::model("format de dessin non reconnu (DXF ou SVG)", "unknown drawing format (DXF or SVG)")));
  if (!result) return result;
  if (result->curves.empty())
    return std::unexpected(std::string(i18n::model("aucune courbe dans le dessin", "no curve in the drawing")));
  return result;
}

}  // namespace vx::io
