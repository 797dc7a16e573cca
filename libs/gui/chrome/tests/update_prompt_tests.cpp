#include "gui/chrome/update_prompt.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/web/update_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;

// The update offer is a window beside the work: the screen is not dimmed and a click behind it still
// reaches the window's own widgets, while the prompt stays open.
TEST(UpdatePrompt, FloatsOverTheWindowWithoutBlockingWhatLiesBehind) {
  pennox::Harness h{{1000.0f, 700.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  app.update->prompt_open = true;
  int behind = 0;
  const auto build = [&](Ui& root) {
    ImGui::SetCursorScreenPos(ImVec2(10, 10));
    if (ImGui::InvisibleButton("behind", ImVec2(40, 40))) ++behind;
    update_prompt(app, root.ctx());
  };
  h.frames(3, build);
  const pennox::WidgetInfo* close = h.widget("dialog_close", "x");
  ASSERT_NE(close, nullptr) << "the prompt is shown";
  EXPECT_GT(close->rect.x0, 60.0f) << "centred, clear of the button behind";
  ImGui::SetCurrentContext(h.ctx().imgui());
  EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
  h.click({30, 30});
  h.frames(3, build);
  EXPECT_EQ(behind, 1);
  EXPECT_TRUE(app.update->prompt_open);
}

}  // namespace
}  // namespace vx::gui::chrome
