#pragma once
// The 3D view widget over the toolkit: it takes all the room it is given, turns pointer and wheel input
// into camera moves, keeps the hover picked and clicks turned into selection changes, and paints the
// theme's backdrop, the GPU image of the view and the hovered and selected edges. The GPU image comes
// from the window's installed views (none in tests: the backdrop and strokes alone).
#include <optional>

#include "pennox/core/ui.hpp"
#include "render/draw_data.hpp"

namespace vx::render_gl {
class WindowViews;
}

namespace vx::kit {

// The window's views; null uninstalls. Not owned.
void install_window_views(render_gl::WindowViews* views);
render_gl::WindowViews* window_views();

// Draws the views the frame's last pass queued, once the frame is built and before the toolkit paints.
void paint_window_views(const pennox::Context& ctx);

// The view colours of the active theme palette.
render::ViewColours theme_view_colours();

// A canvas's press over `room` under `id`, as the views share it: any mouse button pressed on it holds
// it; `clicked` is a primary release over it that moved less than 6 points since the press.
struct CanvasPress {
  bool hovered = false;
  bool held = false;
  bool released = false;  // a button released over it after a press on it
  bool clicked = false;
};
CanvasPress canvas_press(pennox::Ui& ui, pennox::Rect room, pennox::Id id);

struct ViewportOptions {
  bool multi_select = false;  // clicks add to and take from the selection without a modifier
};

struct ViewportResponse {
  pennox::Response response;
  bool dragged = false;
  pennox::Rect rect;
};

// None when the room is below 8 points a side (the viewport is then not touched).
std::optional<ViewportResponse> show_viewport(render::Viewport& viewport, pennox::Ui& ui, pennox::Id id,
                                              const ViewportOptions& options = {});
// Paints the view in `rect` as `camera` sees it, without input; the hovered element is drawn when
// `show_hover`. `id` names the view's GPU target.
void paint_viewport(render::Viewport& viewport, pennox::Ui& ui, pennox::Id id, pennox::Rect rect,
                    const render::OrbitCamera& camera, bool show_hover);

// The pixel size of a view of `rect` at the frame's pixels per point.
std::pair<std::uint32_t, std::uint32_t> view_pixels(pennox::Rect rect, float pixels_per_point);

}  // namespace vx::kit
