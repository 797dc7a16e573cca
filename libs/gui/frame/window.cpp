#include "gui/frame/window.hpp"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/edit/stamp.hpp"
#include "app/log/operation_log.hpp"
#include "app/session/crash_report.hpp"
#include "app/start/app_exit.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "control/catalog.hpp"
#include "control/control_server.hpp"
#include "gui/frame/crash_message.hpp"
#include "gui/frame/frame.hpp"
#include "gui/frame/gpu_watch.hpp"
#include "gui/frame/ui_debug.hpp"
#include "gui/frame/window_icon.hpp"
#include "gui/kit/viewport.hpp"
#include "jobs/stop_signal.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/assets/embedded.hpp"
#include "pennox/core/glfw_platform.hpp"
#include "pennox/core/renderer.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/core/xi_touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "persist/config.hpp"
#include "persist/preferences.hpp"
#include "render-gl/gpu_health.hpp"
#include "render-gl/headless.hpp"
#include "render-gl/window_views.hpp"
#include "tools/dispatch.hpp"

namespace vx::gui {

namespace {

// The application's repaint requests reach the window's scheduler.
class SchedulerWaker final : public app::UiWaker {
 public:
  explicit SchedulerWaker(pennox::RepaintScheduler& scheduler) : scheduler_(scheduler) {}
  void request_repaint(std::chrono::milliseconds after) override { scheduler_.request_repaint(after); }

 private:
  pennox::RepaintScheduler& scheduler_;
};

class GlfwHost final : public WindowHost {
 public:
  explicit GlfwHost(GLFWwindow* window) : window_(window) {}
  void set_title(std::string_view title) override { glfwSetWindowTitle(window_, std::string(title).c_str()); }
  bool close_requested() override { return !closing_ && glfwWindowShouldClose(window_); }
  void cancel_close() override { glfwSetWindowShouldClose(window_, GLFW_FALSE); }
  void close() override {
    closing_ = true;
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
  }
  bool closing() const { return closing_; }

 private:
  GLFWwindow* window_;
  bool closing_ = false;
};

std::string glfw_error;

void remember_glfw_error(int code, const char* text) {
  glfw_error = "GlfwError { code: " + std::to_string(code) + ", description: \"" + (text ? text : "") + "\" }";
}

[[noreturn]] void fail(const std::string& reason) {
  std::fprintf(stderr, "Error: %s\n", reason.c_str());
  std::fflush(stderr);
  _exit(1);
}

GLFWwindow* open_window() {
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  // The application id is the plain title: the desktop knows the program whatever its version.
  glfwWindowHintString(GLFW_X11_CLASS_NAME, "Vextrel");
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "Vextrel");
#ifdef GLFW_WAYLAND_APP_ID
  glfwWindowHintString(GLFW_WAYLAND_APP_ID, "Vextrel");
#endif
  const std::string title = std::string("Vextrel — v") + std::string(app::kVersion);
  // A context that reports its reset, where the driver makes one; a 32-bit depth buffer, where offered,
  // else the next best, 24.
  GLFWwindow* window = nullptr;
  for (const int robustness : {GLFW_LOSE_CONTEXT_ON_RESET, GLFW_NO_ROBUSTNESS})
    for (const int depth : {32, 24}) {
      if (window) break;
      glfwWindowHint(GLFW_CONTEXT_ROBUSTNESS, robustness);
      glfwWindowHint(GLFW_DEPTH_BITS, depth);
      window = glfwCreateWindow(1280, 800, title.c_str(), nullptr, nullptr);
    }
  if (!window) return nullptr;
  glfwSetWindowSizeLimits(window, 760, 480, GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (const auto png = assets::embedded_file("icons/window/vextrel-256.png"))
    if (auto icon = decode_window_icon(*png)) {
      GLFWimage image{icon->width, icon->height, icon->rgba.data()};
      glfwSetWindowIcon(window, 1, &image);
    }
  return window;
}

persist::Preferences startup_preferences() {
  if (const auto path = persist::preferences_path()) return persist::load_preferences_at(*path);
  return {};
}

}  // namespace

int gui_main(int argc, char** argv) {
  // Started again by the crash hook of a failing run: only its message box.
  if (argc >= 2 && std::string_view(argv[1]) == app::kCrashMessageOption)
    app::terminate_process(show_crash_message_box(argc >= 3 ? argv[2] : ""));
  const std::optional<std::filesystem::path> config = persist::config_dir();
  if (config) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    app::install_crash_hook(*config / "crash", ec ? std::nullopt : std::optional(self));
  }
  persist::Preferences preferences = startup_preferences();
  i18n::set_english(persist::prefers_english(preferences));
  kernel::bridge::init_kernel_signals();

  glfwSetErrorCallback(remember_glfw_error);
  if (!glfwInit()) fail(glfw_error.empty() ? "GlfwError { glfwInit failed }" : glfw_error);
  GLFWwindow* window = open_window();
  if (!window) fail(glfw_error.empty() ? "GlfwError { window creation failed }" : glfw_error);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  // The toolkit, on the window's GL context.
  auto ctx = std::make_unique<pennox::Context>();
  ctx->repaint().set_wake(pennox::glfw_waker());
  ctx->repaint().serve_job_requests();
  ctx->input().set_shortcuts(frame_chords());
  // UI memory (pane widths and the like) lives in the configuration folder and is saved every 30 s.
  static std::string ini_path;
  if (config) {
    std::error_code ec;
    std::filesystem::create_directories(*config, ec);
    ini_path = (*config / "imgui.ini").string();
    ImGui::SetCurrentContext(ctx->imgui());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = ini_path.c_str();
    io.IniSavingRate = 30.0f;
    ImGui::LoadIniSettingsFromDisk(ini_path.c_str());
  }
  pennox::WindowInput input{*ctx};
  pennox::install_glfw_input(window, input);
  pennox::update_window_metrics(window, input);
  // Touch screens, which GLFW does not read: the X server's touch events on a connection of our own.
  const std::unique_ptr<pennox::TouchSource> touch_source =
      pennox::open_glfw_touch(window, [] { glfwPostEmptyEvent(); });
  input.back_key_code = pennox::glfw_back_key_code();
  pennox::XiTouchTranslator touch_translator;
  auto uploader = pennox::gl_texture_uploader();
  auto textures = std::make_unique<pennox::TextureCache>(*uploader);
  pennox::install_texture_cache(textures.get());
  auto renderer = std::make_unique<pennox::GlRenderer>(*ctx);
  // The 3D views draw into targets of their own on this context; screenshots and previews too.
  auto views = std::make_unique<render_gl::WindowViews>();
  app::log_operation("Carte graphique", render_gl::adapter_description(render_gl::install_mesh_renderer(*views)));
  // The device's error handler and lost callback: what the context tells is handed over after each frame.
  const std::unique_ptr<render_gl::GpuHealth> gpu = render_gl::GpuHealth::watch_current_context(glfwGetProcAddress);
  kit::install_window_views(views.get());

  app::AppOptions options;
  options.window = true;
  options.ui = std::make_shared<SchedulerWaker>(ctx->repaint());
  options.session = true;
  options.services = true;
  for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);
  app::AppState app = app::build_app_state(preferences, std::move(options));
  {
    const doc::Settings& s = app.settings;
    theme::apply_theme(*ctx, theme::Settings{static_cast<theme::ThemeChoice>(s.theme), s.font_size,
                                             static_cast<theme::ButtonStyle>(s.buttons), s.scale});
  }

  if (auto offscreen = render_gl::current_context_renderer()) app.offscreen = std::move(*offscreen);
  tools::AppGraphics graphics(app);
  GlfwHost host(window);
  FrameState frame;
  const bool debug = control::ui_debug_enabled();
  FrameCapture capture;
  // The queued control calls, before the frame: the window's own tool, then the application's.
  const auto answer_calls = [&] {
    if (!app.control_server) return;
    const auto dispatch = [&](std::string_view tool, const control::Json& args) -> control::ToolOutcome {
      if (debug && tool == "ui_debug") return ui_debug_answer(*ctx, frame.frames, capture, args);
      app.view_colours = kit::theme_view_colours();
      return tools::window_dispatch(app, tool, args, &graphics);
    };
    app.control_server->drain(app::state_stamp(app), dispatch);
    // A parked call is answered by a later frame: the frames go on until it is.
    if (app.control_server->parked() > 0) ctx->repaint().request_repaint(std::chrono::milliseconds(30));
  };
  // SIGTERM (a logout) ends the program as a granted close request does: the session is closed in order,
  // recovery copies of unsaved work included, so the next start does not report an unexpected stop. No
  // prompt can be answered then, so none is asked.
  (void)jobs::watch_stop_signal([] { glfwPostEmptyEvent(); });
  ctx->repaint().request_frames(2);
  while (!(host.closing() && glfwWindowShouldClose(window))) {
    if (jobs::stop_signal_received() && !host.closing()) {
      app::log_operation("Application", i18n::ui("Fermeture de l'application (signal d'arret)",
                                                 "Closing the application (stop signal)"));
      host.close();
      break;
    }
    pennox::wait_for_next_frame(ctx->repaint());
    pennox::update_window_metrics(window, input);
    pennox::TouchBatch touch;
    if (touch_source)
      for (const pennox::XiTouchRecord& record : touch_source->take())
        touch_translator.feed(record, input.to_points, touch);
    if (!touch.empty()) {
      pennox::feed_pointer_steps(ctx->input(), touch.pointer);
      ctx->repaint().after_input();
    }
    const auto now = pennox::Context::Clock::now();
    const bool close_asked = glfwWindowShouldClose(window) && !host.closing();
    if (!ctx->repaint().due(now) && !close_asked && !ctx->input().pending() && touch.touches.empty()) continue;
    answer_calls();
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    raw_input_hook(ctx->input(), touch.touches, seconds);
    // A finger held still becomes a long press without any new event: a frame is due then.
    if (const auto due = pennox::frame_long_press_due_in(seconds))
      ctx->repaint().request_after(std::chrono::milliseconds(static_cast<int>(*due * 1000.0) + 1));
    pennox::apply_touch_sizing(*ctx);
    ctx->frame(now, [&](pennox::Ui& root) { draw_frame_ui(app, frame, host, root); });
    kit::paint_window_views(*ctx);
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window, &fw, &fh);
    glViewport(0, 0, fw, fh);
    glClearColor(8.0f / 255.0f, 8.0f / 255.0f, 8.0f / 255.0f, 180.0f / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer->render({static_cast<float>(fw), static_cast<float>(fh)});
    if (debug) capture_frame(capture, fw, fh);
    glfwSwapBuffers(window);
    check_gpu_health(*gpu);
    textures->next_frame();
    pennox::update_glfw_cursor(window, *ctx);
  }

  // The exit: UI memory saved, every job told to stop and waited for, the control server stopped, and
  // "Fin" / "End" the log's last line; then the process ends without running static destructors, which
  // the kernel's and the drivers' threads could still be using.
  if (!ini_path.empty()) ImGui::SaveIniSettingsToDisk(ini_path.c_str());
  (void)app::close_application(app);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace vx::gui
