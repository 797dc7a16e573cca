#pragma once
// The Form workspace's central view: the pointer, keys, wheel and touch of the frame handed to the
// windowless Form view step, the view painted with the editor's meshes, then the overlay of the cage,
// previews and gizmo drawn over it. The gizmo's handles are in the widget registry.
#include <string>

#include "app/form/gizmo_layout.hpp"
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::form {

// Draws into the room `view` has left; the tool window floats over it in the same frame.
void form_workspace(app::AppState& app, pennox::Ui& view);

// The overlay over the view's rectangle, in the order the eye reads it, the gizmo last.
void form_overlay(const app::FormEditState& state, pennox::Ui& ui, const app::ViewRect& rect);

// The registry's name of a gizmo handle: "move-x", "plane-z", "move-view", "rotate-y", "scale-x",
// "scale-uniform", "extent-0".
std::string gizmo_handle_name(const app::GizmoHandle& handle);

}  // namespace vx::gui::form
