#pragma once
// What the Realistic mode renders, as one immutable record shared by handle: materials and their
// texture sets, the sky by elevation, the lights, the background, exposure and the switches.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "materials/map_set.hpp"

namespace vx::render {

using Rgb = std::array<float, 3>;

enum class Finish : std::uint8_t { Matte = 0, Plastic = 1, Metal = 2, Glass = 3, Emissive = 4, Wood = 5 };

struct RenderMaterial {
  std::optional<std::uint32_t> texture;  // index into `textures`
  Rgb color{0.8f, 0.8f, 0.8f};           // linear
  float roughness = 0.5f;
  float emission = 0.0f;
  float tile = 100.0f;  // model units per texture repeat
  Finish finish = Finish::Matte;
  bool operator==(const RenderMaterial&) const = default;
};

struct LookLight {
  std::array<float, 3> direction{0.0f, 0.0f, 1.0f};  // unit, from the scene toward the light
  float cone_cos = 1.0f;
  Rgb radiance{0.0f, 0.0f, 0.0f};
  bool operator==(const LookLight&) const = default;
};

// 0 automatic, 1 low, 2 medium, 3 high.
enum class RealisticQuality : std::uint8_t { Auto = 0, Low = 1, Medium = 2, High = 3 };

struct LookSettings {
  std::vector<RenderMaterial> materials;
  std::vector<materials::SharedMapSet> textures;
  std::vector<Rgb> sky;  // stop i of n at z = -1 + 2i / (n - 1)
  std::vector<LookLight> lights;
  std::optional<Rgb> background;
  std::shared_ptr<const std::vector<std::uint32_t>> face_materials;  // by face id
  float exposure = 0.0f;
  float reflection = 0.0f;
  float aperture = 0.0f;
  bool outdoor = false;
  bool ground = false;
  RealisticQuality quality = RealisticQuality::Auto;
};
using SharedLook = std::shared_ptr<const LookSettings>;

// One realistic shader material: (rgb, roughness) and (finish, emission, texture slot, tile).
struct GpuMaterial {
  std::array<float, 4> color{};
  std::array<float, 4> params{};
  bool operator==(const GpuMaterial&) const = default;
};

// No materials, 65 grey stops of 0.6, one light at 40 degrees of elevation and -95 of azimuth with a
// 16-degree half angle and radiance 5, a new empty face list.
LookSettings default_look();

// Changes whenever the material buffers or the texture array would: texture identities, the material
// words, and the identity and length of the shared face list (never its contents).
std::uint64_t material_fingerprint(const LookSettings& look);

// Appends one record per material; a texture not among the `held` sets on the GPU packs slot 0.
void pack_materials(const std::vector<RenderMaterial>& materials, std::size_t held, std::vector<GpuMaterial>& out);

}  // namespace vx::render
