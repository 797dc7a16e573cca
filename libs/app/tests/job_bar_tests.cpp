/*
 * Pins down the shapes drawn for a running job and the rule that gives a document its file
 * extension. The bar functions return a list of shapes with the track first and the accent part
 * second, so the tests read element 1 for whatever moves or fills. The job's progress slot
 * supplies an optional fraction, and without one the job bar matches the time-driven busy bar.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/document/document_files.hpp"
#include "app/view/busy_bar.hpp"
#include "jobs/progress.hpp"

namespace vx::app {
namespace {

TEST(BusyBar, SlidesThroughTheTrackEvery1250Milliseconds) {
  for (double t : {0.0, 1.25, 2.5}) {
    const auto shapes = busy_bar_shapes(10, 20, 100, t);
    ASSERT_EQ(shapes.size(), 1u) << t;  // the segment lies wholly left of the area
    EXPECT_EQ(shapes[0], (BarShape{10, 20, 110, 24, 2, BarColor::Track}));
  }
  // Half a period in, the segment has made half of its 130 units of travel, the width of 100 plus
  // its own 30: 10 - 30 + 65 = 45.
  const auto middle = busy_bar_shapes(10, 20, 100, 0.625);
  ASSERT_EQ(middle.size(), 2u);
  EXPECT_FLOAT_EQ(middle[1].x0, 45.0f);  // centred on the middle, 30 wide
  EXPECT_FLOAT_EQ(middle[1].x1, 75.0f);
  EXPECT_EQ(middle[1].color, BarColor::Accent);
  const auto entering = busy_bar_shapes(0, 0, 100, 0.1);  // partly left of the area: clipped
  ASSERT_EQ(entering.size(), 2u);
  EXPECT_FLOAT_EQ(entering[1].x0, 0.0f);
  EXPECT_NEAR(entering[1].x1, 0.08 * 130.0, 1e-4);
}

TEST(BusyBar, JobBarFollowsTheSlot) {
  jobs::JobProgress progress;
  auto state = progress.read();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->text, "");
  EXPECT_FALSE(state->fraction);
  jobs::report_job_progress(progress, "Lecture", 0.4f);
  auto filled = job_bar_shapes(0, 0, 200, progress.read()->fraction, 0.625);
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_FLOAT_EQ(filled[1].x1, 80.0f);
  jobs::report_job_progress(progress, "Suite", std::nullopt);  // back to the busy bar
  EXPECT_EQ(progress.read()->text, "Suite");
  EXPECT_EQ(job_bar_shapes(0, 0, 200, progress.read()->fraction, 0.625), busy_bar_shapes(0, 0, 200, 0.625));
  EXPECT_EQ(job_bar_shapes(0, 0, 200, 0.0f, 0.0).size(), 1u);
  // A fraction above one is held to the full width, so 3.0 ends at 200 and not at 600.
  EXPECT_FLOAT_EQ(job_bar_shapes(0, 0, 200, 3.0f, 0.0)[1].x1, 200.0f);
}

TEST(DocumentFiles, DocumentExtension) {
  using std::filesystem::path;
  // The extension is appended, not swapped, unless the name already ends in .vxtl or .json in
  // either case. As in std::filesystem, a name that is just .vxtl has no extension.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"model", "model.vxtl"},
      {"model.step", "model.step.vxtl"},
      {"model.VXTL", "model.VXTL"},
      {"export.json", "export.json"},
      {"a.JSON", "a.JSON"},
      {"a.jsonx", "a.jsonx.vxtl"},
      {"/w/.vxtl", "/w/.vxtl.vxtl"},
      {"a.", "a..vxtl"},
      {"/w/dir.vxtl/part", "/w/dir.vxtl/part.vxtl"},
      {"/w/..", "/w/...vxtl"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_document_extension(path(c.in)), path(c.out)) << c.in;
}

}  // namespace
}  // namespace vx::app
