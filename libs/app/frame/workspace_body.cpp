/*
 * Turns the application's editing mode and workspace flags into a layout: a left pane, a right
 * pane with its width, and a central view. The layout is a plain value worked out afresh on each
 * call, so it holds no state that could fall out of step. The two limits cap pane widths from the
 * body's width, and the name functions map the enums to fixed strings. Only the last function
 * changes the application state, and it has to run before the part view.
 */
#include "app/frame/workspace_body.hpp"

#include <algorithm>

namespace vx::app {

float left_pane_limit(float width, bool right_shown) {
  // A body 1000 wide allows 250 beside a right pane and 500 without one; a negative width gives 0.
  return std::max(0.0f, width * (right_shown ? 0.25f : 0.5f));
}

// With a width of 1000 and a left pane of 300, 200 remains; a left pane past half leaves 0, not a
// negative width.
float right_pane_limit(float width, float left_width) { return std::max(0.0f, width * 0.5f - left_width); }

WorkspaceBody workspace_body(const AppState& app) {
  using P = PaneContent;
  using V = ViewContent;
  const bool render = app.render_workspace;
  // Cleared while render is set, so the cases below may test the two flags in any order.
  const bool simulation = !render && app.simulation_workspace;
  switch (app.edit_mode) {
    case EditMode::Part:
      if (render) return {P::Browser, P::RenderPanel, 280.0f, V::Render};
      if (simulation) return {P::Browser, P::SimulationStudy, 280.0f, V::Simulation};
      return {P::Browser, P::Analysis, 268.0f, V::Part};
    case EditMode::Sketch: return {P::Browser, P::SketchInspector, 280.0f, V::Sketch};
    case EditMode::Assembly:
      if (render) return {P::AssemblyPanel, P::RenderPanel, 280.0f, V::Render};
      if (simulation) return {P::AssemblyPanel, P::SimulationStudy, 280.0f, V::Simulation};
      return {P::AssemblyPanel, P::AssemblyInspector, 268.0f, V::Assembly};
    case EditMode::Form: return {P::Browser, P::FormTools, 280.0f, V::Form};
    case EditMode::Sketch3d: return {P::Browser, P::Sketch3dTools, 280.0f, V::Sketch3d};
    case EditMode::Drawing: return {P::DrawingSheets, P::DrawingTools, 280.0f, V::Drawing};
  }
  // Reached when no case matches; the member defaults then give the browser, the analysis pane and
  // the part view.
  return {};
}

std::string_view pane_name(PaneContent content) {
  // Indexed by the enumerator's value, so the order here must follow PaneContent exactly: a pane
  // inserted in the enum needs its name at the same position.
  static constexpr std::string_view names[] = {"browser",           "assembly-panel", "drawing-sheets",
                                               "analysis",          "render-panel",   "simulation-study",
                                               "sketch-inspector",  "assembly-inspector", "form-tools",
                                               "sketch3d-tools",    "drawing-tools"};
  return names[static_cast<std::size_t>(content)];
}

std::string_view view_name(ViewContent content) {
  // The same rule holds here, with the order of ViewContent.
  static constexpr std::string_view names[] = {"part-view",     "render-view", "simulation-view", "sketch-view",
                                               "assembly-view", "form-view",   "sketch3d-view",   "drawing-view"};
  return names[static_cast<std::size_t>(content)];
}

void before_part_view(AppState& app) {
  // Either condition is enough to drop the plane; with no picks and no selected feature it is
  // kept.
  if (!app.viewport.selection.picks.empty() || app.selected_feature) app.commands.sketch_plane.reset();
}

}  // namespace vx::app
