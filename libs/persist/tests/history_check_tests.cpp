/*
 * Tests the guard that runs a replay and turns a false result or an exception into false, the
 * comparison of replayed JSON values, and the warning text in both languages. The guard raises a
 * per-thread suppression count while its callable runs, so the tests read that count before,
 * inside and after.
 */
#include "persist/history_check.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

#include "pennox/i18n/text.hpp"

namespace vx::persist {
namespace {

using Json = nlohmann::json;

TEST(HistoryCheck, GuardCatchesFaultsAndRestoresTheCount) {
  EXPECT_EQ(crash_report_suppression(), 0u);
  std::uint32_t inside = 0;
  EXPECT_TRUE(guarded_replay([&] {
    inside = crash_report_suppression();
    return true;
  }));
  EXPECT_EQ(inside, 1u);
  EXPECT_FALSE(guarded_replay([] { return false; }));
  EXPECT_FALSE(guarded_replay([]() -> bool { throw std::out_of_range("part index 7"); }));
  EXPECT_EQ(crash_report_suppression(), 0u);

  // Nested sections count; another thread's count is its own.
  {
    CrashReportSuppression outer;
    EXPECT_FALSE(guarded_replay([] {
      // Starts at 99 so that the 0 checked below can only have been written by the new thread.
      std::uint32_t other = 99;
      std::thread([&] { other = crash_report_suppression(); }).join();
      EXPECT_EQ(other, 0u);
      EXPECT_EQ(crash_report_suppression(), 2u);
      // An int is no std::exception, so the guard has to catch any type; the unreachable return
      // gives the lambda its bool result.
      throw 1;
      return true;
    }));
    EXPECT_EQ(crash_report_suppression(), 1u);
  }
  EXPECT_EQ(crash_report_suppression(), 0u);
}

TEST(HistoryCheck, ValueEquality) {
  auto j = [](const char* t) { return std::optional<Json>(Json::parse(t)); };
  EXPECT_TRUE(replay_values_equal(std::nullopt, std::nullopt));
  EXPECT_FALSE(replay_values_equal(j("{}"), std::nullopt));
  EXPECT_FALSE(replay_values_equal(std::nullopt, j("{}")));
  EXPECT_TRUE(replay_values_equal(j(R"({"b": [1, 2.5], "a": null})"), j(R"({"a": null, "b": [1, 2.5]})")));
  // Stricter than the JSON library's own ==, which finds 1 and 1.0 equal.
  EXPECT_FALSE(replay_values_equal(j(R"({"a": 1})"), j(R"({"a": 1.0})")));
  EXPECT_TRUE(replay_values_equal(j(R"({"a": 0.0})"), j(R"({"a": -0.0})")));
  EXPECT_FALSE(replay_values_equal(j(R"([1, 2])"), j(R"([2, 1])")));
  EXPECT_FALSE(replay_values_equal(j(R"({"a": 1})"), j(R"({"a": 1, "b": 2})")));
}

TEST(HistoryCheck, WarningFollowsTheLanguage) {
  {
    // The inner block ends the French scope before the English one begins.
    i18n::LanguageScope fr(false);
    EXPECT_EQ(history_inconsistent_text(), "historique d'annulation incoherent avec le document : ignore");
  }
  i18n::LanguageScope en(true);
  EXPECT_EQ(history_inconsistent_text(), "undo history inconsistent with the document: ignored");
}

}  // namespace
}  // namespace vx::persist
