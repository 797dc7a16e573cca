#pragma once
// The workspace tabs of the ribbon: which ones a document shows, which one is current (derived from the
// editing mode and the tab flags, never stored) and the one operation that changes it.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::app {

enum class WorkspaceTab : std::uint8_t {
  Solid = 0,
  Surface = 1,
  Form = 2,
  Sketch = 3,
  Assembly = 4,
  Inspect = 5,
  Drawing = 6,
  Render = 7,
  Simulation = 8
};

// "Solide" / "Solid", "Surface", "Forme" / "Form", ... in the interface language.
std::string_view workspace_tab_label(WorkspaceTab tab);

WorkspaceTab current_workspace_tab(const AppState& app);

// Assembly documents: Assembly, Render, Simulation; drawings: Drawing; parts: Solid, Surface, Form,
// Sketch, Inspect, Render, Simulation.
std::vector<std::pair<WorkspaceTab, std::string_view>> workspace_list(const AppState& app);

// Nothing when the tab is already current. Otherwise the flags of the new tab are set and the mode
// follows it, with a rebuild when the mode comes back to Part.
void switch_workspace(AppState& app, WorkspaceTab tab);

}  // namespace vx::app
