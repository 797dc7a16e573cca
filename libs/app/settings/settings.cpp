#include "app/settings/settings.hpp"

#include <cmath>

#include "app/edit/rebuild_requests.hpp"
#include "app/jobs/document_job_slot.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/interface_state.hpp"
#include "app/state/open_document.hpp"
#include "features/evaluate.hpp"
#include "persist/preferences.hpp"

namespace vx::app {
namespace {

bool same_float(float a, float b) { return !std::isnan(a) && !std::isnan(b) && !(a < b) && !(b < a); }

std::string_view quality_text(RealisticQuality quality) {
  switch (quality) {
    case RealisticQuality::Low: return "low";
    case RealisticQuality::Medium: return "medium";
    case RealisticQuality::High: return "high";
    case RealisticQuality::Auto: break;
  }
  return {};
}

// Whether the active part's last results hold a text of the model's language: a feature's error (a
// sketch link's included), an expression's error, or a meshing that failed (the part shows no mesh).
// Without one, a new language changes only what the window writes itself, and nothing is rebuilt.
bool results_speak(const AppState& app) {
  if (!app.evaluation || !app.binding_messages.empty()) return true;
  for (const auto& [id, status] : app.evaluation->statuses)
    if (std::holds_alternative<features::feature_status::Failed>(status)) return true;
  return app.evaluation->model != nullptr && !app.viewport.mesh;
}

}  // namespace

void update_preference(const AppState& app, const std::function<void(persist::Preferences&)>& change) {
  if (!app.persist_preferences) return;
  persist::update_preferences(change);
}

void set_language(AppState& app, bool english) {
  const bool previous = i18n::ui_english();
  i18n::set_english(english);
  if (previous != english) {
    for (auto& [index, state] : *app.part_states) state.clear_feature_cache = true;
    for (OpenDocument& open : *app.background_documents) {
      open.part_state.clear_feature_cache = true;
      for (auto& [index, state] : open.part_states) state.clear_feature_cache = true;
    }
    // A part shown without any such text keeps its results and its cache: a rebuild of every feature
    // (seconds on a large part) would change nothing on the screen.
    if (!document_job_running(app) && results_speak(app)) {
      switch_part_state(app);
      app.part_state->clear_feature_cache = true;
      request_rebuild(app);
    }
  }
  update_preference(app, [&](persist::Preferences& p) { p.language = english ? "en" : "fr"; });
}

void set_realistic_quality(AppState& app, RealisticQuality quality) {
  app.realistic_quality = quality;
  update_preference(app, [&](persist::Preferences& p) {
    const std::string_view text = quality_text(quality);
    p.realistic_quality = text.empty() ? std::nullopt : std::optional<std::string>(text);
  });
}

void set_orthographic(AppState& app, bool orthographic) {
  app.orthographic = orthographic;
  app.viewport.camera.orthographic = orthographic;
  app.assembly_viewport.camera.orthographic = orthographic;
  // The sketcher looks square onto its plane whatever the setting: the model behind the sketch is seen
  // without perspective, as the sketch is.
  app.sketch_editor->camera.orthographic = true;
  update_preference(app, [&](persist::Preferences& p) { p.orthographic = orthographic; });
}

void apply_touch_layouts(AppState& app, bool on) {
  app.touch_layouts = on;
  app.touch_menu = {0, 0};
  app.touch_panel.reset();
  app.touch_side_panel.reset();
  app.menus->main_menu_open = false;
  app.menus->tool_sheet_open = false;
  app.menus->phone_sheet.reset();
  app.browser_visible = !on;
  app.right_pane_visible = !on;
}

void set_tablet_mode(AppState& app, bool on) {
  apply_touch_layouts(app, on);
  update_preference(app, [&](persist::Preferences& p) { p.tablet = on; });
}

bool save_appearance_settings(AppState& app) {
  const doc::Settings& now = app.settings;
  const doc::Settings& stored = app.stored_settings;
  if (same_float(now.font_size, stored.font_size) && same_float(now.scale, stored.scale) && now.theme == stored.theme &&
      now.buttons == stored.buttons)
    return false;
  app.stored_settings = app.settings;
  update_preference(app, [&](persist::Preferences& p) { p.appearance = doc::settings_to_value(app.settings); });
  return true;
}

}  // namespace vx::app
