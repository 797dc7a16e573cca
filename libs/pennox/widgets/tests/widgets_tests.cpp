#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <set>
#include <utility>

#include "pennox/core/harness.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/bars.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/containers.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/menu_escape.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/ribbon.hpp"
#include "pennox/widgets/rows.hpp"
#include "pennox/widgets/status.hpp"

namespace vx::widgets {
namespace {

using namespace std::chrono_literals;
using pennox::Harness;
using pennox::ShapeKind;

// A harness with the real fonts and the Paper palette, one frame drawn so that ImGui knows its windows.
struct Kit : Harness {
  explicit Kit(Vec2 screen = {1280, 800}) : Harness(screen) {
    theme::apply_theme(ctx(), theme::Settings{theme::ThemeChoice::Paper});
    frame([](Ui&) {});
  }
  const theme::Palette& p() const { return theme::palette(0); }
};

bool has_fill(const Harness& h, Rect r, Color c) {
  for (const pennox::Shape& s : h.ctx().shapes())
    if (s.kind == ShapeKind::Fill && s.rect == r && s.color == c) return true;
  return false;
}

TEST(Containers, BarsTakeExactHeightsStackInOrderAndFillFromTheActivePalette) {
  Kit h({1000, 600});
  auto build = [](Ui& root) {
    band(root, "document-tabs", [](Ui&) {});
    band(root, "workspaces", [](Ui&) {});
    status_bar(root, [](Ui& row) { row.allocate({10, 40}); });
  };
  h.frame(build);
  EXPECT_EQ(h.widget("panel", "document-tabs")->rect, (Rect{0, 0, 1000, 30}));
  EXPECT_EQ(h.widget("panel", "workspaces")->rect, (Rect{0, 30, 1000, 60}));
  EXPECT_EQ(h.widget("panel", "pennox_status_bar")->rect, (Rect{0, 574, 1000, 600}));
  EXPECT_TRUE(has_fill(h, {0, 574, 1000, 600}, h.p().bar()));
  theme::PALETTE_INDEX = 7;  // any index above 4 reads as Paper
  h.frame(build);
  EXPECT_TRUE(has_fill(h, {0, 0, 1000, 30}, theme::palette(0).bar()));
  theme::PALETTE_INDEX = 0;
}

TEST(Containers, BarItemsRunRightToLeftWhenTheAreaPrefersIt) {
  Kit h({1000, 600});
  Rect first;
  h.frame([&](Ui& root) {
    Ui rtl = root.child(root.max_rect(), pennox::Layout::rtl());
    status_bar(rtl, [&](Ui& row) { first = row.allocate({30, 10}); });
  });
  EXPECT_EQ(first.x1, 1000.0f - 6.0f);
  EXPECT_EQ(first.center().y, 574.0f + 1.0f + 12.5f);  // centred between the margins, under the edge line
}

TEST(Containers, PanesDragToTheirMinimumAndShareOneWidthAcrossScreens) {
  struct Case {
    float default_width, expected_min;
  } cases[] = {{80, 80}, {272, 96}};
  for (const Case& c : cases) {
    Kit h({1000, 600});
    auto build = [&](float width) {
      return [width](Ui& root) {
        pane(root, width, [](Ui&) {});
        inspector(root, 268, [](Ui&) {});
      };
    };
    h.frame(build(c.default_width));
    const Rect r = h.widget("panel", "pennox_pane")->rect;
    h.move({r.x1 - 2, 300});
    h.frame(build(c.default_width));
    h.press();
    h.frame(build(c.default_width));
    h.move({10, 300});
    h.frames(2, build(c.default_width));
    EXPECT_EQ(h.widget("panel", "pennox_pane")->rect.width(), c.expected_min);
    h.move({200, 300});
    h.frames(2, build(c.default_width));
    h.release();
    h.frame(build(c.default_width));
    h.frame(build(999));  // another screen's pane with another default
    EXPECT_EQ(h.widget("panel", "pennox_pane")->rect.width(), 200.0f);
    EXPECT_EQ(h.widget("panel", "pennox_inspector")->rect.width(), 268.0f);
  }
}

TEST(Ribbon, GroupLayoutAtScaleOneAndTwo) {
  for (float s : {1.0f, 2.0f}) {
    Kit h;
    h.ctx().memory().get<float>(pennox::hash_id(0, std::string_view("vextrel-ribbon-scale"))) = s;
    Rect tool, next;
    h.frame([&](Ui& root) {
      Ui ribbon = root.child({100, 100, 1200, 200}, pennox::Layout::row(pennox::Align::Min));
      ribbon_group(ribbon, "Créer", [&](Ui& t) { tool = t.allocate({40, 24}); });
      next = ribbon.allocate({1, 1});
    });
    const pennox::WidgetInfo* title = h.widget("ribbon_group", "Créer");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(tool.x0, 100.0f + 6.0f * s);
    const float group_x1 = std::max(tool.x1 + 6.0f * s, title->rect.x1);
    EXPECT_EQ(title->rect.x0, 100.0f);
    EXPECT_EQ(title->rect.center().y, 124.0f + 8.0f * s);  // centred in its 16 × s row
    EXPECT_EQ(title->rect.height(), 10.0f * s);
    const auto lines = h.shapes(ShapeKind::Line, h.p().separator());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rect, (Rect{group_x1 + 1.0f, 102.0f, group_x1 + 1.0f, 124.0f + 16.0f * s - 2.0f}));
    EXPECT_EQ(lines[0].width, 1.0f);
    EXPECT_EQ(next.x0, group_x1 + 3.0f);
    bool scaled_title = false;
    for (const pennox::Shape& t : h.shapes(ShapeKind::Text))
      if (t.text == "Créer") scaled_title = t.font.size == 10.0f * s && t.letter_spacing == 0.8f * s;
    EXPECT_TRUE(scaled_title);
  }
}

TEST(Ribbon, TheTitleOpensAndClosesItsMenuWhichMeasuresItsRowsFirst) {
  Kit h;
  std::vector<std::pair<bool, float>> widths;  // (sizing pass, row width)
  std::function<void(Ui&)> menu = [&](Ui& m) {
    const bool sizing = m.sizing_pass();
    widths.emplace_back(sizing, menu_item(m, "save", "Enregistrer", "Ctrl S").rect.width());
    widths.emplace_back(sizing, menu_item(m, "x", "Quitter").rect.width());
  };
  auto build = [&](Ui& root) {
    Ui ribbon = root.child({0, 0, 1200, 100}, pennox::Layout::row(pennox::Align::Min));
    ribbon_group(ribbon, "Modifier", [](Ui& t) { t.allocate({40, 24}); }, &menu);
  };
  h.frame(build);
  const Rect title = h.widget("ribbon_group", "Modifier")->rect;
  h.click(title.center());
  widths.clear();
  h.frames(3, build);
  ASSERT_NE(h.widget("menu_item", "Enregistrer"), nullptr);
  ASSERT_GE(widths.size(), 4u);
  EXPECT_TRUE(widths[0].first);  // the hidden first pass
  EXPECT_NE(widths[0].second, widths[1].second);
  const float label = h.ctx().fonts().measure(h.ctx().style().font("Body"), "Enregistrer").x;
  const float shortcut =
      h.ctx().fonts().measure(theme::font(h.ctx(), theme::GEIST_MONO_MEDIUM, 11.0f), "Ctrl S").x;
  EXPECT_FLOAT_EQ(widths[0].second, 6 + 14 + 10 + label + 24 + shortcut + 6);
  const auto& last = widths.back();
  EXPECT_FALSE(last.first);
  EXPECT_EQ(widths[widths.size() - 2].second, last.second);  // every row as wide as the menu
  EXPECT_GE(last.second, RIBBON_MENU_MIN_WIDTH - 12.0f);
  // The second click on the title closes the menu; it does not reopen it.
  h.click(title.center());
  h.frames(3, build);
  EXPECT_EQ(h.widget("menu_item", "Enregistrer"), nullptr);
}

// Escape shuts an open menu and takes the key; with no menu open it is left for the program. The File
// menu stayed open on Escape, and the next click landed on its "New".
TEST(Popup, EscapeShutsTheOpenMenuAndTakesTheKey) {
  Kit h;
  bool open_click = true, escaped = false, passed_on = false;
  auto build = [&](Ui& root) {
    escaped = escaped || close_menus_on_escape(root.ctx());
    passed_on = passed_on || root.ctx().frame_input().consume({GLFW_KEY_ESCAPE, 0});
    pennox::Response anchor{1, Rect{0, 0, 60, 24}, false, false, false, true};
    anchor.clicked = std::exchange(open_click, false);
    menu_below(root, anchor, 78, 200.0f, [](Ui& m) { menu_item(m, "new", "Nouveau"); });
  };
  h.frames(3, build);
  ASSERT_NE(h.widget("menu_item", "Nouveau"), nullptr);
  EXPECT_TRUE(any_menu_open(h.ctx()));
  h.key(GLFW_KEY_ESCAPE);
  h.frames(2, build);
  EXPECT_TRUE(escaped);
  EXPECT_FALSE(passed_on);
  EXPECT_EQ(h.widget("menu_item", "Nouveau"), nullptr);
  EXPECT_FALSE(any_menu_open(h.ctx()));
  escaped = false;
  h.key(GLFW_KEY_ESCAPE);
  h.frames(2, build);
  EXPECT_FALSE(escaped);
  EXPECT_TRUE(passed_on);
}

// A menu whose owner is no longer drawn while it is open (its pane closed, its row gone) is shut: it
// answered open for good, so the next Escape went to it with nothing on screen, and the owner back later
// showed it again. A menu still drawn stays open however many frames pass.
TEST(Popup, AMenuWhoseOwnerVanishedIsShut) {
  Kit h;
  bool open_click = true, owner_shown = true, escaped = false, passed_on = false;
  auto build = [&](Ui& root) {
    escaped = escaped || close_menus_on_escape(root.ctx());
    passed_on = passed_on || root.ctx().frame_input().consume({GLFW_KEY_ESCAPE, 0});
    if (!owner_shown) return;
    pennox::Response anchor{1, Rect{0, 0, 60, 24}, false, false, false, true};
    anchor.clicked = std::exchange(open_click, false);
    menu_below(root, anchor, 78, 200.0f, [](Ui& m) { menu_item(m, "new", "Nouveau"); });
  };
  h.frames(6, build);
  ASSERT_NE(h.widget("menu_item", "Nouveau"), nullptr);
  EXPECT_TRUE(any_menu_open(h.ctx()));
  owner_shown = false;
  h.frames(2, build);
  EXPECT_FALSE(any_menu_open(h.ctx()));
  h.key(GLFW_KEY_ESCAPE);
  h.frames(2, build);
  EXPECT_FALSE(escaped);
  EXPECT_TRUE(passed_on) << "Escape went to a menu nobody showed";
  owner_shown = true;
  h.frames(2, build);
  EXPECT_EQ(h.widget("menu_item", "Nouveau"), nullptr) << "the vanished menu came back open";
  EXPECT_FALSE(any_menu_open(h.ctx()));
}

// A press outside an open menu only closes it, as desktop menus do: the button under it, drawn before the
// menu's code, sees neither the press nor its release, and the next press clicks it; with nothing open
// the first press clicks it. The "+" menu's closing press switched the workspace under it. ImGui's own
// popups block what lies under them in the same way. A press on the menu's anchor closes it for good.
TEST(Popup, APressOutsideAnOpenMenuOnlyClosesIt) {
  enum class Open { Nothing, Below, Context, ImGuiPopup };
  for (const Open open : {Open::Nothing, Open::Below, Open::Context, Open::ImGuiPopup}) {
    SCOPED_TRACE(static_cast<int>(open));
    Kit h;
    const Rect under{400, 300, 500, 340}, anchor_rect{0, 0, 60, 24}, target{0, 100, 300, 200};
    int clicks = 0;
    bool open_now = open == Open::Below || open == Open::ImGuiPopup;
    auto build = [&](Ui& root) {
      if (root.interact(under, 11, pennox::Sense::Click).clicked) ++clicks;
      pennox::Response anchor = root.interact(anchor_rect, 12, pennox::Sense::Click);
      if (open == Open::Below) {
        anchor.clicked = anchor.clicked || std::exchange(open_now, false);
        menu_below(root, anchor, 78, 200.0f, [](Ui& m) { menu_item(m, "new", "Nouveau"); });
      } else if (open == Open::Context) {
        context_menu(root, "menu", root.interact(target, 13, pennox::Sense::Hover),
                     [](Ui& m) { menu_item(m, "new", "Nouveau"); });
      } else if (open == Open::ImGuiPopup) {
        if (std::exchange(open_now, false)) ImGui::OpenPopup("imgui-popup");
        if (ImGui::BeginPopup("imgui-popup")) {
          ImGui::TextUnformatted("Nouveau");
          ImGui::EndPopup();
        }
      }
    };
    const auto shown = [&] {
      return h.widget("menu_item", "Nouveau") != nullptr || !h.ctx().imgui()->OpenPopupStack.empty();
    };
    h.move(target.center());
    if (open == Open::Context) {
      h.press(1);
      h.release(1);
    }
    h.frames(3, build);
    ASSERT_EQ(shown(), open != Open::Nothing);
    h.click(under.center());
    h.frames(3, build);
    EXPECT_FALSE(shown());
    EXPECT_EQ(clicks, open == Open::Nothing ? 1 : 0);
    h.advance(1s);  // not a double click
    h.click(under.center());
    h.frames(3, build);
    EXPECT_EQ(clicks, open == Open::Nothing ? 2 : 1);
    if (open != Open::Below) continue;
    h.click(anchor_rect.center());
    h.frames(3, build);
    ASSERT_TRUE(shown());
    h.click(anchor_rect.center());
    h.frames(3, build);
    EXPECT_FALSE(shown()) << "the anchor's press opened the menu again";
    EXPECT_FALSE(any_menu_open(h.ctx()));
    EXPECT_EQ(clicks, 1);
    // A row chosen closes the menu, and the very next press reaches what it lands on.
    h.advance(1s);
    h.click(anchor_rect.center());
    h.frames(3, build);
    const pennox::WidgetInfo* row = h.widget("menu_item", "Nouveau");
    ASSERT_TRUE(row);
    h.click(row->rect.center());
    h.frames(3, build);
    EXPECT_FALSE(shown());
    h.click(under.center());
    h.frames(3, build);
    EXPECT_EQ(clicks, 2) << "the press after a chosen row was taken";
  }
}

// A click on a row of an open menu chooses the row and reaches nothing that lies under it, drawn before
// or after the menu, in the root or in a pane of its own.
TEST(Popup, AClickOnAMenuRowReachesNothingUnderIt) {
  for (const bool in_pane : {false, true})
    for (const bool after : {false, true}) {
      SCOPED_TRACE(testing::Message() << "pane " << in_pane << ", after " << after);
      Kit h;
      const Rect anchor_rect{0, 0, 60, 24}, under{0, 24, 300, 400};
      int chosen = 0, reached = 0;
      bool open_now = true;
      auto build = [&](Ui& root) {
        const auto draw_under = [&] {
          if (!in_pane) {
            if (root.interact(under, 11, pennox::Sense::Click).clicked) ++reached;
            return;
          }
          pennox::PanelOptions pane;
          pane.name = "under-pane";
          pane.edge = pennox::Edge::Left;
          pane.default_size = pane.min_size = pane.max_size = 300.0f;
          pennox::show_panel(root, pane, [&](Ui& body) {
            if (body.interact(under, 11, pennox::Sense::Click).clicked) ++reached;
          });
        };
        if (!after) draw_under();
        pennox::Response anchor = root.interact(anchor_rect, 12, pennox::Sense::Click);
        anchor.clicked = anchor.clicked || std::exchange(open_now, false);
        menu_below(root, anchor, 78, 200.0f, [&](Ui& m) {
          // The chosen row opens a window that measures itself in a pass of its own, as the File menu's do.
          if (menu_item(m, "new", "Nouveau").clicked) ++chosen, root.ctx().request_pass();
        });
        if (after) draw_under();
      };
      h.frames(3, build);
      const pennox::WidgetInfo* row = h.widget("menu_item", "Nouveau");
      ASSERT_TRUE(row);
      h.click(row->rect.center());
      h.frames(3, build);
      EXPECT_EQ(chosen, 1);
      EXPECT_EQ(reached, 0) << "the click went through the menu";
    }
}

// The second click of a double click on a menu row, which lands where the menu was, reaches nothing
// either: neither when it comes quickly nor when the row's choice made a slow frame that held it in the
// queue beyond a double click's time (File > Export over the tree selected the row under the pointer). A
// click on the spot once that time has passed, or another one elsewhere at once, reaches what is there.
TEST(Popup, TheSecondClickOfADoubleClickOnAMenuRowReachesNothingUnderIt) {
  const struct {
    std::chrono::milliseconds choice_frame;  // how long the frame of the row's choice took
  } cases[] = {{0ms}, {900ms}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice_frame.count());
    Kit h;
    const Rect anchor_rect{0, 0, 60, 24}, under{0, 24, 300, 400};
    int chosen = 0, reached = 0;
    bool open_now = false;
    auto build = [&](Ui& root) {
      pennox::Response anchor = root.interact(anchor_rect, 12, pennox::Sense::Click);
      anchor.clicked = anchor.clicked || std::exchange(open_now, false);
      menu_below(root, anchor, 78, 200.0f, [&](Ui& m) {
        // The row opens a window that measures itself in a pass of its own, as File > Export does.
        if (menu_item(m, "new", "Nouveau").clicked) ++chosen, root.ctx().request_pass();
      });
      if (root.interact(under, 11, pennox::Sense::Click).clicked) ++reached;
    };
    const auto open_menu = [&] {
      open_now = true;
      h.frames(3, build);
      const pennox::WidgetInfo* row = h.widget("menu_item", "Nouveau");
      EXPECT_TRUE(row);
      return row ? row->rect.center() : Vec2{};
    };
    const Vec2 at = open_menu();
    h.click(at);
    h.click(at);
    h.frames(2, build);  // the first press, then its release, which chooses the row
    h.advance(c.choice_frame);
    h.frames(4, build);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(reached, 0) << "the double click's second click went through the menu";
    EXPECT_EQ(h.widget("menu_item", "Nouveau"), nullptr);
    // Later on the same spot, or at once elsewhere, a click reaches what lies there.
    h.advance(1s);
    h.click(at);
    h.frames(3, build);
    EXPECT_EQ(reached, 1);
    h.advance(1s);
    h.click(open_menu());
    h.frames(2, build);
    h.click({at.x + 40.0f, at.y + 200.0f});
    h.frames(3, build);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(reached, 2);
  }
}

// A menu opened from a button at the screen's right edge or bottom stays whole on the screen.
TEST(Popup, MenusNearTheScreensEdgesOpenInsideIt) {
  struct Case {
    Rect button;
    bool above;
  };
  for (const Case c : {Case{{970, 0, 1000, 30}, false}, Case{{0, 570, 30, 600}, true}}) {
    Kit h({1000, 600});
    bool shown = false;
    auto build = [&](Ui& root) {
      pennox::Response anchor{1, c.button, false, false, false, true};
      anchor.clicked = !shown;
      shown = true;
      menu_below(root, anchor, 77, 200.0f, [](Ui& m) {
        menu_item(m, "save", "Enregistrer");
        menu_item(m, "x", "Quitter");
      });
    };
    h.frames(3, build);
    const auto* item = h.widget("menu_item", "Quitter");
    ASSERT_NE(item, nullptr);
    EXPECT_LE(item->rect.x1, 1000.0f);
    EXPECT_GE(item->rect.x0, 0.0f);
    EXPECT_LE(item->rect.y1, 600.0f);
    if (c.above) {
      EXPECT_LE(item->rect.y1, c.button.y0);
    }
    else EXPECT_GE(item->rect.y0, c.button.y1);
  }
}

TEST(Dialog, EscapeClosesWhateverHasTheFocusAndTheBackdropDoesNot) {
  Kit h;
  char field[32] = "";
  int below = 0;
  pennox::Rect field_rect;
  DialogAnswer answer;
  auto build = [&](Ui& root) {
    if (ImGui::InvisibleButton("below", ImVec2(40, 40))) ++below;
    DialogOptions o;
    o.title = "Modifications non enregistrées";
    o.icon = "save";
    o.width = 320;
    o.modal = true;
    o.centered = true;
    answer = dialog(root.ctx(), o, [&](Ui& ui) {
      const Rect r = ui.allocate({200, 24});
      field_rect = r;
      ImGui::SetCursorScreenPos(ImVec2(r.x0, r.y0));
      ImGui::SetNextItemWidth(200);
      ImGui::InputText("##field", field, sizeof field);
    });
  };
  h.frames(2, build);
  EXPECT_TRUE(answer.shown);
  EXPECT_FALSE(answer.close_requested);
  h.click(field_rect.center());
  h.frames(2, build);
  h.type("ab");
  h.frame(build);
  ASSERT_STREQ(field, "ab");  // the field has the keyboard
  h.key(GLFW_KEY_ESCAPE);
  h.frame(build);
  EXPECT_TRUE(answer.close_requested);
  h.frame(build);
  EXPECT_FALSE(answer.close_requested);
  h.click({20, 20});  // on the backdrop, over a button of the screen below
  h.frames(3, build);
  EXPECT_FALSE(answer.close_requested);
  EXPECT_EQ(below, 0);
}

TEST(Dialog, CentredWindowsStayPutAndOthersMove) {
  for (bool centered : {true, false}) {
    Kit h;
    auto build = [&](Ui& root) {
      DialogOptions o;
      o.title = "Mise à jour de Vextrel";
      o.icon = "download";
      o.width = 400;
      o.centered = centered;
      dialog(root.ctx(), o, [](Ui& ui) { ui.allocate({100, 100}); });
    };
    h.frames(3, build);
    const Rect before = h.widget("dialog_close", "x")->rect;
    const Vec2 grab{before.x0 - 300, before.y1 + 60};  // inside the body, on no widget
    h.move(grab);
    h.frame(build);
    h.press();
    h.frame(build);
    h.move({grab.x + 50, grab.y + 30});
    h.frames(2, build);
    h.release();
    h.frames(2, build);
    const Rect after = h.widget("dialog_close", "x")->rect;
    if (centered)
      EXPECT_EQ(after, before);
    else
      EXPECT_EQ(after.x0, before.x0 + 50);
  }
}

// Both forms of the dialog sit on the style's window shadow: layers below the frame's fill, moved down by
// the shadow's offset and reaching half its blur around it, in the palette's shadow colour.
TEST(Dialog, BothFormsCastTheWindowShadowUnderTheFrame) {
  for (bool modal : {true, false}) {
    Kit h;
    auto build = [&](Ui& root) {
      DialogOptions o;
      o.title = "Ombre";
      o.icon = "save";
      o.width = 300;
      o.modal = modal;
      o.centered = true;
      dialog(root.ctx(), o, [](Ui& ui) { ui.allocate({100, 80}); });
    };
    h.frames(3, build);
    const pennox::ShadowStyle& cast = h.ctx().style().visuals.window_shadow;
    ASSERT_GT(cast.color.a, 0) << "the theme gives the window a shadow";
    const Color window_fill = h.ctx().style().visuals.window_fill;
    const auto& shapes = h.ctx().shapes();
    const auto frame_at = std::ranges::find_if(shapes, [&](const pennox::Shape& s) {
      return s.kind == ShapeKind::Fill && s.color == window_fill && s.rect.width() >= 300.0f;
    });
    ASSERT_NE(frame_at, shapes.end()) << (modal ? "modal" : "floating");
    const Rect frame = frame_at->rect;
    const Color layer = cast.color.scaled(1.0f / static_cast<float>(kSoftShadowLayers));
    std::vector<Rect> layers;
    for (auto s = shapes.begin(); s != frame_at; ++s)
      if (s->kind == ShapeKind::Fill && s->color == layer) layers.push_back(s->rect);
    ASSERT_EQ(layers.size(), static_cast<std::size_t>(kSoftShadowLayers)) << (modal ? "modal" : "floating");
    EXPECT_FLOAT_EQ(layers.front().y0, frame.y0 + cast.offset.y - cast.blur * 0.5f);
    EXPECT_FLOAT_EQ(layers.front().x1, frame.x1 + cast.offset.x + cast.blur * 0.5f);
  }
}

// With a room set by the frame, a floating dialog opens inside it, the next one a step further, and one
// dragged up over what lies above the room comes back to the room's top.
TEST(Dialog, FloatingDialogsOpenInsideTheRoomAndStayBelowItsTop) {
  Kit h;
  const Rect room{200, 150, 1100, 700};
  auto build = [&](Ui& root) {
    set_dialog_room(root.ctx(), room);
    for (const char* title : {"Premier", "Second"}) {
      DialogOptions o;
      o.title = title;
      o.icon = "sparkles";
      o.width = 300;
      dialog(root.ctx(), o, [](Ui& ui) { ui.allocate({100, 100}); });
    }
  };
  h.frames(3, build);
  std::vector<Rect> closes;
  for (const pennox::WidgetInfo& w : h.ctx().widgets())
    if (w.role == "dialog_close") closes.push_back(w.rect);
  ASSERT_EQ(closes.size(), 2u);
  for (const Rect& r : closes) {
    EXPECT_GE(r.y0, room.y0);
    EXPECT_GE(r.x0, room.x0);
    EXPECT_LE(r.x1, room.x1);
  }
  EXPECT_NE(closes[0].y0, closes[1].y0) << "the second opens a step further";

  // The first dragged 300 points up by its body: it stops with its top on the room's top.
  const Rect before = closes[0];
  const Vec2 grab{before.x0 - 200, before.y1 + 60};
  h.move(grab);
  h.frame(build);
  h.press();
  h.frame(build);
  h.move({grab.x, grab.y - 300});
  h.frames(2, build);
  h.release();
  h.frames(2, build);
  const pennox::WidgetInfo* first = nullptr;
  for (const pennox::WidgetInfo& w : h.ctx().widgets())
    if (w.role == "dialog_close" && (first == nullptr || w.rect.y0 < first->rect.y0)) first = &w;
  ASSERT_TRUE(first);
  EXPECT_GE(first->rect.y0, room.y0);
  EXPECT_LT(first->rect.y0, before.y0) << "it did move up, to the room's top";
}

TEST(Dialog, TheIdFollowsTheTitleSoALanguageSwitchGivesANewOne) {
  DialogOptions o;
  {
    i18n::LanguageScope fr(false);
    o.title = i18n::ui("Modifications non enregistrées", "Unsaved changes");
  }
  const pennox::Id french = dialog_id(o);
  {
    i18n::LanguageScope en(true);
    o.title = i18n::ui("Modifications non enregistrées", "Unsaved changes");
  }
  EXPECT_NE(dialog_id(o), french);
  DialogOptions same = o;
  EXPECT_EQ(dialog_id(same), dialog_id(o));
}

TEST(Buttons, ADisabledChoiceNeverClicksAndActiveButtonsUseTheAccent) {
  Kit h;
  bool clicked = false;
  auto build = [&](Ui& root) {
    Ui row = root.child({0, 0, 400, 24}, pennox::Layout::row());
    clicked |= icon_choice(row, "arrow-left", false).clicked;
    icon_button(row, "save", true);
  };
  h.frame(build);
  h.click({12, 12});
  h.frames(3, build);
  EXPECT_FALSE(clicked);
  EXPECT_FALSE(h.widget("button", "arrow-left")->hovered);
  EXPECT_TRUE(has_fill(h, h.widget("button", "save")->rect, h.p().accent_soft()));
}

// A button given a text and an icon but no colours draws them in the palette's text colour (such a
// button, "Click in the view...", was drawn as an empty box), faded alike when it is disabled.
TEST(Buttons, TextAndIconWithoutColoursTakeThePalettesText) {
  Kit h;
  for (const bool enabled : {true, false}) {
    h.frame([&](Ui& root) {
      Ui row = root.child({0, 0, 400, 30}, pennox::Layout::row());
      row.set_enabled(enabled);
      ButtonOptions s;
      s.icon = "crosshair";
      s.text = "Click in the view...";
      s.fill = h.p().accent_soft();
      (void)button(row, s);
    });
    const float alpha = enabled ? 1.0f : h.ctx().style().visuals.disabled_alpha;
    const Color text = h.p().text().scaled(alpha);
    int texts = 0, icons = 0;
    for (const pennox::Shape& shape : h.ctx().shapes()) {
      if (shape.kind == ShapeKind::Text && shape.text == "Click in the view...") {
        ++texts;
        EXPECT_EQ(shape.color, text) << enabled;
      }
      if (shape.kind == ShapeKind::Image) {
        ++icons;
        EXPECT_EQ(shape.color, text) << enabled;
      }
    }
    EXPECT_EQ(texts, 1) << enabled;
    EXPECT_EQ(icons, 1) << enabled;
  }
}

TEST(Buttons, DialogButtonsAndCommandItemsHoverOneFrameLate) {
  Kit h;
  auto build = [](Ui& root) {
    Ui row = root.child({0, 0, 600, 40}, pennox::Layout::row());
    dialog_button(row, "save", "Enregistrer");
    dialog_button(row, "", "Annuler");
    command_item(row, "undo-2", "Annuler", "Ctrl Z", false);
  };
  h.frame(build);
  const Rect save = h.widget("button", "Enregistrer")->rect;
  const Rect item = h.widget("command_item", "Annuler")->rect;
  EXPECT_TRUE(has_fill(h, save, h.p().accent()));
  h.move(save.center());
  h.frame(build);
  EXPECT_TRUE(has_fill(h, save, h.p().accent()));
  h.frame(build);
  EXPECT_TRUE(has_fill(h, save, h.p().accent_hover()));
  EXPECT_TRUE(has_fill(h, h.widget("button", "Annuler")->rect, h.p().accent()));  // its own response
  h.move(item.center());
  h.frame(build);
  EXPECT_FALSE(has_fill(h, item, h.p().hover_fill()));
  h.frame(build);
  EXPECT_TRUE(has_fill(h, item, h.p().hover_fill()));
}

TEST(Rows, RowsWithEqualKeysStayTwoWidgetsAndOneClickFiresOne) {
  Kit h;
  int first = 0, second = 0;
  auto build = [&](Ui& root) {
    Ui menu = root.child({0, 0, 300, 400}, pennox::Layout::column());
    if (menu_item(menu, "trash-2", "Supprimer", std::nullopt, h.p().danger()).clicked) ++first;
    if (menu_item(menu, "trash-2", "Supprimer").clicked) ++second;
  };
  h.frame(build);
  const auto rows = h.ctx().widgets();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].id, rows[1].id);
  h.click(rows[0].rect.center());
  h.frames(3, build);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(h.widget("menu_item", "Supprimer")->rect.empty());
}

TEST(Labels, SeparatorsSpacingAndUpperCase) {
  Kit h;
  h.frame([&](Ui& root) {
    Ui panel = root.child({0, 0, 300, 400}, pennox::Layout::column());
    const float y = panel.cursor().y;
    separator_line(panel);
    EXPECT_EQ(panel.cursor().y - y, 13.0f);
    Ui bar = root.child({0, 500, 300, 540}, pennox::Layout::row());
    const float x = bar.cursor().x;
    vertical_separator(bar);
    EXPECT_EQ(bar.cursor().x - x, 9.0f);
    section_heading(panel, "é");
  });
  const auto lines = h.shapes(ShapeKind::Line, h.p().separator());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rect.x1 - lines[0].rect.x0, 300.0f);
  const auto bars = h.shapes(ShapeKind::Fill, h.p().border());
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].rect.size(), (Vec2{1, 18}));
  EXPECT_EQ(upper_case("é"), "É");
  EXPECT_EQ(upper_case("straße"), "STRASSE");
  EXPECT_EQ(h.shapes(ShapeKind::Text).back().text, "É");
}

// A key and its value given a column share one row: the value stands against the right edge on the key's
// line, and what follows starts under that row, not at the column's foot.
TEST(Labels, APropertyRowInAColumnKeepsItsValueOnTheKeysLine) {
  Kit h;
  float after = 0.0f;
  h.frame([&](Ui& root) {
    Ui panel = root.child({0, 0, 300, 400}, pennox::Layout::column());
    property_row(panel, "Part", "bracket");
    after = panel.cursor().y;
  });
  const auto texts = h.shapes(ShapeKind::Text);
  const auto key = std::ranges::find(texts, std::string("Part"), &pennox::Shape::text);
  const auto value = std::ranges::find(texts, std::string("bracket"), &pennox::Shape::text);
  ASSERT_NE(key, texts.end());
  ASSERT_NE(value, texts.end());
  EXPECT_NEAR((key->rect.y0 + key->rect.y1) / 2, (value->rect.y0 + value->rect.y1) / 2, 2.0f) << "one line";
  EXPECT_NEAR(value->rect.x1, 300.0f, 1.0f) << "against the right edge";
  EXPECT_LE(after, 30.0f) << "the row's height, not the column's";
}

// A value wider than the room beside its key ends with "…" short of the key, still against the right edge;
// one that fits stays whole.
TEST(Labels, APropertyRowsLongValueEndsShortOfItsKey) {
  struct Case {
    std::string_view value;
    bool cut;
  };
  for (const Case& c : {Case{"bracket", false},
                        Case{"left_hand_motor_mounting_bracket_with_counterbored_holes_and_a_long_flange", true}}) {
    SCOPED_TRACE(c.value);
    Kit h;
    h.frame([&](Ui& root) {
      Ui panel = root.child({0, 0, 200, 400}, pennox::Layout::column());
      property_row(panel, "Part", c.value);
    });
    const auto texts = h.shapes(ShapeKind::Text);
    const auto key = std::ranges::find(texts, std::string("Part"), &pennox::Shape::text);
    ASSERT_NE(key, texts.end());
    const auto value = std::ranges::find_if(texts, [&](const pennox::Shape& s) { return s.text != "Part"; });
    ASSERT_NE(value, texts.end());
    EXPECT_EQ(value->text.ends_with("…"), c.cut) << value->text;
    EXPECT_TRUE(std::string_view(value->text).starts_with(c.value.substr(0, 4))) << value->text;
    EXPECT_GE(value->rect.x0, key->rect.x1 + 8.0f) << "clear of the key";
    EXPECT_NEAR(value->rect.x1, 200.0f, 1.0f) << "against the right edge";
  }
}

TEST(Labels, FittedTextEndsWithAnEllipsisCutAtACharacterBoundary) {
  Kit h;
  h.frame([&](Ui& ui) {
    const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, 12.0f);
    const std::string label = "Reseau rectangulaire";
    const float whole = ui.text_size(font, label).x;
    EXPECT_EQ(fitted_text(ui, font, label, whole), label) << "exactly fits: whole";
    EXPECT_EQ(fitted_text(ui, font, "", 0.0f), "");
    for (const float width : {whole - 1.0f, whole / 2, 20.0f}) {
      SCOPED_TRACE(width);
      const std::string cut = fitted_text(ui, font, label, width);
      ASSERT_TRUE(cut.ends_with("…")) << cut;
      const std::size_t kept = cut.size() - std::string_view("…").size();
      EXPECT_LE(ui.text_size(font, cut).x, width);
      EXPECT_EQ(cut.substr(0, kept), label.substr(0, kept));
      // The longest such cut: one character more no longer fits.
      EXPECT_GT(ui.text_size(font, label.substr(0, kept + 1) + "…").x, width);
    }
    // "é" is two bytes: never split.
    EXPECT_EQ(fitted_text(ui, font, "éééééééééé", ui.text_size(font, "ééé…").x + 0.5f), "ééé…");
    EXPECT_EQ(fitted_text(ui, font, "Reseau", 1.0f), "…") << "nothing else fits";
  });
}

TEST(Labels, WrappedLinesBreakAtSpacesAndCutAWordWiderThanTheWidth) {
  Kit h;
  h.frame([&](Ui& ui) {
    const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, 12.0f);
    const float width = ui.text_size(font, "Replace the file").x + 1.0f;
    EXPECT_EQ(wrap_lines(ui, font, "Replace the file  plan.vxtl?", width),
              (std::vector<std::string>{"Replace the file", "plan.vxtl?"}));
    // A name without spaces, three times the width: cut between characters (é is two bytes), every line
    // within the width, nothing lost.
    std::string name;
    while (ui.text_size(font, name).x < 3 * width) name += "é_rapport-final";
    const std::vector<std::string> lines = wrap_lines(ui, font, "Delete " + name + " now", width);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Delete");
    EXPECT_EQ(lines.back(), "now");
    std::string joined;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      EXPECT_LE(ui.text_size(font, lines[i]).x, width) << lines[i];
      EXPECT_NE(static_cast<unsigned char>(lines[i].front()) & 0xC0, 0x80u) << "starts inside a character";
      joined += lines[i];
    }
    EXPECT_EQ(joined, name);
    EXPECT_EQ(wrap_lines(ui, font, "W", 1.0f), std::vector<std::string>{"W"}) << "at least one character a line";
  });
}

// Kept to a number of lines, a text with more left over ends its last line with "…" within the width; one
// that takes no more lines than that is wrapped as before.
TEST(Labels, WrappedLinesKeptToAFewEndTheLastWithAnEllipsis) {
  Kit h;
  h.frame([&](Ui& ui) {
    const pennox::FontId font = theme::font(ui.ctx(), theme::PROPORTIONAL, 11.0f);
    const std::string text = "Extrude a closed profile of the sketch into a solid, adding or cutting material";
    const float width = ui.text_size(font, "Extrude a closed profile").x + 1.0f;
    const std::vector<std::string> free = wrap_lines(ui, font, text, width);
    ASSERT_GE(free.size(), 3u);
    struct Case {
      std::size_t most;
      bool cut;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{free.size(), false}, Case{free.size() + 3, false}}) {
      SCOPED_TRACE(c.most);
      const std::vector<std::string> lines = wrap_lines(ui, font, text, width, c.most);
      ASSERT_EQ(lines.size(), std::min(c.most, free.size()));
      for (std::size_t k = 0; k + 1 < lines.size(); ++k) EXPECT_EQ(lines[k], free[k]);
      EXPECT_EQ(lines.back().ends_with("…"), c.cut) << lines.back();
      EXPECT_LE(ui.text_size(font, lines.back()).x, width) << lines.back();
      if (c.cut) {
        // The last line is the text from where it starts, as far as the width lets it.
        const std::string kept = lines.back().substr(0, lines.back().size() - std::string_view("…").size());
        std::string rest = free[c.most - 1];
        for (std::size_t k = c.most; k < free.size(); ++k) rest += " " + free[k];
        EXPECT_FALSE(kept.empty());
        EXPECT_TRUE(rest.starts_with(kept)) << lines.back();
        EXPECT_GT(ui.text_size(font, rest.substr(0, kept.size() + 1) + "…").x, width) << "cut no earlier than it must";
      }
    }
    EXPECT_TRUE(wrap_lines(ui, font, text, width, 0).empty());
    EXPECT_EQ(wrap_lines(ui, font, "Extrude", width, 1), std::vector<std::string>{"Extrude"});
  });
}

TEST(Status, TheMessageGoesAtThreeSecondsWithARepaintAskedForThen) {
  Kit h;
  std::optional<StatusMessage> holder = StatusMessage{"Enregistré", StatusKind::Critical, h.now()};
  const auto set = holder->set;
  auto build = [&](Ui& root) { show_status_message(holder, root); };
  h.frame(build);
  ASSERT_EQ(h.shapes(ShapeKind::Text).size(), 1u);
  EXPECT_EQ(h.shapes(ShapeKind::Text)[0].color, h.p().danger());
  EXPECT_EQ(h.ctx().repaint().next_deadline(), set + 3s);
  h.advance(set + 3s - 1us - h.now() - 16667us);
  h.frame(build);
  EXPECT_EQ(h.shapes(ShapeKind::Text).size(), 1u);
  h.advance(1us - 16667us);
  h.frame(build);
  EXPECT_EQ(h.now(), set + 3s);
  EXPECT_TRUE(h.shapes(ShapeKind::Text).empty());
  EXPECT_FALSE(holder.has_value());
}

// A message longer than its room (a phone's status line, left of the readouts) ends in "…" inside it.
TEST(Status, ALongMessageEndsInsideItsRoom) {
  Kit h;
  const std::string text = "Esquisse : cliquez sur un plan ou une face plane (Echap pour annuler)";
  std::optional<StatusMessage> holder = StatusMessage{text, StatusKind::Neutral, h.now()};
  h.frame([&](Ui& root) {
    Ui row = root.child({10, 0, 130, 26}, pennox::Layout::row());
    show_status_message(holder, row);
  });
  ASSERT_EQ(h.shapes(ShapeKind::Text).size(), 1u);
  const pennox::Shape drawn = h.shapes(ShapeKind::Text)[0];
  EXPECT_TRUE(drawn.text.ends_with("…")) << drawn.text;
  EXPECT_LE(drawn.rect.x1, 130.0f);
  ASSERT_TRUE(h.widget("status", text)) << "the registry keeps the whole message";
}

TEST(Choice, AClickSelectsAnotherOptionOnce) {
  Kit h;
  enum class Side : std::uint8_t { One, Two };
  Side side = Side::One;
  const std::vector<std::pair<Side, std::string>> options{{Side::One, "Un côté"}, {Side::Two, "Deux côtés"}};
  int changes = 0;
  auto build = [&](Ui& root) {
    Ui row = root.child({0, 0, 600, 40}, pennox::Layout::column());
    changes += segmented_choice(row, side, std::span(options));
  };
  h.frame(build);
  EXPECT_TRUE(has_fill(h, h.widget("segment", "Un côté")->rect, h.p().accent_soft()));
  const auto written_in = [&](std::string_view label, Color c) {
    return std::ranges::any_of(h.shapes(ShapeKind::Text, c), [&](const pennox::Shape& t) { return t.text == label; });
  };
  EXPECT_TRUE(written_in("Un côté", h.p().text())) << "the current choice";
  EXPECT_TRUE(written_in("Deux côtés", h.p().text_muted())) << "a choice not current";
  h.click(h.widget("segment", "Deux côtés")->rect.center());
  h.frames(3, build);
  EXPECT_EQ(side, Side::Two);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(has_fill(h, h.widget("segment", "Deux côtés")->rect, h.p().accent_soft()));
  EXPECT_TRUE(h.widget("segment", "Deux côtés")->selected) << "the registry tells the chosen one";
  EXPECT_FALSE(h.widget("segment", "Un côté")->selected);
  h.click(h.widget("segment", "Deux côtés")->rect.center());
  h.frames(3, build);
  EXPECT_EQ(changes, 1);
}

// A form's row of choices writes the ones not current in secondary text, and chooses as the box does.
TEST(Choice, AFormsChoiceRowWritesTheOthersInSecondaryText) {
  Kit h;
  std::uint8_t protocol = 1;
  const std::vector<std::pair<std::uint8_t, std::string>> protocols{{0, "FTP"}, {1, "SFTP"}, {2, "WebDAV"}};
  int changes = 0;
  auto build = [&](Ui& root) {
    Ui row = root.child({0, 0, 600, 40}, pennox::Layout::column());
    changes += choice_row(row, protocol, std::span(protocols));
  };
  h.frame(build);
  const auto written_in = [&](std::string_view label, Color c) {
    return std::ranges::any_of(h.shapes(ShapeKind::Text, c), [&](const pennox::Shape& t) { return t.text == label; });
  };
  EXPECT_TRUE(has_fill(h, h.widget("segment", "SFTP")->rect, h.p().accent_soft()));
  EXPECT_TRUE(written_in("SFTP", h.p().text()));
  EXPECT_TRUE(written_in("FTP", h.p().text_secondary()));
  EXPECT_FALSE(written_in("FTP", h.p().text_muted()));
  h.click(h.widget("segment", "SFTP")->rect.center());
  h.frames(3, build);
  EXPECT_EQ(changes, 0) << "the current choice changes nothing";
  h.click(h.widget("segment", "FTP")->rect.center());
  h.frames(3, build);
  EXPECT_EQ(protocol, 0);
  EXPECT_EQ(changes, 1);
}

TEST(Choice, OptionsWiderThanTheRoomGiveUpPaddingAndStayInside) {
  Kit h;
  std::uint8_t value = 0;
  const std::vector<std::pair<std::uint8_t, std::string>> five{
      {0, "Tout"}, {1, "Sommets"}, {2, "Aretes"}, {3, "Faces"}, {4, "Corps"}};
  std::vector<float> wide;
  for (const float width : {600.0f, 240.0f}) {
    h.frames(2, [&](Ui& root) {
      Ui row = root.child({10, 0, 10 + width, 40}, pennox::Layout::column());
      (void)segmented_choice(row, value, std::span(five));
    });
    float left = 10.0f;
    for (std::size_t i = 0; i < five.size(); ++i) {
      const auto* w = h.widget("segment", five[i].second);
      ASSERT_TRUE(w) << five[i].second;
      EXPECT_GE(w->rect.x0, left - 0.5f) << five[i].second << " in " << width;
      EXPECT_LE(w->rect.x1, 10.0f + width + 0.5f) << five[i].second << " in " << width;
      left = w->rect.x1;
      if (width == 600.0f) wide.push_back(w->rect.width());
      else EXPECT_LT(w->rect.width(), wide[i]) << "only a narrow room takes padding away";
    }
  }
}

// Too many for one row even without padding, the options wrap onto the rows they need, in order, each
// inside the room and chosen by one click; the box holds them all.
TEST(Choice, OptionsTooWideForOneRowWrapAndStayClickable) {
  Kit h;
  std::uint8_t value = 0;
  const std::vector<std::pair<std::uint8_t, std::string>> five{
      {0, "Tout"}, {1, "Sommets"}, {2, "Aretes"}, {3, "Faces"}, {4, "Corps"}};
  float below = 0.0f;
  auto build = [&](Ui& root) {
    Ui column = root.child({10, 0, 130, 400}, pennox::Layout::column());
    (void)segmented_choice(column, value, std::span(five));
    below = column.min_rect().y1;
  };
  h.frames(2, build);
  float top = 0.0f, right = 10.0f;
  std::set<float> rows;
  for (const auto& [v, label] : five) {
    const auto* w = h.widget("segment", label);
    ASSERT_TRUE(w) << label;
    EXPECT_GE(w->rect.x0, 10.0f) << label;
    EXPECT_LE(w->rect.x1, 130.0f) << label;
    EXPECT_LE(w->rect.y1, below) << label << " inside the box";
    if (w->rect.y0 == top) EXPECT_GE(w->rect.x0, right - 0.5f) << label << " after the one before it";
    else EXPECT_GT(w->rect.y0, top) << label << " on a row under";
    top = w->rect.y0, right = w->rect.x1;
    rows.insert(w->rect.y0);
  }
  EXPECT_GE(rows.size(), 2u);
  for (const auto& [v, label] : five) {
    h.click(h.widget("segment", label)->rect.center());
    h.frames(3, build);
    EXPECT_EQ(value, v) << label;
  }
}

// Counts uploads; the texture names are their order.
struct CountingUploader : pennox::TextureUploader {
  int uploads = 0;
  pennox::TextureResult upload(const pennox::Bitmap& b) override {
    return pennox::Texture{static_cast<std::uintptr_t>(++uploads), b.width, b.height};
  }
  void release(const pennox::Texture&) override {}
};

TEST(Icons, OneTexturePerIconAndSize) {
  Kit h;
  CountingUploader uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  h.frames(2, [](Ui& root) {
    Ui row = root.child({0, 0, 600, 40}, pennox::Layout::row());
    icon_button(row, "save", false);
    icon_toggle(row, "save");
    menu_item(row, "save", "Enregistrer");
  });
  pennox::install_texture_cache(nullptr);
  EXPECT_EQ(uploader.uploads, 2);
  EXPECT_TRUE(cache.holds("bytes://lucide/save.svg", 16));
  EXPECT_TRUE(cache.holds("bytes://lucide/save.svg", 14));
  bool fallback = false;
  h.frame([&](Ui& root) { icon(root, "Save", 16, h.p().text()); });
  for (const pennox::Shape& s : h.shapes(ShapeKind::Image)) fallback |= s.text == "bytes://lucide/circle-help.svg";
  EXPECT_TRUE(fallback);
  // Rows given no icon (the study's condition rows, a drop-down's items) keep its place and paint no
  // "?": only the check mark of the chosen item is an image.
  Rect plain, with;
  h.frame([&](Ui& root) {
    Ui column = root.child({0, 0, 300, 300}, pennox::Layout::column());
    plain = nav_item(column, "", "Fixe1", false).rect;
    with = nav_item(column, "save", "Fixe2", false).rect;
    (void)menu_check(column, "", "Horizontale", true);
    (void)menu_check(column, "", "Verticale", false);
  });
  const auto images = h.shapes(ShapeKind::Image);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].text, "bytes://lucide/save.svg");
  EXPECT_EQ(images[1].text, "bytes://lucide/check.svg");
  EXPECT_FLOAT_EQ(plain.width(), with.width());
}

}  // namespace
}  // namespace vx::widgets

namespace vx::widgets {
namespace {

TEST(Bars, TheTrackInSeparatorAndTheSegmentInAccent) {
  Kit h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Night});
  Rect area;
  h.frame([&](Ui& root) {
    area = bar_area(root, 200);
    paint_bar_part(root, area, 2.0f, BarPart::Track);
    paint_bar_part(root, {area.x0 + 70, area.y0, area.x0 + 130, area.y1}, 2.0f, BarPart::Fill);
  });
  EXPECT_EQ(area.size(), (Vec2{200, 4}));
  const auto fills = h.shapes(ShapeKind::Fill);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].color, Color::hex(0x171923FF));
  EXPECT_EQ(fills[1].color, theme::palette(1).accent());
  EXPECT_EQ(fills[1].radius, 2.0f);
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
}

}  // namespace
}  // namespace vx::widgets

namespace vx::widgets {
namespace {

TEST(Rows, ACommandItemInARightToLeftRowSitsAtTheRightEdge) {
  Kit h;
  h.frame([](Ui& root) {
    Ui row = root.child({0, 0, 600, 38}, pennox::Layout::rtl());
    command_item(row, "undo-2", "Annuler", "Ctrl Z", false);
    command_item(row, "redo-2", "Rétablir", "Ctrl Y", false);
  });
  const Rect undo = h.widget("command_item", "Annuler")->rect;
  const Rect redo = h.widget("command_item", "Rétablir")->rect;
  EXPECT_EQ(undo.x1, 600.0f);
  EXPECT_EQ(redo.x1, undo.x0 - 8.0f);  // the theme's item spacing between the two
  EXPECT_EQ(undo.center().y, 19.0f);
  EXPECT_EQ(undo.height(), 24.0f);
  // The hint sits at the row's left end: right to left, the icon comes first from the right.
  const auto texts = h.shapes(ShapeKind::Text);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_LT(texts[1].rect.x1, texts[0].rect.x0);
}

// A soft shadow: layers from half the blur outside the moved rectangle to half inside it, outermost
// first, each a tenth of the colour, so that the whole colour lies only where every layer overlaps.
TEST(SoftShadow, LayersSpanTheBlurAboutTheMovedRectangle) {
  const Rect card{100, 100, 200, 140};
  const SoftShadow shadow{.dx = 0.0f, .dy = 6.0f, .blur = 20.0f};
  const Color colour{20, 30, 50, 200};
  const auto layers = soft_shadow(card, 6.0f, shadow, colour);
  ASSERT_EQ(layers.size(), static_cast<std::size_t>(kSoftShadowLayers));
  const Rect reach = soft_shadow_reach(card, shadow);
  EXPECT_EQ(reach, (Rect{90, 96, 210, 156}));
  EXPECT_EQ(layers.front().rect, reach);
  EXPECT_EQ(layers.back().rect, (Rect{110, 116, 190, 136}));
  EXPECT_FLOAT_EQ(layers.front().radius, 16.0f);
  EXPECT_FLOAT_EQ(layers.back().radius, 0.0f) << "never below 0";
  for (std::size_t k = 0; k < layers.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(layers[k].kind, ShapeKind::Fill);
    EXPECT_EQ(layers[k].color, (Color{2, 3, 5, 20}));
    if (k > 0) {
      EXPECT_LT(layers[k].rect.width(), layers[k - 1].rect.width()) << "outermost first";
    }
  }
  EXPECT_TRUE(soft_shadow(card, 6.0f, shadow, pennox::kTransparent).empty()) << "no colour, no layers";
  EXPECT_TRUE(soft_shadow(Rect{10, 10, 10, 40}, 6.0f, shadow, colour).empty()) << "an empty card casts none";
  // A small card keeps only the layers that still have an inside.
  EXPECT_LT(soft_shadow(Rect{0, 0, 8, 8}, 2.0f, shadow, colour).size(), layers.size());
}

}  // namespace
}  // namespace vx::widgets
