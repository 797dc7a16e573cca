#pragma once
// The measure tool's items: what a click in the part view adds to or removes from the measurement
// (two items at most, a third click starts over, an item clicked again is removed), checked against the
// pick filter, and written back to the selection and the picked references that the report reads.
#include <array>
#include <string>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "render/projection.hpp"

namespace vx::app {

struct AppState;

// x removed when the list holds it; else appended to a list of one; else the list becomes [x].
void toggle_measure_item(std::vector<MeasureItem>& items, const MeasureItem& x);

// The "Measure" command: on, it starts an empty measurement with the overlay shown.
void toggle_measure_tool(AppState& app);
// Shuts the measure tool (its button, its panel, Escape, another workspace): the points it picked go
// with it, so that no vertex stays marked in the view.
void close_measure_tool(AppState& app);

// A click in the part view with the tool on takes what lit under the pointer: the hover's pick, with the
// filter's switches and reach, in place of the view's own click pick, which ignores the switches (an edge
// a few points off would win over the lit face). `previous_selection`: the selection before the click.
void measure_click_pick(AppState& app, const std::vector<tessellate::ModelPick>& previous_selection,
                        const render::ScreenRect& rect, std::array<float, 2> at, bool additive);

// After the view's own picking of a click, with the selection and the references from before it.
void measure_after_pick(AppState& app, const std::vector<tessellate::ModelPick>& previous_selection,
                        const std::vector<ElementRef>& previous_references);

// The measured items with what was selected elsewhere joined and what was deselected elsewhere left out.
std::vector<MeasureItem> current_measure_items(const AppState& app);

// "Face (plan)", "Arete circulaire" / "Circular edge", "Sommet" / "Vertex", "Corps Corps2", ...
std::string measure_item_label(const AppState& app, const MeasureItem& item);

}  // namespace vx::app
