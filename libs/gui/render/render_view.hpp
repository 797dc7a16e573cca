#pragma once
// The Render workspace's central view: the 3D view of the part or assembly under its title and View
// band and, while the in-canvas render is on, its newest image over the whole view with a label of its
// passes, size and time. The image is one texture, its pixels replaced in place while the render's key
// holds. Only faces are picked, and only while the appearance panel edits bodies or faces.
#include <cstdint>
#include <memory>

#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::raytrace {
struct RenderShot;
}

namespace vx::gui::render_ui {

void show_render_view(app::AppState& app, pennox::Ui& view);

// The entry's thumbnail as a texture of the window's context, made once and released after the entry;
// 0 without a window or a thumbnail.
std::uintptr_t shot_texture(const std::shared_ptr<const raytrace::RenderShot>& shot);

// The label's box: 12 points right of the view's left edge, its bottom 40 points above the view's bottom,
// the text's size plus (16, 8); lifted 8 points above the floating view band `band` where the two would
// overlap (the band is drawn over the view and would hide the label).
pennox::Rect overlay_box(pennox::Rect view, pennox::Vec2 text_size, pennox::Rect band = {});

}  // namespace vx::gui::render_ui
