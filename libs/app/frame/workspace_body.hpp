#pragma once
// Which panes and which view the workspace body shows, by editing mode and workspace tab: the left pane
// (default width 272), the right pane with its default width, the central view. The contents themselves
// belong to their workspaces; the frame only places them.
#include <cstdint>
#include <string_view>

#include "app/state/app_state.hpp"

namespace vx::app {

enum class PaneContent : std::uint8_t {
  Browser,
  AssemblyPanel,
  DrawingSheets,
  Analysis,
  RenderPanel,
  SimulationStudy,
  SketchInspector,
  AssemblyInspector,
  FormTools,
  Sketch3dTools,
  DrawingTools,
};
enum class ViewContent : std::uint8_t { Part, Render, Simulation, Sketch, Assembly, Form, Sketch3d, Drawing };

struct WorkspaceBody {
  PaneContent left = PaneContent::Browser;
  PaneContent right = PaneContent::Analysis;
  float right_width = 268.0f;
  ViewContent view = ViewContent::Part;
  bool operator==(const WorkspaceBody&) const = default;
};

inline constexpr float kLeftPaneWidth = 272.0f;

// The widest the side panes may stand in a body `width` wide, so that the view keeps at least half of it
// (in a small window the panes narrow rather than leave the view a strip): the left pane a quarter while
// the right one shows too, else half; the right pane what half leaves beside the left one's width.
float left_pane_limit(float width, bool right_shown);
float right_pane_limit(float width, float left_width);

// Render wins over Simulation where both are set (Part and Assembly modes only).
WorkspaceBody workspace_body(const AppState& app);

// The slot's name, as the window's registry shows it: "browser", "analysis", "part-view", …
std::string_view pane_name(PaneContent content);
std::string_view view_name(ViewContent content);

// Before the part view: a model selection or a selected feature drops the base plane chosen for the
// next sketch.
void before_part_view(AppState& app);

}  // namespace vx::app
