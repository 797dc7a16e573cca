#include "app/start/app_start.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/browser/browser_action.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/document/root_item.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/session_restore.hpp"
#include "app/documents/session_state.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/rebuild_outcome.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/log/operation_log.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/assembly/assembly_panes.hpp"
#include "app/assembly/export_window.hpp"
#include "app/settings/material_library.hpp"
#include "app/settings/settings.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/view/view_state.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/form_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/state/open_document.hpp"
#include "app/state/render_state.hpp"
#include "app/state/sketch_status_cache.hpp"
#include "app/web/update_state.hpp"
#include "control/control_server.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "expr/parameters.hpp"
#include "kernel/adapter/file_guard.hpp"
#include "materials/library_jobs.hpp"
#include "persist/config.hpp"
#include "persist/document_file.hpp"
#include "persist/preferences.hpp"

namespace vx::app {
namespace {

RealisticQuality quality_from_text(const std::optional<std::string>& text) {
  if (text == "low") return RealisticQuality::Low;
  if (text == "medium") return RealisticQuality::Medium;
  if (text == "high") return RealisticQuality::High;
  return RealisticQuality::Auto;
}

std::uint64_t seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

// The document the program was started with: a regular file, not a folder or a link; anything else
// is passed over without a word.
void open_command_line_document(AppState& app, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  const std::filesystem::path path(arguments.front());
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return;
  open_document_path(app, path);
}

void start_services(AppState& app, const persist::Preferences& preferences, std::optional<std::uint64_t> now) {
  // A server that cannot start is not reported at start-up: the settings menu shows it off.
  if (preferences.control.value_or(true)) (void)start_control_service(app, preferences.mcp_http_open.value_or(false));
  if (persist::update_check_due(preferences, now.value_or(seconds_now()))) start_update_check(app, false);
}

// Start-up's notices share the status line: one joins what is already shown, the stronger kind kept.
void add_start_notice(AppState& app, const std::string& text, StatusKind kind) {
  if (text.empty()) return;
  if (const auto& shown = app.status.current)
    set_status_owned(app.status, shown->text + " - " + text, std::max(shown->kind, kind));
  else set_status_owned(app.status, text, kind);
}

// Whether a file can be made in the folder: a try, as the rights alone tell nothing of a read-only
// mount, of another owner's ACL or of a file standing where the folder should be.
bool folder_writable(const std::filesystem::path& folder) {
  std::string probe = (folder / ".write-test-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// Said once at start-up: what a configuration folder that cannot be written turns off, where it would
// otherwise go without a word.
std::string unwritable_config_text(const std::filesystem::path& config, bool session, bool control) {
  std::vector<std::string_view> off{i18n::ui("fichier journal", "log file")};
  if (session) off.push_back(i18n::ui("copies de recuperation et session", "recovery copies and session"));
  if (control) off.push_back(i18n::ui("pilotage externe (controle et MCP)", "external control (control and MCP)"));
  return fmt::format(fmt::runtime(i18n::ui("Dossier de configuration non inscriptible : {} ; coupe : {}",
                                           "Configuration folder not writable: {}; off: {}")),
                     persist::path_text(config), fmt::join(off, ", "));
}

}  // namespace

// Defined here, where every boxed member's type is complete.
namespace {

// A document installed: the assembly and drawing workspaces start over. Only the tests' part evaluator
// stays, it belongs to the program rather than the document.
void reset_workspaces(AppState& app) {
  AssemblyState& s = *app.assembly;
  PartEvaluator evaluator = std::move(s.part_evaluator);
  s.refinement.stop();
  AssemblyState fresh;
  s = std::move(fresh);
  s.part_evaluator = std::move(evaluator);
  reset_drawing_state(app);
}

}  // namespace

AppState::AppState() {
  end_sketch3d_chain = &finish_sketch3d_chain;
  set_workspace_hooks(&activate_drawing, &reset_workspaces);
  set_first_model_framing(&set_model_clear_of_view_bars);
  set_first_assembly_framing(&set_assembly_clear_of_view_bars);
}
AppState::AppState(AppState&&) noexcept = default;
AppState& AppState::operator=(AppState&&) noexcept = default;
AppState::~AppState() = default;

AppState init_app_state(const doc::Settings& settings, doc::Document document, AppOptions options) {
  persist::set_application_name("Vextrel " + std::string(kVersion));
  AppState app;
  app.window = options.window;
  app.ui = std::move(options.ui);
  if (app.window) app.recent_files = persist::recent_files();
  app.viewport = render::new_viewport();
  app.assembly_viewport = render::new_viewport();
  app.textures = materials::new_texture_library();
  // A finished texture load or library listing wakes the window through its waker; held weakly, as a
  // load may end after the state is gone.
  if (app.ui)
    (*app.textures->lock())->repaint = [ui = std::weak_ptr<UiWaker>(app.ui)] {
      if (const auto waker = ui.lock()) waker->request_repaint(std::chrono::milliseconds(0));
    };
  app.view_name = std::string(i18n::ui("Isometrique", "Isometric"));
  *app.sketch_editor = new_sketch_editor();
  if (document.parts.empty()) document = doc::new_document();  // a document always has a part to show
  if (document.active >= document.parts.size()) document.active = 0;
  *app.document = std::move(document);
  app.document_key = next_document_key();
  app.part_state_index = active_part(app);
  app.settings = settings;
  app.stored_settings = settings;
  request_rebuild(app);
  wait_for_rebuild(app);
  return app;
}

AppState build_app_state(const persist::Preferences& preferences, AppOptions options) {
  const bool keep_session = options.window || options.session;
  const bool services = options.window || options.services;
  const std::vector<std::string> arguments = std::move(options.arguments);
  const std::optional<std::uint64_t> now = options.now;
  // Before any document is read: the restored and the command-line ones obey the same limits.
  persist::apply_document_size_limit(preferences);
  kernel::adapter::set_model_file_size_limit(
      std::max(kernel::adapter::kDefaultModelFileSizeLimit, preferences.model_file_size_limit.value_or(0)));
  const doc::Settings settings = doc::settings_at_startup(
      preferences.appearance.is_null() ? std::nullopt : std::optional<record::Json>(preferences.appearance));
  AppState app = init_app_state(settings, doc::new_document(), std::move(options));
  app.persist_preferences = app.window;
  app.log_panel_visible = preferences.log_panel.value_or(true);
  if (const auto config = persist::config_dir()) {
    std::error_code ignored;
    std::filesystem::create_directories(*config, ignored);
    const bool writable = !(keep_session || services) || folder_writable(*config);
    (void)open_operation_log(*config / "logs");
    log_operation("Application", fmt::format("Vextrel {} - {}", kVersion, i18n::ui("demarrage", "start")));
    if (keep_session) *app.session = restore_session(app, *config);
    if (!writable)
      add_start_notice(app,
                       unwritable_config_text(*config, keep_session, services && preferences.control.value_or(true)),
                       StatusKind::Critical);
  }
  if (app.window) {
    // The preferences as the window read them, the wrong ones named (the record holds only what read).
    std::vector<std::string> left_out;
    if (const auto path = persist::preferences_path()) (void)persist::load_preferences_at(*path, &left_out);
    add_start_notice(app, persist::preferences_left_out_text(left_out), StatusKind::Warn);
    std::vector<std::string> recents_left_out;
    app.recent_files = persist::recent_files(&recents_left_out);
    if (!recents_left_out.empty()) {
      std::string text(i18n::ui("recents.json : entrees ignorees : ", "recents.json: entries passed over: "));
      for (std::size_t i = 0; i < recents_left_out.size(); ++i) text += (i ? ", " : "") + recents_left_out[i];
      add_start_notice(app, text, StatusKind::Warn);
    }
  }
  open_command_line_document(app, arguments);
  app.stored_settings = app.settings;
  app.orthographic = preferences.orthographic;
  app.viewport.camera.orthographic = app.orthographic;
  app.assembly_viewport.camera.orthographic = app.orthographic;
  app.realistic_quality = quality_from_text(preferences.realistic_quality);
  app.show_frame_rate = preferences.frame_rate;
  app.ribbon_scale = persist::normalise_ribbon_scale(preferences.ribbon_scale);
  app.ribbon_order = preferences.ribbon_order;
  app.tablet_pins = preferences.tablet_pins;
  *app.spacemouse_axes = preferences.spacemouse;
  if (preferences.materials_dir) start_material_library_load(app, *preferences.materials_dir);
  if (preferences.tablet == true) apply_touch_layouts(app, true);
  app.update->check_at_start = preferences.update_check.value_or(true);
  if (services) start_services(app, preferences, now);
  return app;
}

}  // namespace vx::app
