/*
 * Checks the progress slot that a job writes and others read, and the callbacks that fill it. Each
 * report replaces the whole state, a text with an optional fraction. An exception thrown while the
 * slot is locked breaks it: later reports are dropped and reads give nothing, while the job's
 * result travels over its own channel.
 */
#include "jobs/progress.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "jobs/channel.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::jobs {
namespace {

using namespace std::chrono_literals;

// What a thread leaves behind when it fails while holding the slot's lock.
void break_slot(JobProgress& progress) {
  // Unwinding destroys the lock while the exception is in flight, which breaks the slot; catching
  // it here lets the calling thread go on.
  try {
    auto lock = progress.slot.lock();
    throw std::runtime_error("failed while writing");
  } catch (const std::runtime_error&) {
  }
}

TEST(JobProgress, StartsEmptyAndKeepsOnlyTheLastReport) {
  auto progress = new_job_progress();
  EXPECT_EQ(progress->read(), (ProgressState{"", std::nullopt}));
  report_job_progress(*progress, "Lecture du document", 0.4f);
  // The missing fraction must also replace the 0.4 reported before.
  report_job_progress(*progress, "Conversion", std::nullopt);
  EXPECT_EQ(progress->read(), (ProgressState{"Conversion", std::nullopt}));
}

TEST(JobProgress, ABrokenSlotDropsReportsWhileTheJobsResultStillArrives) {
  auto progress = new_job_progress();
  auto [tx, rx] = make_channel<std::string>();
  auto started = spawn_thread("", [progress, tx = std::move(tx)] {
    report_job_progress(*progress, "avant", 0.5f);
    break_slot(*progress);
    report_job_progress(*progress, "apres", 1.0f);
    (void)tx.send("result");
  });
  ASSERT_TRUE(started);
  // The result is sent after the last report, so once it arrives the checks below see the slot's
  // final state.
  EXPECT_EQ(rx.recv().value(), "result");
  EXPECT_TRUE(progress->broken());
  EXPECT_EQ(progress->read(), std::nullopt);
  EXPECT_TRUE(wait_for_threads(5s));
}

TEST(ProgressCallbacks, PercentagesRoundHalvesToEven) {
  struct Case {
    double fraction;
    const char* text;
  };
  // 0.125 gives 12.5, an exact tie that goes to the even 12, while 0.135 goes up to 14.
  const Case cases[] = {{0.125, "12 %"}, {0.4567, "46 %"}, {1.0, "100 %"}, {0.0, "0 %"}, {0.135, "14 %"}};
  for (const Case& c : cases) EXPECT_EQ(percent_text(c.fraction), c.text) << c.fraction;
}

TEST(ProgressCallbacks, ExportWritesLabelStageAndPercentThenStopsOnceCancelled) {
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    auto progress = new_job_progress();
    auto cancel = new_cancel_flag();
    // Taken inside the language scope, since ui() picks the text for the language then in force.
    std::string stage(writing_solid_stage().ui());
    ExportProgress report{*progress, "piece.step", stage, *cancel};
    EXPECT_TRUE(report(0.4567));
    const char* expected = english ? "piece.step : Writing the solid - 46 %"
                                   : "piece.step : Ecriture du solide - 46 %";
    EXPECT_EQ(progress->read(), (ProgressState{expected, 0.4567f}));
    cancel->store(true);
    EXPECT_FALSE(report(1.0));
    EXPECT_EQ(progress->read()->fraction, 1.0f);  // the report still lands before the answer
  }
}

TEST(ProgressCallbacks, StoreLatestReleasesTheRecordBefore) {
  Guarded<std::optional<std::shared_ptr<int>>> latest;
  StoreLatest<std::shared_ptr<int>> store{latest};
  auto first = std::make_shared<int>(1);
  std::weak_ptr<int> first_watch = first;
  // Moved in, so that the slot holds the only owner; a copy kept here would stop the weak pointer
  // from expiring.
  store(std::move(first));
  store(std::make_shared<int>(2));
  EXPECT_TRUE(first_watch.expired());
  // The stars open, in turn, the lock's result, the guard, the optional and the shared pointer.
  EXPECT_EQ(****latest.lock(), 2);
}

}  // namespace
}  // namespace vx::jobs
