#include "testing/x_session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_folder.hpp"

namespace vx::window_tests {
namespace {

using namespace std::chrono_literals;

// The child's environment is ours with the changes applied in order: set, unset, set twice.
TEST(SpawnTest, TheChildSeesTheEnvironmentWithTheChangesInOrder) {
  testing::EnvScope present("VX_SPAWN_PRESENT", "inherited");
  testing::EnvScope dropped("VX_SPAWN_DROPPED", "here");
  const auto out = run_output(
      {"sh", "-c", R"(printf '%s|%s|%s|%s' "$VX_SPAWN_PRESENT" "${VX_SPAWN_DROPPED-unset}" "$VX_SPAWN_TWICE" "$VX_SPAWN_NEW")"},
      {"VX_SPAWN_DROPPED", "VX_SPAWN_TWICE=first", "VX_SPAWN_TWICE=second", "VX_SPAWN_NEW=a=b"}, 60s);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "inherited|unset|second|a=b");
}

// Standard error goes to the file, standard output nowhere; of our descriptors only the kept one stays
// open in the child.
TEST(SpawnTest, TheChildKeepsOnlyTheDescriptorItIsGiven) {
  testing::TempFolder folder;
  int kept[2], other[2];
  ASSERT_EQ(::pipe(kept), 0);
  ASSERT_EQ(::pipe(other), 0);
  const std::string check = "echo to-error >&2; echo to-output; test -e /proc/self/fd/" + std::to_string(kept[1]) +
                            " && ! test -e /proc/self/fd/" + std::to_string(other[1]) + " && ! test -e /proc/self/fd/" +
                            std::to_string(kept[0]);
  Child child = spawn({"sh", "-c", check}, {}, (folder.path() / "err.txt").string(), kept[1]);
  ASSERT_GT(child.pid, 0) << child.failure;
  EXPECT_EQ(wait_exit(child, 60s), 0);
  kill_child(child);
  EXPECT_EQ(testing::read_all(folder.path() / "err.txt"), "to-error\n");
  for (int fd : {kept[0], kept[1], other[0], other[1]}) ::close(fd);
}

TEST(SpawnTest, AProgramThatCannotStartSaysWhy) {
  Child child = spawn({"vx-no-such-program"}, {});
  EXPECT_EQ(child.pid, -1);
  EXPECT_NE(child.failure.find("vx-no-such-program"), std::string::npos) << child.failure;
  EXPECT_FALSE(run_output({"vx-no-such-program"}, {}, 60s));
}

// A program that outlasts the limit gives no output and is stopped.
TEST(RunOutputTest, AProgramPastTheLimitIsStopped) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(run_output({"sh", "-c", "echo partial; exec sleep 600"}, {}, 200ms));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300s);
  EXPECT_EQ(run_output({"sh", "-c", "echo whole"}, {}, 60s), "whole\n");
  EXPECT_FALSE(run_output({"sh", "-c", "echo said; exit 3"}, {}, 60s)) << "a failed run is no answer";
}

// The report of a child that hangs names its program and its threads, with their stacks when gdb is there.
TEST(ProcessReportTest, NamesTheProgramAndEachThread) {
  Child child = spawn({"sleep", "600"}, {});
  ASSERT_GT(child.pid, 0) << child.failure;
  const pid_t pid = child.pid;
  // The report once the child runs its program: right after the spawn it may still be between the two.
  std::string report;
  for (const auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(20ms))
    if ((report = process_report(child)).find("sleep\n") != std::string::npos) break;
  kill_child(child);
  EXPECT_NE(report.find("/sleep\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  thread " + std::to_string(pid)), std::string::npos) << report;
  if (find_program("gdb")) {
    EXPECT_NE(report.find("#0 "), std::string::npos) << report;
  }
  EXPECT_EQ(process_report(Child{}), "no process\n");
}

}  // namespace
}  // namespace vx::window_tests
