/*
 * Runs a 3D view for one frame: takes the room, reads the press on it, gathers the input into one
 * record for the render library, then paints the result. Painting goes from the back to the front:
 * backdrop, the view's texture, then the edge strokes. The texture is only queued while the
 * interface is built; `paint_window_views` has it drawn later under the same pass key, so it has
 * to run in the same frame, after the last pass. The installed views are one pointer shared by all
 * of this, and while it is null no texture is queued.
 */
#include "gui/kit/viewport.hpp"

// Has to come before the GL header, which otherwise declares only the function pointer types and
// not `glBlendFunc` itself.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "pennox/core/touch.hpp"
#include "pennox/theme/backdrop.hpp"
#include "pennox/theme/palette.hpp"
#include "render-gl/window_views.hpp"
#include "render/projection.hpp"
#include "render/widget_input.hpp"

namespace vx::kit {

namespace {

render_gl::WindowViews* installed_views = nullptr;

// Points of camera motion a wheel notch stands for.
constexpr float kPointsPerNotch = 50.0f;
// A press that moves less than this is a click, not a drag.
constexpr float kClickSlop = 6.0f;

render::Rgba8 rgba8(pennox::Color c) { return {c.r, c.g, c.b, c.a}; }
pennox::Color color(render::Rgba8 c) { return {c[0], c[1], c[2], c[3]}; }

// From two corners to a corner and a size: 10, 20 to 110, 70 becomes 10, 20, 100, 50.
render::ScreenRect screen_rect(pennox::Rect r) { return {r.x0, r.y0, r.width(), r.height()}; }

// The view's image holds premultiplied colours: blended as such, then ImGui's own state again.
void premultiplied_blend(const ImDrawList*, const ImDrawCmd*) { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

// The frame being built and its pass, as one number: what a discarded pass queued is never drawn.
std::uint64_t pass_key(const pennox::Context& ctx) {
  // The shift frees the two low bits for the pass number, so passes 0 to 3 of one frame get
  // different keys: ticks 5 and pass 1 give 21. Queueing and painting agree only while `now()`
  // stands still for the frame.
  const auto ticks = static_cast<std::uint64_t>(ctx.now().time_since_epoch().count());
  return (ticks << 2) ^ static_cast<std::uint64_t>(ctx.pass());
}

void stroke_edge(pennox::Ui& ui, const render::Viewport& viewport, const render::OrbitCamera& camera, pennox::Rect rect,
                 std::uint32_t edge, render::Rgba8 colour, float width) {
  // Each run is stroked by itself, its points joined in pairs, so separate runs are not bridged
  // and a run of fewer than two points draws nothing.
  for (const auto& run : render::edge_polyline_runs(viewport, camera, screen_rect(rect), edge))
    for (std::size_t i = 1; i < run.size(); ++i)
      ui.paint(pennox::Shape::segment({run[i - 1][0], run[i - 1][1]}, {run[i][0], run[i][1]}, color(colour), width));
}

bool selected(const render::Viewport& viewport, const render::ModelPick& pick) {
  return std::find(viewport.selection.picks.begin(), viewport.selection.picks.end(), pick) !=
         viewport.selection.picks.end();
}

}  // namespace

void install_window_views(render_gl::WindowViews* views) { installed_views = views; }
render_gl::WindowViews* window_views() { return installed_views; }

void paint_window_views(const pennox::Context& ctx) {
  if (installed_views) installed_views->paint_queued(pass_key(ctx));
}

render::ViewColours theme_view_colours() {
  // An index above 4 reads the colours of palette 0, yet `palette` below carries the index as it
  // is; code that looks something up by it has to bound it again, as `paint_viewport` does.
  const theme::Palette& p = theme::palette(theme::PALETTE_INDEX <= 4 ? theme::PALETTE_INDEX : 0);
  render::ViewColours c;
  c.palette = theme::PALETTE_INDEX;
  c.backdrop = p.backdrop != 0;
  c.background = rgba8(p.colors[11]);
  c.edge = rgba8(p.colors[19]);
  c.accent = rgba8(p.colors[23]);
  c.backdrop_color = rgba8(p.colors[39]);
  return c;
}

std::pair<std::uint32_t, std::uint32_t> view_pixels(pennox::Rect rect, float pixels_per_point) {
  const auto side = [&](float a, float b) {
    return static_cast<std::uint32_t>(
        std::max(0L, std::lround(b * pixels_per_point) - std::lround(a * pixels_per_point)));
  };
  return {side(rect.x0, rect.x1), side(rect.y0, rect.y1)};
}

CanvasPress canvas_press(pennox::Ui& ui, pennox::Rect room, pennox::Id id) {
  CanvasPress out;
  // Only the visible part of the room takes the press; with none visible, or without a window,
  // every answer stays false.
  const pennox::Rect cut = room.intersect(ui.clip());
  if (ui.window() != nullptr && !cut.empty()) {
    const ImRect bb(cut.x0, cut.y0, cut.x1, cut.y1);
    if (ImGui::ItemAdd(bb, id)) {
      out.released = ImGui::ButtonBehavior(bb, id, &out.hovered, &out.held,
                                           static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_MouseButtonMask_) |
                                               static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_PressedOnClickRelease));
      // Kept active through frames where the press is not seen again (a pass without input).
      if (GImGui->ActiveId == id) GImGui->ActiveIdIsAlive = id;
    }
  }
  const ImGuiIO& io = ImGui::GetIO();
  // `released` can come from any button, hence the check for the left one. ImGui keeps the square
  // of the farthest distance since the press, so 5 points (25 < 36) is a click and 6 is not, and a
  // drag that returns to its start isn't one either.
  out.clicked = out.released && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
                io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < kClickSlop * kClickSlop;
  return out;
}

std::optional<ViewportResponse> show_viewport(render::Viewport& viewport, pennox::Ui& ui, pennox::Id id,
                                              const ViewportOptions& options) {
  const pennox::Rect room = ui.available_rect();
  if (room.width() < render::kMinViewSize || room.height() < render::kMinViewSize) return std::nullopt;
  ui.allocate_rect(room);
  viewport.rect = screen_rect(room);
  const ImGuiIO& io = ImGui::GetIO();

  // Any button pressed on the view holds it; only a primary release without a drag clicks.
  ViewportResponse out;
  out.rect = room;
  out.response.id = id;
  out.response.rect = room;
  const auto [hovered, held, released, clicked] = canvas_press(ui, room, id);
  bool dragged = false;
  // Any of the three buttons can drag, but only while this view holds the press, so a drag begun
  // on another widget doesn't move the camera.
  for (int b = 0; b < 3; ++b) dragged = dragged || (held && ImGui::IsMouseDragging(b, render::kDragThreshold));
  out.response.hovered = hovered;
  out.response.held = held;
  out.response.clicked = clicked;
  out.dragged = dragged;
  ui.ctx().memory().record(out.response);

  render::ViewportInput in;
  in.rect = screen_rect(room);
  in.hovered = hovered;
  in.clicked = clicked;
  in.dragged = dragged;
  in.pressed_here = held;
  // The pointer's value is kept aside and written to each field from it: a field read back just after it
  // was written, wider than it was written, waits for the writes, a stall on every frame.
  const bool pointer_valid = ImGui::IsMousePosValid(&io.MousePos);
  const render::Point2f at{io.MousePos.x, io.MousePos.y};
  if (pointer_valid) in.pointer = at;
  // With several buttons down the lowest index gives the origin: left, then right, then middle.
  // With none down the origin stays unset.
  for (int b = 0; b < 3; ++b)
    if (io.MouseDown[b]) {
      in.press_origin = render::Point2f{io.MouseClickedPos[b].x, io.MouseClickedPos[b].y};
      break;
    }
  in.primary_down = io.MouseDown[0];
  in.secondary_or_middle_down = io.MouseDown[1] || io.MouseDown[2];
  in.any_down = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
  in.shift = io.KeyShift;
  in.ctrl = io.KeyCtrl;
  in.multi_select = options.multi_select;
  // The wheel counts only over the view, so scrolling a panel beside it doesn't zoom; two notches
  // make 100 points.
  if (hovered) in.scroll = io.MouseWheel * kPointsPerNotch;
  if (pointer_valid) {
    if (hovered) in.hover_position = at;
    if (clicked) in.click_position = at;
  }
  // Two fingers on the view pan and pinch it; the widget input lets the gesture win over the pointer drag.
  if (const auto g = pennox::frame_touch_gesture(); g && room.contains({g->x, g->y}))
    in.gesture = render::TouchGesture{{g->dx, g->dy}, g->zoom};
  // Comes before the painting below, which reads `viewport.camera` afterwards and so shows this
  // frame's input without a frame of delay.
  const render::ViewportInputResult result = render::viewport_input(viewport, in);
  if (result.repaint_soon) ui.ctx().repaint().request_after(std::chrono::milliseconds(100));

  paint_viewport(viewport, ui, id, room, viewport.camera, true);
  return out;
}

void paint_viewport(render::Viewport& viewport, pennox::Ui& ui, pennox::Id id, pennox::Rect rect,
                    const render::OrbitCamera& camera, bool show_hover) {
  const pennox::Rect old_clip = ui.clip();
  // The old clip is put back only on the last line, so an early return added in between would
  // leave the caller's drawing cut to this view.
  ui.set_clip(rect.intersect(old_clip));
  const render::ViewColours colours = theme_view_colours();
  if (colours.backdrop) {
    pennox::ShapeList backdrop;
    theme::paint_theme_backdrop(colours.palette <= 4 ? colours.palette : 0, backdrop, rect);
    for (pennox::Shape& s : backdrop.shapes) ui.paint(std::move(s));
  } else {
    ui.paint(pennox::Shape::filled(rect, color(colours.background)));
  }

  const float ppp = ui.ctx().pixels_per_point();
  // Built from the `camera` argument, not the viewport's own, so a view can be painted from
  // another angle without moving it.
  render::ViewportDrawData data = render::build_draw_data(viewport, screen_rect(rect), ppp, camera, colours);
  if (viewport.mesh) data.hovered_ranges = render::hover_ranges(viewport, show_hover);
  if (installed_views && ui.window() != nullptr) {
    const auto [w, h] = view_pixels(rect, ppp);
    if (w > 0 && h > 0) {
      // Hands the draw data over and gets the texture's name at once; its content is drawn later.
      // A result of 0 leaves the backdrop and the strokes alone.
      const std::uintptr_t texture = installed_views->queue(id, pass_key(ui.ctx()), std::move(data), w, h);
      if (texture != 0) {
        ImDrawList& list = ui.draw_list();
        // Callbacks run in list order when ImGui renders, so this pair has to enclose the image
        // and nothing else, or other widgets would be blended as premultiplied.
        list.AddCallback(premultiplied_blend, nullptr);
        // GL rows run from the bottom.
        list.AddImage(reinterpret_cast<ImTextureID>(texture), {rect.x0, rect.y0}, {rect.x1, rect.y1}, {0, 1}, {1, 0});
        list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
      }
    }
  }

  // A hovered edge that is also selected gets no hover stroke, only the selected one from the loop
  // below. Picks of other kinds are not stroked here.
  if (show_hover && !viewport.hover_highlight_off && viewport.hover && viewport.hover->kind == render::kEdgePick &&
      !selected(viewport, *viewport.hover))
    stroke_edge(ui, viewport, camera, rect, viewport.hover->index, render::kHoverEdgeStroke, render::kHoverEdgeWidth);
  for (const auto& pick : viewport.selection.picks)
    if (pick.kind == render::kEdgePick)
      stroke_edge(ui, viewport, camera, rect, pick.index, render::kSelectedEdgeStroke, render::kSelectedEdgeWidth);
  ui.set_clip(old_clip);
}

}  // namespace vx::kit
