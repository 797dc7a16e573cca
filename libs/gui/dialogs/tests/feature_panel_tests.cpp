// The feature dialog's rows in the toolkit's harness: the extrusion's rows writing one step each, the
// fillet's edges taken from the selection, discard and OK.
#include <gtest/gtest.h>

#include <chrono>

#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/face_rows.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "app/touch/touch_bar.hpp"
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
#include "render/projection.hpp"
#include "render/viewport.hpp"
#include "sketch/model/model.hpp"

namespace vx::gui::dialogs {
namespace {

using testing::Window;
namespace fk = doc::feature_kind;

// Two clicks write two journal steps. The discard button then takes both back, leaving an empty
// journal rather than further steps, clears the selected feature and closes the dialog.
TEST(FeatureDialog, TheExtrusionsSideIsOneStepAndDiscardTakesItBack) {
  // The segments are found by their French text, so the language is fixed before anything is
  // drawn; false selects French.
  i18n::LanguageScope french(false);
  Window w(features::testing::plate());
  w.open(2);
  w.frames(4);
  EXPECT_TRUE(w.h.widget("number-field", "depth"));
  EXPECT_TRUE(w.h.widget("drop-down", "sketch"));
  w.click("segment", "Inverse");
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.extent, doc::Extent::Reversed);
  EXPECT_EQ(w.app.journal->done.size(), 1u);
  // The plate is 10 deep, so depth2 must read 10 as soon as the second side exists. The number is
  // part of the same edit, which is why the journal grows by only one.
  w.click("segment", "2 cotes");  // the second side starts at the first's depth
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.depth2, 10.0);
  w.frames(3);  // the window grows to the new row
  EXPECT_TRUE(w.h.widget("number-field", "depth2"));
  EXPECT_EQ(w.app.journal->done.size(), 2u);

  w.click("button", "feature-discard");
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.extent, doc::Extent::OneSide);
  EXPECT_TRUE(w.app.journal->done.empty());
  EXPECT_FALSE(w.app.selected_feature);
  // The dialog's state goes at once, while the widgets belong to drawn frames: two more are drawn
  // before the OK button is looked for.
  EXPECT_FALSE(app::dialog_feature(w.app));
  w.frames(2);
  EXPECT_FALSE(w.h.widget("button", "feature-ok"));
}

// The button copies the view's picks into the fillet as one step. OK only closes the dialog: the
// journal count and the edges must be the same before and after it.
TEST(FeatureDialog, AFilletTakesTheSelectedEdgesAndOkKeepsThem) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  doc::FinishFeature fillet;
  fillet.value = 1.0;
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Conge1", false, fk::Fillet{fillet}, std::nullopt});
  // The fillet is appended by hand with id 3, so the part's counter is moved past it; otherwise
  // the next feature added could be given the same id.
  part.next_id = 4;
  Window w(std::move(part));
  w.open(3);
  w.frames(4);
  ASSERT_TRUE(w.h.widget("button", "feature-selected-edges"));
  w.click("button", "feature-selected-edges");  // nothing selected: disabled
  EXPECT_TRUE(w.app.journal->done.empty());
  // The picks are written straight into the selection, without the mouse. The button's enabled
  // state comes from drawing, so frames are needed before the click can count.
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

// A loft's contour built from two segments that do not touch, clicked in the view: on a tablet the
// multiple-selection switch keeps the second in the first's contour, as Shift does at a desk.
TEST(FeatureDialog, TheTouchMultipleSelectionExtendsALoftContour) {
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    // One segment runs from x = 0 to 10 and the other from 30 to 40. The gap of 20 keeps them from
    // forming a chain, so only the switch can put them in one contour.
    sketch::Sketch lines = sketch::empty_sketch();
    sketch::add_line(lines, sketch::add_point(lines, 0, 0), sketch::add_point(lines, 10, 0));
    sketch::add_line(lines, sketch::add_point(lines, 30, 0), sketch::add_point(lines, 40, 0));
    doc::Part part = features::testing::part_of(
        {features::testing::sketch_feature(1, std::move(lines)),
         doc::Feature{doc::FeatureId{2}, "Loft2", false, fk::Loft{doc::LoftFeature{}}, std::nullopt}});
    Window w(std::move(part));
    // The target x = 20 is the middle of the 0 to 40 span, so both segments lie around the centre
    // of the view.
    w.app.viewport.camera.target = {20, 0, 0};
    w.app.viewport.camera.pitch = 0.5f;
    w.app.viewport.camera.distance = 120.0f;
    w.open(2);
    w.frames(2);
    ASSERT_TRUE(app::dialog_feature(w.app));
    // The switch can only be toggled, and it is kept outside the window, so it outlives each pass.
    // It is compared before being flipped here, and turned off again after the clicks.
    if (multi != app::touch_multi_select()) app::toggle_touch_multi_select();
    const render::ScreenRect screen{w.view.x0, w.view.y0, w.view.width(), w.view.height()};
    // 5 and 35 are the midpoints of the two segments. Each is projected to the screen with the
    // view's own camera, so the pointer lands on the line whatever the view's size.
    for (const float x : {5.0f, 35.0f}) {
      const render::Point2f at = render::project_point(w.app.viewport.camera, screen, {x, 0.0f, 0.0f});
      w.h.move({at[0], at[1]});
      w.frames(1);
      bool taken = false;
      w.h.frame([&](pennox::Ui&) { taken = dialog_view_click(w.app, w.view); });
      EXPECT_TRUE(taken) << x;
      // The first click edits the loft, so its rebuild is finished before the second click is
      // made.
      app::wait_for_rebuild(w.app);
    }
    if (app::touch_multi_select()) app::toggle_touch_multi_select();
    const auto& sections = std::get<fk::Loft>(w.feature(2).kind).value.sections;
    // With the switch on, both clicks land in one section holding two curves; off, they make two
    // sections of one curve each.
    ASSERT_EQ(sections.size(), multi ? 1u : 2u);
    EXPECT_EQ(std::get<doc::loft_section::Curves>(sections[0]).curves.size(), multi ? 2u : 1u);
  }
}

// A shell's open faces and walls listed with their crosses; the click mode is the dialog's and records
// nothing. A face deletion shows in red the faces its error names.
TEST(FeatureDialog, ShellAndFaceDeletionListTheirFacesEachWithItsCross) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  // Two open faces and one wall with its own 2.5 give both lists a row, so that removing from one
  // can be seen to leave the other alone.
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
  // The number in the button's name counts from 1: this takes out F2/start, the first open face,
  // and leaves F2/L0.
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

// The failure is made up rather than computed: a status naming F2/L1 is put in the evaluation, and
// the face row of that name alone must be marked.
TEST(FeatureDialog, AFaceDeletionShowsTheFacesItCannotRemoveInRed) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  const doc::FeatureId id =
      testing::add_feature(part, "Suppression1", fk::DeleteFace{doc::DeleteFaceFeature{{{"F2/L0", {}}, {"F2/L1", {}}}}});
  Window w(std::move(part));
  w.open(id.value);
  // The current evaluation is copied, extended and swapped in whole, so everything else the dialog
  // reads from it stays as the real rebuild left it.
  auto failed = std::make_shared<features::PartEvaluation>(*w.app.evaluation);
  failed->statuses.emplace_back(id, features::feature_status::Failed{"impossible de supprimer \u00abF2/L1\u00bb", {}});
  w.app.evaluation = failed;
  w.frames(4);
  const pennox::WidgetInfo* fine = w.h.widget("face-row", "F2/L0");
  const pennox::WidgetInfo* failing = w.h.widget("face-row", "F2/L1");
  // The mark is read from the row's selected flag, not from a colour. Both rows must exist before
  // either pointer is used.
  ASSERT_TRUE(fine && failing);
  EXPECT_FALSE(fine->selected);
  EXPECT_TRUE(failing->selected);
  // Rows count from 1, so this removes F2/L1, the failing face, and the other one must stay.
  w.click("button", "delete-face-remove:2");
  const auto& left = std::get<fk::DeleteFace>(w.feature(id.value).kind).value.faces;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "F2/L0");
}

}  // namespace
}  // namespace vx::gui::dialogs
