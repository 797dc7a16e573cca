#pragma once
// What the window's menus, touch layouts, help sheets and 3D mouse keep between frames, boxed in
// `AppState` as `menus`.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/help/help_window.hpp"
#include "app/spacemouse/space_mouse_reader.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct ToolSheetLists;

struct InterfaceState {
  std::optional<OpenHelpSheet> help_sheet;
  // Started by the window once (with the preferences saved); kept for the state's life.
  std::optional<SpaceMouseReader> space_mouse;
  // Present exactly while the 3D mouse settings window is open: the camera of its preview box.
  std::optional<render::Camera> space_mouse_preview;

  // Touch layouts.
  bool tool_sheet_open = false;
  bool main_menu_open = false;
  std::uint8_t tool_category = 255;  // 255: none
  std::string tool_search;            // the tool sheet's and the phone search's one text
  bool focus_tool_search = false;
  std::shared_ptr<ToolSheetLists> tool_sheet_lists;  // the dock's and sheet's lists, kept while their inputs stay
  std::uint8_t search_scope = 0;      // 0 all workspaces, 1 this workspace, 2 the part's features
  std::optional<std::uint8_t> phone_sheet;
  std::optional<std::uint8_t> sketch_page;  // the phone's group of sketch tools: 0 draw, 1 modify, 2 constraints
  bool timeline_visible = true;
  // Where the floating touch bar stood over the view in the last frame that showed it ({x0, y0, x1, y1},
  // screen points); none while it is hidden. Fitting the part view sets the model beside the bar rather
  // than under it.
  struct ShownBar {
    std::array<float, 4> view{};
    std::array<float, 4> bar{};
  };
  std::optional<ShownBar> touch_bar_shown;
  // Where the part or assembly view's floating View band stood in the last frame, as the bar above: Home,
  // Fit and a first model keep clear of it. The frame marks it drawn; a frame that draws no band (another
  // workspace, an empty view) drops it, so that no band of an earlier view pushes the framing.
  std::optional<ShownBar> view_band_shown;
  // Where the measure window stood over the part view in the last frame that drew it, as the bars above
  // (its rectangle in `bar`): while the tool is open Home and Fit frame the model beside it.
  std::optional<ShownBar> measure_window_shown;
  bool view_band_drawn = false;
  // Where the phone's landscape pill stood in the last frame ({x0, y0, x1, y1}, screen points), none in the
  // other layouts: the windows floating in the view's corner stand clear of it.
  std::optional<std::array<float, 4>> pill_shown;
};

// The preview camera the settings window opens with.
render::Camera space_mouse_preview_camera();

}  // namespace vx::app
