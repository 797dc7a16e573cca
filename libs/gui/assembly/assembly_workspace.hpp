#pragma once
// The assembly workspace's window: the central view, the component pane on the left and the
// inspector on the right, each drawn from the application's assembly state every frame.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::assembly {

// Empty states, the 3D view with its modes and overlays, the joint picker and the move window.
void assembly_view(app::AppState& app, pennox::Ui& view);
// The joint picker at the view's corner: a kind's button previews it, the check mark adds it, the
// cross drops the preview and the picks.
void mate_kind_picker(app::AppState& app, pennox::Ui& ui, pennox::Rect room);
// The Move tool's window at the view's corner: the six values applied as they are typed, Reset, the check
// mark keeping the moves and the cross taking them all back.
void move_component_window(app::AppState& app, pennox::Ui& ui, pennox::Rect room);
// What the workspace asks for next, over the component tree: the joint picks in joints mode, else the
// last solve's summary.
void show_assembly_hint(const app::AppState& app, pennox::Ui& ui);
// The component tree with its eyes, the selected component's actions, the insert row, the mates with
// their drive buttons.
void assembly_panel(app::AppState& app, pennox::Ui& pane);
// The bar over the part view while a component's part is edited in its assembly: the assembly, the pick, then
// Update (the other components and the references reread) and Finish. Nothing without an in-place edit.
void in_place_bar(app::AppState& app, pennox::Ui& view, pennox::Rect room);
// The selected component's mobility and the probed position.
void assembly_inspector(app::AppState& app, pennox::Ui& pane);

}  // namespace vx::gui::assembly
