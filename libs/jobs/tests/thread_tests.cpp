#include "jobs/thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "jobs/catalogue.hpp"
#include "jobs/channel.hpp"
#include "jobs/fatal.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::jobs {
namespace {

using namespace std::chrono_literals;

TEST(ThreadNames, CutToTheSystemLimitOnACharacterBoundary) {
  struct Case {
    std::string name;
    std::string os;
  };
  const Case cases[] = {
      {"vextrel-control", "vextrel-control"},
      {"vextrel-spacemouse", "vextrel-spacemo"},
      {"", ""},
      {"abcdefghijklmn\xc3\xa9", "abcdefghijklmn"},  // the é would straddle byte 15
  };
  for (const Case& c : cases) EXPECT_EQ(os_thread_name(c.name), c.os) << c.name;
}

TEST(Threads, RunDetachedWithTheirNameAndAreCountedUntilTheyEnd) {
  auto [tx, rx] = make_channel<std::pair<std::string, std::string>>();
  auto started = spawn_thread(kSpaceMouseThread, [tx = std::move(tx)] {
    char os[32] = {};
    pthread_getname_np(pthread_self(), os, sizeof os);
    (void)tx.send({std::string(current_thread_name()), os});
  });
  ASSERT_TRUE(started);
  auto names = rx.recv();
  ASSERT_TRUE(names);
  EXPECT_EQ(names->first, "vextrel-spacemouse");
  EXPECT_EQ(names->second, "vextrel-spacemo");
  EXPECT_EQ(rx.recv().error(), RecvError::Disconnected);
  EXPECT_TRUE(wait_for_threads(5s));
  EXPECT_EQ(live_thread_count(), 0u);
  EXPECT_EQ(current_thread_name(), "");
}

// A service waiting for work keeps nobody waiting for the threads; the work it was handed does, until
// its token is dropped on the service thread.
TEST(Threads, AServiceCountsOnlyTheWorkItHolds) {
  auto requests = make_channel<LiveWork>();
  auto taken = make_channel<int>();
  auto finish = make_channel<int>();
  auto started = spawn_service_thread("", [rx = std::move(requests.receiver), tx = std::move(taken.sender),
                                           go = std::move(finish.receiver)]() mutable {
    while (auto work = rx.recv()) {
      LiveWork held = std::move(*work);
      (void)tx.send(1);
      (void)go.recv();
    }
  });
  ASSERT_TRUE(started);
  EXPECT_EQ(live_thread_count(), 0u);
  ASSERT_TRUE(requests.sender.send(LiveWork{}));
  EXPECT_EQ(live_thread_count(), 1u);  // counted from the hand-over, before the service wakes
  ASSERT_TRUE(taken.receiver.recv());
  EXPECT_EQ(live_thread_count(), 1u);
  ASSERT_TRUE(finish.sender.send(1));
  EXPECT_TRUE(wait_for_threads(5s));
  { auto closing = std::move(requests.sender); }
  EXPECT_EQ(taken.receiver.recv().error(), RecvError::Disconnected);  // the service ended with its channel
}

// The exit's wait: work that may be left is waited for only `leave_after`, while work that must end (a
// file being written) is waited for to the limit; a wait with nothing left to leave answers true.
TEST(Threads, TheExitLeavesOnlyTheWorkThatMayBeLeft) {
  auto requests = make_channel<LiveWork>();
  auto finish = make_channel<int>();
  auto started = spawn_service_thread("", [rx = std::move(requests.receiver), go = std::move(finish.receiver)]() mutable {
    while (auto work = rx.recv()) {
      LiveWork held = std::move(*work);
      (void)go.recv();
    }
  });
  ASSERT_TRUE(started);
  // A computation held, as inside a kernel call that hears no stop.
  ASSERT_TRUE(requests.sender.send(LiveWork{AtExit::MayBeLeft}));
  EXPECT_FALSE(wait_for_threads(5s, 50ms));
  // Beside it, work that must end: waited for past `leave_after`, the computation then left.
  auto writing = make_channel<int>();
  ASSERT_TRUE(spawn_thread("", [go = std::move(writing.receiver)]() mutable { (void)go.recv(); }));
  auto wait = std::async(std::launch::async, [] { return wait_for_threads(30s, 50ms); });
  EXPECT_EQ(wait.wait_for(300ms), std::future_status::timeout) << "the work that must end was left";
  ASSERT_TRUE(writing.sender.send(1));
  EXPECT_FALSE(wait.get());
  EXPECT_EQ(live_thread_count(), 1u);
  // Ended within `leave_after`, the computation is waited for like any other.
  auto late = std::async(std::launch::async, [] { return wait_for_threads(30s, 10s); });
  ASSERT_TRUE(finish.sender.send(1));
  EXPECT_TRUE(late.get());
  { auto closing = std::move(requests.sender); }
}

// A closure whose inputs the starter wants back when its thread cannot start.
struct Job {
  std::unique_ptr<int> inputs;
  void operator()() const {}
};

TEST(Threads, AStartThatFailsHandsTheClosureBack) {
  testing::fail_next_thread_starts(1);
  auto started = spawn_thread("", Job{std::make_unique<int>(42)});
  ASSERT_FALSE(started);
  ASSERT_NE(started.error().closure.inputs, nullptr);
  EXPECT_EQ(*started.error().closure.inputs, 42);
  i18n::LanguageScope english(true);
  EXPECT_EQ(started.error().text.ui(), "failed to spawn thread");
  EXPECT_EQ(started.error().text.fr, "impossible de lancer le fil");
  EXPECT_EQ(live_thread_count(), 0u);
}

TEST(Threads, AFailingBodyWithoutCrashHookEndsOnlyItsThreadAndClosesItsChannel) {
  ASSERT_FALSE(crash_hook_installed());
  auto [tx, rx] = make_channel<int>();
  auto started = spawn_thread("", [tx = std::move(tx)] {
    (void)tx.send(1);
    throw std::runtime_error("broken invariant");
  });
  ASSERT_TRUE(started);
  EXPECT_EQ(rx.recv().value(), 1);
  EXPECT_EQ(rx.recv().error(), RecvError::Disconnected);
  EXPECT_TRUE(wait_for_threads(5s));
}

void write_and_leave(std::string_view message) {
  std::fprintf(stderr, "hook [%s] on [%s]\n", std::string(message).c_str(),
               std::string(current_thread_name()).c_str());
}

TEST(ThreadsDeathTest, AFailingBodyWithTheCrashHookEndsTheProgramThroughIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        set_crash_hook(&write_and_leave);
        (void)spawn_thread("vextrel-drawing", [] { throw std::runtime_error("lost invariant"); });
        wait_for_threads(10s);
      },
      "hook \\[lost invariant\\] on \\[vextrel-drawing\\]");
}

TEST(Threads, RepaintGoesThroughTheInstalledCallback) {
  std::atomic<int> repaints{0};
  request_repaint();  // nothing installed: nothing happens
  set_repaint_callback([&] { ++repaints; });
  auto started = spawn_thread("", [] { request_repaint(); });
  ASSERT_TRUE(started);
  EXPECT_TRUE(wait_for_threads(5s));
  set_repaint_callback(nullptr);
  request_repaint();
  EXPECT_EQ(repaints.load(), 1);
}

}  // namespace
}  // namespace vx::jobs
