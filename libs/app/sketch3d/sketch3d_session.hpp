#pragma once
// The open 3D sketch edit seen from the application: its record set up once per opening from the
// editor's working copy, kept in step with that copy after every change (so that leaving the editor in
// any way writes the sketch back), and the end of the chain under way, which every keeping close runs.
#include <optional>
#include <string_view>

#include "app/state/app_state.hpp"
#include "app/view/view_commands.hpp"

namespace vx::app {

struct Sketch3dEditState;

// The record of the open 3D sketch edit; none outside the 3D sketch mode. The first call after an
// opening sets the record up for the opened sketch.
Sketch3dEditState* open_sketch3d_state(AppState& app);

// A view command on the open edit's own camera, Home and Fit framing the model and the sketch's points
// together (a sketch on an empty part, or points placed off the model, are framed too); the label of the
// new view when the command names one, none outside the 3D sketch mode.
std::optional<std::string_view> sketch3d_view_command(AppState& app, const ViewCommand& command);

// After an action: writes the working sketch into the editor's copy and shows the record's status on
// the application's status line.
void sync_sketch3d_state(AppState& app);

// Ends the chain under way (a spline being drawn becomes a curve) and writes the working sketch into
// the editor's copy; nothing outside the 3D sketch mode. Every keeping close of the edit runs it first
// (AppState::end_sketch3d_chain).
void finish_sketch3d_chain(AppState& app);

// After the workspace has run for the frame: the finish bar's request, when one came, closes the edit
// (leaving no request behind).
void take_sketch3d_close_request(AppState& app);

// While the link window asks for its curves: computed on the model as it stands before the edited sketch
// (a rebuild running puts it off to a later frame) and handed to the window.
void sketch3d_link_step(AppState& app);
// After the workspace has run for the frame: the link step, then the close request.
void sketch3d_frame_requests(AppState& app);

}  // namespace vx::app
