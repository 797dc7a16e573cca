#pragma once
// The 3D sketch view without a window: the pointer ray against the work plane and against a segment,
// the screen projection, the curves' polylines, the axis guides, the pick under the pointer, and one
// frame of the view (keys, drags, rubber band, tracking, clicks) run on the edit's record and its own
// camera. The window feeds the frame's input and paints what the record then holds; the tests
// drive the same step.
#include <array>
#include <optional>
#include <vector>

#include "app/sketch3d/sketch3d_state.hpp"
#include "render/viewport.hpp"

namespace vx::app {

using ViewRect = std::array<float, 4>;  // left, top, right, bottom
using ScreenPoint = std::array<float, 2>;

// Screen position of a model point (clip w held at 1e-6 or more, so points behind the eye land mirrored).
ScreenPoint sketch3d_screen_point(const render::OrbitCamera& camera, const ViewRect& rect, const doc::Vec3& p);

// Where the pointer's ray meets the plane; none when the plane is seen edge-on, lies behind the eye,
// or the hit is 100 × max(model size, 10) or farther from the camera's target.
std::optional<doc::Vec3> pointer_on_plane(const render::OrbitCamera& camera, const ViewRect& rect, ScreenPoint pointer,
                                          const WorkPlaneFrame& plane, double model_size);

// Where the pointer's ray meets the plane through the relation's label that faces the camera; none
// without a glyph or when the ray runs along that plane.
std::optional<doc::Vec3> label_drag_point(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                          const ViewRect& rect, ScreenPoint pointer, std::size_t relation);

// The parameter in [0, 1] of the segment's point nearest to the pointer's ray; none when they are
// parallel (to single precision).
std::optional<double> pointer_segment_param(const render::OrbitCamera& camera, const ViewRect& rect,
                                            ScreenPoint pointer, const doc::Vec3& a, const doc::Vec3& b);

// The curve's polyline from the current point positions; empty when it has no shape (wrong point count,
// a point out of range, a circle through collinear points).
std::vector<doc::Vec3> sketch3d_curve_polyline(const doc::Sketch3dFeature& sketch, std::size_t curve);

// The nearest point of a polyline to the pointer on screen, with its distance there and its ratio along
// the polyline's length; none when no segment is visible.
struct PolylineHit {
  doc::Vec3 position{};
  double ratio = 0.0;
  float distance = 0.0f;
};
std::optional<PolylineHit> nearest_on_polyline(const render::OrbitCamera& camera, const ViewRect& rect,
                                               ScreenPoint pointer, const std::vector<doc::Vec3>& polyline);

// The three dashed lines along X, Y and Z through the last point of a Line, Arc or Spline chain, each
// 2 × max(model size, 10) to either side; none with snapping off or no chain.
struct AxisGuide {
  doc::Vec3 start{};
  doc::Vec3 end{};
  std::uint8_t axis = 0;
};
// The X, Y and Z guides through the centre, half_length either side.
std::vector<AxisGuide> axis_guide_segments(doc::Vec3 centre, double half_length);
// Those of the last point placed, while a Line, Arc or Spline tool snaps; none otherwise.
std::vector<AxisGuide> axis_guides(const Sketch3dEditState& s);

// The reference curve nearest the pointer within 6 points (12 after a touch), the first on a tie.
std::optional<std::size_t> nearest_curve_element(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                                 const ViewRect& rect, ScreenPoint pointer);

// Select, Fillet, Chamfer, Dimension and Measure pick elements; the other tools create points.
bool sketch3d_selection_tool(Tool3 tool);
bool sketch3d_creation_tool(Tool3 tool);

// What lies under the pointer, by score in screen points (the first found keeps a tie): the sketch's
// points (scored 1 nearer), model targets and line midpoints, the labels of relations for the selection
// tools (scored 4 nearer, 10 above their anchor), then for the creation tools an axis guide,
// then points on the sketch's curves, then for the selection tools whole curves, then for the creation
// tools with snapping on the model's face under the pointer, else the plane square under it. Radii 8 (guides 9, points on curves 6), doubled after a touch. A dragged point and
// the curves that use it are left out.
std::optional<SketchHit> pick_sketch3d(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                       const ViewRect& rect, ScreenPoint pointer);

// The construction plane whose square (0.35 × max(model size, 10) to each side) lies under the pointer,
// nearest the eye, the current work plane left out: its index in `planes`.
std::optional<std::size_t> pick_plane_square(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                             const ViewRect& rect, ScreenPoint pointer);
// In the work-plane pick, the square a click there would take: none when a planar face of the model is
// nearer the eye.
std::optional<std::size_t> plane_square_candidate(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                                  const ViewRect& rect, ScreenPoint pointer);
// In the work-plane pick, the plane of the model face a click there would take (a planar face nearer the
// eye than every square), with the face's name.
std::optional<WorkPlane3d> face_plane_candidate(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                                const ViewRect& rect, ScreenPoint pointer);

// One frame's input. Keys are given only while no field holds the keyboard.
struct Sketch3dInput {
  ViewRect rect{};
  std::optional<ScreenPoint> pointer;  // none when unknown
  bool pointer_over = false;           // over the view and nothing covers it
  std::optional<ScreenPoint> press;    // where a primary drag started, on its first frame
  std::array<float, 2> motion{};       // this frame's pointer motion
  bool primary_drag_started = false;
  bool primary_dragging = false;
  bool primary_drag_stopped = false;
  bool primary_clicked = false;
  bool primary_double_clicked = false;
  bool orbit_dragging = false;  // secondary button
  bool pan_dragging = false;    // middle button
  float wheel = 0.0f;           // in points, positive away from the user
  bool additive = false;        // Shift, Ctrl or the touch interface's multiple selection
  bool undo = false;
  bool redo = false;
  bool delete_pressed = false;
  bool escape_pressed = false;
  bool enter_pressed = false;
  bool touch_seen = false;
  // A two-finger gesture over the view this frame: its translation in points and its zoom factor.
  struct TouchGesture {
    std::array<float, 2> translation{};
    float zoom = 1.0f;  // the distance is divided by it
  };
  std::optional<TouchGesture> gesture;
};

// What the frame asks of its caller, which knows the tools' names and hints.
struct Sketch3dStepAnswer {
  std::optional<Tool3> switch_tool;  // set this tool, its hint as the status
  bool show_tool_hint = false;       // the current tool's hint as the status
};

// Runs one frame on the edit: its own camera turns, pans and zooms, the part view's mesh gives the model
// hit. Nothing is read from a view below 8 points a side.
Sketch3dStepAnswer sketch3d_view_step(Sketch3dEditState& s, const render::Viewport& view, const Sketch3dInput& input);

}  // namespace vx::app
