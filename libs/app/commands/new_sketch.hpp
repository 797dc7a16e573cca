#pragma once
// Starting a 2D sketch: on the selected planar face, the selected construction plane or the chosen base
// plane, opened in the sketcher at once; and the plane picking that waits for a click in the view,
// from the part or from inside a Form (which reopens when the sketch is finished).
#include <optional>

#include "app/state/app_state.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::app {

// The NewSketch command: a given base plane becomes the choice (the selection is cleared first), then
// `new_sketch`.
bool new_sketch_command(AppState& app, std::optional<doc::BasePlane> plane);

// Adds an empty sketch on the plane the selection designates and opens it. False when nothing was added.
bool new_sketch(AppState& app);

// The PickSketchPlane command: the next click on a plane or planar face of the view makes the sketch.
void pick_sketch_plane(AppState& app);
// The FormSketch command: only while a Form is edited; it is kept, closed, and reopened once the sketch
// is finished.
void pick_plane_from_form(AppState& app);

// The click of the plane picking, once the window has put the clicked face in the selection or the
// clicked base plane in the choice: the pick mode ends and the sketch is made there.
bool finish_plane_pick(AppState& app);

}  // namespace vx::app
