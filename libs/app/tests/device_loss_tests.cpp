/*
 * Checks what a lost or failing graphics device leaves in the operation log and whether the
 * program survives it. A device lost as Destroyed gives one log entry and the call returns, while
 * an Unknown loss or a reported error ends the process. Those two run in a death test's child
 * process, where a crash hook prints the last log entry and the fatal message for the parent to
 * match.
 */
#include "app/view/device_loss.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/log/operation_log.hpp"
#include "jobs/fatal.hpp"

namespace vx::app {
namespace {

// The crash hook of these cases: the log's last line, then the fatal message, on the standard error.
void write_log_and_message(std::string_view message) {
  const auto entries = operation_log_entries();
  const std::string last = entries.empty() ? "" : entries.back().category + " | " + entries.back().text;
  // The message is a string_view, which need not end in a null character, so its length is passed
  // along.
  std::fprintf(stderr, "log [%s] fatal [%.*s]\n", last.c_str(), static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}

TEST(DeviceLoss, ADestroyedDeviceIsLoggedAndTheProgramGoesOn) {
  // The log outlasts a single test, so it is emptied first for the count of one to hold.
  clear_operation_log();
  on_device_lost(DeviceLossReason::Destroyed, "device released");
  const auto entries = operation_log_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].category, "Carte graphique");
  EXPECT_EQ(entries[0].text, "perdue (Destroyed) : device released");
}

TEST(DeviceLossDeathTest, AnUnknownLossAndAnErrorAreLoggedThenEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        jobs::set_crash_hook(&write_log_and_message);
        on_device_lost(DeviceLossReason::Unknown, "driver reset");
      },
      "log \\[Carte graphique \\| perdue \\(Unknown\\) : driver reset\\] "
      "fatal \\[carte graphique perdue \\(Unknown\\) : driver reset\\]");
  EXPECT_DEATH(
      {
        jobs::set_crash_hook(&write_log_and_message);
        report_gpu_error("GL_INVALID_ENUM in glEnable(0xffff)");
      },
      "log \\[Carte graphique \\| \terreur : GL_INVALID_ENUM in glEnable\\(0xffff\\)\\] "
      "fatal \\[erreur de la carte graphique : GL_INVALID_ENUM in glEnable\\(0xffff\\)\\]");
}

}  // namespace
}  // namespace vx::app
