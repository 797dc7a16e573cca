#pragma once
// The assembly view's behaviour in a frame, without drawing: the selection path, the highlighted and
// hovered faces, clicks that select, pick mate elements or probe, the stages of Escape, Ctrl-drag
// moves and the move tool's gizmo. The window hands in what the pointer did; the painting reads the
// state afterwards.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/view/view_commands.hpp"
#include "render/camera_ops.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

struct AssemblyInput {
  render::ScreenRect rect;
  std::optional<render::Point2f> pointer;  // while over the view
  bool clicked = false;                    // a primary click on the view
  bool drag_started = false;
  std::optional<render::Point2f> press;  // where the primary button went down
  bool dragging = false;                 // the primary button held and moved
  render::Point2f drag_delta{};          // this frame's part of the drag
  bool buttons_down = false;
  bool ctrl = false;
  bool touch_move = false;  // the touch bar's move switch: a one-finger drag moves like Ctrl + drag
  bool escape = false;  // Escape, no popup open
};

struct AssemblyViewAnswer {
  bool repaint = false;
};

AssemblyViewAnswer assembly_view_step(AppState& app, const AssemblyInput& input);

// Whether a primary drag must leave the camera alone this frame: the touch move switch is on, or a handle
// of the move gizmo is under the pointer or being dragged.
bool assembly_orbit_reserved(const AppState& app, bool touch_move);

// Escape in the assembly view, one stage at a time: the probed point, then probe mode; the preview,
// then the picks, then joints mode; the move tool; else the component selection.
void assembly_escape(AppState& app);

// A handle of the move gizmo on screen: two points for an arrow, 49 for a ring.
struct GizmoHandle {
  GizmoHandleId id;
  std::vector<render::Point2f> points;
};
// X arrow, X ring, Y arrow, Y ring, Z arrow, Z ring (arrows shorter than 12 px left out); none
// without a move target.
std::vector<GizmoHandle> move_gizmo_handles(const AppState& app, const render::ScreenRect& rect);
// The nearest handle within 8 px (16 once touch was seen), the earlier one on a tie.
std::optional<GizmoHandleId> hit_move_gizmo(const AppState& app, const render::ScreenRect& rect, render::Point2f point);
// The gizmo's centre: the move's pivot shifted by its offsets.
std::array<double, 3> move_gizmo_center(const ComponentMove& move);

// The selected component's outline, in screen points: the sharp edges, and the silhouette edges seen from
// the camera, of the instances under the selected path that show at least one pixel, at most 200000
// segments attempted in all. Nothing in joints or probe mode, without a selection or without a scene.
// The visibility test runs again only when the camera, the scene, the view's size, the hidden faces or
// the selection changed.
std::vector<std::array<render::Point2f, 2>> selected_component_outline(AppState& app, const render::ScreenRect& rect);

// The joint kinds the picker offers, in order, each with the value 0.
std::vector<doc::MateKind> picker_mate_kinds();
// The picker's check mark: the previewed mate is added between the picks (nothing without a preview).
void confirm_mate_picker(AppState& app);
// The picker's close button: the preview ends and the picks are dropped.
void cancel_mate_picker(AppState& app);

// The move window's close button: every step since the tool went on is taken back, and the tool ends.
void cancel_component_move(AppState& app);

// A camera command to the assembly view (the cube's, the View band's, the touch bar's, the display menu's,
// F); Home and Fit frame the assembly clear of the touch bar and the View band, as the part view's do.
std::optional<std::string_view> apply_assembly_view_command(AppState& app, const ViewCommand& command);

}  // namespace vx::app
