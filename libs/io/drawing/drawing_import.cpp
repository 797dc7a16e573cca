/*
 * Reads a drawing file into sketch curves and hands them on by layer and scale. import_drawing
 * checks the size, loads the bytes, picks the DXF or SVG reader by extension, then refuses the
 * whole result if any curve leaves the allowed range or if there is none. Curves stay in drawing
 * units with their layer index; curves_on_layers later filters and scales copies of them through
 * scale_profile_curve.
 */
#include "io/drawing/drawing_import.hpp"

#include <cmath>
#include <fstream>
#include <optional>
#include <variant>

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
  // A leading dot marks a hidden file and not an extension, so ".svg" gives nothing. The test for
  // ".." is separate because its last dot is at position 1.
  if (dot == std::string::npos || dot == 0 || name == "..") return {};
  std::string ext = name.substr(dot + 1);
  // Only ASCII letters are lowered, so the result does not depend on the locale: "plan.v2.DXF"
  // gives "dxf".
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
    // next_char moves i past the sequence it decodes, so from marks where a valid one starts and
    // its bytes are copied unchanged.
    const std::size_t from = i;
    if (expr::detail::next_char(bytes, i) == 0xFFFD)
      out += "\xEF\xBF\xBD";
    else
      out.append(bytes.substr(from, i - from));
  }
  return out;
}

// The first coordinate or radius of the curve, in millimetres, that is not finite or lies beyond
// max_drawing_coordinate_mm.
std::optional<double> out_of_bound(const ProfileCurve& curve, double unit_to_mm) {
  std::optional<double> found;
  const auto check = [&](double v) {
    const double mm = v * unit_to_mm;
    // The negated comparison also catches NaN, for which every ordered comparison is false; a
    // plain "greater than" would let it through. At 25.4 mm per unit, a coordinate of 50000
    // becomes 1270000 mm and is reported.
    if (!found && !(std::abs(mm) <= max_drawing_coordinate_mm)) found = mm;
  };
  const auto point = [&](Point2 p) { check(p.x), check(p.y); };
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, pc::Line>) {
          point(c.start), point(c.end);
        } else if constexpr (std::is_same_v<T, pc::Arc>) {
          point(c.start), point(c.mid), point(c.end);
        } else if constexpr (std::is_same_v<T, pc::Circle>) {
          point(c.centre), check(c.radius);
        } else if constexpr (std::is_same_v<T, pc::Ellipse>) {
          // major is a vector from the centre, checked by its own components and not as a
          // position; minor is a plain length.
          point(c.centre), point(c.major), check(c.minor);
        } else {
          for (const Point2& p : c.points) point(p);
        }
      },
      curve);
  return found;
}

}  // namespace

// Names are only appended, so indexes already stored with curves stay valid as the list grows.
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
        // Starting from a full copy keeps whatever the branches do not touch, such as a spline's
        // weights and knots.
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
          // Scaling is about the drawing's origin, so the centre moves while the axis vector and
          // the minor radius change only in length.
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
  // Curves keep their order. With switches {true, false}, layer 1 is dropped and layer 5, which
  // has no switch, is kept.
  for (const auto& [layer, curve] : curves)
    if (layer >= switches.size() || switches[layer]) out.push_back(scale_profile_curve(curve, factor));
  return out;
}

std::expected<DrawingImport, std::string> import_drawing(const std::filesystem::path& path) {
  // The file is read before its extension is looked at: a missing file reports that first. A file
  // too large to be a drawing is refused before it is read into memory.
  std::error_code size_error;
  // A failure to get the size is not reported here; the read that follows then gives its own
  // error.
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
  // The bound is in millimetres, so it can be tested only once the reader has set unit_to_mm. One
  // bad curve refuses the whole drawing, and messages count curves from 1.
  for (std::size_t k = 0; k < result->curves.size(); ++k)
    if (const auto mm = out_of_bound(result->curves[k].second, result->unit_to_mm)) {
      if (!std::isfinite(*mm))
        return std::unexpected(fmt::format(
            fmt::runtime(i18n::model("courbe {} du dessin : une coordonnee n'est pas un nombre fini",
                                     "curve {} of the drawing: a coordinate is not a finite number")),
            k + 1));
      // The text is chosen by language at run time, which is why fmt::runtime is needed. The
      // compiler cannot check the placeholders, so both languages must take the same arguments in
      // the same order.
      return std::unexpected(fmt::format(
          fmt::runtime(i18n::model("courbe {} du dessin : {:g} mm depasse la limite du modele (+/-{:g} mm)",
                                   "curve {} of the drawing: {:g} mm is beyond the model's bound (+/-{:g} mm)")),
          k + 1, *mm, max_drawing_coordinate_mm));
    }
  // When nothing was read, the reader's list of skipped references is added, so the user learns
  // why a drawing that looks full came out empty.
  if (result->curves.empty()) {
    std::string text(i18n::model("aucune courbe dans le dessin", "no curve in the drawing"));
    if (!result->unread.empty()) {
      text += i18n::model(" : ", ": ");
      text += result->unread;
    }
    return std::unexpected(std::move(text));
  }
  return result;
}

}  // namespace vx::io
