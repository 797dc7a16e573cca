#pragma once
// The open sketch's plane kept where the rebuild places the sketch.
namespace vx::app {

struct AppState;

// Once a frame while a sketch is open: its plane is where the last rebuild placed it. A new sketch opens
// before any rebuild has placed it and took the XY plane through the origin meanwhile, so that on a face
// it lay below the face and the model under it was drawn larger than the sketch's own scale.
void follow_sketch_plane(AppState& app);

}  // namespace vx::app
