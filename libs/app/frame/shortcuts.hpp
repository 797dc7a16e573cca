#pragma once
// The window-wide keys, handled before any panel: file and edit shortcuts, the standard views and the
// fit key. Keys are the window's key codes (GLFW's numbering) and modifier bits; the frame supplies how
// a chord is consumed, so that a key that fired reaches no widget.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "app/state/app_state.hpp"
#include "app/view/view_commands.hpp"
#include "render/viewport.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

namespace keys {
inline constexpr int kShift = 0x1, kCtrl = 0x2, kAlt = 0x4, kSuper = 0x8;
inline constexpr int k1 = 49, k2 = 50, k3 = 51, k4 = 52;
inline constexpr int kF = 70, kG = 71, kN = 78, kO = 79, kS = 83, kY = 89, kZ = 90;
inline constexpr int kEscape = 256, kDelete = 261, kF2 = 291;
}  // namespace keys

struct ShortcutGate {
  bool file = false;
  bool edit = false;
};
// Nothing while an import, export or open job runs; file keys outside the sketch, Form and 3D sketch
// editors with no prompt and no file dialog waiting; edit keys outside those editors while no text field
// holds the keys and no file dialog is open.
ShortcutGate shortcut_gate(const AppState& app, bool text_focus);

struct ShortcutInput {
  // A press of exactly this chord in the frame, not consumed yet; consumes it.
  std::function<bool(int key, int mods)> consume;
  // A press of the key in the frame with no modifier held.
  std::function<bool(int key)> pressed_plain;
  bool text_focus = false;
  bool popup_open = false;
};

void run_shortcuts(AppState& app, const ShortcutInput& input);

// F2's target: the selected component in the Assembly workspace, else the selected feature of the
// active part, else the selected body; none when the selected item no longer exists.
std::optional<RenameTarget> rename_target(const AppState& app);
// Escape ends the first of: a plane pick; the measure tool, in the Part workspace with nothing selected;
// the assembly's selection, in the Assembly workspace; else the selection is cleared.
void escape(AppState& app);

// The first of the keys 1, 2, 3, 4 pressed, in that order.
std::optional<StandardView> standard_view_key(const std::function<bool(int key)>& pressed_plain);
// Yaw and pitch of the view, the third angle to 0, `view_name` in the interface language.
void set_standard_view(AppState& app, render::Camera& camera, StandardView view);

// Target at the centre of the mesh's box, distance so that the box's sphere fits the field of view.
// False, camera untouched, without a vertex.
using render::fit_camera;

// The viewport the keys act on: the assembly's in the Assembly workspace.
render::Viewport& key_viewport(AppState& app);

}  // namespace vx::app
