#include "jobs/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

namespace vx::jobs {
namespace {

TEST(ChildProcess, RunsWithoutAShellAndCollectsBothOutputs) {
  // The argument reaches the program as one argument: no shell splits or expands it.
  auto r = run_child({"sh", "-c", "printf '%s' \"$0\"; printf err >&2; exit 4", "a b; $HOME *"});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 4);
  EXPECT_EQ(r->output, "a b; $HOME *");
  EXPECT_EQ(r->error_output, "err");
  // Standard input is the null device: cat ends at once.
  auto cat = run_child({"cat"});
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->status, 0);
  EXPECT_EQ(cat->output, "");
  auto missing = run_child({"vextrel-no-such-program"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_FALSE(run_child({}));
}

TEST(ChildProcess, PollKillAndAbandonReapTheChild) {
  auto child = ChildProcess::start({"sleep", "30"}, ChildStream::Discard, ChildStream::Capture);
  ASSERT_TRUE(child);
  auto running = child->poll();
  ASSERT_TRUE(running);
  EXPECT_FALSE(running->has_value());
  child->kill();
  auto ended = child->poll();
  ASSERT_TRUE(ended && ended->has_value());
  EXPECT_EQ(**ended, 128 + SIGKILL);

  pid_t abandoned = -1;
  {
    auto other = ChildProcess::start({"sh", "-c", "echo $$; exec sleep 30"}, ChildStream::Capture, ChildStream::Discard);
    ASSERT_TRUE(other);
    for (int i = 0; i < 200 && other->output().empty(); ++i) {
      (void)other->poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    abandoned = std::stoi(other->output());
  }
  // Killed and reaped when its owner went: the process id no longer exists.
  EXPECT_EQ(::kill(abandoned, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace vx::jobs
