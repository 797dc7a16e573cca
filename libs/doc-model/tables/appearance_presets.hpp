#pragma once
// The built-in library of ready-made appearances, grouped by category, that the appearance panel lists
// and the control tools pick from by name. It is never stored; a document keeps a copy of one preset.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::doc {

// Same finishes, in the same order, as those of a stored appearance.
enum class PresetFinish { Matte, Plastic, Metal, Glass, Emissive, Wood };

// One preset: the fields of a stored appearance that a preset fills (no preset has a texture).
struct AppearancePreset {
  std::string name;
  PresetFinish finish = PresetFinish::Matte;
  std::array<float, 3> color{};
  float roughness = 0.0f;
  float emission = 0.0f;
  bool operator==(const AppearancePreset&) const = default;
};

struct AppearanceCategory {
  std::string name;
  std::vector<AppearancePreset> presets;
  bool operator==(const AppearanceCategory&) const = default;
};

// A fresh library of the seven categories, every text in the language selected now.
std::vector<AppearanceCategory> appearance_library();

// The library's preset that looks like a part material of that name (steels, stainless steel, cast iron,
// aluminiums, brass, copper, oak), named in the language selected now; none for the others.
std::optional<AppearancePreset> material_appearance(std::string_view material);

}  // namespace vx::doc
