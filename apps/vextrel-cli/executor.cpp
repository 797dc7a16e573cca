#include <filesystem>
#include <system_error>

#include "app/start/app_exit.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "cli.hpp"
#include "control/client.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/preferences.hpp"
#include "render-gl/headless.hpp"
#include "tools/dispatch.hpp"

namespace vx::cli {

struct HeadlessEngine {
  // The headless renderer is looked for once, at the first call that may draw (a screenshot, a script,
  // a save); without one, screenshots answer their no-GPU error and saves carry no preview.
  bool gpu_tried = false;
  app::AppState app;
};

ToolExecutor::ToolExecutor(bool headless) : headless_(headless) {}
// The headless engine's jobs end before the kernel is torn down with the process. An engine whose work
// outlasted the wait is not taken apart: its rebuild thread may still be inside a kernel call, which its
// destruction would wait for. The process then ends without its destructors (cli_main).
ToolExecutor::~ToolExecutor() {
  if (!close()) (void)engine_.release();
}

bool ToolExecutor::close() {
  if (!engine_) return true;
  if (!closed_) closed_ = app::close_application(engine_->app);
  return *closed_;
}

std::optional<Json> with_absolute_path(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  auto path = args.find("path");
  if (path == args.end() || !path->is_string()) return std::nullopt;
  std::filesystem::path given(path->get<std::string>());
  if (given.is_absolute()) return std::nullopt;
  std::error_code ec;
  auto here = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  Json copy = args;
  copy["path"] = persist::path_text(here / given);
  return copy;
}

persist::Preferences load_preferences(std::vector<std::string>* left_out) {
  persist::Preferences preferences;
  if (auto path = persist::preferences_path()) preferences = persist::load_preferences_at(*path, left_out);
  return preferences;
}

void use_language(const persist::Preferences& preferences) { i18n::set_english(persist::prefers_english(preferences)); }

std::unique_ptr<HeadlessEngine> new_headless_engine() {
  const persist::Preferences preferences = load_preferences();
  use_language(preferences);
  auto engine = std::make_unique<HeadlessEngine>();
  engine->app = app::build_app_state(preferences);
  return engine;
}

bool gpu_tried(const HeadlessEngine& engine) { return engine.gpu_tried; }

std::expected<Json, std::string> call_in_process(HeadlessEngine& engine, std::string_view tool, const Json& args) {
  if (!engine.gpu_tried && (tool == "screenshot" || tool == "run_script" || tool == "save_document")) {
    engine.gpu_tried = true;
    if (auto opened = render_gl::open_headless_renderer()) engine.app.offscreen = std::move(*opened);
  }
  tools::AppGraphics graphics(engine.app);
  auto result = tools::control_dispatch(engine.app, tool, args, &graphics);
  // A headless engine keeps its preferences to itself and lives for one run; a language chosen here is
  // stored, so that the next runs speak it too.
  if (result && tool == "set_preferences" && args.is_object() && args.contains("language"))
    if (auto language = result->find("language"); language != result->end() && language->is_string())
      persist::update_preferences([&](persist::Preferences& p) { p.language = language->get<std::string>(); });
  return result;
}

std::expected<Json, std::string> execute_tool(ToolExecutor& executor, std::string_view tool, const Json& args) {
  // Arguments go on as they are (they may be large); only a relative path makes a changed copy.
  const std::optional<Json> changed = with_absolute_path(args);
  const Json& call_args = changed ? *changed : args;
  if (executor.headless_) {
    if (!executor.engine_) executor.engine_ = new_headless_engine();
    return call_in_process(*executor.engine_, tool, call_args);
  }
  auto connection = control::connect_to_window();
  if (!connection) return std::unexpected(std::move(connection.error()));
  return control::send_request(*connection, tool, call_args);
}

}  // namespace vx::cli
