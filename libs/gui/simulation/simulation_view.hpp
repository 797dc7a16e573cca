#pragma once
// The simulation workspace's central view: the study mesh and its results once every body's mesh is
// current, else the part (or assembly) view; the faces of the condition chosen in the study panel lit,
// the view's face picks handed to that condition, and the overlay (title, condition markers, legend,
// job banner) painted over it.
#include <cstdint>
#include <vector>

#include "app/simulation/simulation_overlay.hpp"
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::simulation {

void simulation_view(app::AppState& app, pennox::Ui& view);

// The global face indices of the selected condition that still resolve: a contact's side A, then B.
std::vector<std::uint32_t> selected_condition_faces(app::AppState& app);

// Paints the overlay's shapes, clipped to `clip`.
void paint_overlay(pennox::Ui& ui, const app::OverlayShapes& shapes, pennox::Rect clip);

}  // namespace vx::gui::simulation
