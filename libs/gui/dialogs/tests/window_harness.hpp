#pragma once
// The open feature dialog's rows over a part in the toolkit's harness, drawn where the part view would
// be: open a feature's dialog, run frames, click registered widgets, type into them.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "app/dialogs/dialog_session.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "gui/dialogs/feature_panel.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::dialogs::testing {

using namespace std::chrono_literals;
using pennox::Ui;

// Appends a feature to the part under the next id.
inline doc::FeatureId add_feature(doc::Part& part, std::string name, doc::FeatureKind kind) {
  const doc::FeatureId id{part.next_id++};
  part.features.push_back(doc::Feature{id, std::move(name), false, std::move(kind), std::nullopt});
  return id;
}

struct Window {
  pennox::Harness h;
  app::AppState app;
  pennox::Rect view{272, 174, 1012, 774};
  explicit Window(doc::Part part) : app(make(std::move(part))) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  }
  ~Window() {
    app::wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
  }
  static app::AppState make(doc::Part part) {
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    app::AppState app = app::init_app_state(doc::Settings{}, std::move(d));
    app::wait_for_rebuild(app);
    return app;
  }
  void open(std::uint32_t id) {
    app.selected_feature = doc::FeatureId{id};
    app::follow_selected_feature(app);
  }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui panel = root.child(view, pennox::Layout::column());
      feature_panel(app, panel);
      root.take(panel);
    });
  }
  // Types into a field (its text selected on focus) and presses Enter.
  void type_into(const char* role, const char* label, std::string_view text) {
    click_to_type(role, label);
    h.type(text);
    frames(1);
    h.key(GLFW_KEY_ENTER);
    frames(3);
  }
  // A dialog's number opens for typing on the click's release and takes the keys a frame or two later.
  void click_to_type(const char* role, const char* label) {
    click(role, label);
    for (int i = 0; i < 6 && !focused(label); ++i) frames(1);
  }
  bool focused(const char* label) {
    const pennox::WidgetInfo* w = h.widget("text-field", label);
    return w && w->selected;
  }
  void click(const char* role, const char* label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames(2);
  }
  const doc::Feature& feature(std::uint32_t id) { return *doc::find_feature(app.document->parts[0], doc::FeatureId{id}); }
};


}  // namespace vx::gui::dialogs::testing
