/*
 * Plays scripted touch and key events through the tap, gesture, long-press, key-injection and
 * sizing helpers and compares the outcome with worked examples. The recognisers keep their state
 * in a tracker that the caller passes in, so each table case gets a fresh one and cannot disturb
 * the next; one tap test uses the overload whose tracker belongs to the process. The key queue and
 * the touch-seen flag are also shared by the process, so their tests depend on what ran before:
 * the queue is emptied first, and the flag must still be unset.
 */
#include "pennox/core/touch.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <tuple>

#include "pennox/core/context.hpp"
#include "pennox/core/input.hpp"

namespace vx::pennox {
namespace {

// One step of a scripted tap: finger id, phase, position in pixels and time in seconds. Only
// differences between times matter, so a case may start at 0 or at 5.
struct Event {
  std::uint64_t id;
  TouchPhase phase;
  float x, y;
  double time;
};

// The taps a run of events reports, in order.
std::vector<std::uint64_t> taps(const std::vector<Event>& events) {
  // One tracker lives for the whole run, so a case can hold several gestures and show whether one
  // leaks into the next.
  TapTracker tracker;
  std::vector<std::uint64_t> out;
  // A result is the number of fingers in the tap, not a finger's id, and events that complete no
  // tap add nothing to the list.
  for (const Event& e : events)
    if (const auto n = track_touch(tracker, e.id, e.phase, e.x, e.y, e.time)) out.push_back(*n);
  return out;
}

// The cases pin the limits from both sides. Time runs from the first finger down to the last one
// up: 1.0 to 1.3 taps, 1.0 to 1.36 does not. Distance is taken from where a finger started, and
// straying too far counts even if it returns: 14 pixels taps, 15 does not.
TEST(TouchTaps, GesturesAndWhatSpoilsThem) {
  using enum TouchPhase;
  using Taps = std::vector<std::uint64_t>;
  // The expected list covers the whole run, so a tap reported twice fails just as a missing one
  // does.
  const struct Case {
    std::string name;
    std::vector<Event> events;
    Taps expected;
  } cases[] = {
      {"one finger", {{1, Start, 10, 10, 0.0}, {1, End, 10, 10, 0.1}}, {}},
      {"two fingers in 0.3 s",
       {{1, Start, 10, 10, 1.0}, {2, Start, 50, 10, 1.05}, {1, End, 10, 10, 1.2}, {2, End, 50, 10, 1.3}},
       {2}},
      {"two fingers lifted after 0.36 s",
       {{1, Start, 10, 10, 1.0}, {2, Start, 50, 10, 1.0}, {1, End, 10, 10, 1.2}, {2, End, 50, 10, 1.36}},
       {}},
      {"three fingers",
       {{1, Start, 10, 10, 0},
        {2, Start, 30, 10, 0},
        {3, Start, 50, 10, 0.1},
        {3, End, 50, 10, 0.2},
        {2, End, 30, 10, 0.2},
        {1, End, 10, 10, 0.25}},
       {3}},
      {"14 pixels away still taps",
       {{1, Start, 10, 10, 0},
        {2, Start, 50, 10, 0},
        {1, Move, 10, 24, 0.1},
        {1, End, 10, 24, 0.2},
        {2, End, 50, 10, 0.2}},
       {2}},
      {"15 pixels away and back spoils it",
       {{1, Start, 10, 10, 0},
        {2, Start, 50, 10, 0},
        {1, Move, 25, 10, 0.1},
        {1, Move, 10, 10, 0.15},
        {1, End, 10, 10, 0.2},
        {2, End, 50, 10, 0.2}},
       {}},
      {"a cancelled touch spoils it",
       {{1, Start, 10, 10, 0}, {2, Start, 50, 10, 0}, {1, Cancel, 10, 10, 0.1}, {2, End, 50, 10, 0.2}},
       {}},
      // Never three down at once: A and B, then B and C.
      {"fingers that take turns",
       {{1, Start, 10, 10, 0},
        {2, Start, 30, 10, 0},
        {1, End, 10, 10, 0.1},
        {3, Start, 50, 10, 0.15},
        {2, End, 30, 10, 0.2},
        {3, End, 50, 10, 0.3}},
       {2}},
      // A second start of a finger that is down moves its starting point: 20 pixels from the first, 5 from
      // the second.
      {"a restarted finger starts afresh",
       {{1, Start, 10, 10, 0},
        {2, Start, 50, 10, 0},
        {1, Start, 30, 10, 0.05},
        {1, Move, 35, 10, 0.1},
        {1, End, 35, 10, 0.2},
        {2, End, 50, 10, 0.2}},
       {2}},
      // The spoiled gesture does not spoil the next one, and a repeated end reports nothing more.
      {"a new gesture after a spoiled one",
       {{1, Start, 10, 10, 0},
        {2, Start, 50, 10, 0},
        {1, Move, 90, 10, 0.1},
        {1, End, 90, 10, 0.2},
        {2, End, 50, 10, 0.2},
        {1, Start, 10, 10, 5.0},
        {2, Start, 50, 10, 5.0},
        {1, End, 10, 10, 5.1},
        {2, End, 50, 10, 5.1},
        {2, End, 50, 10, 5.15}},
       {2}},
  };
  for (const Case& c : cases) EXPECT_EQ(taps(c.events), c.expected) << c.name;
}

// Two fingers go down and up over four separate calls, which yields a tap only if the state
// survives between them. Both are lifted by the end, so no finger stays down in the shared
// tracker.
TEST(TouchTaps, TheProcessTrackerKeepsItsGestureBetweenCalls) {
  EXPECT_FALSE(track_touch(7, TouchPhase::Start, 0, 0, 2.0));
  EXPECT_FALSE(track_touch(8, TouchPhase::Start, 9, 0, 2.0));
  EXPECT_FALSE(track_touch(7, TouchPhase::End, 0, 0, 2.1));
  // The count arrives with the last finger's release; the release of finger 7 just before it
  // reports nothing, because 8 is still down.
  EXPECT_EQ(track_touch(8, TouchPhase::End, 9, 0, 2.1), 2u);
}

// The expected centre is the one after the motion: fingers at x 10 and 30 moving to 20 and 40
// shift it from 20 to 30, so dx is 10 and x is 30. Zoom is the new spread over the old, 40 / 20 =
// 2 for the pinch. Fingers that began on one point have no old spread to divide by, and zoom stays
// 1.
TEST(TouchGestures, CentreMotionAndSpreadOfTheFingersThatStayed) {
  using enum TouchPhase;
  using Frame = std::vector<TouchSample>;
  const struct Case {
    std::string name;
    // Its own result is discarded; it only gives the tracker the positions that the next frame is
    // measured against.
    Frame down;   // the frame that puts the fingers down
    Frame frame;  // the frame measured
    std::optional<TouchGesture> expected;
  } cases[] = {
      {"one finger", {{1, Start, 10, 10}}, {{1, Move, 30, 10}}, std::nullopt},
      {"two fingers held still", {{1, Start, 10, 10}, {2, Start, 30, 10}}, {}, TouchGesture{0, 0, 1, 20, 10}},
      {"two fingers moved together",
       {{1, Start, 10, 10}, {2, Start, 30, 10}},
       {{1, Move, 20, 15}, {2, Move, 40, 15}},
       TouchGesture{10, 5, 1, 30, 15}},
      {"pinched apart to twice the spread",
       {{1, Start, 10, 10}, {2, Start, 30, 10}},
       {{1, Move, 0, 10}, {2, Move, 40, 10}},
       TouchGesture{0, 0, 2, 20, 10}},
      {"a third finger arriving moves nothing",
       {{1, Start, 10, 10}, {2, Start, 30, 10}},
       {{3, Start, 200, 200}},
       TouchGesture{0, 0, 1, 20, 10}},
      {"one of two lifted", {{1, Start, 10, 10}, {2, Start, 30, 10}}, {{2, End, 30, 10}}, std::nullopt},
      {"two fingers on one point", {{1, Start, 10, 10}, {2, Start, 10, 10}}, {{2, Move, 30, 10}},
       TouchGesture{10, 0, 1, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GestureTracker tracker;
    (void)track_gesture(tracker, c.down);
    const auto g = track_gesture(tracker, c.frame);
    // Presence is compared before the values, as reading an empty optional would be undefined. A
    // mismatch ends the whole test, so later cases do not run.
    ASSERT_EQ(g.has_value(), c.expected.has_value());
    // Both are empty here, which is the expected outcome for fewer than two fingers.
    if (!g) continue;
    EXPECT_FLOAT_EQ(g->dx, c.expected->dx);
    EXPECT_FLOAT_EQ(g->dy, c.expected->dy);
    EXPECT_FLOAT_EQ(g->zoom, c.expected->zoom);
    EXPECT_FLOAT_EQ(g->x, c.expected->x);
    EXPECT_FLOAT_EQ(g->y, c.expected->y);
  }
}

// Frames of touches at their times: the long presses reported, as (frame index, x, y).
struct PressFrame {
  double time;
  std::vector<TouchSample> events;
};
std::vector<std::tuple<std::size_t, float, float>> long_presses(const std::vector<PressFrame>& frames) {
  LongPressTracker tracker;
  std::vector<std::tuple<std::size_t, float, float>> out;
  // The tracker is called for frames without events too, since a finger held still sends none and
  // only the passing time can complete its press.
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (const auto p = track_long_press(tracker, frames[i].events, frames[i].time)) out.emplace_back(i, p->x, p->y);
  return out;
}

// A press is reported at the point where the finger went down, not where it is by then: the finger
// that drifts to x 24 is still told at 10. A repeated start does not restart the clock either;
// otherwise the frame at 0.85 would count only 0.35 s from the start at 0.5.
TEST(TouchLongPress, OneFingerHeldStillIsToldOnceWhereItWentDown) {
  using enum TouchPhase;
  using Presses = std::vector<std::tuple<std::size_t, float, float>>;
  const struct Case {
    std::string name;
    std::vector<PressFrame> frames;
    Presses expected;
  } cases[] = {
      // Frames without events still count the time, and the press is told in one frame only.
      {"held 0.8 s", {{1.0, {{1, Start, 10, 20}}}, {1.5, {}}, {1.8, {}}, {1.9, {}}, {2.0, {{1, End, 10, 20}}}},
       {{2, 10, 20}}},
      {"lifted at 0.5 s", {{1.0, {{1, Start, 10, 20}}}, {1.5, {{1, End, 10, 20}}}, {2.0, {}}}, {}},
      {"14 pixels away still holds", {{0.0, {{1, Start, 10, 20}}}, {0.3, {{1, Move, 24, 20}}}, {0.9, {}}}, {{2, 10, 20}}},
      {"15 pixels away and back spoils it",
       {{0.0, {{1, Start, 10, 20}}}, {0.3, {{1, Move, 25, 20}}}, {0.4, {{1, Move, 10, 20}}}, {0.9, {}}},
       {}},
      {"a second finger makes a gesture", {{0.0, {{1, Start, 10, 20}}}, {0.2, {{2, Start, 60, 20}}}, {0.9, {}}}, {}},
      {"two fingers, one lifted, still no press",
       {{0.0, {{1, Start, 10, 20}, {2, Start, 60, 20}}}, {0.1, {{2, End, 60, 20}}}, {1.0, {}}},
       {}},
      {"a cancelled touch", {{0.0, {{1, Start, 10, 20}}}, {0.5, {{1, Cancel, 10, 20}}}, {1.0, {}}}, {}},
      // A spoiled or told press leaves the next finger its own.
      {"a new finger after a short tap",
       {{0.0, {{1, Start, 10, 20}}}, {0.2, {{1, End, 10, 20}}}, {3.0, {{2, Start, 40, 50}}}, {3.9, {}}},
       {{3, 40, 50}}},
      {"a repeated start changes nothing",
       {{0.0, {{1, Start, 10, 20}}}, {0.5, {{1, Start, 10, 20}}}, {0.85, {}}},
       {{2, 10, 20}}},
  };
  for (const Case& c : cases) EXPECT_EQ(long_presses(c.frames), c.expected) << c.name;
}

TEST(TouchLongPress, TheFrameIsDueWhenTheFingerWillHaveBeenHeldLongEnough) {
  using enum TouchPhase;
  LongPressTracker tracker;
  // With no finger down there is nothing to wait for, so the result is empty rather than zero.
  EXPECT_FALSE(long_press_due_in(tracker, 0.0));
  const std::vector<TouchSample> down{{1, Start, 10, 20}};
  (void)track_long_press(tracker, down, 1.0);
  // Down at 1.0 and held for 0.8 s means due at 1.8, which is 0.5 s after 1.3. The tolerance
  // absorbs rounding in the subtraction.
  EXPECT_NEAR(*long_press_due_in(tracker, 1.3), 0.5, 1e-9);
  (void)track_long_press(tracker, {}, 1.8);
  EXPECT_FALSE(long_press_due_in(tracker, 1.8)) << "told: nothing more is due";
}

// Each queued key reaches the toolkit as a press and then a release, the press seen in a frame of its own
// before its release, in the order asked.
TEST(InjectedKeys, APressAndAReleaseEachInTheNextFrames) {
  (void)take_injected_keys();
  inject_key(GLFW_KEY_DELETE);
  inject_key(GLFW_KEY_ESCAPE);
  InputQueue input;
  feed_injected_keys(input);
  // Feeding drains the shared queue, so a second feed would not repeat the keys.
  EXPECT_TRUE(take_injected_keys().empty());
  const FrameInput first = input.take_frame();
  EXPECT_TRUE(first.pressed(GLFW_KEY_DELETE));
  EXPECT_FALSE(first.pressed(GLFW_KEY_ESCAPE));
  // The release of one key shares a frame with the press of the next, so two keys take three
  // frames: Delete down, Delete up with Escape down, Escape up.
  const FrameInput second = input.take_frame();
  ASSERT_EQ(second.events().size(), 2u);
  EXPECT_EQ(second.events()[0].key, GLFW_KEY_DELETE);
  EXPECT_FALSE(second.events()[0].down);
  EXPECT_TRUE(second.pressed(GLFW_KEY_ESCAPE));
  EXPECT_EQ(second.events()[1].mods, 0);
  const FrameInput third = input.take_frame();
  ASSERT_EQ(third.events().size(), 1u);
  EXPECT_FALSE(third.events()[0].down);
  EXPECT_FALSE(input.pending());
}

// The flag is the process's: nothing changes before the first touch, and both styles after it.
TEST(TouchSizing, ControlsGrowInBothStylesOnceTouchWasSeen) {
  Context ctx;
  // The sizes are picked to fall on both sides of the touch minimums: both heights, 24 and 18,
  // must rise to 30, while of the scroll bars 8 must rise to 12 and 16 must stay.
  Style dark, light;
  dark.visuals.dark = true;
  dark.spacing.interact_size = {40, 24};
  dark.spacing.scroll_bar_width = 8;
  light.spacing.interact_size = {40, 18};
  light.spacing.scroll_bar_width = 16;
  ctx.set_styles(dark, light);
  ctx.set_dark(true);
  // ImGui's GetIO reads whichever context is current, so this one's is selected first. That
  // selection also serves the later GetStyle check.
  const auto drag_threshold = [&] {
    ImGui::SetCurrentContext(ctx.imgui());
    return ImGui::GetIO().MouseDragThreshold;
  };
  const float untouched = drag_threshold();
  // If the threshold were already 14, the later comparison could not show that touch changed it.
  ASSERT_LT(untouched, 14.0f);

  // Stops the test if the flag is already set, because the untouched half below would then be
  // meaningless.
  ASSERT_FALSE(touch_seen()) << "no other test may mark touch input";
  apply_touch_sizing(ctx);
  EXPECT_EQ(ctx.dark_style(), dark);
  EXPECT_EQ(drag_threshold(), untouched);

  note_touch_seen();
  apply_touch_sizing(ctx);
  EXPECT_EQ(drag_threshold(), 14.0f);
  EXPECT_EQ(ctx.dark_style().spacing.interact_size, (Vec2{40, 30}));
  EXPECT_EQ(ctx.dark_style().spacing.scroll_bar_width, 12.0f);
  EXPECT_EQ(ctx.light_style().spacing.interact_size, (Vec2{40, 30}));
  EXPECT_EQ(ctx.light_style().spacing.scroll_bar_width, 16.0f);
  EXPECT_TRUE(ctx.dark());
  // The dark style is the active one, so ImGui shows its width of 12 and not the light style's 16.
  EXPECT_EQ(ImGui::GetStyle().ScrollbarSize, 12.0f) << "ImGui's own widgets follow";

  // Sizes already large enough are left as they are.
  Style large = dark;
  large.spacing.interact_size.y = 34;
  ctx.set_styles(large, light);
  apply_touch_sizing(ctx);
  EXPECT_EQ(ctx.dark_style(), large);
  EXPECT_EQ(ctx.light_style(), light);
}

}  // namespace
}  // namespace vx::pennox
