#include "gui/chrome/command_bar.hpp"

#include <gtest/gtest.h>

#include "app/documents/file_actions.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;

// The plain import button of a part's bar opens the import dialog at once.
TEST(CommandBar, TheImportButtonOpensTheImportDialog) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{1280.0f, 200.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const auto draw = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui bar = root.child(root.max_rect(), pennox::Layout::row());
      command_bar(app, bar);
    });
  };
  draw(2);
  const auto* import = h.widget("button", "download");
  ASSERT_TRUE(import);
  EXPECT_FALSE(app.files->dialog);
  h.click(import->rect.center());
  draw(2);
  EXPECT_TRUE(app.files->dialog);
}

}  // namespace
}  // namespace vx::gui::chrome
