#include "pennox/core/xi_touch.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "pennox/core/context.hpp"
#include "pennox/core/glfw_platform.hpp"
#include "pennox/core/input.hpp"
#include "testing/temp_folder.hpp"
#include "testing/x_session.hpp"
// Last: its macros (None, Bool, Status) clash with the test framework's names.
#include <X11/Xlib.h>

namespace vx::pennox {
namespace {

// Values as a touch screen's events carry them (xinput test-xi2 on a 2-pixels-per-point screen): the
// master pointer 2, touch ids handed out by the server, window coordinates, the server's clock in ms.
constexpr int kBegin = kXiTouchBegin, kUpdate = kXiTouchUpdate, kEnd = kXiTouchEnd;
constexpr int kEmulating = 1 << 17;

XiTouchRecord rec(int type, std::uint32_t touch, double x, double y, std::uint32_t ms, int device = 2, int flags = 0) {
  return {type, device, touch, x, y, ms, flags};
}

TouchBatch translate(const std::vector<XiTouchRecord>& records, float to_points = 0.5f) {
  XiTouchTranslator t;
  TouchBatch out;
  for (const XiTouchRecord& r : records) t.feed(r, to_points, out);
  return out;
}

std::uint64_t id(std::uint32_t touch, int device = 2) { return (std::uint64_t(device) << 32) | touch; }

using Phases = std::vector<std::tuple<std::uint64_t, TouchPhase>>;
Phases phases(const TouchBatch& b) {
  Phases out;
  for (const TouchPoint& p : b.touches) out.emplace_back(p.id, p.phase);
  return out;
}
std::string pointer(const TouchBatch& b) {
  std::string out;
  for (const PointerStep& s : b.pointer)
    out += s.kind == PointerStep::Kind::Move ? 'm' : s.kind == PointerStep::Kind::Press ? 'P' : 'R';
  return out;
}

TEST(XiTouch, OneFingerBecomesTouchPointsInPointsAndDrivesThePointer) {
  using enum TouchPhase;
  const TouchBatch b = translate({rec(kBegin, 57, 400.0, 300.0, 912345, 2, kEmulating),
                                  rec(kUpdate, 57, 410.5, 302.0, 912361, 2, kEmulating),
                                  rec(kEnd, 57, 412.0, 302.0, 912377, 2, kEmulating)});
  EXPECT_EQ(phases(b), (Phases{{id(57), Start}, {id(57), Move}, {id(57), End}}));
  EXPECT_FLOAT_EQ(b.touches[0].x, 200.0f);
  EXPECT_FLOAT_EQ(b.touches[1].x, 205.25f);
  EXPECT_FLOAT_EQ(b.touches[2].y, 151.0f);
  EXPECT_DOUBLE_EQ(b.touches[0].seconds, 912.345);
  EXPECT_DOUBLE_EQ(b.touches[2].seconds, 912.377);
  EXPECT_EQ(pointer(b), "mPmmR");
  EXPECT_FLOAT_EQ(b.pointer[1].pos.x, 200.0f);
  EXPECT_FLOAT_EQ(b.pointer[4].pos.x, 206.0f);
}

TEST(XiTouch, OnlyTheFirstFingerDownDrivesThePointer) {
  using enum TouchPhase;
  // The second finger moves and lifts without the pointer; once the first lifts while the second is still
  // down, a third finger does not take the pointer either: it waits until no finger is down.
  const TouchBatch b =
      translate({rec(kBegin, 10, 100, 100, 1000), rec(kBegin, 11, 200, 100, 1010), rec(kUpdate, 11, 210, 100, 1020),
                 rec(kEnd, 10, 100, 100, 1030), rec(kBegin, 12, 300, 100, 1040), rec(kEnd, 11, 210, 100, 1050),
                 rec(kEnd, 12, 300, 100, 1060), rec(kBegin, 13, 50, 60, 2000)});
  EXPECT_EQ(phases(b), (Phases{{id(10), Start},
                               {id(11), Start},
                               {id(11), Move},
                               {id(10), End},
                               {id(12), Start},
                               {id(11), End},
                               {id(12), End},
                               {id(13), Start}}));
  EXPECT_EQ(pointer(b), "mPmRmP");
  EXPECT_FLOAT_EQ(b.pointer[4].pos.x, 25.0f);
}

TEST(XiTouch, EventsThatStartNoSequenceAreDropped) {
  const struct Case {
    std::string name;
    std::vector<XiTouchRecord> records;
    Phases expected;
  } cases[] = {
      // The finger went down before the window listened: its moves and its end come alone.
      {"update and end without a begin", {rec(kUpdate, 4, 10, 10, 5), rec(kEnd, 4, 10, 10, 6)}, {}},
      {"a begin seen twice", {rec(kBegin, 4, 10, 10, 5), rec(kBegin, 4, 12, 10, 6)}, {{id(4), TouchPhase::Start}}},
      {"an update after the end",
       {rec(kBegin, 4, 10, 10, 5), rec(kEnd, 4, 10, 10, 6), rec(kUpdate, 4, 10, 10, 7)},
       {{id(4), TouchPhase::Start}, {id(4), TouchPhase::End}}},
      // Motion (6) and raw touch (22) events are not touch points.
      {"other event types", {rec(6, 4, 10, 10, 5), rec(22, 4, 10, 10, 6)}, {}},
      // Touch ids are unique per device only.
      {"the same touch id on two devices",
       {rec(kBegin, 4, 10, 10, 5, 2), rec(kBegin, 4, 50, 10, 6, 9)},
       {{id(4, 2), TouchPhase::Start}, {id(4, 9), TouchPhase::Start}}},
  };
  for (const Case& c : cases) EXPECT_EQ(phases(translate(c.records)), c.expected) << c.name;
}

TEST(XiTouch, TheServerClockWrapsWithoutGoingBack) {
  const TouchBatch b = translate({rec(kBegin, 1, 0, 0, 0xFFFFFF38u), rec(kEnd, 1, 0, 0, 0x64u)});
  ASSERT_EQ(b.touches.size(), 2u);
  EXPECT_NEAR(b.touches[1].seconds - b.touches[0].seconds, 0.3, 1e-9);
}

// Recorded two- and three-finger taps reach the tap tracker as its fingers and its time: the server's
// milliseconds become the tracker's seconds, and window pixels its points.
TEST(XiTouch, RecordedTapsCountTheirFingers) {
  const auto fingers = [](const std::vector<XiTouchRecord>& records) {
    TapTracker tracker;
    std::optional<std::uint64_t> tap;
    for (const TouchPoint& p : translate(records).touches)
      if (const auto n = track_touch(tracker, p.id, p.phase, p.x, p.y, p.seconds)) tap = n;
    return tap;
  };
  EXPECT_EQ(fingers({rec(kBegin, 80, 600, 400, 50000), rec(kBegin, 81, 700, 400, 50030), rec(kEnd, 80, 604, 400, 50180),
                     rec(kEnd, 81, 700, 404, 50200)}),
            2u);
  EXPECT_EQ(
      fingers({rec(kBegin, 80, 600, 400, 50000), rec(kBegin, 81, 700, 400, 50030), rec(kBegin, 82, 800, 400, 50040),
               rec(kEnd, 80, 600, 400, 50180), rec(kEnd, 81, 700, 400, 50190), rec(kEnd, 82, 800, 400, 50200)}),
      3u);
  // Held 0.4 s: no tap.
  EXPECT_EQ(fingers({rec(kBegin, 80, 600, 400, 50000), rec(kBegin, 81, 700, 400, 50030), rec(kEnd, 80, 600, 400, 50380),
                     rec(kEnd, 81, 700, 400, 50400)}),
            std::nullopt);
  // A finger slid 30 pixels, 15 points: no tap.
  EXPECT_EQ(
      fingers({rec(kBegin, 80, 600, 400, 50000), rec(kBegin, 81, 700, 400, 50030), rec(kUpdate, 81, 730, 400, 50100),
               rec(kEnd, 80, 600, 400, 50180), rec(kEnd, 81, 730, 400, 50200)}),
      std::nullopt);
}

TEST(XiTouch, PointerStepsReachTheInputQueueAsTheLeftButton) {
  InputQueue q;
  feed_pointer_steps(q, translate({rec(kBegin, 3, 40, 20, 1), rec(kEnd, 3, 40, 20, 2)}).pointer);
  FrameInput first = q.take_frame();
  ASSERT_EQ(first.events().size(), 3u);  // the move, the press, the move; the release waits a frame
  EXPECT_EQ(first.events()[0].kind, EventKind::MouseMove);
  EXPECT_FLOAT_EQ(first.events()[0].pos.x, 20.0f);
  EXPECT_EQ(first.events()[1].kind, EventKind::MouseButton);
  EXPECT_EQ(first.events()[1].key, GLFW_MOUSE_BUTTON_LEFT);
  EXPECT_TRUE(first.events()[1].down);
  FrameInput second = q.take_frame();
  ASSERT_EQ(second.events().size(), 1u);
  EXPECT_FALSE(second.events()[0].down);
}

// The keyboard's Back key, which GLFW names no key, acts as Escape with its modifiers and its release; other
// unnamed keys stay as they are.
TEST(XiTouch, TheBackKeyActsAsEscape) {
  Context ctx;
  WindowInput in{ctx};
  in.back_key_code = 166;
  in.key(GLFW_KEY_UNKNOWN, 166, GLFW_PRESS, GLFW_MOD_SHIFT);
  in.key(GLFW_KEY_UNKNOWN, 167, GLFW_PRESS, 0);
  FrameInput first = ctx.input().take_frame();
  in.key(GLFW_KEY_UNKNOWN, 166, GLFW_RELEASE, GLFW_MOD_SHIFT);
  FrameInput second = ctx.input().take_frame();
  ASSERT_EQ(first.events().size(), 2u);
  EXPECT_EQ(first.events()[0].key, GLFW_KEY_ESCAPE);
  EXPECT_TRUE(first.events()[0].down);
  EXPECT_EQ(first.events()[0].mods, GLFW_MOD_SHIFT);
  EXPECT_EQ(first.events()[1].key, GLFW_KEY_UNKNOWN);
  ASSERT_EQ(second.events().size(), 1u);
  EXPECT_EQ(second.events()[0].key, GLFW_KEY_ESCAPE);
  EXPECT_FALSE(second.events()[0].down);
}

// On a real server (an Xvfb of the test's own): a window's touches are ours; a second listener is refused,
// and the refusal does not end the program as Xlib's own error handler would.
TEST(XiTouch, AServerGivesAWindowsTouchesToOneListener) {
  using namespace std::chrono_literals;
  auto server = window_tests::start_xvfb(30s, "320x240x24");
  ASSERT_TRUE(server) << "Xvfb did not start";
  // open_xi_touch opens its own connection to the display the program names.
  const vx::testing::EnvScope display_env("DISPLAY", server->display);
  Display* display = XOpenDisplay(server->display.c_str());
  ASSERT_TRUE(display) << server->display;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
  XSync(display, False);
  auto first = open_xi_touch(window, [] {});
  ASSERT_TRUE(first) << "XInput 2.2 missing on this server";
  EXPECT_TRUE(first->take().empty());
  EXPECT_FALSE(open_xi_touch(window, [] {}));
  EXPECT_FALSE(open_xi_touch(0, [] {}));
  first.reset();  // its reader thread stops and its connection closes
  EXPECT_TRUE(open_xi_touch(window, [] {}));
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  window_tests::kill_child(server->child);
}

}  // namespace
}  // namespace vx::pennox
