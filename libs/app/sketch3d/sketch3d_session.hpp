#pragma once
// The open 3D sketch edit seen from the application: its record set up once per opening from the
// editor's working copy, kept in step with that copy after every change (so that leaving the editor in
// any way writes the sketch back), and Finish, which closes the edit as one document step.
#include "app/state/app_state.hpp"

namespace vx::app {

struct Sketch3dEditState;

// The record of the open 3D sketch edit; none outside the 3D sketch mode. The first call after an
// opening sets the record up for the opened sketch.
Sketch3dEditState* open_sketch3d_state(AppState& app);

// After an action: writes the working sketch into the editor's copy and shows the record's status on
// the application's status line.
void sync_sketch3d_state(AppState& app);

// Closes the edit: with keep the sketch is written as one step (a new sketch left empty goes away),
// without it the document is left as it stood.
void finish_sketch3d_edit(AppState& app, bool keep);

// After the workspace has run for the frame: the finish bar's request, when one came, closes the edit
// (leaving no request behind).
void take_sketch3d_close_request(AppState& app);

// While the link window asks for its curves: computed on the model as it stands before the edited sketch
// (a rebuild running puts it off to a later frame) and handed to the window.
void sketch3d_link_step(AppState& app);
// After the workspace has run for the frame: the link step, then the close request.
void sketch3d_frame_requests(AppState& app);

}  // namespace vx::app
