#pragma once
// The whole window's frames without a window or a renderer, for the frame benchmarks: textures keyed but
// never uploaded, a host that never closes, the toolkit's context at 1280 × 800 in the Paper theme, each
// frame 16 ms after the last.
#include <chrono>
#include <string_view>

#include "app/state/app_state.hpp"
#include "gui/frame/frame.hpp"
#include "no_upload.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::bench {

struct StillHost : gui::WindowHost {
  void set_title(std::string_view) override {}
  bool close_requested() override { return false; }
  void cancel_close() override {}
  void close() override {}
};

// The texture cache over `NoUpload`, installed while it lives.
struct InstalledTextures {
  NoUpload uploader;
  pennox::TextureCache cache{uploader};
  InstalledTextures() { pennox::install_texture_cache(&cache); }
  ~InstalledTextures() { pennox::install_texture_cache(nullptr); }
  InstalledTextures(const InstalledTextures&) = delete;
  InstalledTextures& operator=(const InstalledTextures&) = delete;
};

// A context as the window sizes and themes it.
inline void window_context(pennox::Context& ui) {
  ui.set_window({1280, 800});
  theme::apply_theme(ui, theme::Settings{theme::ThemeChoice::Paper});
}

struct WindowFrames {
  InstalledTextures textures;
  gui::FrameState frame;
  StillHost host;
  pennox::Context ui;
  pennox::Context::Clock::time_point now = pennox::Context::Clock::now();
  WindowFrames() { window_context(ui); }
  // One frame of the window over `app`.
  void operator()(app::AppState& app) {
    now += std::chrono::milliseconds(16);
    ui.frame(now, [&](pennox::Ui& root) { gui::draw_frame_ui(app, frame, host, root); });
  }
};

}  // namespace vx::bench
