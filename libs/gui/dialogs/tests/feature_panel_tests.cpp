// The floating feature window in the toolkit's harness: where it floats over the part view, the
// extrusion's rows writing one step each, the fillet's edges taken from the selection, discard and OK.
#include <gtest/gtest.h>

#include <chrono>

#include "app/dialogs/dialog_session.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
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

TEST(FeatureWindow, FloatsUnderTheViewsTopBandOrBesideTheCube) {
  i18n::LanguageScope french(false);
  Window w(features::testing::plate());
  w.frames(2);
  EXPECT_FALSE(w.h.widget("window", "feature-properties")) << "no dialog open";
  w.open(2);
  w.frames(4);
  const pennox::WidgetInfo* window = w.h.widget("window", "feature-properties");
  ASSERT_TRUE(window);
  EXPECT_FLOAT_EQ(window->rect.x0, 1012 - 12 - 300);
  EXPECT_FLOAT_EQ(window->rect.y0, 174 + 118);
  EXPECT_FLOAT_EQ(window->rect.width(), 300);

  w.view = {272, 174, 1012, 474};  // 300 high: no room under the band
  w.frames(4);
  window = w.h.widget("window", "feature-properties");
  ASSERT_TRUE(window);
  EXPECT_FLOAT_EQ(window->rect.x0, 1012 - 146 - 300);
  EXPECT_FLOAT_EQ(window->rect.y0, 174 + 10);
}

TEST(FeatureWindow, TheExtrusionsSideIsOneStepAndDiscardTakesItBack) {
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
  EXPECT_FALSE(w.h.widget("window", "feature-properties"));
}

TEST(FeatureWindow, AFilletTakesTheSelectedEdgesAndOkKeepsThem) {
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

}  // namespace
}  // namespace vx::gui::dialogs
