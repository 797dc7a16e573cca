/*
 * Follows the 3D mouse from raw report bytes to a moved camera, one stage at a time: the decoder,
 * the thread loop that scans, opens and reads, the handle whose last copy ends that thread, and
 * the step taken each frame. Most thread tests run the loop on the test's own thread against a
 * scripted or replayed backend, so something in the backend or the wake callback has to set the
 * stop flag or the call would not return. The camera tests skip the device: they write the shared
 * motion under its mutex and pass the time in, which makes each movement a number that can be
 * worked out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/spacemouse/hid_backend.hpp"
#include "app/spacemouse/space_mouse_camera.hpp"
#include "app/spacemouse/space_mouse_reader.hpp"
#include "app/spacemouse/space_mouse_report.hpp"
#include "persist/preferences.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Values are signed 16-bit, low byte first: 5e 01 is 0x015e = 350, and 00 80 is -32768. A report
// overwrites only the fields it carries, and one that is too short or has an unknown id changes
// nothing.
TEST(SpaceMouseReport, DecodesEachReportKindFromTheBytesReadOnly) {
  // Each field starts with its own nonzero value, so a field that is wrongly cleared or
  // overwritten shows up in the comparison.
  const SpaceMouseMotion start{1, 2, 3, 4, 5, 6, 0xAABBCCDD};
  struct Case {
    const char* what;
    Bytes report;
    SpaceMouseMotion expected;
  };
  // Length decides what id 1 means: 13 bytes carry all six axes, 7 to 12 only the translation, and
  // the extra bytes are ignored. Buttons are replaced as a whole from up to four bytes, the lowest
  // first, so 01 02 03 80 gives 0x80030201, a fifth byte is dropped and an id alone releases them
  // all.
  const Case cases[] = {
      {"translation, 7 bytes", {1, 0x5e, 0x01, 0xff, 0xff, 0x00, 0x80}, {350, -1, -32768, 4, 5, 6, 0xAABBCCDD}},
      {"translation, 12 bytes", {1, 0x5e, 0x01, 0, 0, 0, 0, 9, 9, 9, 9, 9}, {350, 0, 0, 4, 5, 6, 0xAABBCCDD}},
      {"six axes, 13 bytes",
       {1, 1, 0, 2, 0, 3, 0, 0x0c, 0, 0xf4, 0xff, 0xff, 0x7f},
       {1, 2, 3, 12, -12, 32767, 0xAABBCCDD}},
      {"rotation, 7 bytes", {2, 7, 0, 8, 0, 9, 0}, {1, 2, 3, 7, 8, 9, 0xAABBCCDD}},
      {"rotation, 6 bytes", {2, 7, 0, 8, 0, 9}, start},
      {"translation, 6 bytes", {1, 7, 0, 8, 0, 9}, start},
      {"buttons, 2 bytes", {3, 0x05}, {1, 2, 3, 4, 5, 6, 0x05}},
      {"buttons, 5 bytes", {3, 0x01, 0x02, 0x03, 0x80, 0xff}, {1, 2, 3, 4, 5, 6, 0x80030201}},
      {"buttons, id alone", {3}, {1, 2, 3, 4, 5, 6, 0}},
      {"unknown id", {4, 1, 1, 1, 1, 1, 1, 1}, start},
      {"empty", {}, start},
  };
  for (const Case& c : cases) {
    SpaceMouseMotion m = start;
    decode_space_mouse_report(c.report, m);
    EXPECT_EQ(m, c.expected) << c.what;
  }
}

// The limit is strict and works on the size of the value: 12 and -12 are rest, -13 is motion. Held
// buttons do not count as moving.
TEST(SpaceMouseReport, OnlyAxesPastTwelveCountAsMoving) {
  EXPECT_FALSE(space_mouse_moving({12, -12, 12, -12, 12, -12, 0}));
  EXPECT_FALSE(space_mouse_moving({0, 0, 0, 0, 0, 0, 0xff}));
  EXPECT_TRUE(space_mouse_moving({0, 0, 0, 0, 0, -13, 0}));
}

// A backend whose listings, opens and reads come from the test.
struct FakeBackend final : HidBackend {
  bool init_fails = false;
  std::deque<std::optional<std::vector<HidDeviceInfo>>> listings;  // one per scan (none: it fails); the last repeats
  std::vector<std::string> openable;
  std::vector<std::string> opened;
  int enumerations = 0;
  // Borrowed from the test, which must keep it alive while the loop runs.
  SpaceMouseShared* stop_after = nullptr;  // set stop on this scan
  int stop_at_scan = 0;

  std::expected<void, HidError> init() override {
    if (init_fails) return std::unexpected(HidError{"no hidraw"});
    return {};
  }
  std::expected<std::vector<HidDeviceInfo>, HidError> enumerate() override {
    ++enumerations;
    // The flag is set inside the scan, which still returns its listing. The loop must then leave
    // without opening anything, so stopping at scan n allows at most n - 1 opens.
    if (stop_after != nullptr && enumerations >= stop_at_scan) stop_after->stop = true;
    auto out = listings.front();
    // The last entry stays in place, so front() remains valid however often the loop scans. A test
    // that enumerates must supply at least one listing.
    if (listings.size() > 1) listings.pop_front();
    if (!out) return std::unexpected(HidError{"listing failed"});
    return *out;
  }
  std::expected<std::unique_ptr<HidDevice>, HidError> open(const std::string& path) override {
    // Recorded before the check, so refused attempts are counted too.
    opened.push_back(path);
    if (std::ranges::find(openable, path) == openable.end()) return std::unexpected(HidError{"busy"});
    // Opens but fails on its first read, so each successful open gives one connection followed at
    // once by one disconnection.
    struct Dead final : HidDevice {
      std::expected<std::size_t, HidError> read(std::span<std::uint8_t>, std::chrono::milliseconds) override {
        return std::unexpected(HidError{"gone"});
      }
      void close() override {}
    };
    return std::make_unique<Dead>();
  }
};

// Shares 0x046D with kSecond but ends in 4 where the two matching devices end in 8, so that shared
// value alone must not make it a match.
const HidDeviceInfo kJoystick{"joystick", 0x046D, 0xC215, 1, 4};
const HidDeviceInfo kFirst{"first", 0x256F, 0xC635, 1, 8};
const HidDeviceInfo kSecond{"second", 0x046D, 0xC626, 1, 8};

// With openable left empty each open is refused. Scans 1 and 2 each try "first" and do not fall
// back to "second" in the same listing; scan 3 sets the stop flag.
TEST(SpaceMouseThread, TriesOnlyTheFirstMatchingDeviceOfEachScan) {
  SpaceMouseShared shared;
  FakeBackend backend;
  backend.listings = {std::vector{kJoystick, kFirst, kSecond}};
  backend.stop_after = &shared;
  backend.stop_at_scan = 3;
  space_mouse_thread(backend, shared, [] {}, 1ms);
  EXPECT_EQ(backend.opened, (std::vector<std::string>{"first", "first"}));
  EXPECT_FALSE(shared.connected);
}

// Only the very first listing is decisive: if it fails the loop ends, while an empty one, or a
// failure after a good one, just leads to another scan.
TEST(SpaceMouseThread, ALaterEmptyOrFailedListingIsRetriedAndAFailedInitOrFirstListingEnds) {
  SpaceMouseShared shared;
  FakeBackend backend;
  backend.listings = {std::vector<HidDeviceInfo>{}, std::nullopt, std::vector{kJoystick}, std::vector{kSecond}};
  backend.openable = {"second"};
  int repaints = 0;
  backend.stop_after = &shared;
  // Scans 1 to 3 offer nothing to open, 4 and 5 open "second", and 6 stops. That makes two opens
  // and, at two wakes each, four repaints.
  backend.stop_at_scan = 6;
  space_mouse_thread(backend, shared, [&] { ++repaints; }, 1ms);
  EXPECT_EQ(backend.opened, (std::vector<std::string>{"second", "second"}));
  EXPECT_EQ(repaints, 4);  // connected and disconnected, each time the device answered

  SpaceMouseShared lost;
  FakeBackend no_library;
  no_library.init_fails = true;
  space_mouse_thread(no_library, lost, [] {}, 1ms);
  EXPECT_EQ(no_library.enumerations, 0);

  // The first listing fails: the reader ends at once, before any scan, and never reports a device.
  SpaceMouseShared unlisted;
  FakeBackend no_list;
  // The second entry could be opened, so a loop that carried on after the failure would be caught
  // by the checks below.
  no_list.listings = {std::nullopt, std::vector{kFirst}};
  no_list.openable = {"first"};
  no_list.stop_after = &unlisted;  // bounds a reader that would go on scanning
  no_list.stop_at_scan = 3;
  space_mouse_thread(no_list, unlisted, [] {}, 1ms);
  EXPECT_EQ(no_list.enumerations, 1);
  EXPECT_TRUE(no_list.opened.empty());
  EXPECT_FALSE(unlisted.connected);
}

// Reports are stored whether or not they wake the window, so a later wake can show values that
// arrived silently before it.
TEST(SpaceMouseThread, ReplayedReportsWakeTheWindowOnlyForMotionOrButtonsAndAnUnplugZeroesAll) {
  testing::TempFolder dir;
  const auto file = dir.path() / "push.hid";
  testing::write_all(file,
                     "# a push along x, let go below the threshold, one button click, then the cable pulled\n"
                     "01 5e 01 00 00 00 00 00 00 00 00 00 00\n"
                     "02 00 00 00 00 f4 ff\n"
                     "01 0c 00 00 00 00 00\n"
                     "wait 30\n"
                     "03 01 00 00 00\n"
                     "03 00\n"
                     "unplug\n");
  auto backend = replay_backend(file);
  SpaceMouseShared shared;
  struct Seen {
    SpaceMouseMotion motion;
    bool connected;
  };
  std::vector<Seen> seen;
  space_mouse_thread(
      *backend, shared,
      [&] {
        // The loop must call this without holding the mutex, since a std::mutex cannot be locked
        // again by the thread that owns it.
        std::lock_guard lock(shared.mutex);
        seen.push_back({shared.motion, shared.connected});
        // The disconnection is the last event of interest; without the stop the loop would go on
        // scanning for the device.
        if (!shared.connected) shared.stop = true;
      },
      1ms);
  // The five wakes are the connection, the push, the rotation, the button press and the unplug.
  // Letting go below the threshold and releasing the button cause none.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen[0].connected);
  EXPECT_EQ(seen[0].motion, SpaceMouseMotion{});
  EXPECT_EQ(seen[1].motion, (SpaceMouseMotion{350, 0, 0, 0, 0, 0, 0}));
  // A rotation of -12 is itself at rest; this wake comes because x is still held at 350.
  EXPECT_EQ(seen[2].motion, (SpaceMouseMotion{350, 0, 0, 0, 0, -12, 0}));
  // The 12 on x arrived in the report that woke nobody, and is seen here only because the button
  // did.
  EXPECT_EQ(seen[3].motion, (SpaceMouseMotion{12, 0, 0, 0, 0, -12, 1}));
  EXPECT_FALSE(seen[4].connected);
  // The motion is zeroed along with the connection, so no deflection is left behind to keep moving
  // the view.
  EXPECT_EQ(seen[4].motion, SpaceMouseMotion{});
  // Once unplugged the replayed device is listed no more.
  EXPECT_EQ(backend->enumerate()->size(), 0u);
}

// The three texts fail in different ways: a digit that is not hexadecimal, a wait without its
// duration, and a value too large for one byte. The device is still listed in each case, and the
// error appears when it is opened.
TEST(SpaceMouseThread, ABadReplayLineKeepsTheDeviceClosed) {
  testing::TempFolder dir;
  for (const char* text : {"01 5g\n", "wait\n", "01 100\n"}) {
    testing::write_all(dir.path() / "bad.hid", text);
    auto backend = replay_backend(dir.path() / "bad.hid");
    const auto listed = backend->enumerate();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_FALSE(backend->open(listed->front().path)) << text;
  }
}

TEST(SpaceMouseReader, TheThreadEndsOnceTheLastHandleDrops) {
  testing::TempFolder dir;
  // The second rotation value is 0x40 = 64, past the dead zone, so the reader becomes active and
  // then hears nothing more.
  testing::write_all(dir.path() / "idle.hid", "02 00 00 40 00 00 00\n");
  const testing::EnvScope replay("VEXTREL_HID_REPLAY", (dir.path() / "idle.hid").string());
  // Kept outside the block to watch the flags after the handles are gone. It also shows that
  // holding the shared state does not keep the thread alive; only the reader handles do.
  std::shared_ptr<SpaceMouseShared> shared;
  {
    SpaceMouseReader reader = start_space_mouse(nullptr, [] {});
    shared = reader.shared;
    const SpaceMouseReader copy = reader;
    // Waits for the thread for at most 400 × 5 ms = 2 s, and leaves early once motion has arrived.
    for (int i = 0; i < 400 && !space_mouse_active(reader); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(copy.connected());
    ASSERT_TRUE(space_mouse_active(copy));
    reader = SpaceMouseReader{};  // one copy left: still reading
    std::this_thread::sleep_for(20ms);
    // The pause above gives a thread that wrongly ended with the first dropped handle time to show
    // it.
    EXPECT_FALSE(shared->ended);
  }
  // The idle device answers within one read time-out; the margin is for the sanitizers.
  for (int i = 0; i < 400 && !shared->ended; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(shared->ended);
  EXPECT_FALSE(shared->connected);
}

// Drives apply_space_mouse frame by frame with no thread behind the reader. The time is made up
// and moves on before each call, so the first frame is already 50 ms past the starting value.
struct Frames {
  SpaceMouseReader reader;
  persist::SpaceMouseAxes axes;
  Clock::time_point now = Clock::time_point{} + 100s;

  void hold(SpaceMouseMotion m) {
    std::lock_guard lock(reader.shared->mutex);
    reader.shared->motion = m;
  }
  std::vector<SpaceMouseButton> frame(render::Camera* camera, std::chrono::milliseconds after = 50ms,
                                      float height = kSpaceMouseViewHeight) {
    now += after;
    return apply_space_mouse(reader, camera, height, axes, now);
  }
};

render::Camera level_camera() {
  render::Camera c;
  c.yaw = 0.0f;
  c.pitch = 0.2f;
  c.distance = 10.0f;
  return c;
}

// At full deflection zoom grows the distance by 1.35 of itself per second, so 50 ms turns 10 into
// 10 × (1 + 0.05 × 1.35) = 10.675. Shorter frames scale down with their length.
TEST(SpaceMouseCamera, TheFirstActiveFrameOnlyStartsTheClockAndLaterStepsAreCapped) {
  Frames f;
  render::Camera c = level_camera();
  f.hold({0, 350, 0, 0, 0, 0, 0});
  f.frame(&c);
  EXPECT_EQ(c, level_camera());
  f.frame(&c, 50ms);
  EXPECT_NEAR(c.distance, 10.675f, 1e-4f);
  f.frame(&c, 3s);  // a stalled frame moves as much as 0.05 s
  EXPECT_NEAR(c.distance, 10.675f * 1.0675f, 1e-3f);
  f.frame(&c, 20ms);
  EXPECT_NEAR(c.distance, 10.675f * 1.0675f * (1 + 0.02f * 1.35f), 1e-3f);

  // A pause: the next push starts the clock again.
  f.hold({});
  f.frame(&c);
  // A frame at rest forgets the time of the last motion; otherwise the 2 s before the next push
  // would be taken as a step.
  EXPECT_FALSE(f.reader.last_motion);
  const float paused = c.distance;
  f.hold({0, -350, 0, 0, 0, 0, 0});
  f.frame(&c, 2s);
  EXPECT_EQ(c.distance, paused);
  // The push is negative and the flag reverses it, so the distance grows by the same factor as for
  // a positive one.
  f.axes.zoom = true;
  f.frame(&c);
  EXPECT_NEAR(c.distance, paused * 1.0675f, 1e-3f);
}

TEST(SpaceMouseCamera, TheDeadZoneHoldsAtTwelveAndEachFlagReversesItsAxis) {
  Frames still;
  render::Camera c = level_camera();
  still.hold({12, -12, 12, -12, 12, -12, 0});
  still.frame(&c);
  still.frame(&c);
  EXPECT_EQ(c, level_camera());

  // axis deflected (raw), flag, what moves and which way by default.
  struct Case {
    const char* what;
    SpaceMouseMotion motion;
    // A pointer to the member lets one loop set the flag that belongs to each axis.
    bool persist::SpaceMouseAxes::* flag;
    float (*measure)(const render::Camera&);
    float default_sign;
  };
  const Case cases[] = {
      {"spin", {0, 0, 0, 0, 0, 200, 0}, &persist::SpaceMouseAxes::spin, [](const render::Camera& k) { return k.yaw; }, +1},
      {"tilt", {0, 0, 0, 200, 0, 0, 0}, &persist::SpaceMouseAxes::tilt, [](const render::Camera& k) { return k.pitch - 0.2f; }, -1},
      {"roll", {0, 0, 0, 0, 200, 0, 0}, &persist::SpaceMouseAxes::roll, [](const render::Camera& k) { return k.roll; }, +1},
      {"zoom", {0, 200, 0, 0, 0, 0, 0}, &persist::SpaceMouseAxes::zoom, [](const render::Camera& k) { return k.distance - 10.0f; }, +1},
      // With yaw 0 the view's right is +y; a drag to the right brings the model along, the target the other way.
      {"pan x", {200, 0, 0, 0, 0, 0, 0}, &persist::SpaceMouseAxes::pan_x, [](const render::Camera& k) { return -k.target[1]; }, +1},
      {"pan y", {0, 0, 200, 0, 0, 0, 0}, &persist::SpaceMouseAxes::pan_y, [](const render::Camera& k) { return k.target[2]; }, +1},
  };
  for (const Case& cs : cases) {
    for (bool reversed : {false, true}) {
      Frames f;
      f.axes.*cs.flag = reversed;
      render::Camera k = level_camera();
      f.hold(cs.motion);
      f.frame(&k);
      f.frame(&k);
      const float moved = cs.measure(k);
      // Checked before the sign, because signbit also gives an answer for a zero and would let an
      // axis that did not move pass.
      EXPECT_GT(std::abs(moved), 1e-4f) << cs.what;
      EXPECT_EQ(std::signbit(moved), std::signbit(reversed ? -cs.default_sign : cs.default_sign))
          << cs.what << (reversed ? " reversed" : "");
    }
  }
}

// The height only sets the scale of the pan, and must cancel out between the view and the target's
// movement, so the small preview and a full view agree.
TEST(SpaceMouseCamera, APanMovesTheSameWhateverViewHeightIsPassed) {
  std::array<render::Camera, 2> cams{level_camera(), level_camera()};
  const std::array<float, 2> heights{kSpaceMouseViewHeight, kSpaceMousePreviewHeight};
  for (std::size_t i = 0; i < 2; ++i) {
    Frames f;
    f.hold({350, 0, 0, 0, 0, 0, 0});
    f.frame(&cams[i], 50ms, heights[i]);
    f.frame(&cams[i], 50ms, heights[i]);
  }
  // 1.2 view heights per second at full scale: the view is 2 × 10 × tan(pi/8) high at the target.
  const float expected = 1.2f * 0.05f * 2.0f * 10.0f * std::tan(0.785398163f / 2.0f);
  // The length of the whole shift is compared, whatever its direction: 1.2 × 0.05 × 20 × 0.4142 is
  // about 0.497.
  EXPECT_NEAR(std::hypot(cams[0].target[0], cams[0].target[1], cams[0].target[2]), expected, 1e-4f);
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(cams[0].target[a], cams[1].target[a], 1e-5f);
}

// Even at 1.0675 a frame, going from 10 to 1.0e6 takes about 177 frames, so 400 are plenty. The
// comparison is exact because the distance must rest on the limit itself.
TEST(SpaceMouseCamera, TheDistanceStaysWithinItsLimitsHoweverLongTheCapIsHeld) {
  for (float push : {32767.0f, -32768.0f}) {
    Frames f;
    render::Camera c = level_camera();
    f.hold({0, push, 0, 0, 0, 0, 0});
    for (int i = 0; i < 400; ++i) f.frame(&c);
    EXPECT_EQ(c.distance, push > 0 ? 1.0e6f : 0.05f);
  }
}

// Each row is judged against the buttons of the row before: bit 0 gives an event again at the
// fourth row because the third released it. The third bit gives no event of its own.
TEST(SpaceMouseCamera, ButtonsGiveOneEventWhenFirstPressedAndNoneWithoutACameraChange) {
  Frames f;
  using Events = std::vector<SpaceMouseButton>;
  const std::pair<std::uint32_t, Events> steps[] = {
      {0b011, {0, 1}}, {0b011, {}}, {0b010, {}}, {0b011, {0}}, {0b100, {}}, {0b110, {1}},
  };
  for (const auto& [bits, expected] : steps) {
    f.hold({0, 0, 0, 0, 0, 0, bits});
    EXPECT_EQ(f.frame(nullptr), expected) << bits;
  }
  // Without a camera the motion is consumed all the same: the clock runs, nothing else moves.
  f.hold({0, 350, 0, 0, 0, 0, 0});
  f.frame(nullptr);
  // The time is recorded even without a camera, so the push counts as under way.
  EXPECT_TRUE(f.reader.last_motion);
}

}  // namespace
}  // namespace vx::app
