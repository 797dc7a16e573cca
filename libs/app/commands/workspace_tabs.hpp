#pragma once
// The workspace tabs of the ribbon: which ones a document shows, which one is current (derived from the
// editing mode and the tab flags, never stored) and the one operation that changes it.
#include <array>
#include <cstddef>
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

// The tabs a document shows with their labels, held in place: the bars ask for them every frame.
struct WorkspaceList {
  using Entry = std::pair<WorkspaceTab, std::string_view>;
  static constexpr std::size_t kMost = 7;
  std::array<Entry, kMost> entries{};
  std::size_t count = 0;
  const Entry* begin() const { return entries.data(); }
  const Entry* end() const { return entries.data() + count; }
  std::size_t size() const { return count; }
  const Entry& operator[](std::size_t i) const { return entries[i]; }
};
// Assembly documents: Assembly, Render, Simulation; drawings: Drawing; parts: Solid, Surface, Form,
// Sketch, Inspect, Render, Simulation.
WorkspaceList workspace_list(const AppState& app);

// Nothing when the tab is already current. Otherwise the flags of the new tab are set and the mode
// follows it, with a rebuild when the mode comes back to Part.
void switch_workspace(AppState& app, WorkspaceTab tab);

}  // namespace vx::app
