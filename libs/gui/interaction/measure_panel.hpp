#pragma once
// The measure tool's window in the part workspace: the hint, the pick filter, the two items, Restart,
// the precision and the measurement frame, the dimension switch, the results with a tick to pin each,
// and the pinned measures with a button to remove each. It fills the panel state's requests; the frame
// applies them after it ran.
#include "app/interaction/measure_panel_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::interaction {

inline constexpr float kMeasurePanelWidth = 290.0f;

// Draws the panel into `ui`, a column, and fills the state's slots: its title row, then its body.
void measure_panel(pennox::Ui& ui, app::MeasurePanelState& state);
void measure_panel_title(pennox::Ui& ui, app::MeasurePanelState& state);
void measure_panel_body(pennox::Ui& ui, app::MeasurePanelState& state);

// The window "measure-tool" at the view's top left plus 10, while the tool is open in the part
// workspace: builds the state, runs the panel, applies what it asked. Its body scrolls where it would
// reach down past the View band, or past half a narrow view.
void measure_tool_window(app::AppState& app, pennox::Context& ctx, pennox::Rect view);

}  // namespace vx::gui::interaction
