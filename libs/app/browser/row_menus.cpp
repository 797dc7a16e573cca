/*
 * Builds the browser's right-click menus as plain rows: an icon, a French and an English text, and
 * the action or colour entry that the choice stands for. Each builder reads facts gathered by its
 * caller and adds the optional rows that those facts allow. Renaming comes first in every row
 * menu, and removal, where offered, comes last and is marked as danger. The remaining functions
 * supply the visibility list, the document icons and the body colours.
 */
#include "app/browser/row_menus.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace ba = browser_action;

// The name is copied into the action, so the action stays usable after the caller's view is gone.
RowMenuEntry rename_row(const TreeItem& item, std::string_view name) {
  return {"pencil", "Renommer", "Rename", "F2", false, ba::StartRename{std::string(name), item}, {}};
}

// The caller passes the same toggle action either way; `visible` picks only the icon and the
// texts.
RowMenuEntry show_hide_row(bool visible, BrowserAction action) {
  if (visible) return {"eye-off", "Masquer", "Hide", "", false, std::move(action), {}};
  return {"eye", "Afficher", "Show", "", false, std::move(action), {}};
}

// Both tests are needed: a construction feature may also be of another object kind, and a sketch
// on it is offered for planes alone.
bool is_construction_plane(const doc::Feature& f) {
  return std::holds_alternative<doc::feature_kind::Construction>(f.kind) &&
         feature_object_kind(f) == doc::ObjectKind::Planes;
}

// A sketch, a 3D sketch or a Form: the kinds that open in an editor of their own.
bool opens_in_editor(const doc::Feature& f) {
  return std::holds_alternative<doc::feature_kind::Sketch>(f.kind) ||
         std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind) ||
         std::holds_alternative<doc::feature_kind::Form>(f.kind);
}

}  // namespace

std::string_view RowMenuEntry::text() const { return i18n::ui(fr, en); }

RowMenu rename_only_menu(const TreeItem& item, std::string_view name) { return {180, {rename_row(item, name)}}; }

// Combining needs a second body, so a part with one solid gets four rows and a part with two or
// more gets five.
RowMenu solid_row_menu(const SolidRowFacts& f) {
  RowMenu menu{200, {rename_row(f.item, f.name), show_hide_row(f.visible, ba::ToggleSolid{f.part, f.body})}};
  if (f.solids >= 2) menu.rows.push_back({"merge", "Combiner...", "Combine...", "", false, ba::CombineFrom{f.body}, {}});
  menu.rows.push_back({"palette", "Couleur", "Color", "", false, ColorEntry{doc::color_target::Body{f.body}}, {}});
  menu.rows.push_back({"trash-2", "Supprimer le corps", "Delete body", "", true, ba::RemoveBody{f.body}, {}});
  return menu;
}

// Two keys are in play: showing and removing use the numeric key, while the colour entry is
// addressed by the text key.
RowMenu surface_row_menu(const SurfaceRowFacts& f) {
  return {200,
          {rename_row(f.item, f.name), show_hide_row(f.visible, ba::ToggleSurface{f.part, f.key}),
           {"palette", "Couleur", "Color", "", false, ColorEntry{doc::color_target::Surface{f.text_key}}, {}},
           {"trash-2", "Retirer le corps surfacique", "Remove surface body", "", true, ba::RemoveSurface{f.key}, {}}}};
}

// A row without a feature keeps only the renaming entry, and the return below it guards every
// later use of the pointer. With visibility 2 the show or hide row is left out.
RowMenu feature_row_menu(const FeatureRowFacts& f) {
  RowMenu menu{200, {rename_row(f.item, f.name)}};
  if (!f.feature) return menu;
  const doc::FeatureId id = f.feature->id;
  // The edit entry opens each of these kinds in its own editor, a 3D sketch included.
  if (opens_in_editor(*f.feature))
    menu.rows.push_back({"pencil", "Editer l'esquisse", "Edit sketch", "", false, ba::Edit{id}, {}});
  if (is_construction_plane(*f.feature))
    menu.rows.push_back(
        {"pencil-ruler", "Nouvelle esquisse sur ce plan", "New sketch on this plane", "", false, ba::SketchOn{id}, {}});
  if (f.visibility < 2) menu.rows.push_back(show_hide_row(f.visibility == 1, ba::ToggleFeature{f.part, id}));
  // Both branches send the same Suppress action with the id alone; only the text tells the user
  // which way it goes.
  if (f.feature->suppressed) menu.rows.push_back({"pause", "Reactiver", "Resume", "", false, ba::Suppress{id}, {}});
  else menu.rows.push_back({"pause", "Suspendre", "Suppress", "", false, ba::Suppress{id}, {}});
  menu.rows.push_back({"trash-2", "Supprimer", "Delete", "", true, ba::Delete{id}, {}});
  return menu;
}

namespace {

struct KindEntry {
  std::string_view icon, fr, en;
};

KindEntry kind_entry(doc::ObjectKind kind) {
  switch (kind) {
    case doc::ObjectKind::Sketches: return {"pencil", "Esquisses", "Sketches"};
    case doc::ObjectKind::Sketches3d: return {"pencil-ruler", "Esquisses 3D", "3D sketches"};
    case doc::ObjectKind::Axes: return {"minus", "Axes de construction", "Construction axes"};
    case doc::ObjectKind::Points: return {"circle-dot", "Points de construction", "Construction points"};
    case doc::ObjectKind::Planes: return {"square", "Plans de construction", "Construction planes"};
    case doc::ObjectKind::Frames: return {"axis-3d", "Reperes de construction", "Coordinate systems"};
    case doc::ObjectKind::BasePlanes: return {"square-dashed", "Plans de base (XY, XZ, YZ)", "Base planes (XY, XZ, YZ)"};
    case doc::ObjectKind::Measures: return {"ruler", "Mesures epinglees", "Pinned measures"};
  }
  // Reached only by a value outside the cases above. The switch has no default, so a compiler that
  // warns about unhandled enumerators can point out a new kind.
  return {"eye", "", ""};
}

}  // namespace

std::vector<VisibilityRow> visibility_menu(std::span<const std::pair<doc::ObjectKind, bool>> kinds) {
  std::vector<VisibilityRow> rows;
  for (const auto& [kind, shown] : kinds) {
    const KindEntry e = kind_entry(kind);
    rows.push_back({kind, e.icon, e.fr, e.en, shown});
  }
  return rows;
}

// One assembly that no other uses is enough to give "group"; a document without assemblies never
// enters the loop.
std::string_view document_icon(const doc::Document& document) {
  for (doc::Index i = 0; i < document.assemblies.size(); ++i)
    if (!doc::assembly_used_by_another(document, i)) return "group";
  return "shapes";
}

std::string_view item_kind_icon(const doc::DocumentItem& item) {
  if (std::holds_alternative<doc::document_item::Assembly>(item)) return "group";
  if (std::holds_alternative<doc::document_item::Drawing>(item)) return "file-text";
  return "shapes";
}

// The first matching entry wins, so a later duplicate for the same target has no effect.
doc::Color body_color_of(const doc::Part& part, const doc::ColorTarget& target) {
  for (const doc::BodyColor& entry : part.body_colors)
    if (entry.target == target) return entry.color;
  return part.color.value_or(doc::Color{0.72f, 0.75f, 0.80f});
}

bool has_own_body_color(const doc::Part& part, const doc::ColorTarget& target) {
  return std::ranges::any_of(part.body_colors, [&](const doc::BodyColor& e) { return e.target == target; });
}

// Clamping comes first so that the result fits a byte: 1.2 gives 255 and -0.1 gives 0. Rounding is
// to the nearest, halves away from zero: 0.5 × 255 = 127.5 gives 128.
std::uint8_t color_byte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace vx::app
