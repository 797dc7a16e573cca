#include "gui/kit/tooltip.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <imgui.h>
#include <imgui_internal.h>

#include "pennox/core/harness.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/menu_escape.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/rows.hpp"

namespace {

using namespace vx;

bool tooltip_shown(pennox::Harness& h) {
  ImGui::SetCurrentContext(h.ctx().imgui());
  const ImGuiWindow* t = ImGui::FindWindowByName("##Tooltip_00");
  return t != nullptr && t->Active;
}

// A hovered widget's text shows, unless one of the window's menus is open. A click hides it until the
// pointer has left the widget: it stayed over the menu or window the click had opened.
TEST(Tooltip, KeepsOffAnOpenMenuAndAfterAClick) {
  pennox::Harness h({400, 300});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  const auto shown = [&](bool menu, bool hovered, bool clicked, pennox::Id id = 7) {
    h.frame([&](pennox::Ui& root) {
      kit::set_menu_open(root.ctx(), menu);
      pennox::Response r;
      r.id = id;
      r.rect = {10, 10, 40, 30};
      r.hovered = hovered;
      r.clicked = clicked;
      kit::tooltip(root, r, "Palette");
    });
    return tooltip_shown(h);
  };
  EXPECT_TRUE(shown(false, true, false));
  EXPECT_FALSE(shown(true, true, false));
  EXPECT_FALSE(shown(false, true, true));
  EXPECT_FALSE(shown(false, true, false)) << "the text came back over what the click opened";
  EXPECT_TRUE(shown(false, true, false, 8)) << "another widget's own text";
  EXPECT_FALSE(shown(false, false, false));
  EXPECT_TRUE(shown(false, true, false)) << "back on the widget after leaving it";
}

// A drop-down opened by a widget of the window (a ribbon tool's variants) keeps the other widgets' texts
// off it, not those of its own rows.
TEST(Tooltip, KeepsOffAnOpenDropDownButNotItsRows) {
  pennox::Harness h({400, 300});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  bool open_click = true;
  pennox::Rect row_rect{};
  const auto frame = [&](std::optional<pennox::Rect> hovered) {
    h.frame([&](pennox::Ui& root) {
      pennox::Response anchor{1, pennox::Rect{0, 0, 60, 24}, false, false, false, true};
      anchor.clicked = std::exchange(open_click, false);
      widgets::menu_below(root, anchor, 78, 200.0f, [&](pennox::Ui& m) {
        pennox::Response row = widgets::menu_item(m, "new", "Nouveau");
        row_rect = row.rect;
        row.hovered = hovered && *hovered == row.rect;
        kit::tooltip(m, row, "Nouveau document");
      });
      if (hovered && !(*hovered == row_rect)) {
        pennox::Response other{2, *hovered, true, false, false, true};
        kit::tooltip(root, other, "Palette");
      }
    });
    return tooltip_shown(h);
  };
  for (int i = 0; i < 3; ++i) (void)frame(std::nullopt);
  ASSERT_TRUE(widgets::any_menu_open(h.ctx()));
  EXPECT_FALSE(frame(pennox::Rect{300, 200, 340, 220})) << "a text outside the open menu";
  EXPECT_TRUE(frame(row_rect)) << "the menu's own row";
}

}  // namespace
