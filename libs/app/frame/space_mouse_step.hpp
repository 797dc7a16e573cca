#pragma once
// The window's 3D mouse step, once per frame before the workspaces are drawn: the reader started once
// (only by a state that saves its preferences), its motion applied to the settings window's preview or
// to the current workspace's camera, and its two buttons in the part and assembly views.
#include <chrono>

#include "app/state/app_state.hpp"

namespace vx::app {

// The frame's 3D mouse step, which first sets the sketcher's camera orthographic; true while the cap is
// deflected: the caller asks for the next frame.
bool space_mouse_step(AppState& app, std::chrono::steady_clock::time_point now);

// The camera the 3D mouse moves in the current editing mode; none in the drawing workspace.
render::Camera* space_mouse_camera(AppState& app);

// The title row's "rotate-3d" button: shown only while a reader holds a device.
bool space_mouse_connected(const AppState& app);
// Opens the settings window with a fresh preview camera, or closes it.
void toggle_space_mouse_settings(AppState& app);

// The settings window's axes: stores them and writes `spacemouse` when one differs.
void set_space_mouse_axes(AppState& app, const persist::SpaceMouseAxes& axes);

}  // namespace vx::app
