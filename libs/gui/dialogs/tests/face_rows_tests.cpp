// The face rows of a face deletion and a shell: the names a deletion's error gives between guillemets,
// each listing of a failing face red and numbered by its place, the numbers following a removal, and a
// wall's typed thickness held within its range.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/face_rows.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/tests/window_harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::gui::dialogs {
namespace {

using testing::Window;
namespace fk = doc::feature_kind;

// The installed result with the feature's error replaced by `text`.
void fail_with(Window& w, doc::FeatureId id, std::string text) {
  auto failed = std::make_shared<features::PartEvaluation>(*w.app.evaluation);
  std::erase_if(failed->statuses, [&](const auto& s) { return s.first == id; });
  failed->statuses.emplace_back(id, features::feature_status::Failed{std::move(text), {}});
  w.app.evaluation = std::move(failed);
}

bool painted(const Window& w, std::string_view text, pennox::Color colour) {
  for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Text, colour))
    if (s.text == text) return true;
  return false;
}

TEST(FaceRows, TheFailingFacesAreTheNamesBetweenGuillemetsInTheirOrder) {
  doc::Part part = features::testing::plate();
  const doc::FeatureId id = testing::add_feature(part, "Suppression1", fk::DeleteFace{doc::DeleteFaceFeature{{{"F2/L0", {}}}}});
  Window w(std::move(part));
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"the neighbours do not meet", {}},
      {"cannot delete \u00abF2/L1\u00bb and \u00abF2/end\u00bb: no closing", {"F2/L1", "F2/end"}},
      {"\u00abF2/L1 left open, then \u00abF2/end\u00bb", {"F2/end"}},
      {"a stray \u00bb before \u00abF2/L0\u00bb", {"F2/L0"}},
      {"\u00ab\u00bb", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fail_with(w, id, c.text);
    EXPECT_EQ(app::failing_delete_faces(w.app, id), c.names);
  }
  fail_with(w, doc::FeatureId{2}, "\u00abF2/L0\u00bb");
  EXPECT_TRUE(app::failing_delete_faces(w.app, doc::FeatureId{2}).empty()) << "an extrusion is no face deletion";
  w.app.evaluation.reset();
  EXPECT_TRUE(app::failing_delete_faces(w.app, id).empty()) << "no result";
}

// "F2/L1" listed twice around "F2/L0": both of its rows are red; taking out the first row numbers the
// others from 1 again.
TEST(FaceRows, EachListingOfAFailingFaceIsRedAndTheRowsRenumberAfterARemoval) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  const doc::FeatureId id = testing::add_feature(
      part, "Suppression1", fk::DeleteFace{doc::DeleteFaceFeature{{{"F2/L1", {}}, {"F2/L0", {}}, {"F2/L1", {}}}}});
  Window w(std::move(part));
  w.open(id.value);
  fail_with(w, id, "cannot delete \u00abF2/L1\u00bb");
  w.frames(4);
  const theme::Palette& p = theme::active_palette();
  const std::string dot = "  \u00b7  ";
  EXPECT_TRUE(painted(w, "Face 1" + dot + "F2/L1", p.danger()));
  EXPECT_TRUE(painted(w, "Face 2" + dot + "F2/L0", p.text()));
  EXPECT_TRUE(painted(w, "Face 3" + dot + "F2/L1", p.danger()));

  const std::size_t steps = w.app.journal->done.size();
  w.click("button", "delete-face-remove:1");
  EXPECT_EQ(w.app.journal->done.size(), steps + 1);
  app::wait_for_rebuild(w.app);
  fail_with(w, id, "cannot delete \u00abF2/L1\u00bb");
  w.frames(3);
  EXPECT_TRUE(painted(w, "Face 1" + dot + "F2/L0", p.text()));
  EXPECT_TRUE(painted(w, "Face 2" + dot + "F2/L1", p.danger()));
  EXPECT_FALSE(w.h.widget("button", "delete-face-remove:3"));
}

// A wall's thickness is a drag value: a sideways drag moves it by 0.05 a point in one step, and what is
// typed into it is held within its range.
TEST(FaceRows, AWallsThicknessDragsAndIsTypedWithinItsRange) {
  doc::Part part = features::testing::plate();
  const doc::FeatureId id =
      testing::add_feature(part, "Coque1", fk::Shell{doc::ShellFeature{{{"F2/end", {}}}, 1.0, false, {{{"F2/L0", {}}, 2.5}}}});
  Window w(std::move(part));
  w.open(id.value);
  w.frames(4);
  const auto wall = [&] { return std::get<fk::Shell>(w.feature(id.value).kind).value.walls.at(0).thickness; };
  {
    const pennox::WidgetInfo* field = w.h.widget("drag-field", "shell-wall:1");
    ASSERT_TRUE(field) << "a drag value, not a typed field";
    const std::size_t steps = w.app.journal->done.size();
    const pennox::Vec2 from = field->rect.center();
    w.h.move(from);
    w.h.press();
    w.frames(2);
    for (const float dx : {10.0f, 25.0f, 40.0f}) {
      w.h.move({from.x + dx, from.y});
      w.frames(1);
    }
    w.h.release();
    w.frames(3);
    EXPECT_NEAR(wall(), 4.5, 1e-9);
    EXPECT_EQ(w.app.journal->done.size(), steps + 1) << "one drag, one step";
  }
  for (const auto& [typed, kept] : {std::pair{"0", 0.001}, std::pair{"5000000", 1'000'000.0}, std::pair{"3.5", 3.5}}) {
    SCOPED_TRACE(typed);
    const std::size_t steps = w.app.journal->done.size();
    w.type_into("drag-field", "shell-wall:1", typed);
    EXPECT_DOUBLE_EQ(wall(), kept);
    EXPECT_EQ(w.app.journal->done.size(), steps + 1) << "one typed value, one step";
  }
}

}  // namespace
}  // namespace vx::gui::dialogs
