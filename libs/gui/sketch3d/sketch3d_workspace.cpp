/*
 * Runs one frame of the 3D sketch editor on the edit state that the side panel shares; without an
 * open sketch both entry points do nothing. Mouse, wheel, keys and touch are gathered into one
 * input record, a single step call applies it to the state, and only then are the model, the
 * overlay and the on-screen elements drawn and registered from the result. The view cube and
 * finish bar split their work: input is read before the view's, painting comes after it. Both
 * entry points sync the application once the state may have changed.
 */
#include "gui/sketch3d/sketch3d_workspace.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <span>

#include <fmt/format.h>

#include "app/commands/workspace_commands.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_glyphs.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/sketch3d/sketch3d_view.hpp"
#include "app/touch/touch_bar.hpp"
#include "app/view/view_commands.hpp"
#include "gui/chrome/view_cube.hpp"
#include "gui/kit/finish_bar.hpp"
#include "gui/kit/viewport.hpp"
#include "gui/sketch3d/sketch3d_link_window.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/sketch3d/sketch3d_overlay.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/scroll.hpp"
#include "render/widget_input.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::gui::sketch3d {
namespace {

using pennox::Rect;
using pennox::Ui;

constexpr int kKeyEnter = 257, kKeyPadEnter = 335;
// Scales the wheel into points: half a notch gives 25.
constexpr float kPointsPerNotch = 50.0f;

// What the view remembers between the frames of one press.
struct PressMemory {
  // Last frame's answer; comparing it with this frame's yields the start and the stop of a drag.
  bool dragging = false;
  bool double_pending = false;  // the release of a double click's second press is no click
};

// Any of the four modifiers disqualifies the key, so Ctrl+Delete is not a plain Delete. The events
// are only looked at, not consumed.
bool pressed_plain(const pennox::FrameInput& input, int key) {
  using namespace app::keys;
  return std::ranges::any_of(input.events(), [key](const pennox::InputEvent& e) {
    return e.kind == pennox::EventKind::Key && e.down && e.key == key && (e.mods & (kShift | kCtrl | kAlt | kSuper)) == 0;
  });
}

// Reads the tool from the state, so a tool change has to be made before this call.
void show_hint(app::Sketch3dEditState& s) {
  const auto [fr, en] = app::sketch3d_tool_hint(s.tool);
  app::set_sketch_status(s, i18n::ui(fr, en), app::StatusKind::Neutral);
}

// Held is handed back separately because the caller needs it for the widget record and for
// requesting further frames.
app::Sketch3dInput read_input(Ui& view, Rect room, pennox::Id id, bool& held) {
  app::Sketch3dInput in;
  in.rect = {room.x0, room.y0, room.x1, room.y1};
  const ImGuiIO& io = ImGui::GetIO();
  const kit::CanvasPress press = kit::canvas_press(view, room, id);
  held = press.held;
  PressMemory& memory = view.ctx().memory().get<PressMemory>(id);
  // ImGui reports an absent mouse as an invalid position; the pointer then stays empty.
  if (ImGui::IsMousePosValid(&io.MousePos)) in.pointer = app::ScreenPoint{io.MousePos.x, io.MousePos.y};
  in.pointer_over = press.hovered;
  // Movement within the threshold is not yet a drag. Once passed, the drag lasts until release,
  // even if the pointer returns to where it was pressed.
  const bool primary_drag = press.held && io.MouseDown[0] && ImGui::IsMouseDragging(0, render::kDragThreshold);
  if (primary_drag && !memory.dragging) {
    in.primary_drag_started = true;
    in.press = app::ScreenPoint{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    // The first drag frame covers the whole way from the press, threshold included: pressed at x
    // 100 and now at 107, the motion is 7. Later frames add only the mouse delta, so without this
    // the dragged thing would trail the pointer.
    if (in.pointer) in.motion = {(*in.pointer)[0] - (*in.press)[0], (*in.pointer)[1] - (*in.press)[1]};
  } else if (primary_drag) {
    in.motion = {io.MouseDelta.x, io.MouseDelta.y};
  }
  in.primary_dragging = primary_drag;
  // Must be worked out before the memory is overwritten below.
  in.primary_drag_stopped = memory.dragging && !primary_drag;
  memory.dragging = primary_drag;
  if (press.hovered && ImGui::IsMouseDoubleClicked(0)) {
    // ImGui reports the double click on the second press, so its release is still to come and has
    // to be kept from counting as a click.
    in.primary_double_clicked = true;
    memory.double_pending = true;
  }
  if (press.clicked && !memory.double_pending) in.primary_clicked = true;
  // Cleared after the click test, since both happen in the release frame; clearing first would let
  // that click through. It does not depend on hovering, so a release outside the view resets it
  // too.
  if (ImGui::IsMouseReleased(0)) memory.double_pending = false;
  in.orbit_dragging = press.held && io.MouseDown[1] && ImGui::IsMouseDragging(1, render::kDragThreshold);
  in.pan_dragging = press.held && io.MouseDown[2] && ImGui::IsMouseDragging(2, render::kDragThreshold);
  if (in.orbit_dragging || in.pan_dragging) in.motion = {io.MouseDelta.x, io.MouseDelta.y};
  if (press.hovered) in.wheel = io.MouseWheel * kPointsPerNotch;
  in.additive = io.KeyShift || io.KeyCtrl || app::touch_multi_select();
  // While a text field has the keyboard, its keys must not undo, delete or cancel in the sketch.
  if (!io.WantTextInput) {
    using namespace app::keys;
    pennox::FrameInput& keys = view.ctx().frame_input();
    // Redo is tried first and undo is skipped when it succeeds, so one frame never asks for both.
    in.redo = keys.consume({kZ, kCtrl | kShift}) || keys.consume({kY, kCtrl});
    in.undo = !in.redo && keys.consume({kZ, kCtrl});
    in.delete_pressed = pressed_plain(keys, kDelete);
    in.escape_pressed = pressed_plain(keys, kEscape);
    in.enter_pressed = pressed_plain(keys, kKeyEnter) || pressed_plain(keys, kKeyPadEnter);
  }
  in.touch_seen = pennox::touch_seen();
  if (const auto g = pennox::frame_touch_gesture(); g && room.contains({g->x, g->y}))
    in.gesture = app::Sketch3dInput::TouchGesture{{g->dx, g->dy}, g->zoom};
  return in;
}

// Plane fills go down first, then the sketch shapes, then the relation icons on top. The caller's
// clip is put back at the end.
void paint_overlay(const app::Sketch3dEditState& s, const render::OrbitCamera& camera, Ui& view, Rect room) {
  OverlayText text;
  text.font = widgets::font(view, theme::PROPORTIONAL, 11.0f);
  // Captures the local text and the view by reference, so it must not outlive this call.
  text.measure = [&](std::string_view words) { return view.text_size(text.font, words); };
  const Rect old_clip = view.clip();
  view.set_clip(room.intersect(old_clip));
  const app::ViewRect rect{room.x0, room.y0, room.x1, room.y1};
  kit::paint_fill_mesh(view, sketch3d_plane_fills(s, camera, rect), view.clip());
  for (pennox::Shape& shape : sketch3d_overlay(s, camera, rect, text)) view.paint(std::move(shape));
  for (const RelationIcon& icon : sketch3d_relation_icons(s, camera, rect))
    (void)kit::paint_icon(view, icon.rect, icon.icon, icon.overlay, icon.colour, icon.colour);
  view.set_clip(old_clip);
}

// Each point and curve in the registry at its place on screen, the selected ones marked.
void register_elements(const app::Sketch3dEditState& s, const render::OrbitCamera& camera, Ui& view, Rect room) {
  const app::ViewRect rect{room.x0, room.y0, room.x1, room.y1};
  // The last argument is half the side of a square centred on the place: 4.5 gives a 9 by 9
  // target.
  const auto mark = [&](std::string_view role, const std::string& name, app::ScreenPoint at, bool chosen, float half) {
    pennox::Response r;
    r.rect = {at[0] - half, at[1] - half, at[0] + half, at[1] + half};
    widgets::register_widget(view, role, name, r, chosen);
  };
  const auto chosen = [&](app::SketchSelKind kind, std::size_t i) {
    return std::find(s.selection.begin(), s.selection.end(), app::SketchSel{kind, i}) != s.selection.end();
  };
  // Names count from one, so index 0 is P1, and they follow the position in the list rather than a
  // lasting identity.
  for (std::size_t i = 0; i < s.sketch.points.size(); ++i)
    mark("sketch3d-point", fmt::format("P{}", i + 1), app::sketch3d_screen_point(camera, rect, s.sketch.points[i].position),
         chosen(app::SketchSelKind::Point, i), 4.5f);
  for (std::size_t c = 0; c < s.sketch.curves.size(); ++c) {
    const std::vector<doc::Vec3> line = app::sketch3d_curve_polyline(s.sketch, c);
    // A skipped curve still uses up its number, so the names of the others do not shift.
    if (line.empty()) continue;
    // Half way along the polyline: a line's own middle, not its end point.
    const std::size_t k = line.size() / 2;
    // Five points take the third as it is; two points have k = 1 and average points 0 and 1.
    const doc::Vec3 middle = line.size() % 2 == 1 ? line[k]
                                                  : doc::Vec3{0.5 * (line[k - 1][0] + line[k][0]), 0.5 * (line[k - 1][1] + line[k][1]),
                                                              0.5 * (line[k - 1][2] + line[k][2])};
    mark("sketch3d-curve", fmt::format("C{}", c + 1), app::sketch3d_screen_point(camera, rect, middle),
         chosen(app::SketchSelKind::Curve, c), 3.0f);
  }
  // Each relation's label where it is drawn, by its text ("⊥", "25.00") or, without one, its glyph.
  for (std::size_t r = 0; r < s.sketch.relations.size(); ++r) {
    const auto glyph = app::relation_glyph(s, r);
    if (!glyph) continue;
    const app::ScreenPoint anchor = app::sketch3d_screen_point(camera, rect, glyph->label);
    std::string name = app::relation_label_text(s, r);
    // These names carry no index, so two relations with the same text register under the same
    // name.
    if (name.empty()) name = "g/" + std::string(app::relation_icon_key(s.sketch.relations[r].constraint));
    // The target sits 10 above the anchor: at y 200 it spans 183 to 197.
    mark("sketch3d-label", name, {anchor[0], anchor[1] - 10.0f}, chosen(app::SketchSelKind::Relation, r), 7.0f);
  }
}

}  // namespace

void sketch3d_workspace(app::AppState& app, Ui& view) {
  app::Sketch3dEditState* state = app::open_sketch3d_state(app);
  if (!state) return;
  app::Sketch3dEditState& s = *state;
  const Rect room = view.available_rect();
  // A room too small to draw in ends the frame here, before input is read or the state synced.
  if (room.width() < render::kMinViewSize || room.height() < render::kMinViewSize) return;
  view.allocate_rect(room);
  // The edit turns its own camera; the projection stays the application's choice.
  render::OrbitCamera& camera = s.camera;
  camera.orthographic = app.orthographic;

  // The cube and the finish bar take the pointer over them before the view does.
  const chrome::CubeInput cube = chrome::view_cube_input(view, room, camera, "sketch3d");
  const kit::FinishBarInput bar = kit::finish_bar_input(view, room);
  const pennox::Id id = pennox::hash_id<"sketch3d-view">(view.id());
  bool held = false;
  const app::Sketch3dInput in = read_input(view, room, id, held);
  const app::Sketch3dStepAnswer answer = app::sketch3d_view_step(s, app.viewport, in);
  // The tool is switched before the hint is shown, because the hint is looked up from the current
  // tool.
  if (answer.switch_tool) app::set_sketch3d_tool(s, *answer.switch_tool, "");
  if (answer.switch_tool || answer.show_tool_hint) show_hint(s);
  app::sync_sketch3d_state(app);

  // The model faces the editor chose are lit over the view's own highlight while it is drawn.
  std::vector<std::uint32_t> kept = app.viewport.highlighted_faces;
  for (const std::uint32_t f : app::sketch3d_highlight_faces(s))
    if (std::ranges::find(app.viewport.highlighted_faces, f) == app.viewport.highlighted_faces.end())
      app.viewport.highlighted_faces.push_back(f);
  kit::paint_viewport(app.viewport, view, id, room, camera, false);
  // Without restoring the saved list, the editor's faces would stay in the view's highlight after
  // this frame.
  app.viewport.highlighted_faces = std::move(kept);
  paint_overlay(s, camera, view, room);

  pennox::Response response;
  response.id = id;
  response.rect = room;
  response.hovered = in.pointer_over;
  response.held = held;
  // Uses the filtered click, so the release that ends a double click is not registered as one.
  response.clicked = in.primary_clicked;
  widgets::register_widget(view, "view", "sketch3d-view", response);
  register_elements(s, camera, view, room);

  if (sketch3d_link_window(s, view.ctx(), room)) {
    app::set_sketch3d_tool(s, app::Tool3::Select, "");
    show_hint(s);
  }
  chrome::view_cube_paint(view, room, camera, cube.hover);
  // The view is already painted by now, so what a cube command changes there shows from the next
  // frame.
  if (cube.command) (void)app::sketch3d_view_command(app, *cube.command);
  // An empty choice leaves any earlier request untouched; true asks to keep the sketch, false to
  // discard it. Only the request is recorded here.
  if (const std::optional<bool> choice = kit::sketch_finish_bar(view, room, bar))
    s.close_request = *choice ? app::CloseRequest::Keep : app::CloseRequest::Discard;
  // A gesture keeps frames coming so the sketch follows the pointer.
  if (held || s.point_drag || s.box_select_start) view.ctx().repaint().request_after(std::chrono::milliseconds(16));
}

void sketch3d_side_panel(app::AppState& app, Ui& pane) {
  app::Sketch3dEditState* state = app::open_sketch3d_state(app);
  if (!state) return;
  // Taller than the pane with a long list of relations: it scrolls.
  widgets::scroll_area(pane, "sketch3d-panel", pane.available_rect().height(), [&](Ui& rows) { sketch3d_panel(*state, rows); });
  // Runs after the rows, because they work on the same state and may have changed it.
  app::sync_sketch3d_state(app);
}

}  // namespace vx::gui::sketch3d
