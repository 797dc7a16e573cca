// The floating touch bar in the toolkit's harness: on a tablet it stands upright, its buttons one width
// and stacked 4 apart; elsewhere they run in a row; either way a soft shadow lies under the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/phone.hpp"
#include "doc-model/document/document.hpp"
#include "gui/menus/phone.hpp"
#include "gui/menus/touch_bar.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::menus {
namespace {

using namespace std::chrono_literals;
using pennox::Rect;
using pennox::ShapeKind;

// Draws the bar into a 1280 × 800 harness with a fresh document. Each test sets the layout flags
// on `app`, runs some frames, then reads back the registered widgets and recorded shapes.
class TouchBar : public ::testing::Test {
 protected:
  void SetUp() override {
    pennox::install_texture_cache(&cache);
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    h.ctx().set_record_shapes(true);
  }
  void TearDown() override {
    // The rebuild is waited for while `app` is still alive; members are destroyed only after
    // TearDown returns. The cache is uninstalled here so that no global pointer to a destroyed
    // member remains.
    app::wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
    pennox::install_texture_cache(nullptr);
  }
  void frames(int n) {
    // The room is 700 high, from 60 to 760, and shorter than the screen at both ends, so a bar
    // placed by the screen instead of the room would fail the position checks.
    h.frames(n, [&](pennox::Ui& root) { touch_bar(app, root.ctx(), Rect{0, 60, 1280, 760}); });
  }
  // The bar's buttons in the order drawn.
  std::vector<pennox::WidgetInfo> buttons() {
    std::vector<pennox::WidgetInfo> out;
    for (const pennox::WidgetInfo& w : h.ctx().widgets())
      if (w.role == "touch-button") out.push_back(w);
    return out;
  }
  // The card's shadow: the fills in a tenth of the palette's shadow colour, the first of them the widest.
  void expect_shadow_under(const Rect& card) {
    // Compared by exact colour, so this must be the same share of the palette's shadow colour that
    // the soft shadow paints its layers in.
    const pennox::Color share = theme::active_palette().shadow().scaled(0.1f);
    const auto layers = h.shapes(ShapeKind::Fill, share);
    ASSERT_EQ(layers.size(), static_cast<std::size_t>(widgets::kSoftShadowLayers));
    // A blur of 20 reaches 10 past each side, and the 6 down shifts that: the top is 10 - 6 = 4
    // above the card, the foot 10 + 6 = 16 below it.
    EXPECT_EQ(layers.front().rect, (Rect{card.x0 - 10, card.y0 - 4, card.x1 + 10, card.y1 + 16}))
        << "6 down, 10 past every side";
  }

  // Declaration order matters: the cache refers to `uploads`, and members are destroyed in
  // reverse, so the app goes first and the uploads last.
  pennox::NumberedUploads uploads;
  pennox::TextureCache cache{uploads};
  pennox::Harness h{{1280.0f, 800.0f}};
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
};

TEST_F(TouchBar, OnATabletItStandsUprightWithItsButtonsOneWidth) {
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english);
    i18n::LanguageScope language(english);
    app.touch_layouts = true;
    // The bar sizes itself to its content and asks for another pass after measuring, so several
    // frames are run before its rectangles are read.
    frames(4);
    const pennox::WidgetInfo* bar = h.widget("touch-bar", "touch-bar");
    ASSERT_TRUE(bar);
    const std::vector<pennox::WidgetInfo> b = buttons();
    // The move and delete buttons are optional and absent here, which leaves these three.
    ASSERT_EQ(b.size(), 3u) << "Fit, Multi and Esc in the part view";
    EXPECT_EQ(b[0].label, "fit");
    EXPECT_EQ(b[1].label, "multi");
    EXPECT_EQ(b[2].label, "escape");
    for (std::size_t i = 1; i < b.size(); ++i) {
      EXPECT_FLOAT_EQ(b[i].rect.x0, b[0].rect.x0);
      EXPECT_FLOAT_EQ(b[i].rect.width(), b[0].rect.width()) << b[i].label;
      // The 4 is the spacing touch_bar sets inside the card.
      EXPECT_FLOAT_EQ(b[i].rect.y0, b[i - 1].rect.y1 + 4.0f) << b[i].label;
    }
    EXPECT_GT(bar->rect.height(), bar->rect.width());
    EXPECT_FLOAT_EQ(bar->rect.x1, 1268.0f) << "12 from the room's right edge";
    // The room runs from 60 to 760, so its middle is (60 + 760) / 2 = 410.
    EXPECT_NEAR(bar->rect.center().y, 410.0f, 0.5f) << "halfway down the room";
    // The upright bar uses the short "Multi" in both languages, so the check holds on both turns
    // of the loop.
    EXPECT_TRUE(std::ranges::any_of(h.shapes(ShapeKind::Text), [](const pennox::Shape& s) { return s.text == "Multi"; }));
    expect_shadow_under(bar->rect);
  }
}

TEST_F(TouchBar, OnceTouchIsSeenOnADesktopItsButtonsRunInARow) {
  // touch_bar passes the touch-seen state on when it asks which buttons to show, so it is noted
  // before the frames are drawn.
  pennox::note_touch_seen();
  app.touch_layouts = false;
  frames(4);
  const pennox::WidgetInfo* bar = h.widget("touch-bar", "touch-bar");
  ASSERT_TRUE(bar);
  const std::vector<pennox::WidgetInfo> b = buttons();
  ASSERT_EQ(b.size(), 2u) << "Multiple selection and Esc";
  EXPECT_FLOAT_EQ(b[1].rect.y0, b[0].rect.y0);
  EXPECT_FLOAT_EQ(b[1].rect.x0, b[0].rect.x1 + 4.0f);
  // In a row no common width is passed, so each button falls back to the width of its own label.
  // The multiple selection label is the longer one in French and in English.
  EXPECT_GT(b[0].rect.width(), b[1].rect.width()) << "each as wide as its own label";
  // The room ends at 760, and 760 - 70 = 690.
  EXPECT_FLOAT_EQ(bar->rect.y1, 690.0f) << "70 above the room's bottom";
  expect_shadow_under(bar->rect);
}

// The phone's pill and the touch bar are one touch card: the surface's fill and its border rounded 12 at
// the top and 8 at the foot, the content 6 in, the shadow under it.
TEST_F(TouchBar, ThePillAndTheBarAreCardsRounderAtTheTop) {
  // `role` serves as both the role and the label of the widget to look up.
  struct Case {
    const char* role;
    std::function<void(pennox::Ui&)> draw;
  };
  for (const Case& c : {Case{"phone-pill", [&](pennox::Ui& root) { phone_overlays(app, root.ctx(), true); }},
                        Case{"touch-bar", [&](pennox::Ui& root) { touch_bar(app, root.ctx(), Rect{0, 60, 1280, 760}); }}}) {
    SCOPED_TRACE(c.role);
    app.touch_layouts = std::string_view(c.role) == "touch-bar";  // the tablet's bar, upright
    h.frames(4, c.draw);
    const pennox::WidgetInfo* shown = h.widget(c.role, c.role);
    ASSERT_TRUE(shown);
    const theme::Palette& p = theme::active_palette();
    const auto fills = h.shapes(ShapeKind::Fill, p.panel());
    const auto strokes = h.shapes(ShapeKind::Stroke, p.border());
    // Other shapes may share the panel or border colour; the card's own are those whose rectangle
    // equals the registered widget's.
    const auto card = [&](const pennox::Shape& s) { return s.rect == shown->rect; };
    const auto fill = std::ranges::find_if(fills, card);
    const auto stroke = std::ranges::find_if(strokes, card);
    ASSERT_NE(fill, fills.end());
    ASSERT_NE(stroke, strokes.end());
    for (const pennox::Shape* s : {&*fill, &*stroke}) {
      EXPECT_FLOAT_EQ(s->radius, 12.0f);
      EXPECT_FLOAT_EQ(s->radius_bottom, 8.0f);
    }
    EXPECT_FLOAT_EQ(stroke->width, 1.0f);
    expect_shadow_under(shown->rect);
    if (std::string_view(c.role) == "touch-bar") {
      const std::vector<pennox::WidgetInfo> b = buttons();
      ASSERT_FALSE(b.empty());
      // The first button starts at the card's content corner, so its offset shows the 6-point
      // margin directly.
      EXPECT_FLOAT_EQ(b.front().rect.x0, shown->rect.x0 + 6.0f);
      EXPECT_FLOAT_EQ(b.front().rect.y0, shown->rect.y0 + 6.0f);
    }
  }
}

// The phone's search sheet: its field as wide as the page and high enough for a finger.
TEST_F(TouchBar, ThePhoneSearchFieldIsAFingerHigh) {
  i18n::LanguageScope english(true);
  // The sheet is opened through the state that phone_overlays reads, without a tap.
  app.menus->phone_sheet = app::kSearchSheet;
  h.frames(3, [&](pennox::Ui& root) { phone_overlays(app, root.ctx(), false); });
  const pennox::WidgetInfo* field = h.widget("text-field", "phone-search");
  ASSERT_TRUE(field);
  EXPECT_GE(field->rect.height(), 40.0f);
  const pennox::WidgetInfo* sheet = h.widget("sheet", "phone-sheet");
  ASSERT_TRUE(sheet);
  // 12 on each side makes the 24 taken off the sheet's width.
  EXPECT_NEAR(field->rect.width(), sheet->rect.width() - 24.0f, 1.0f) << "inset 12 on both sides";
}

}  // namespace
}  // namespace vx::gui::menus
