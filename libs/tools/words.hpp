#pragma once
// The short words of the view, export, drawing and mate arguments, the camera object of set_view and
// screenshot, and the sheet point reader of the drawing tools. Their texts are French only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "render/viewport.hpp"
#include "tools/args.hpp"

namespace vx::tools {

enum class StandardView : std::uint8_t { Iso, Top, Front, Right, Bottom, Back, Left };
using render::DisplayMode;
enum class ExportFormat : std::uint8_t { Step, StepAp242, Iges, Stl, Gltf };

// The members of the view camera that the control tools set (angles in radians).
struct CameraState {
  std::array<float, 3> target{};
  float yaw = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  float distance = 1.0f;
  bool operator==(const CameraState&) const = default;
};

Read<StandardView> parse_standard_view(std::string_view word);
Read<DisplayMode> parse_display_mode(std::string_view word);
// Reads yaw, pitch (degrees), distance and target in that order; what was read before a failure stays.
std::optional<std::string> read_camera_args(const Json& camera, CameraState& state);
// The `format` word when it is a string, else the extension of the lower-cased path.
Read<ExportFormat> export_format(const Json& args, std::string_view path);
Read<doc::MateKind> parse_mate_kind(std::string_view word, std::optional<double> value);

Read<doc::ViewOrientation> view_orientation_from_name(std::string_view name);
Read<doc::DimKind> dim_kind_from_name(std::string_view name);
// A sheet point [x, y]; absent or null gives none.
Read<std::optional<std::array<double, 2>>> point_arg(const Json* value, std::string_view name);

}  // namespace vx::tools
