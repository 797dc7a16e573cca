// The drag field as a person uses it: a drag sideways, a drag past the range, a click that opens it for
// typing, Enter and Escape.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/drag_field.hpp"

namespace vx::widgets {
namespace {

using pennox::Harness;

// A drag field in a fixed box, driven by simulated pointer and keys. The counters add up over the
// whole life of the kit, so expectations after a second gesture include the first. Options may be
// changed after construction, because every frame reads them afresh.
struct Kit : Harness {
  double value = 5.0;
  DragFieldOptions options;
  int changes = 0, commits = 0, starts = 0, ends = 0;
  std::vector<std::string> typed;  // text mode: each text read
  Kit() : Harness({1400, 600}) {
    theme::apply_theme(ctx(), theme::Settings{theme::ThemeChoice::Paper});
    options.speed = 0.02;
    options.min = 0.0;
    options.max = 10.0;
    // The field has to be drawn before centre() can find its rectangle.
    frames(2, scene());
  }
  // The closure holds `this` and updates the kit on each frame it draws, so it must not outlive
  // the kit. Every call returns an equivalent closure.
  std::function<void(Ui&)> scene() {
    return [this](Ui& ui) {
      Ui box = ui.child({400, 100, 700, 140}, pennox::Layout::row());
      const DragFieldResponse r = drag_field(box, "weight", value, 110.0f, options);
      changes += r.changed;
      commits += r.committed;
      starts += r.drag_started;
      ends += r.drag_ended;
      if (r.typed) typed.push_back(*r.typed);
    };
  }
  // Looks up the field in its closed form; while it is open for typing, that entry may be absent,
  // and the check then fails here rather than on a null pointer.
  Vec2 centre() const {
    const auto* w = widget("drag-field", "weight");
    EXPECT_TRUE(w);
    return w ? w->rect.center() : Vec2{};
  }
  // Moves in four equal steps with a frame after each, so a drag of 50 passes 12.5, 25, 37.5 and
  // 50. The frames after the press let the field take hold of it before the pointer moves, and
  // those after the release let it report the end.
  void drag_by(float dx) {
    const Vec2 c = centre();
    move(c);
    press();
    frames(2, scene());
    for (int i = 1; i <= 4; ++i) {
      move({c.x + dx * static_cast<float>(i) / 4.0f, c.y});
      frames(1, scene());
    }
    release();
    frames(2, scene());
  }
};

// The three drags build on each other: 50 points at 0.02 take 5 to 6, then -350 would give -1 and
// stops at 0, then 600 would give 12 and stops at 10. Each drag adds one commit, hence 3 at the
// end.
TEST(DragField, ADragMovesTheValueByTheStepPerPointClampedAndIsOneGesture) {
  Kit h;
  h.drag_by(50.0f);
  EXPECT_NEAR(h.value, 5.0 + 50 * 0.02, 1e-9);
  EXPECT_GT(h.changes, 1) << "the value follows the pointer frame by frame";
  EXPECT_EQ(h.starts, 1);
  EXPECT_EQ(h.ends, 1);
  EXPECT_EQ(h.commits, 1) << "one commit for the whole drag: one undo step";

  h.drag_by(-350.0f);
  EXPECT_EQ(h.value, 0.0) << "held at the minimum";
  h.drag_by(600.0f);
  EXPECT_EQ(h.value, 10.0) << "held at the maximum";
  EXPECT_EQ(h.commits, 3);
  EXPECT_FALSE(h.widget("text-field", "weight")) << "a drag never opens the field for typing";
}

// Both ways of opening run through the same steps on a new kit. The second half starts from the 10
// that Enter committed, so Escape must leave both that value and the commit count alone.
TEST(DragField, AClickOrADoubleClickOpensItForTypingEnterReadsEscapeGivesBack) {
  for (const bool twice : {false, true}) {
    Kit h;
    h.click(h.centre());
    if (twice) h.click(h.centre());
    h.frames(5, h.scene());
    ASSERT_TRUE(h.widget("text-field", "weight")) << "open for typing after a click";
    EXPECT_EQ(h.value, 5.0) << "a click moves nothing";
    h.type("12,5");
    h.frames(2, h.scene());
    h.key(GLFW_KEY_ENTER);
    h.frames(3, h.scene());
    EXPECT_EQ(h.value, 10.0) << "typed past the maximum, clamped";
    EXPECT_EQ(h.commits, 1);
    EXPECT_FALSE(h.widget("text-field", "weight")) << "Enter closes the typing";

    h.click(h.centre());
    h.frames(3, h.scene());
    h.type("3");
    h.frames(2, h.scene());
    h.key(GLFW_KEY_ESCAPE);
    h.frames(3, h.scene());
    EXPECT_EQ(h.value, 10.0) << "Escape keeps the value";
    EXPECT_EQ(h.commits, 1);
    EXPECT_TRUE(h.widget("drag-field", "weight"));
    EXPECT_FALSE(h.widget("text-field", "weight"));
  }
}

// The text mode of the feature dialogs' numbers: a drag still moves the value by its step and clamps it; a
// click opens a text that comes back as typed, an expression as well as a number, the value left to the
// caller; Tab completes; Escape reads nothing.
TEST(DragField, InTextModeTheTypingComesBackAsTextAndTheDragStillMoves) {
  Kit h;
  h.options.typed_text = true;
  // Completes only the exact text "wid"; an empty result stands for no completion.
  h.options.complete = [](std::string_view text) { return text == "wid" ? std::string("width") : std::string(); };
  h.drag_by(50.0f);
  EXPECT_NEAR(h.value, 6.0, 1e-9);
  EXPECT_EQ(h.commits, 1) << "one gesture";
  // From 6, -600 points at 0.02 would reach -6.
  h.drag_by(-600.0f);
  EXPECT_EQ(h.value, 0.0) << "held at the minimum";

  h.click(h.centre());
  h.frames(5, h.scene());
  ASSERT_TRUE(h.widget("text-field", "weight")) << "open for typing after a click";
  h.type("2 * width");
  h.frames(2, h.scene());
  h.key(GLFW_KEY_ENTER);
  h.frames(3, h.scene());
  // An exact match: nothing of what the field showed on opening is left around the typed text, and
  // the drags before it added no entry.
  EXPECT_EQ(h.typed, std::vector<std::string>{"2 * width"});
  EXPECT_EQ(h.value, 0.0) << "the value is the caller's to set";
  EXPECT_FALSE(h.widget("text-field", "weight")) << "Enter closes the typing";

  h.click(h.centre());
  h.click(h.centre());
  h.frames(5, h.scene());
  h.type("wid");
  h.frames(2, h.scene());
  h.key(GLFW_KEY_TAB);
  h.frames(2, h.scene());
  h.key(GLFW_KEY_ENTER);
  h.frames(3, h.scene());
  EXPECT_EQ(h.typed.back(), "width") << "a double click types too, and Tab completes";

  h.click(h.centre());
  h.frames(5, h.scene());
  h.type("9");
  h.frames(2, h.scene());
  h.key(GLFW_KEY_ESCAPE);
  h.frames(3, h.scene());
  // Still the two texts read by Enter, "2 * width" and "width".
  EXPECT_EQ(h.typed.size(), 2u) << "Escape reads nothing";
  EXPECT_TRUE(h.widget("drag-field", "weight"));
  EXPECT_FALSE(h.widget("text-field", "weight"));
}

// Calls the arithmetic of the drag directly, without a harness: start value, pointer distance in
// points, options. Distance times step is added to the start, then brought to the wanted decimals
// and into the range.
TEST(DragField, TheDraggedValueIsRoundedClampedAndNeverNotANumber) {
  DragFieldOptions o;
  o.speed = 0.1;
  o.min = 1.8;
  o.max = 20.0;
  o.decimals = 1;
  // 3.5 + 7 * 0.1 = 4.2; the next two would reach -6.5 and 103.5 and stop at the ends.
  EXPECT_DOUBLE_EQ(dragged_value(3.5, 7.0f, o), 4.2);
  EXPECT_DOUBLE_EQ(dragged_value(3.5, -100.0f, o), 1.8);
  EXPECT_DOUBLE_EQ(dragged_value(3.5, 1000.0f, o), 20.0);
  // 3.53 rounds back to 3.5 at one decimal, so a tiny movement shows no change.
  EXPECT_DOUBLE_EQ(dragged_value(3.5, 0.3f, o), 3.5);
  EXPECT_DOUBLE_EQ(dragged_value(3.5, NAN, o), 3.5);
  o.speed = 1e308;
  // The product overflows to infinity, and the start value comes back instead of the maximum.
  EXPECT_DOUBLE_EQ(dragged_value(3.5, 1e10f, o), 3.5);
  // Cut toward zero rather than rounded: whole steps only once they are reached.
  DragFieldOptions steps{.speed = 0.25, .min = 0, .max = 4, .decimals = 0, .truncate = true};
  // 7 * 0.25 = 1.75 is cut to 1, and the eighth point reaches 2 exactly.
  EXPECT_DOUBLE_EQ(dragged_value(0, 7.0f, steps), 1.0);
  EXPECT_DOUBLE_EQ(dragged_value(0, 8.0f, steps), 2.0);
  // 2 - 0.25 = 1.75 is cut to 1 as well, so going down from a whole value drops a step at the
  // first point.
  EXPECT_DOUBLE_EQ(dragged_value(2, -1.0f, steps), 1.0);
  EXPECT_DOUBLE_EQ(dragged_value(2, 100.0f, steps), 4.0);
}

}  // namespace
}  // namespace vx::widgets
