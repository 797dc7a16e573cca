// The feature dialog's rows in the toolkit's harness: the extrusion's rows writing one step each, the
// fillet's edges taken from the selection, discard and OK.
#include <gtest/gtest.h>

#include <chrono>

#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/face_rows.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/feature_panel.hpp"
#include "gui/dialogs/tests/window_harness.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "render/viewport.hpp"

namespace vx::gui::dialogs {
namespace {

using testing::Window;
namespace fk = doc::feature_kind;

TEST(FeatureDialog, TheExtrusionsSideIsOneStepAndDiscardTakesItBack) {
  i18n::LanguageScope french(false);
  Window w(features::testing::plate());
  w.open(2);
  w.frames(4);
  EXPECT_TRUE(w.h.widget("number-field", "depth"));
  EXPECT_TRUE(w.h.widget("drop-down", "sketch"));
  w.click("segment", "Inverse");
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.extent, doc::Extent::Reversed);
  EXPECT_EQ(w.app.journal->done.size(), 1u);
  w.click("segment", "2 cotes");  // the second side starts at the first's depth
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.depth2, 10.0);
  w.frames(3);  // the window grows to the new row
  EXPECT_TRUE(w.h.widget("number-field", "depth2"));
  EXPECT_EQ(w.app.journal->done.size(), 2u);

  w.click("button", "feature-discard");
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.extent, doc::Extent::OneSide);
  EXPECT_TRUE(w.app.journal->done.empty());
  EXPECT_FALSE(w.app.selected_feature);
  EXPECT_FALSE(app::dialog_feature(w.app));
  w.frames(2);
  EXPECT_FALSE(w.h.widget("button", "feature-ok"));
}

TEST(FeatureDialog, AFilletTakesTheSelectedEdgesAndOkKeepsThem) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  doc::FinishFeature fillet;
  fillet.value = 1.0;
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Conge1", false, fk::Fillet{fillet}, std::nullopt});
  part.next_id = 4;
  Window w(std::move(part));
  w.open(3);
  w.frames(4);
  ASSERT_TRUE(w.h.widget("button", "feature-selected-edges"));
  w.click("button", "feature-selected-edges");  // nothing selected: disabled
  EXPECT_TRUE(w.app.journal->done.empty());
  w.app.viewport.selection.picks = {render::edge_pick(0), render::edge_pick(1)};
  w.frames(2);
  w.click("button", "feature-selected-edges");
  EXPECT_EQ(std::get<fk::Fillet>(w.feature(3).kind).value.edges.size(), 2u);
  EXPECT_EQ(w.app.journal->done.size(), 1u);
  w.click("button", "feature-ok");
  EXPECT_EQ(w.app.journal->done.size(), 1u);
  EXPECT_EQ(std::get<fk::Fillet>(w.feature(3).kind).value.edges.size(), 2u);
  EXPECT_FALSE(app::dialog_feature(w.app));
}

// A shell's open faces and walls listed with their crosses; the click mode is the dialog's and records
// nothing. A face deletion shows in red the faces its error names.
TEST(FeatureDialog, ShellAndFaceDeletionListTheirFacesEachWithItsCross) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  doc::ShellFeature shell{{{"F2/start", {}}, {"F2/L0", {}}}, 1.0, false, {{{"F2/end", {}}, 2.5}}};
  const doc::FeatureId shell_id = testing::add_feature(part, "Coque1", fk::Shell{shell});
  Window w(std::move(part));
  w.open(shell_id.value);
  w.frames(4);
  ASSERT_TRUE(w.h.widget("face-row", "F2/L0"));
  EXPECT_TRUE(w.h.widget("drag-field", "shell-wall:1"));
  w.click("segment", "Epaisseur par face");
  EXPECT_EQ(app::shell_pick_mode(w.app), app::ShellPickMode::ThicknessPerFace);
  EXPECT_TRUE(w.app.journal->done.empty()) << "the click mode is no edit";
  w.click("button", "shell-face-remove:1");
  const auto& kept = std::get<fk::Shell>(w.feature(shell_id.value).kind).value;
  ASSERT_EQ(kept.faces.size(), 1u);
  EXPECT_EQ(kept.faces[0].name, "F2/L0");
  EXPECT_EQ(kept.walls.size(), 1u);
  EXPECT_EQ(w.app.journal->done.size(), 1u);
  w.click("button", "shell-wall-remove:1");
  EXPECT_TRUE(std::get<fk::Shell>(w.feature(shell_id.value).kind).value.walls.empty());
  EXPECT_EQ(w.app.journal->done.size(), 2u);
}

TEST(FeatureDialog, AFaceDeletionShowsTheFacesItCannotRemoveInRed) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  const doc::FeatureId id =
      testing::add_feature(part, "Suppression1", fk::DeleteFace{doc::DeleteFaceFeature{{{"F2/L0", {}}, {"F2/L1", {}}}}});
  Window w(std::move(part));
  w.open(id.value);
  auto failed = std::make_shared<features::PartEvaluation>(*w.app.evaluation);
  failed->statuses.emplace_back(id, features::feature_status::Failed{"impossible de supprimer \u00abF2/L1\u00bb", {}});
  w.app.evaluation = failed;
  w.frames(4);
  const pennox::WidgetInfo* fine = w.h.widget("face-row", "F2/L0");
  const pennox::WidgetInfo* failing = w.h.widget("face-row", "F2/L1");
  ASSERT_TRUE(fine && failing);
  EXPECT_FALSE(fine->selected);
  EXPECT_TRUE(failing->selected);
  w.click("button", "delete-face-remove:2");
  const auto& left = std::get<fk::DeleteFace>(w.feature(id.value).kind).value.faces;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "F2/L0");
}

}  // namespace
}  // namespace vx::gui::dialogs
