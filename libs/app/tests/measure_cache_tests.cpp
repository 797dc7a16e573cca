// The measurement of the selection is kept while its inputs stay (the picks in their order, the measured
// points, the decimals, the installed result) and made again when one moves; while a rebuild runs the
// last one is shown, whatever moved, and the first call after the result is in makes it anew.
#include <gtest/gtest.h>

#include <chrono>

#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/tests/part_state.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "render/viewport.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;

struct Finish {
  ~Finish() { EXPECT_TRUE(jobs::wait_for_threads(30s)); }
};

std::vector<render::ModelPick> selection_of(const MeasureReport* report) {
  return report ? report->inputs.selection : std::vector<render::ModelPick>{};
}

TEST(MeasureCache, KeptWhileItsInputsStayMadeAgainWhenOneMoves) {
  Finish finish;
  AppState app = test::state_of(features::testing::plate());
  app.viewport.selection.picks = {render::face_pick(0)};
  std::vector<std::pair<std::string, std::string>> english;
  {
    i18n::LanguageScope scope(true);
    const MeasureReport* first = measure_selection(app);
    ASSERT_TRUE(first);
    english = first->rows;
  }
  {
    // The rows are made in the language of the moment: still English, so nothing was made again.
    i18n::LanguageScope french(false);
    ASSERT_NE(measure_report(app, current_measure_inputs(app))->rows, english) << "a face's rows read apart in French";
    const MeasureReport* kept = measure_selection(app);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->rows, english);

    const std::vector a{render::face_pick(0), render::face_pick(1)};
    const std::vector b{render::face_pick(1), render::face_pick(0)};
    app.viewport.selection.picks = a;
    EXPECT_EQ(selection_of(measure_selection(app)), a);
    app.viewport.selection.picks = b;  // the same faces, picked the other way round
    EXPECT_EQ(selection_of(measure_selection(app)), b);

    const std::vector<std::pair<std::string, std::string>> two = measure_selection(app)->rows;
    app.interaction->measure_decimals = 4;
    const MeasureReport* finer = measure_selection(app);
    ASSERT_TRUE(finer);
    EXPECT_EQ(finer->inputs.decimals, 4u);
    EXPECT_NE(finer->rows, two) << "the figures with four decimals";
  }
}

TEST(MeasureCache, ARunningRebuildShowsTheLastMeasurementUntilItsResultIsIn) {
  Finish finish;
  AppState app = test::state_of(features::testing::plate());
  app.viewport.selection.picks = {render::face_pick(0)};
  const MeasureReport* before = measure_selection(app);
  ASSERT_TRUE(before);
  const std::uint64_t generation = before->inputs.model_generation;
  const std::uint32_t decimals = before->inputs.decimals;

  ASSERT_TRUE(request_rebuild(app));
  // The decimals, which the result leaves alone.
  app.interaction->measure_decimals = 4;
  const MeasureReport* during = measure_selection(app);
  ASSERT_TRUE(during);
  EXPECT_EQ(during->inputs.decimals, decimals) << "the model is about to change";

  wait_for_rebuild(app);
  const MeasureReport* after = measure_selection(app);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->inputs.decimals, 4u);
  EXPECT_GT(after->inputs.model_generation, generation);
}

TEST(MeasureCache, NothingIsShownWhileAJobRunsBeforeTheFirstMeasurement) {
  Finish finish;
  AppState app = test::state_of(features::testing::plate());
  app.viewport.selection.picks = {render::face_pick(0)};
  ASSERT_TRUE(request_rebuild(app));
  EXPECT_EQ(measure_selection(app), nullptr);
  wait_for_rebuild(app);
  EXPECT_TRUE(measure_selection(app));
}

}  // namespace
}  // namespace vx::app
