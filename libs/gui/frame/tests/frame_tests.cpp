#include "gui/frame/frame.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/frame/window_rules.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui {
namespace {

using pennox::Rect;

struct FakeHost : WindowHost {
  std::string title;
  bool asked = false, cancelled = false, closed = false;
  void set_title(std::string_view t) override { title = t; }
  bool close_requested() override { return std::exchange(asked, false); }
  void cancel_close() override { cancelled = true; }
  void close() override { closed = true; }
};

struct Window : pennox::Harness {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  FrameState state;
  FakeHost host;
  Window() : Harness({1280, 800}) {
    ctx().input().set_shortcuts(frame_chords());
    theme::apply_theme(ctx(), theme::Settings{theme::ThemeChoice::Paper});
    draw();
  }
  void draw() {
    frame([this](pennox::Ui& root) { draw_frame_ui(app, state, host, root); });
  }
  Rect panel(std::string_view name) const {
    const auto* w = widget("panel", name);
    return w ? w->rect : Rect{};
  }
};

void touch(app::AppState& app) {
  doc::Document copy = *app.document;
  copy.parts.push_back(doc::new_part("Extra"));
  ASSERT_TRUE(app::record_replace_document(*app.journal, *app.document, std::move(copy), "touch"));
}

TEST(Frame, ChromeStacksInItsOrderWithItsSizes) {
  i18n::LanguageScope french(false);
  Window w;
  w.draw();
  EXPECT_EQ(w.panel("pennox_command_bar"), (Rect{0, 0, 1280, 38}));
  EXPECT_EQ(w.panel("document-tabs"), (Rect{0, 38, 1280, 68}));
  EXPECT_EQ(w.panel("workspaces"), (Rect{0, 68, 1280, 98}));
  EXPECT_EQ(w.panel("pennox_status_bar"), (Rect{0, 774, 1280, 800}));
  EXPECT_EQ(w.panel("pennox_pane").width(), 272.0f);
  EXPECT_EQ(w.panel("pennox_inspector").width(), 268.0f);
  const Rect ribbon = w.panel("vextrel_ribbon");
  EXPECT_EQ(ribbon.y0, 98.0f);
  // The view takes what the panes left.
  const Rect view = w.panel("vextrel-view");
  EXPECT_EQ(view.x0, 272.0f);
  EXPECT_EQ(view.x1, 1280.0f - 268.0f);
  EXPECT_EQ(view.y0, ribbon.y1);
  EXPECT_EQ(view.y1, 774.0f);
  EXPECT_EQ(w.host.title, "Sans titre - Vextrel");
  const auto* solid = w.widget("workspace-tab", "Solide");
  ASSERT_TRUE(solid);
  EXPECT_TRUE(solid->selected);
  EXPECT_TRUE(w.widget("label", "mm · Z haut"));
  ASSERT_FALSE(w.shapes(pennox::ShapeKind::Fill, theme::palette(0).accent()).empty());
}

TEST(Frame, TitleFollowsChangesAndTheWindowIsToldOnlyOnChange) {
  i18n::LanguageScope english(true);
  Window w;
  EXPECT_EQ(w.host.title, "Untitled - Vextrel");
  w.host.title.clear();
  w.draw();
  EXPECT_EQ(w.host.title, "");  // unchanged: not sent again
  touch(w.app);
  w.draw();
  EXPECT_EQ(w.host.title, "Untitled * - Vextrel");
  w.key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
  w.frames(2, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  EXPECT_TRUE(w.app.journal->done.empty());
}

TEST(Frame, CloseWithChangesPromptsAndCancelKeepsTheWindow) {
  i18n::LanguageScope english(true);
  Window w;
  touch(w.app);
  w.host.asked = true;
  w.draw();
  EXPECT_TRUE(w.host.cancelled);
  EXPECT_FALSE(w.host.closed);
  w.draw();
  const auto* cancel = w.widget("button", "Cancel");
  ASSERT_TRUE(cancel);
  w.click(cancel->rect.center());
  w.frames(3, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  EXPECT_FALSE(app::unsaved_prompt_pending(w.app));
  EXPECT_FALSE(w.host.closed);
  // Asked again: Don't save lets the window close.
  w.host.asked = true;
  w.frames(2, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  const auto* dont = w.widget("button", "Don't save");
  ASSERT_TRUE(dont);
  w.click(dont->rect.center());
  w.frames(3, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  EXPECT_TRUE(w.host.closed);
}

TEST(Frame, CloseWithNothingToLoseClosesAtOnce) {
  Window w;
  w.host.asked = true;
  w.draw();
  EXPECT_FALSE(w.host.cancelled);
  EXPECT_TRUE(w.host.closed);
}

// Until the file dialog lands, a path field stands in (typing into it is a window test): Escape drops the
// dialog, and the file keys work again.
TEST(Frame, PathFieldStandsInForTheFileDialog) {
  i18n::LanguageScope english(true);
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  w.key(GLFW_KEY_S, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
  w.frames(3, build);
  ASSERT_TRUE(w.app.files->dialog);
  w.key(GLFW_KEY_ESCAPE);
  w.frames(3, build);
  EXPECT_FALSE(w.app.files->dialog);

  // The file keys work again: the dialog no longer blocks them.
  w.key(GLFW_KEY_O, GLFW_MOD_CONTROL);
  w.frames(3, build);
  ASSERT_TRUE(w.app.files->dialog);
  EXPECT_FALSE(w.app.files->dialog->save);
}

}  // namespace
}  // namespace vx::gui
