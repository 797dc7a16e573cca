#pragma once
// The tablet layouts: the top bar (main menu, document, workspace pills, undo and redo, panels), the
// portrait workspace strip, the dock of pinned tools with its "More" button, the "All tools" sheet with
// its categories, search and pins, and the main menu.
#include <cstdint>
#include <optional>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
enum class WorkspaceTab : std::uint8_t;
}

namespace vx::gui::menus {

// The panels of the tablet chrome, carved before the workspace body; `portrait` moves the workspace
// pills to a strip of their own.
void tablet_panels(app::AppState& app, pennox::Ui& root, bool portrait);

// After the workspace body: the tool sheet and the main menu, over everything but the top bar.
void tablet_overlays(app::AppState& app, pennox::Context& ctx);
// The tab at the window's left edge that shows the browser again while it is hidden (tablet layouts only,
// and not under the main menu or the tool sheet); the widget alone gives whether it was tapped.
void tablet_browser_tab_area(app::AppState& app, pennox::Context& ctx);
bool tablet_browser_tab(pennox::Ui& ui);

// The document's workspace tabs for a finger: a framed row of chips 40 points high, the current one
// marked; a tap writes its tab into `chosen`, and the caller switches. The tablet's top bar and its
// portrait strip show them.
void touch_workspace_tabs(app::AppState& app, pennox::Ui& ui, std::optional<app::WorkspaceTab>& chosen);

// The workspace's ribbon in a touch strip, scrolled sideways, its answers applied and the commands
// tapped run once it is drawn. For the workspaces without a list of tools of their own (the drawing).
void workspace_ribbon_strip(app::AppState& app, pennox::Ui& row, bool labelled);

// A 48 × 48 icon button.
pennox::Response dock_icon_button(pennox::Ui& ui, std::string_view icon, bool selected, bool enabled);

// A square touch button: icon over its caption. Emphasised: on the accent. A secondary click asks for
// the tool's help sheet.
struct ToolButton {
  std::string_view icon{};
  std::optional<std::string_view> overlay{};
  std::string_view label{};
  bool emphasised = false;
  bool selected = false;
  bool enabled = true;
  float width = 80.0f;
  float height = 84.0f;
};
pennox::Response tool_button(pennox::Ui& ui, const ToolButton& button);

}  // namespace vx::gui::menus
