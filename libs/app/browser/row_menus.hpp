#pragma once
// The right-click menus of the browser as lists of rows, drawn by the window's menus and read by the
// tests: each row carries its icon, its two texts and what choosing it asks for. A menu never changes
// anything itself; its caller pushes or performs the choice after the menu is drawn.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/records/view_records.hpp"

namespace vx::doc {
struct Document;
}

namespace vx::app {

struct OpenDocument;

// The colour entry of a body row: the colour picker, which pushes BodyColor and Coloring itself.
struct ColorEntry {
  doc::ColorTarget target;
  bool operator==(const ColorEntry&) const = default;
};

// The colour a body shows: the first colour entry of its own, else the part's colour, else the default
// body colour (0.72, 0.75, 0.80).
doc::Color body_color_of(const doc::Part& part, const doc::ColorTarget& target);
// Whether the body has a colour entry of its own ("Couleur de la piece" / "Part color" then gives it back).
bool has_own_body_color(const doc::Part& part, const doc::ColorTarget& target);
// A colour channel as the colour button holds it: round(clamp(c, 0, 1) × 255).
std::uint8_t color_byte(float channel);

struct RowMenuEntry {
  std::string_view icon;
  std::string_view fr;
  std::string_view en;
  std::string_view shortcut;  // "" for none
  bool danger = false;        // drawn in the palette's danger colour
  std::variant<BrowserAction, ColorEntry> choice;
  std::string hover;          // "" for none
  std::string_view text() const;
};

struct RowMenu {
  float min_width = 0;
  std::vector<RowMenuEntry> rows;
};

// The menu of rows that offer renaming alone (the part's root row, the assembly tree's rows).
RowMenu rename_only_menu(const TreeItem& item, std::string_view name);

struct SolidRowFacts {
  TreeItem item;
  std::string name;
  bool visible = true;
  doc::Index part = 0;
  doc::BodyId body;
  std::size_t solids = 1;  // the part's solid bodies
};
RowMenu solid_row_menu(const SolidRowFacts& facts);

struct SurfaceRowFacts {
  TreeItem item;
  std::string name;
  bool visible = true;
  doc::Index part = 0;
  std::uint64_t key = 0;
  std::string text_key;
};
RowMenu surface_row_menu(const SurfaceRowFacts& facts);

// A feature row's menu. Visibility: 0 hidden, 1 shown, 2 the row has no eye.
struct FeatureRowFacts {
  TreeItem item;
  std::string name;
  const doc::Feature* feature = nullptr;
  doc::Index part = 0;
  std::uint8_t visibility = 2;
};
RowMenu feature_row_menu(const FeatureRowFacts& facts);

// The rows of the visibility menu (the view band's eye, the touch display menu): each kind given, in the
// order given, with its icon and texts and whether it is shown.
struct VisibilityRow {
  doc::ObjectKind kind;
  std::string_view icon;
  std::string_view fr;
  std::string_view en;
  bool shown = true;
};
std::vector<VisibilityRow> visibility_menu(std::span<const std::pair<doc::ObjectKind, bool>> kinds);

// "group" for a document holding a top-level assembly (one no other assembly contains, however deep,
// a damaged file's cycle included), else "shapes".
std::string_view document_icon(const doc::Document& document);
std::string_view item_kind_icon(const doc::DocumentItem& item);

}  // namespace vx::app
