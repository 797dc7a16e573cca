/*
 * Runs the handles of the selected plane in two steps around the view's own widget. The prepass
 * only reports whether the pointer belongs to a handle, which the caller uses to keep the camera
 * still. The later step moves the drag along, then draws the handles and registers them as
 * widgets. Both steps share the drag state held in the app, so a drag begun in one frame is seen
 * by the prepass of the next.
 */
#include "gui/interaction/plane_handles_view.hpp"

#include <imgui.h>

#include <string>

#include "app/interaction/interaction_state.hpp"
#include "app/interaction/plane_handles.hpp"
#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"
#include "render/widget_input.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::gui::interaction {

namespace {

render::ScreenRect screen_of(pennox::Rect r) { return {r.x0, r.y0, r.width(), r.height()}; }

std::string handle_name(std::uint8_t kind) { return kind == app::kPlaneCentre ? "centre" : "corner" + std::to_string(kind); }

}  // namespace

std::vector<pennox::Shape> plane_handle_shapes(const std::vector<app::PlaneHandle>& handles, std::optional<std::uint8_t> lit,
                                               pennox::Color accent, pennox::Color fill) {
  std::vector<pennox::Shape> out;
  for (const app::PlaneHandle& h : handles) {
    // An empty `lit` equals no kind, so every handle then takes the accent.
    const pennox::Color colour = lit == h.kind ? kit::kPickOrange : accent;
    if (h.kind == app::kPlaneCentre) {
      const float r = 5.5f;
      const pennox::Rect disc{h.at[0] - r, h.at[1] - r, h.at[0] + r, h.at[1] + r};
      out.push_back(pennox::Shape::filled(disc, fill, r));
      out.push_back(pennox::Shape::stroked(disc, colour, 2.0f, r));
    } else {
      out.push_back(pennox::Shape::filled({h.at[0] - 4.5f, h.at[1] - 4.5f, h.at[0] + 4.5f, h.at[1] + 4.5f}, colour));
    }
  }
  return out;
}

bool plane_handle_prepass(app::AppState& app) {
  // A drag under way keeps the pointer even when it has run off the handle or out of the view.
  if (app::plane_handle_dragging(app)) return true;
  const ImGuiIO& io = ImGui::GetIO();
  if (app.viewport.rect.width <= 0 || !ImGui::IsMousePosValid(&io.MousePos)) return false;
  // While the button is held the place of the press decides, so an orbit begun on empty space is
  // not stopped when the pointer crosses a handle.
  const ImVec2 at = io.MouseDown[0] ? io.MouseClickedPos[0] : io.MousePos;
  return app::plane_handle_at(app, app.viewport.rect, {at.x, at.y}).has_value();
}

bool show_plane_handles(app::AppState& app, pennox::Ui& view, pennox::Rect rect, bool clicked) {
  const render::ScreenRect screen = screen_of(rect);
  const ImGuiIO& io = ImGui::GetIO();
  const bool pointer_known = ImGui::IsMousePosValid(&io.MousePos);
  // An arrow being pulled (the offset's, at the same centre) keeps the pointer.
  if (!app::plane_handle_dragging(app) && !app.interaction->handle_drag && io.MouseDown[0] && ImGui::IsMouseDragging(0, render::kDragThreshold) &&
      rect.contains({io.MouseClickedPos[0].x, io.MouseClickedPos[0].y}))
    (void)app::start_plane_handle_drag(app, screen, {io.MouseClickedPos[0].x, io.MouseClickedPos[0].y});
  // Read after a drag may have started and before it may end, so the frame of the release still
  // moves the handle to the last pointer position and still returns true.
  const bool dragging = app::plane_handle_dragging(app);
  if (dragging && pointer_known) app::drag_plane_handle_to(app, screen, {io.MousePos.x, io.MousePos.y});
  if (dragging && !io.MouseDown[0]) app::end_plane_handle_drag(app);

  // The hovered handle's kind, -1 for none: a plain number, since g++ 12 at -O3 takes the reads of an
  // optional handle here for reads before it is set.
  int hovered_kind = -1;
  if (pointer_known)
    if (const auto hovered = app::plane_handle_at(app, screen, {io.MousePos.x, io.MousePos.y})) hovered_kind = hovered->kind;
  const theme::Palette& palette = theme::active_palette();
  const pennox::Rect old_clip = view.clip();
  view.set_clip(rect.intersect(old_clip));
  // Fetched after the drag step, so the handles are drawn where this frame's movement put them.
  const std::vector<app::PlaneHandle> handles = app::plane_handles(app, screen);
  const std::optional<std::uint8_t> dragged = app::dragged_plane_handle(app);
  // The dragged handle wins over the hovered one, so the highlight does not jump when the pointer
  // passes over another handle.
  const std::optional<std::uint8_t> lit =
      dragged ? dragged
              : hovered_kind >= 0 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(hovered_kind)) : std::nullopt;
  for (pennox::Shape& s : plane_handle_shapes(handles, lit, palette.accent(), palette.window())) view.paint(std::move(s));
  for (const app::PlaneHandle& h : handles) {
    pennox::Response r;
    r.rect = {h.at[0] - 4.5f, h.at[1] - 4.5f, h.at[0] + 4.5f, h.at[1] + 4.5f};
    r.hovered = hovered_kind == h.kind;
    widgets::register_widget(view, "plane-handle", handle_name(h.kind), r, r.hovered);
  }
  view.set_clip(old_clip);
  // A plain click on a handle counts as taken too, though it starts no drag; the caller then
  // restores the earlier selection.
  return dragging || (clicked && hovered_kind >= 0);
}

}  // namespace vx::gui::interaction
