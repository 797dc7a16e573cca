#pragma once
// DXF and SVG drawings read into sketch curves: the curves in drawing units with the layer each lies
// on, the layer names and the length of one unit. The sketch workspace picks the layers, the unit and
// a scale, and places the curves that `curves_on_layers` gives back.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/traits/curves.hpp"

namespace vx::io {

using kernel::traits::Point2;
using kernel::traits::ProfileCurve;

struct DrawingImport {
  std::vector<std::pair<std::uint32_t, ProfileCurve>> curves;  // (layer index, curve), in file order
  std::vector<std::string> layers;
  double unit_to_mm = 1.0;  // millimetres per drawing unit
  // What the file draws by reference and the reader does not expand (DXF block references, SVG use
  // elements), in the model language, so that a drawing left without a curve says why.
  std::string unread;
  // What the curves read may lack (a DXF that ends inside its ENTITIES section, as a cut file does), in the
  // model language, said when they are inserted; empty when nothing is known missing.
  std::string cut;
};

// Reads a .dxf or .svg file (the extension in any letter case). Errors are texts in the model
// language of the moment: the system's text when the file cannot be read, an unknown format, a
// reader's error, or a drawing without any curve.
std::expected<DrawingImport, std::string> import_drawing(const std::filesystem::path& path);

// The curves of the layers switched on (a layer past the end of the switches counts as on), each
// scaled by `factor`.
std::vector<ProfileCurve> curves_on_layers(const std::vector<std::pair<std::uint32_t, ProfileCurve>>& curves,
                                           const std::vector<bool>& switches, double factor);

// Every point, the circle and ellipse radii and the ellipse's axis vector times `factor`; weights,
// knots, degree and flags unchanged.
ProfileCurve scale_profile_curve(const ProfileCurve& curve, double factor);

// The position of a name in the layer list, appended when new.
std::uint32_t layer_index(std::vector<std::string>& layers, std::string_view name);

// Limits that keep a hostile file from taking the machine: beyond them reading stops with an error.
inline constexpr std::size_t max_drawing_curves = 2'000'000;
inline constexpr std::size_t max_polyline_vertices = 1'000'000;
inline constexpr std::uintmax_t max_drawing_file_bytes = 512ull << 20;
// The largest coordinate or radius a drawing's curve may reach, in millimetres (a kilometre, as for an
// STL corner): beyond it, or not finite, the drawing is refused before any curve enters a sketch.
inline constexpr double max_drawing_coordinate_mm = 1e6;

}  // namespace vx::io
