#pragma once
// The sketch view's own camera moved by the pointer: the wheel zooms about the point under the pointer,
// the middle button pans (with Shift it orbits), the right button orbits, and a two-finger gesture pans
// and pinches. A camera drag or a gesture ends the frame's pointer handling.
#include <optional>

#include "app/sketch/sketch_view.hpp"

namespace vx::app {

struct TouchGesture {
  float tx = 0.0f, ty = 0.0f;  // translation this frame, screen points
  float zoom = 1.0f;           // the fingers' spread against the previous frame
  bool operator==(const TouchGesture&) const = default;
};

// What the window saw of the camera's buttons this frame; movements in screen points.
struct CameraFacts {
  std::optional<ScreenPoint> position = std::nullopt;  // over the sketch view
  float scroll = 0.0f;                                 // points; positive zooms in
  bool middle_drag = false;
  bool right_drag = false;
  bool shift = false;
  float dx = 0.0f, dy = 0.0f;
  std::optional<TouchGesture> gesture = std::nullopt;
  bool operator==(const CameraFacts&) const = default;
};

// Zoom by a scroll of `points` (1 − 0.0015 × points of the distance, within 0.001 and 1e6): the sketch
// point under `at` stays under it.
void sketch_zoom_at(SketchEditor& editor, const ViewRect& rect, ScreenPoint at, float points);

// The frame's camera input; true when a drag or a gesture moved the camera, which ends the frame's
// pointer handling (the wheel does not).
bool sketch_camera_input(SketchEditor& editor, const ViewRect& rect, const CameraFacts& facts);

}  // namespace vx::app
