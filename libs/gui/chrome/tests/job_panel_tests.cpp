/*
 * Tests the progress panel of a running job, the sliding segment of its busy bar, and the floating
 * card that wraps a document job. The panel tests change the input between draws and look widgets
 * up by role and label, so the lookups reflect the latest input only after a new draw. The card
 * test goes through the application state instead: it puts a job in the file slot, cancels it from
 * the footer, and reads the outcome from both the slot and the stop flag.
 */
#include "gui/chrome/job_panel.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/jobs/document_job_slot.hpp"
#include "app/start/app_start.hpp"
#include "app/view/busy_bar.hpp"
#include "doc-model/document/document.hpp"
#include "jobs/progress.hpp"

#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;

// Holds the harness and the panel's input across frames; a test edits the input, then calls draw
// to see the effect.
struct Panel {
  pennox::Harness h{{800.0f, 400.0f}};
  JobPanelInput input{"Import of bracket.step", true, "", std::nullopt, 0.0};
  bool cancelled = false;
  Panel() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void draw(int n = 1) {
    h.frames(n, [&](Ui& root) {
      Ui column = root.child(root.max_rect(), pennox::Layout::column());
      // Keeps an answer given in one frame of several. Once it is true the short circuit skips the
      // call, so later frames of this Panel draw nothing: look widgets up before a cancel, not
      // after it.
      cancelled = cancelled || job_progress_panel(column, input);
    });
  }
};

TEST(JobPanel, AnUnknownFractionMovesTheBarAndTheTimeCountsToOneDecimal) {
  Panel t;
  // 3.26 tells rounding from cutting off: rounded it reads 3.3, cut it would read 3.2.
  t.input.elapsed = 3.26;
  t.draw(2);
  EXPECT_TRUE(t.h.widget("job-bar", "moving"));
  EXPECT_TRUE(t.h.widget("label", "3.3 s"));
  // No message: the bar follows the header with only its 10 points of space.
  const auto* header = t.h.widget("job-cancel", "Import of bracket.step");
  const auto* bar = t.h.widget("job-bar", "moving");
  ASSERT_TRUE(header && bar);
  EXPECT_NEAR(bar->rect.y0 - header->rect.y1, 10.0f, 2.0f);
  EXPECT_GE(bar->rect.width(), 420.0f);

  t.input.message = "Reading the file";
  // A known fraction turns the same bar from "moving" to "known".
  t.input.progress = 0.5f;
  t.draw(2);
  EXPECT_TRUE(t.h.widget("label", "Reading the file"));
  EXPECT_TRUE(t.h.widget("job-bar", "known"));
}

// The busy bar's segment, 0.3 of the width, crosses from beyond the left edge to beyond the right every
// 1.25 s: nothing lit at the start of a cycle, centred half way, clipped at both edges.
TEST(JobPanel, TheBusySegmentSlidesAcrossEvery1_25Seconds) {
  // The lit part's left and right ends, or nullopt when the segment lies wholly outside the bar.
  struct Case {
    double seconds;
    std::optional<std::pair<float, float>> lit;
  };
  // The bar spans 50 to 150 and its segment is 30 wide, so it travels 130 per cycle from a left
  // end of 20. At 0.125 s, a tenth of the cycle, it stands at 33 to 63 and is clipped to 50 to 63;
  // at 1.125 s it stands at 137 to 167 and is clipped to 150. 1.875 s is 0.625 s into the second
  // cycle and gives the same place.
  const Case cases[] = {
      {0.0, std::nullopt},       {1.25, std::nullopt},   {0.625, std::pair{85.0f, 115.0f}},
      {0.125, std::pair{50.0f, 63.0f}}, {1.125, std::pair{137.0f, 150.0f}}, {1.875, std::pair{85.0f, 115.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const std::vector<app::BarShape> shapes = app::busy_bar_shapes(50.0f, 0.0f, 100.0f, c.seconds);
    // The first shape is there in each case; the lit segment is a second one, so index 1 may be
    // read only past the check below.
    ASSERT_EQ(shapes.size(), c.lit ? 2u : 1u);
    if (!c.lit) continue;
    EXPECT_NEAR(shapes[1].x0, c.lit->first, 1e-3);
    EXPECT_NEAR(shapes[1].x1, c.lit->second, 1e-3);
  }
}

TEST(JobPanel, ALongMessageWrapsWithinThePanel) {
  Panel t;
  t.input.message = "Reading the file";
  t.draw(2);
  const auto* short_one = t.h.widget("label", t.input.message);
  ASSERT_TRUE(short_one);
  // Height of a one-line message, kept as a number to measure the wrapped one against after the
  // panel is drawn again.
  const float line = short_one->rect.height();
  t.input.message =
      "Reading the assembly structure of bracket.step, then the shapes of its forty-two parts and their placements";
  t.draw(3);
  const auto* header = t.h.widget("job-cancel", "Import of bracket.step");
  const auto* message = t.h.widget("label", t.input.message);
  const auto* bar = t.h.widget("job-bar", "moving");
  ASSERT_TRUE(header && message && bar);
  EXPECT_LE(message->rect.x1, header->rect.x0 + 420.0f + 0.5f);
  EXPECT_GE(message->rect.height(), 2 * line - 0.5f) << "more than one line";
  EXPECT_GE(bar->rect.y0, message->rect.y1 + 9.5f) << "the bar under the last line";
}

TEST(JobPanel, TheHeaderCancelsOnlyWhileTheJobCanStop) {
  Panel t;
  t.input.cancellable = false;
  t.draw(2);
  // The header keeps its widget while the job cannot stop, so the click does land on it; the same
  // click below, with cancellable set, proves that the flag makes the difference.
  t.h.click(t.h.widget("job-cancel", "Import of bracket.step")->rect.center());
  t.draw(3);
  EXPECT_FALSE(t.cancelled);
  t.input.cancellable = true;
  t.h.click(t.h.widget("job-cancel", "Import of bracket.step")->rect.center());
  t.draw(3);
  EXPECT_TRUE(t.cancelled);
}

TEST(JobPanel, TheFootersCancelStandsRightOfTheTimeWhileTheJobCanStop) {
  i18n::LanguageScope french(false);
  Panel t;
  t.input.elapsed = 1.0;
  t.input.cancellable = false;
  t.draw(2);
  // Unlike the header, the footer's button is absent altogether while the job cannot stop.
  EXPECT_FALSE(t.h.widget("job-footer-cancel", "Annuler"));
  t.input.cancellable = true;
  t.draw(2);
  const auto* cancel = t.h.widget("job-footer-cancel", "Annuler");
  const auto* time = t.h.widget("label", "1.0 s");
  ASSERT_TRUE(cancel && time);
  EXPECT_LT(time->rect.x1, cancel->rect.x0) << "the time at the left, the button at the right";
  EXPECT_NEAR(cancel->rect.center().y, time->rect.center().y, 8.0f) << "on one row";
  t.h.click(cancel->rect.center());
  t.draw(3);
  EXPECT_TRUE(t.cancelled);
}

// The card of a running document job floats at the bottom centre of the window, its lower edge 56 points
// above the window's; its footer's Cancel empties the job's slot and tells the job to stop.
TEST(JobPanel, TheJobCardStands56PointsAboveTheBottomAndItsCancelStopsTheJob) {
  i18n::LanguageScope english(true);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  // The test keeps its own handle on the flag, since the job that carries it is gone from the slot
  // by the time the flag is read.
  const jobs::CancelFlag stop = jobs::new_cancel_flag();
  *app.file_task = app::DocumentJob{std::nullopt, "Importing bracket.step",
                                    app::JobFinish{app::job_finish::ShowStatus{}}, jobs::new_job_progress(), stop};
  for (const pennox::Vec2 screen : {pennox::Vec2{1280.0f, 800.0f}, pennox::Vec2{760.0f, 480.0f}}) {
    SCOPED_TRACE(screen.y);
    pennox::Harness h{screen};
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    h.frames(3, [&](Ui& root) { job_window(app, root.ctx()); });
    const auto* card = h.widget("job-card", "vextrel-job");
    ASSERT_TRUE(card);
    // For the two windows the lower edge is expected at 744 and 424, and the centre at 640 and
    // 380.
    EXPECT_NEAR(card->rect.y1, screen.y - 56.0f, 0.5f);
    EXPECT_NEAR(card->rect.center().x, screen.x * 0.5f, 0.5f);
    EXPECT_TRUE(h.widget("job-cancel", "Importing bracket.step"));
  }
  // The loop clicked nothing, so the job is still in its slot for this new harness.
  pennox::Harness h{{1280.0f, 800.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  const auto frame = [&](Ui& root) { job_window(app, root.ctx()); };
  h.frames(3, frame);
  h.click(h.widget("job-footer-cancel", "Cancel")->rect.center());
  h.frames(3, frame);
  // The slot itself remains and only its content is emptied; with no job in it, job_window draws
  // no card.
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_TRUE(jobs::cancelled(stop));
  EXPECT_FALSE(h.widget("job-card", "vextrel-job"));
}

}  // namespace
}  // namespace vx::gui::chrome
