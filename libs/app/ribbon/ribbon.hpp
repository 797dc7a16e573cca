#pragma once
// The ribbon without a window: which ribbon the current mode and tab show, and its groups of tools for
// this frame (icons, labels in the language of the moment, hints, what the state allows, the command
// or drop-down of each tool). The window's ribbon draws it; nothing here acts on the state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/commands/app_command.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

// "Solid", "Surface", ..., and "Sketch3d" in the 3D sketch editor.
std::string_view ribbon_key(const AppState& app);

// One row of a tool's drop-down.
struct RibbonMenuRow {
  enum class Kind : std::uint8_t { Item, Separator, Heading };
  Kind kind = Kind::Item;
  std::string label{};
  std::string_view icon{};  // empty: none
  std::optional<AppCommand> command{};  // what choosing the row pushes (items only)
  bool enabled = true;
  bool operator==(const RibbonMenuRow&) const = default;
};

struct RibbonMenu {
  std::vector<RibbonMenuRow> rows{};
  float min_width = 200.0f;  // points
  // A tool's variants: the chevron's own hover text and widget id; empty: the tool's.
  std::string chevron_hint{};
  std::string chevron_id{};
  bool operator==(const RibbonMenu&) const = default;
};

struct RibbonTool {
  std::string_view icon{};
  std::string label{};
  std::string hint{};  // shown after the label in the tool's one tooltip; empty: the label alone
  bool active = false;
  bool enabled = true;
  bool chevron = false;
  bool badge_3d = false;  // the "3D" badge over the icon
  // A click pushes the command, or opens (and the next click closes) the drop-down.
  std::variant<AppCommand, RibbonMenu> action{};
  // A tool of a family: its chevron opens the family's other tools, the rest of it pushes the command.
  std::optional<RibbonMenu> variants{};
};

// A small glyph button of a two-row block (sketch formats, constraints, display switches).
struct RibbonGlyph {
  std::string_view icon{};
  std::string_view overlay{};  // painted over the icon in the accent colour; empty: none
  std::string tooltip{};
  bool enabled = true;
  bool active = false;
  AppCommand command{};
};

// Two rows of glyph buttons, drawn after the group's first `at` tools.
struct RibbonRows {
  std::array<std::vector<RibbonGlyph>, 2> rows{};
  std::size_t at = 0;
};

struct RibbonGroup {
  std::string title{};
  std::optional<RibbonMenu> menu{};  // opened from the title
  std::vector<RibbonTool> tools{};
  std::vector<RibbonRows> blocks{};
};

struct RibbonContent {
  std::string_view key{};
  std::vector<RibbonGroup> groups{};
  // Another for each content made, never reused; 0 when not known (a content made by hand). The window
  // draws a ribbon again from its record while it shows the same revision.
  std::uint64_t revision = 0;
};

// The ribbon of this frame.
RibbonContent ribbon_content(const AppState& app);

}  // namespace vx::app
