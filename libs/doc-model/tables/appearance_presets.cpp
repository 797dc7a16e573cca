/*
 * Holds a fixed table of appearance presets, grouped by category, and serves it in two ways: as
 * the whole library, or as the single preset that suits a material name. Both ways read the same
 * rows and pass them through the same conversion, which picks the French or English name at the
 * time of the call. The French name also serves as the lookup key for materials, so renaming a row
 * in French means changing the material table with it.
 */
#include "doc-model/tables/appearance_presets.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "pennox/i18n/text.hpp"

namespace vx::doc {
namespace {

// One preset as written in the table. Rows are filled by position, so the order of these fields
// must match the initializers: "Or" gives colour 1.0, 0.77, 0.34, then roughness 0.05 and emission
// 0.
struct Row {
  const char* fr;
  const char* en;
  PresetFinish finish;
  float r, g, b;
  float roughness;
  float emission;
};

// A category with its rows; the order of groups and rows here is the order in which the library
// returns them.
struct Group {
  const char* fr;
  const char* en;
  std::vector<Row> rows;
};

using F = PresetFinish;

// Copies a row into a preset that owns its name, resolved in the current model language, so the
// result does not follow a later change of language.
AppearancePreset preset(const Row& r) {
  return {std::string(i18n::model(r.fr, r.en)), r.finish, {r.r, r.g, r.b}, r.roughness, r.emission};
}

// The table is built on the first call and lives until the program ends, so the returned span
// stays valid for callers.
std::span<const Group> library_rows() {
  // Both languages are stored rather than a resolved text, because this static is initialised only
  // once.
  static const Group groups[] = {
      {"Plastique",
       "Plastic",
       {
           {"Plastique blanc brillant", "Glossy white plastic", F::Plastic, 0.92f, 0.92f, 0.9f, 0.05f, 0.0f},
           {"Plastique noir brillant", "Glossy black plastic", F::Plastic, 0.04f, 0.04f, 0.045f, 0.05f, 0.0f},
           {"Plastique rouge", "Red plastic", F::Plastic, 0.78f, 0.08f, 0.07f, 0.12f, 0.0f},
           {"Plastique bleu", "Blue plastic", F::Plastic, 0.08f, 0.25f, 0.7f, 0.12f, 0.0f},
           {"Plastique jaune", "Yellow plastic", F::Plastic, 0.95f, 0.72f, 0.08f, 0.12f, 0.0f},
           {"Plastique gris mat", "Matte grey plastic", F::Plastic, 0.45f, 0.46f, 0.48f, 0.6f, 0.0f},
           {"ABS texture noir", "Textured black ABS", F::Matte, 0.06f, 0.06f, 0.065f, 0.8f, 0.0f},
       }},
      {"Metal",
       "Metal",
       {
           {"Aluminium poli", "Polished aluminium", F::Metal, 0.92f, 0.93f, 0.94f, 0.03f, 0.0f},
           {"Aluminium brosse", "Brushed aluminium", F::Metal, 0.9f, 0.91f, 0.92f, 0.25f, 0.0f},
           {"Aluminium anodise noir", "Black anodized aluminium", F::Metal, 0.1f, 0.1f, 0.11f, 0.3f, 0.0f},
           {"Acier satine", "Satin steel", F::Metal, 0.76f, 0.76f, 0.77f, 0.2f, 0.0f},
           {"Acier inoxydable", "Stainless steel", F::Metal, 0.8f, 0.8f, 0.8f, 0.1f, 0.0f},
           {"Chrome", "Chrome", F::Metal, 0.78f, 0.78f, 0.8f, 0.0f, 0.0f},
           {"Fonte", "Cast iron", F::Metal, 0.42f, 0.42f, 0.42f, 0.55f, 0.0f},
           {"Laiton", "Brass", F::Metal, 0.91f, 0.78f, 0.42f, 0.12f, 0.0f},
           {"Cuivre", "Copper", F::Metal, 0.95f, 0.64f, 0.54f, 0.12f, 0.0f},
           {"Or", "Gold", F::Metal, 1.0f, 0.77f, 0.34f, 0.05f, 0.0f},
       }},
      {"Verre",
       "Glass",
       {
           {"Verre clair", "Clear glass", F::Glass, 0.97f, 0.98f, 0.98f, 0.0f, 0.0f},
           {"Verre teinte bleu", "Blue tinted glass", F::Glass, 0.7f, 0.84f, 0.95f, 0.0f, 0.0f},
           {"Verre fume", "Smoked glass", F::Glass, 0.55f, 0.55f, 0.55f, 0.0f, 0.0f},
           {"Verre depoli", "Frosted glass", F::Glass, 0.95f, 0.96f, 0.96f, 0.3f, 0.0f},
       }},
      {"Peinture",
       "Paint",
       {
           {"Laque rouge", "Red lacquer", F::Plastic, 0.62f, 0.03f, 0.03f, 0.03f, 0.0f},
           {"Laque noire", "Black lacquer", F::Plastic, 0.02f, 0.02f, 0.02f, 0.03f, 0.0f},
           {"Peinture blanche mate", "Matte white paint", F::Matte, 0.85f, 0.85f, 0.83f, 1.0f, 0.0f},
           {"Peinture verte mate", "Matte green paint", F::Matte, 0.18f, 0.4f, 0.22f, 1.0f, 0.0f},
       }},
      {"Caoutchouc",
       "Rubber",
       {
           {"Caoutchouc noir", "Black rubber", F::Matte, 0.03f, 0.03f, 0.03f, 1.0f, 0.0f},
           {"Silicone gris", "Grey silicone", F::Plastic, 0.35f, 0.36f, 0.37f, 0.7f, 0.0f},
       }},
      {"Bois",
       "Wood",
       {
           {"Chene verni", "Varnished oak", F::Wood, 0.72f, 0.52f, 0.3f, 0.2f, 0.0f},
           {"Noyer", "Walnut", F::Wood, 0.42f, 0.26f, 0.15f, 0.35f, 0.0f},
           {"Erable", "Maple", F::Wood, 0.88f, 0.74f, 0.54f, 0.3f, 0.0f},
       }},
      {"Emissif",
       "Emissive",
       {
           {"LED blanche", "White LED", F::Emissive, 1.0f, 0.97f, 0.92f, 0.0f, 4.0f},
           {"LED rouge", "Red LED", F::Emissive, 1.0f, 0.08f, 0.05f, 0.0f, 4.0f},
           {"LED bleue", "Blue LED", F::Emissive, 0.1f, 0.35f, 1.0f, 0.0f, 4.0f},
       }},
  };
  return groups;
}

}  // namespace

// Builds a new list on each call, so a caller may change its copy without touching the table.
std::vector<AppearanceCategory> appearance_library() {
  std::vector<AppearanceCategory> library;
  for (const auto& g : library_rows()) {
    AppearanceCategory c{std::string(i18n::model(g.fr, g.en)), {}};
    for (const auto& r : g.rows) c.presets.push_back(preset(r));
    library.push_back(std::move(c));
  }
  return library;
}

std::optional<AppearancePreset> material_appearance(std::string_view material) {
  // The material's family by the start of its name (the names of the parts' material list), and the
  // preset that looks like it.
  static constexpr std::pair<std::string_view, std::string_view> kLooks[] = {
      {"Acier inoxydable", "Acier inoxydable"}, {"Acier", "Acier satine"}, {"Fonte", "Fonte"},
      {"Aluminium", "Aluminium brosse"},        {"Laiton", "Laiton"},      {"Cuivre", "Cuivre"},
      {"Bois", "Chene verni"},
  };
  // The first matching family wins, so a longer name must stand before its own prefix: "Acier
  // inoxydable 304" stops at the first entry, while "Acier S235" fails that one and takes "Acier
  // satine". The match is case-sensitive.
  for (const auto& [family, look] : kLooks) {
    if (!material.starts_with(family)) continue;
    // Compares with the French name whatever the model language; only the returned preset carries
    // the translated one. If no row bears the name, the search goes on with the next family.
    for (const Group& g : library_rows())
      for (const Row& r : g.rows)
        if (look == r.fr) return preset(r);
  }
  // Reached for an empty name or one outside the listed families.
  return std::nullopt;
}

}  // namespace vx::doc
