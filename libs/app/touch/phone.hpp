#pragma once
// The phone layouts without a window: the five cells of the navigation bar and what a tap on one does,
// the tools of the quick strip and the rail, and the command search with its results over the workspaces'
// command lists and the part's features.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/commands/app_command.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

enum class NavAction : std::uint8_t { OpenSheet = 0, SketchGroup = 1, Display = 2, Inspector = 3 };

struct NavEntry {
  std::string_view icon;
  std::string_view label;
  bool selected = false;
  NavAction action = NavAction::OpenSheet;
  std::uint8_t arg = 0;
};

// The phone sheets: 0 workspaces and tools, 1 the tree, 2 search.
inline constexpr std::uint8_t kToolsSheet = 0, kTreeSheet = 1, kSearchSheet = 2;

// Draw, Modify, Constraints, Display, Search in the 2D and 3D sketchers; Tools, Tree, View, Search,
// Properties otherwise.
std::vector<NavEntry> phone_nav_entries(const AppState& app);

// A tap on a cell: a sheet opens (closing the main menu; the search opens empty and asks for the
// keyboard) or closes when it is the open one; a sketch group is chosen or cleared; Properties shows or
// hides the right pane and closes any sheet. Display opens its menu in the window: nothing here.
void apply_nav_entry(AppState& app, NavAction action, std::uint8_t arg);

// The title block and the rail's "More": the tools sheet opens, or closes when it is the open one.
void toggle_tools_sheet(AppState& app);

// The quick strip's and the rail's tools: the dock's list, or the workspace's commands of the chosen
// sketch group.
std::vector<ToolEntry> phone_strip_entries(const AppState& app);

// Leaves the open editor (sketch, Form, 3D sketch), keeping its work or not; nothing elsewhere.
void finish_phone_edit(AppState& app, bool keep);

// One result of the command search: a command with the workspace whose list holds it, or a feature of
// the active part.
struct CommandResult {
  ToolEntry entry;
  std::uint8_t workspace = 0;
};
struct FeatureResult {
  std::string name;
  std::string_view icon;
  doc::FeatureId id{};
};
using SearchResult = std::variant<CommandResult, FeatureResult>;

// The search (`tool_search`, trimmed and lower-cased) over the scope `search_scope`: commands first, from
// the solid, surface and inspect lists in the Part mode over all workspaces, else from the current
// workspace's; then, over all workspaces or the part, the active part's features in history order while a
// part is edited. An empty search finds nothing.
std::vector<SearchResult> phone_search_results(const AppState& app);

// A tapped result: a command switches to its workspace first, then runs; a feature becomes the selected
// feature.
void open_search_result(AppState& app, const SearchResult& result);

}  // namespace vx::app
