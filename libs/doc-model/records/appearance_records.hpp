#pragma once
// Render appearances of a part, its bodies and faces, and the settings of the photoreal render.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

using Rgb = std::array<float, 3>;

enum class Finish { Matte, Plastic, Metal, Glass, Emissive, Wood };

// A texture of the material library laid on an appearance.
struct AppearanceTexture {
  std::string file;
  std::string material;  // the library material it was taken from
  float size = 0.0f;     // side length of the pattern
  bool operator==(const AppearanceTexture&) const = default;
};

struct Appearance {
  std::string name;
  Finish finish = Finish::Matte;
  Rgb color{};
  float roughness = 0.0f;
  float emission = 0.0f;
  std::optional<AppearanceTexture> texture;
  bool operator==(const Appearance&) const = default;
};

namespace appearance_target {
struct Body {
  BodyId value;
  bool operator==(const Body&) const = default;
};
struct Face {
  FaceRef value;
  bool operator==(const Face&) const = default;
};
}  // namespace appearance_target
using AppearanceTarget = std::variant<appearance_target::Body, appearance_target::Face>;

struct AppearanceOverride {
  AppearanceTarget target;
  Appearance appearance;
  bool operator==(const AppearanceOverride&) const = default;
};

enum class RenderEnvironment { Studio, Outdoor, Overcast, Neutral, Dark };

namespace render_background {
struct Environment {
  bool operator==(const Environment&) const = default;
};
struct Color {
  Rgb value{};
  bool operator==(const Color&) const = default;
};
}  // namespace render_background
using RenderBackground = std::variant<render_background::Environment, render_background::Color>;

struct RenderSettings {
  RenderEnvironment environment = RenderEnvironment::Studio;
  float brightness = 1.0f;
  float rotation = 0.0f;
  RenderBackground background;
  bool ground = true;
  float reflection = 0.2f;
  float exposure = 0.0f;
  bool depth_of_field = false;
  float aperture = 1.0f;
  std::uint32_t width = 1920;  // pixels
  std::uint32_t height = 1080;
  std::uint32_t passes = 256;
  bool transparent = false;  // transparent background of the saved image
  bool operator==(const RenderSettings&) const = default;
};

}  // namespace vx::doc

VX_UNIT_ENUM(vx::doc::Finish, Matte, Plastic, Metal, Glass, Emissive, Wood)
VX_RECORD(vx::doc::AppearanceTexture, VX_F(file), VX_F(material), VX_F(size))
VX_RECORD(vx::doc::Appearance, VX_F(name), VX_F(finish), VX_F(color), VX_F(roughness, vx::record::def()),
          VX_F(emission, vx::record::def()), VX_F(texture, vx::record::def(), vx::record::skip_if_none()))
VX_ENUM(vx::doc::AppearanceTarget, VX_NEWTYPE(vx::doc::appearance_target::Body, value),
        VX_NEWTYPE(vx::doc::appearance_target::Face, value))
VX_RECORD(vx::doc::AppearanceOverride, VX_F(target), VX_F(appearance))
VX_UNIT_ENUM(vx::doc::RenderEnvironment, Studio, Outdoor, Overcast, Neutral, Dark)
VX_ENUM(vx::doc::RenderBackground, VX_UNIT(vx::doc::render_background::Environment),
        VX_NEWTYPE(vx::doc::render_background::Color, value))
VX_RECORD(vx::doc::RenderSettings, VX_F(environment, vx::record::def()), VX_F(brightness, vx::record::def()),
          VX_F(rotation, vx::record::def()), VX_F(background, vx::record::def()), VX_F(ground, vx::record::def()),
          VX_F(reflection, vx::record::def()), VX_F(exposure, vx::record::def()),
          VX_F(depth_of_field, vx::record::def()), VX_F(aperture, vx::record::def()), VX_F(width, vx::record::def()),
          VX_F(height, vx::record::def()), VX_F(passes, vx::record::def()), VX_F(transparent, vx::record::def()))

// Compiled once, in appearance_records.cpp.
VX_RECORD_EXTERN(vx::doc::AppearanceTexture)
VX_RECORD_EXTERN(vx::doc::Appearance)
VX_RECORD_EXTERN(vx::doc::AppearanceTarget)
VX_RECORD_EXTERN(vx::doc::AppearanceOverride)
VX_RECORD_EXTERN(vx::doc::RenderBackground)
VX_RECORD_EXTERN(vx::doc::RenderSettings)
