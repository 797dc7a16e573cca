// The Intersect and Project window in the toolkit's harness: where it stands, its fields by mode and
// their placeholders, what its buttons ask (a field made active, an entry removed, a direction chosen,
// Apply closing it), and the side panel's Edit row reopening the window on a link.
#include <gtest/gtest.h>

#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "gui/sketch3d/sketch3d_link_window.hpp"
#include "gui/sketch3d/sketch3d_workspace.hpp"
#include "gui/kit/tests/title_buttons.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::sketch3d {
namespace {

// The plane every test here uses as a target or second element. It carries no display name, so
// each LinkElement built from it supplies its own ("XY plane" or "Plan XY").
const doc::Element3d kXY = doc::element3d::Plane{doc::plane_ref::Base{doc::BasePlane::XY}, 0.0};

// One edit state lives through all the frames: a test changes `state` directly or by a press, and
// the next frame draws the window from it.
struct LinkWindowHarness {
  pennox::Harness h;
  app::Sketch3dEditState state;
  bool closed = false;
  // The sketch holds one line, curve 0, between points 0 and 1 at z = 5, so it lies off the XY
  // plane. The Own{0} entries below refer to this curve.
  LinkWindowHarness() {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    doc::add_point3d(state.sketch, {0, 0, 5});
    doc::add_point3d(state.sketch, {10, 0, 5});
    doc::add_curve3d(state.sketch, doc::Curve3dKind::Line, {0, 1});
  }
  // `closed` is set when the window reports closing in one of the frames and is not reset, so a
  // test can still read it after later frames.
  void frames(int n = 2) {
    h.frames(n, [&](pennox::Ui& root) {
      if (sketch3d_link_window(state, root.ctx(), pennox::Rect{100, 50, 1100, 850})) closed = true;
    });
  }
  // Compares whole texts: "Curves" does not match "Curves to project (1)", so each must be drawn
  // as a text of its own.
  bool shows(std::string_view text) const {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
      if (shape.text == text) return true;
    return false;
  }
  // ASSERT_TRUE leaves only this helper, so after a missing widget the calling test runs on with
  // the failure recorded. The frames after the click let the window answer it before the caller
  // looks at the state.
  void press(const char* role, std::string_view label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames();
  }
};

// The steps depend on their order: the operation starts complete, then loses its curve, then its
// target, and is finally applied empty.
TEST(Sketch3dLinkWindowUi, AProjectionsFieldsAndButtons) {
  i18n::LanguageScope english(true);
  LinkWindowHarness t;
  app::set_sketch3d_tool(t.state, app::Tool3::Project, "");
  // Filled by hand in place of clicks in the view. Choosing the tool must come first, since it is
  // what opens `link_window`.
  t.state.link_window->element_a = app::LinkElement{kXY, "XY plane"};
  t.state.link_window->curves = {{doc::projected3d::Own{0}, "Curve 1"}};
  t.state.link_window->active_field = app::LinkField::Curves;
  t.frames();
  const pennox::WidgetInfo* window = t.h.widget("window", "sketch3d-link");
  ASSERT_TRUE(window);
  // The window stands 14 right of and 48 below the corner of the room given by `frames`: 100 + 14
  // and 50 + 48.
  EXPECT_FLOAT_EQ(window->rect.x0, 114.0f);
  EXPECT_FLOAT_EQ(window->rect.y0, 98.0f);
  kit::testing::expect_title_buttons(t.h, "sketch3d-link-cancel", "sketch3d-link-apply");
  for (const char* text : {"Project", "Target", "XY plane", "Curves", "Curves to project (1)", "Curve 1", "Direction",
                           "Closest", "Along a line"})
    EXPECT_TRUE(t.shows(text)) << text;
  ASSERT_TRUE(t.h.widget("field", "sketch3d-link-curves"));
  EXPECT_TRUE(t.h.widget("field", "sketch3d-link-curves")->selected) << "the active field is lit";

  t.press("field", "sketch3d-link-target");
  EXPECT_EQ(t.state.link_window->active_field, app::LinkField::ElementA);
  EXPECT_TRUE(t.state.link_preview_dirty) << "still complete: computed again";
  // Lowered by hand, so that the check after the removal sees only what that press does.
  t.state.link_preview_dirty = false;
  // Buttons count from 1: this one removes the entry at position 0.
  t.press("button", "sketch3d-link-curve-1-remove");
  EXPECT_TRUE(t.state.link_window->curves.empty());
  EXPECT_FALSE(t.state.link_preview_dirty) << "no longer a complete operation";
  t.press("button", "sketch3d-link-target-clear");
  EXPECT_FALSE(t.state.link_window->element_a);
  // With neither curve nor target left, Apply still closes the window and clears its state.
  t.press("button", "sketch3d-link-apply");
  EXPECT_TRUE(t.closed);
  EXPECT_FALSE(t.state.link_window);
}

TEST(Sketch3dLinkWindowUi, AnIntersectionsTwoElements) {
  i18n::LanguageScope french(false);
  LinkWindowHarness t;
  app::set_sketch3d_tool(t.state, app::Tool3::Intersect, "");
  t.frames();
  for (const char* text : {"Intersection", "Premier element", "Second element", "Cliquez dans la vue", "Non choisi"})
    EXPECT_TRUE(t.shows(text)) << text;
  // The direction row belongs to projections only.
  EXPECT_FALSE(t.shows("Direction"));
  ASSERT_TRUE(t.h.widget("field", "sketch3d-link-a"));
  EXPECT_TRUE(t.h.widget("field", "sketch3d-link-a")->selected);
  EXPECT_FALSE(t.h.widget("button", "sketch3d-link-a-clear")) << "nothing to take out yet";
  t.press("field", "sketch3d-link-b");
  EXPECT_EQ(t.state.link_window->active_field, app::LinkField::ElementB);
  t.state.link_window->element_b = app::LinkElement{kXY, "Plan XY"};
  t.frames();
  EXPECT_TRUE(t.shows("Plan XY")) << "the picked name, though the slot is active";
  EXPECT_TRUE(t.h.widget("button", "sketch3d-link-b-clear"));
  // Cancel raises the same `closed` as Apply, so the flag alone does not tell which button was
  // pressed.
  t.press("button", "sketch3d-link-cancel");
  EXPECT_TRUE(t.closed);
}

TEST(Sketch3dLinkWindowUi, ThePanelsEditRowReopensTheLink) {
  i18n::LanguageScope english(true);
  LinkWindowHarness t;
  // The last {0} lists the curves the link made, which is why selecting curve 0 offers the Edit
  // row. Here curve 0 is also the projected one, which is enough for the panel.
  t.state.sketch.links.push_back(doc::Link3d{doc::link_op3d::Project{{doc::projected3d::Own{0}}, kXY, {}}, {0}});
  t.state.selection = {{app::SketchSelKind::Curve, 0}};
  // `frames` would draw the window, so the panel is drawn here directly, and again at the same
  // place after the click so that the button can answer it.
  t.h.frames(2, [&](pennox::Ui& root) {
    pennox::Ui pane = root.child(pennox::Rect{980, 80, 1280, 1600}, pennox::Layout::column());
    sketch3d_panel(t.state, pane);
  });
  const pennox::WidgetInfo* edit = t.h.widget("button", "sketch3d-edit-link");
  ASSERT_TRUE(edit);
  t.h.click(edit->rect.center());
  t.h.frames(2, [&](pennox::Ui& root) {
    pennox::Ui pane = root.child(pennox::Rect{980, 80, 1280, 1600}, pennox::Layout::column());
    sketch3d_panel(t.state, pane);
  });
  ASSERT_TRUE(t.state.link_window);
  EXPECT_EQ(t.state.tool, app::Tool3::Project);
  // The index in `sketch.links` of the link being edited; its one projected curve is loaded back
  // into the window.
  EXPECT_EQ(t.state.link_window->editing, 0u);
  EXPECT_EQ(t.state.link_window->curves.size(), 1u);
}

TEST(Sketch3dLinkWindowUi, TheDirectionIsClosestTheWorkPlanesNormalOrALineClickedInTheView) {
  i18n::LanguageScope english(true);
  LinkWindowHarness t;
  app::set_sketch3d_tool(t.state, app::Tool3::Project, "");
  t.frames();
  EXPECT_TRUE(t.shows("Curves to project (0)"));
  ASSERT_TRUE(t.h.widget("button", "sketch3d-link-closest"));
  // Closest is the direction a new projection starts with.
  EXPECT_TRUE(t.h.widget("button", "sketch3d-link-closest")->selected);
  const pennox::WidgetInfo* normal = t.h.widget("button", "sketch3d-link-normal");
  ASSERT_TRUE(normal) << "the XY work plane offers its normal";
  t.press("button", "sketch3d-link-normal");
  EXPECT_TRUE(std::holds_alternative<doc::direction3d::Normal>(t.state.link_window->direction.direction));
  t.frames();
  EXPECT_TRUE(t.h.widget("button", "sketch3d-link-normal")->selected);
  EXPECT_FALSE(t.h.widget("button", "sketch3d-link-closest")->selected);
  t.press("button", "sketch3d-link-direction-pick");
  EXPECT_EQ(t.state.link_window->active_field, app::LinkField::Direction);
  t.frames();
  EXPECT_TRUE(t.shows("Along a line: click it"));
  // Stands in for the click on the line. The button's text then goes from the prompt to the picked
  // name, and it stays lit because the direction held is now a line.
  t.state.link_window->direction = {doc::direction3d::Line{0}, "Line 1"};
  t.frames();
  EXPECT_TRUE(t.shows("Along : Line 1"));
  EXPECT_TRUE(t.h.widget("button", "sketch3d-link-direction-pick")->selected);
}

}  // namespace
}  // namespace vx::gui::sketch3d
