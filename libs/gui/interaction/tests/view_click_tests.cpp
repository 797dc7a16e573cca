// A click in the part view reaching the open dialog after the view's own pick: with the touch bar's
// multi-select on, as with Ctrl held, a tap toggles the face it lands on in the dialog's list alone.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/dialogs/dialog_feed.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/open_dialog.hpp"
#include "app/touch/touch_bar.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "gui/interaction/part_view_measures.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "render/viewport.hpp"
#include "render/widget_input.hpp"

namespace vx::gui::interaction {
namespace {

using namespace std::chrono_literals;
namespace fk = doc::feature_kind;

// The touch bar's multi-select switched on for the scope; it is the program's, not the state's.
struct MultiSelectOn {
  MultiSelectOn() {
    if (!app::touch_multi_select()) app::toggle_touch_multi_select();
  }
  ~MultiSelectOn() {
    if (app::touch_multi_select()) app::toggle_touch_multi_select();
  }
};

TEST(PartViewClick, ATapWithMultiSelectOnAFaceSelectedWithAnotherTogglesItAloneInTheDialog) {
  pennox::Harness h{{900.0f, 700.0f}};
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();
  app::AppState app = app::init_app_state(doc::Settings{}, std::move(d));
  app::request_rebuild(app);
  app::wait_for_rebuild(app);
  const features::BodyTopology& model = app.evaluation->snapshot->topology;
  const doc::FaceRef listed = *features::face_ref_of(model, 0);
  doc::DraftFeature draft;
  draft.plane = doc::plane_ref::Base{doc::BasePlane::XY};
  draft.angle = 3.0;
  draft.faces = {listed};
  const std::vector<tessellate::ModelPick> selected{render::face_pick(0), render::face_pick(1)};
  app.viewport.selection.picks = selected;
  const doc::FeatureId id = app::test::open_new(app, fk::Draft{draft});
  MultiSelectOn multi;
  // In a corner of the view, clear of the model and its handles: only the view's own pick stands there.
  h.move({6.0f, 6.0f});
  h.frame([&](pennox::Ui& root) {
    const BeforeViewClick before = before_view_click(app);
    // The view's toggle under the tap: the listed face leaves the selection.
    render::select_pick(app.viewport.selection, render::face_pick(0), app::touch_multi_select());
    after_part_view(app, root, before, pennox::Rect{0, 0, 900, 700}, true);
    app::feed_selection_changes(app);
  });
  EXPECT_TRUE(app::test::record_of<fk::Draft>(app, id).faces.empty())
      << "the tapped face leaves; the other selected face stays out";
  EXPECT_TRUE(app.viewport.selection.picks.empty());
  app::wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

}  // namespace
}  // namespace vx::gui::interaction
