/*
 * Checks how FeatureProgress turns one call per feature into a list of timings and a progress
 * line, and how a fraction of a stored solid becomes a line of its own. A feature's timing is
 * closed by the next call or by finish(), so finish() has to come last.
 */
#include "app/rebuild/rebuild_progress.hpp"

#include <gtest/gtest.h>

#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(FeatureProgress, OneTimingPerFeatureAndTheProgressLine) {
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    std::vector<FeatureTiming> timings;
    auto progress = jobs::new_job_progress();
    FeatureProgress report(timings, progress.get());
    report(0, 3, "Sketch1");
    // Sketch1 has only started, so it has no duration yet.
    EXPECT_TRUE(timings.empty());
    report(1, 3, "Extrude1");
    // The index counts from 0: index 1 of 3 reads as 2/3, and the fraction is the same 2/3.
    EXPECT_EQ(progress->read(),
              (jobs::ProgressState{english ? "Rebuilding : Extrude1 (2/3)" : "Reconstruction : Extrude1 (2/3)",
                                   2.0f / 3.0f}));
    report(2, 3, "Fillet1");
    report.finish();
    report.finish();  // nothing left to close
    ASSERT_EQ(timings.size(), 3u);
    EXPECT_EQ(timings[0].name, "Sketch1");
    EXPECT_EQ(timings[2].name, "Fillet1");
  }
  // Without a slot only the timings are kept; a count of 0 never divides by zero.
  std::vector<FeatureTiming> timings;
  FeatureProgress quiet(timings, nullptr);
  quiet(0, 0, "Only");
  quiet.finish();
  EXPECT_EQ(timings.size(), 1u);
}

TEST(FeatureProgress, StoredSolidReading) {
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    auto progress = jobs::new_job_progress();
    (*stored_solid_progress(*progress))(0.125);
    // 12.5 % is printed as 12 %, while the fraction stays exactly 0.125.
    EXPECT_EQ(
        progress->read(),
        (jobs::ProgressState{english ? "Reading the stored solid - 12 %" : "Lecture du solide stocke - 12 %", 0.125f}));
  }
}

}  // namespace
}  // namespace vx::app
