/*
 * Draws one rendered file's row in the widget harness and checks its layout, its labels and what
 * two of its buttons do. The row reports in two ways: a click on Remove puts the row's index in an
 * optional the test owns, and an Open that fails leaves a warning in the app's status. Frames are
 * drawn before the buttons are looked up, and again after each click before its effect is read.
 */
#include "gui/interaction/render_file_row.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/base/status.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::interaction {
namespace {

TEST(RenderFileRow, ThreeButtonsInOneLineAndRemoveOnlyAsksForIt) {
  pennox::Harness h{{320.0f, 200.0f}};
  i18n::LanguageScope english(true);
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  std::optional<std::size_t> removal;
  const auto draw = [&](int n) {
    h.frames(n, [&](pennox::Ui& root) {
      pennox::Ui column = root.child(root.max_rect(), pennox::Layout::column());
      render_file_row(app, column, "/tmp/a render.png", 3, removal);
    });
  };
  draw(2);
  const auto* open = h.widget("gallery-file", "open-3");
  const auto* folder = h.widget("gallery-file", "folder-3");
  const auto* remove = h.widget("gallery-file", "remove-3");
  ASSERT_TRUE(open && folder && remove);
  // Equal tops put the buttons on one line; the + 1 below tolerates an overlap of under a point.
  EXPECT_EQ(open->rect.y0, remove->rect.y0);
  EXPECT_LT(open->rect.x1, folder->rect.x0 + 1);
  EXPECT_LT(folder->rect.x1, remove->rect.x0 + 1);
  std::string texts;
  // The separator ends each text, so "Open|" matches only where a text ends in "Open".
  for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text)) texts += s.text + "|";
  for (const char* text : {"Open|", "Folder|", "Remove|"}) EXPECT_NE(texts.find(text), std::string::npos) << texts;
  h.click({(remove->rect.x0 + remove->rect.x1) / 2, (remove->rect.y0 + remove->rect.y1) / 2});
  draw(3);
  EXPECT_EQ(removal, std::optional<std::size_t>{3});

  // With no opener on the PATH, Open warns on the status line.
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent-folder", 1);
  h.click({(open->rect.x0 + open->rect.x1) / 2, (open->rect.y0 + open->rect.y1) / 2});
  draw(3);
  // PATH belongs to the whole process, so it is put back before the ASSERT, which leaves the test
  // when it fails.
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, app::StatusKind::Warn);
}

}  // namespace
}  // namespace vx::gui::interaction
