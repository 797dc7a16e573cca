#pragma once
// The tablet dock and its tool sheet without a window: the workspace a dock shows, its default tools,
// the user's pins kept per workspace in the preferences, and what the sheet lists for a category or a
// search, with its size and card grid.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/app_command.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

// The dock's workspace code (a `WorkspaceTab` value, 0 to 8).
std::uint8_t dock_workspace(const AppState& app);

// The ids the dock shows for the code: the user's pins, else the defaults.
std::vector<std::string> dock_pins(const AppState& app, std::uint8_t code);

// For each stored id in order, the entry find_command_entry gives for it; ids the list does not hold drop
// out, an id given twice gives its entry twice. None without a command list.
std::optional<std::vector<ToolEntry>> dock_page(const std::optional<std::vector<ToolEntry>>& commands,
                                                const std::vector<std::string>& ids);

// The workspace's command list (none without one), and its pinned entries in pin order, ids without an
// entry dropped.
struct DockEntries {
  std::vector<ToolEntry> all;
  std::vector<ToolEntry> pinned;
};
std::optional<DockEntries> dock_entries(const AppState& app, std::uint8_t code);

// The dock's and the sheet's lists as the frame draws them, kept from frame to frame and made again only
// when the workspace's list inputs (modes, language, enabled states), the pins, the search or the
// category change.
struct ToolSheetLists {
  std::uint8_t code = 0;
  CommandListInputs inputs;
  std::vector<std::string> pins;
  std::string search;
  std::uint8_t category = 255;
  DockEntries entries;
  std::vector<ToolEntry> shown;    // tool_sheet_entries of the search and category
  std::vector<bool> shown_pinned;  // by shown entry
  std::uint64_t shown_version = 0;  // another value each time `shown` is made, in any lists
  std::array<int, 5> counts{};     // entries by category
};
// Those of the dock's workspace; none when it has no list.
const ToolSheetLists* tool_sheet_lists(AppState& app);

// Removes the id's first occurrence from the code's pins (the defaults when none are stored), or appends
// it; stores the whole list and writes `tablet_pins` when the state saves its preferences.
void toggle_dock_pin(AppState& app, std::uint8_t code, std::string_view id);

// The workspace's icon: "shapes" for the solid workspace (and any code past 8) ... "activity" for the
// simulation.
std::string_view workspace_icon(std::uint8_t code);

// "Creer" / "Create" ... "Inspecter" / "Inspect" for 0 to 4.
std::string_view tool_category_label(std::uint8_t category);

// The entries the sheet shows: with an empty search those of the chosen category (none when none is
// chosen), else those whose name holds the search, lower-cased and trimmed, whatever their category.
std::vector<ToolEntry> tool_sheet_entries(const std::vector<ToolEntry>& all, std::string_view search,
                                          std::uint8_t category);
// The search as the lists compare it: trimmed, lower-cased.
std::string tool_query(std::string_view search);

// The sheet's height in a content area `height` high: that less 96, kept within 240 and 568.
float tool_sheet_height(float height);
// The grid's columns and card width in an area `width` wide.
struct CardGrid {
  int columns = 1;
  float card_width = 0.0f;
};
CardGrid tool_card_grid(float width);

}  // namespace vx::app
