#pragma once
// The 3D sketch workspace in the window: the central view, whose pointer, keys and wheel go to the
// windowless view step on the part view's camera, painted with the part's image, the sketch overlay,
// the view cube and the finish bar; and the side panel beside it. The registry names the view
// ("sketch3d-view"), each point (P1 …) and each curve (C1 …).
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct Sketch3dEditState;
}

namespace vx::gui::sketch3d {

// Draws into the room `view` has left; nothing outside the 3D sketch mode.
void sketch3d_workspace(app::AppState& app, pennox::Ui& view);

// The side panel of the open edit, its changes written back to the editor's copy.
void sketch3d_side_panel(app::AppState& app, pennox::Ui& pane);

// The panel on the record alone: tool and hint, the work plane ("vextrel_work_plane", its pick in the
// view, offset, snapping), the point by coordinates, the selection's rows (a point's coordinates or
// anchor with Detach, a curve's kind with Construction, and Follows / Edit / Detach for a linked one;
// Delete), the relations, and the counts. Every change is one undo step, a value drag one per gesture.
void sketch3d_panel(app::Sketch3dEditState& state, pennox::Ui& pane);

}  // namespace vx::gui::sketch3d
