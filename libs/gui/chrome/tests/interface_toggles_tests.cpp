/*
 * Draws the interface toggles in an 800 by 60 harness, clicks them, and checks both the drawn
 * icons and the visibility flags of the application state. The drawing and the checks share one
 * AppState, so a click shows first in its flags and then in the buttons' selected look. The steps
 * build on one another: the browser is hidden, shown again, then hidden together with the right
 * pane by the tablet button.
 */
#include "gui/chrome/interface_toggles.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;

TEST(InterfaceToggles, ThePanelsHideApartAndTheTabletHidesBoth) {
  pennox::NumberedUploads uploader;
  pennox::TextureCache cache{uploader};
  pennox::install_texture_cache(&cache);
  // Declared after the cache and before the harness, so that on leaving the test the harness goes
  // first, then the installed pointer is cleared, and only then is the cache destroyed.
  struct Uninstall {
    ~Uninstall() { pennox::install_texture_cache(nullptr); }
  } uninstall;
  pennox::Harness h{{800.0f, 60.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const auto draw = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui right = root.child(root.max_rect(), pennox::Layout::rtl());
      interface_toggles(right, app);
    });
  };
  // A failed ASSERT_TRUE leaves only this lambda, not the test, so the checks after a missing
  // button still run.
  const auto press = [&](std::string_view icon) {
    const auto* b = h.widget("toggle", icon);
    ASSERT_TRUE(b) << icon;
    h.click(b->rect.center());
    draw(3);
  };
  h.ctx().set_record_shapes(true);
  draw(2);
  // The tablet button shows the application's own tablet icon, in the text colour, not a stand-in.
  EXPECT_TRUE(cache.holds("bytes://vextrel/t-tablet.svg", 16));
  const pennox::Rect tablet = h.widget("toggle", "t-tablet")->rect;
  const auto images = h.shapes(pennox::ShapeKind::Image);
  EXPECT_EQ(std::ranges::count_if(images, [&](const pennox::Shape& s) {
              return tablet.contains(s.rect.center()) && s.color == theme::active_palette().text();
            }), 1);
  EXPECT_TRUE(std::ranges::none_of(images, [](const pennox::Shape& s) {
    return s.text.find("rectangle-vertical") != std::string::npos || s.text.find("circle-help") != std::string::npos;
  }));
  // Right to left: tablet, inspector, browser.
  EXPECT_GT(h.widget("toggle", "t-tablet")->rect.x0, h.widget("toggle", "panel-right")->rect.x0);
  EXPECT_GT(h.widget("toggle", "panel-right")->rect.x0, h.widget("toggle", "panel-left")->rect.x0);
  EXPECT_TRUE(h.widget("toggle", "panel-left")->selected);
  press("panel-left");
  EXPECT_FALSE(app.browser_visible);
  EXPECT_TRUE(app.right_pane_visible);
  EXPECT_FALSE(h.widget("toggle", "panel-left")->selected);
  // Brings the browser back, so that the tablet press has both panels to hide.
  press("panel-left");
  press("t-tablet");
  EXPECT_TRUE(app.touch_layouts);
  EXPECT_FALSE(app.browser_visible);
  EXPECT_FALSE(app.right_pane_visible);
}

}  // namespace
}  // namespace vx::gui::chrome
