// The floating touch bar without a window: when it shows, with which buttons, where, and the move mode
// it ends outside the assembly.
#include <gtest/gtest.h>

#include "app/start/app_start.hpp"
#include "app/touch/touch_bar.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"

namespace vx::app {
namespace {

// The second argument stands for touch input. Either that or touch_layouts is enough to show the
// bar; with neither the result is empty.
TEST(TouchBar, ShownWithTouchOrTheTouchLayoutsAndItsButtonsByMode) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  app.touch_layouts = false;
  EXPECT_FALSE(touch_bar_buttons(app, false)) << "a desktop without touch input";
  ASSERT_TRUE(touch_bar_buttons(app, true));
  EXPECT_EQ(*touch_bar_buttons(app, true), (TouchBarButtons{}));  // Multi and Esc only, long labels

  app.touch_layouts = true;
  struct Case {
    EditMode mode;
    bool render;
    TouchBarButtons expected;
  };
  // Fit goes with Part and Assembly, remove with the sketch, form and drawing modes, and move with
  // the Assembly outside the render workspace only.
  const Case cases[] = {
      {EditMode::Part, false, {.fit = true, .compact = true}},
      {EditMode::Sketch, false, {.remove = true, .compact = true}},
      {EditMode::Form, false, {.remove = true, .compact = true}},
      {EditMode::Sketch3d, false, {.remove = true, .compact = true}},
      {EditMode::Drawing, false, {.remove = true, .compact = true}},
      {EditMode::Assembly, false, {.fit = true, .move = true, .compact = true}},
      {EditMode::Assembly, true, {.fit = true, .compact = true}},
  };
  for (const Case& c : cases) {
    app.edit_mode = c.mode;
    app.render_workspace = c.render;
    ASSERT_TRUE(touch_bar_buttons(app, false));
    EXPECT_EQ(*touch_bar_buttons(app, false), c.expected) << int(c.mode) << " " << c.render;
  }
}

TEST(TouchBar, LeavingTheAssemblyEndsTheMoveMode) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  app.touch_layouts = true;
  app.edit_mode = EditMode::Assembly;
  // The move mode lives outside AppState, so it outlasts a single call. touch_bar_buttons ends it
  // as a side effect, which is why its result can be dropped here.
  set_touch_move(true);
  (void)touch_bar_buttons(app, false);
  EXPECT_TRUE(touch_move());
  app.edit_mode = EditMode::Part;
  (void)touch_bar_buttons(app, false);
  EXPECT_FALSE(touch_move());
  // Hidden does not keep it either.
  app.edit_mode = EditMode::Assembly;
  set_touch_move(true);
  // Both reasons to show the bar are now off, yet the call must still clear the move mode before
  // it returns nothing.
  app.touch_layouts = false;
  app.render_workspace = true;
  EXPECT_FALSE(touch_bar_buttons(app, false));
  EXPECT_FALSE(touch_move());
}

TEST(TouchBar, AtTheRightCentreInTheTouchLayoutsElseAboveTheBottomCentre) {
  // 12 in from the right edge, 620 - 12 = 608, at mid height, (56 + 704) / 2 = 380.
  const TouchBarPlace tablet = touch_bar_place({0.0f, 56.0f, 620.0f, 704.0f}, true);
  EXPECT_EQ(tablet, (TouchBarPlace{{608.0f, 380.0f}, {1.0f, 0.5f}}));
  // Centred across, (10 + 1290) / 2 = 650, and 70 above the bottom, 800 - 70 = 730.
  const TouchBarPlace desktop = touch_bar_place({10.0f, 100.01f, 1290.0f, 800.0f}, false);
  EXPECT_EQ(desktop, (TouchBarPlace{{650.0f, 730.0f}, {0.5f, 1.0f}}));
  // Sides are first rounded to 1/32.
  EXPECT_FLOAT_EQ(touch_bar_place({0.0f, 0.0f, 100.01f, 100.0f}, true).at[0], 88.0f);
  // 100.02 × 32 = 3200.64 rounds to 3201, a side of 100.03125; 100.01 × 32 = 3200.32 falls back to
  // 3200.
  EXPECT_FLOAT_EQ(touch_bar_place({0.0f, 0.0f, 100.02f, 100.0f}, true).at[0], 88.03125f);
}

}  // namespace
}  // namespace vx::app
