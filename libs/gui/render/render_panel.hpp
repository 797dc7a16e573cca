#pragma once
// The Render workspace's panels and windows: the appearance and scene panel of the right pane, the
// Appearances window with the built-in presets and the MaterialX library, the material download window,
// the render dialog and the render gallery. Every frame draws them anew from the application state and
// the document; edits go through the undoable operations of app/render.
#include <cstdint>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/records/appearance_records.hpp"
#include "pennox/core/context.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::render_ui {

void show_appearance_panel(app::AppState& app, pennox::Ui& panel);

// The presets and the library's categories; a click puts the appearance into `chosen`.
void show_material_library(app::AppState& app, pennox::Ui& ui, const doc::Appearance& current,
                           std::optional<doc::Appearance>& chosen);

// The realistic view's callout for the automatic quality: the level the view takes for this class of
// graphics card (3 discrete, 2 integrated, other), " : " and its description.
std::string auto_quality_text(std::uint8_t card);

// The floating windows, each while its flag is set and the Render workspace is current.
void show_appearances_window(app::AppState& app, pennox::Context& ctx);
void show_download_window(app::AppState& app, pennox::Context& ctx);
void show_render_dialog(app::AppState& app, pennox::Context& ctx);
void show_gallery_window(app::AppState& app, pennox::Context& ctx);

// The render workspace's windows, the material library's and the downloads' polls and the in-canvas
// render's stop outside it; once a frame, after the panels.
void render_windows(app::AppState& app, pennox::Context& ctx);

}  // namespace vx::gui::render_ui
