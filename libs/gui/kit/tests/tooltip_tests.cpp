#include "gui/kit/tooltip.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "pennox/core/harness.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/theme/theme.hpp"

namespace {

using namespace vx;

// A hovered widget's text shows, unless one of the window's menus is open; a click hides it too.
TEST(Tooltip, KeepsOffAnOpenMenu) {
  pennox::Harness h({400, 300});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  const auto shown = [&](bool menu, bool clicked) {
    h.frame([&](pennox::Ui& root) {
      kit::set_menu_open(root.ctx(), menu);
      pennox::Response r;
      r.hovered = true;
      r.clicked = clicked;
      kit::tooltip(root, r, "Palette");
    });
    ImGui::SetCurrentContext(h.ctx().imgui());
    const ImGuiWindow* t = ImGui::FindWindowByName("##Tooltip_00");
    return t != nullptr && t->Active;
  };
  EXPECT_TRUE(shown(false, false));
  EXPECT_FALSE(shown(true, false));
  EXPECT_FALSE(shown(false, true));
  EXPECT_TRUE(shown(false, false));
}

}  // namespace
