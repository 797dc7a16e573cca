// The frame that measured coordinates are given in, drawn over the part view while the inspect pane or the
// measure tool is open: a coordinate system chosen as that frame shows its triad, lit, with its name.
#include <gtest/gtest.h>

#include <chrono>
#include <numbers>
#include <string>

#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/interaction/part_view_measures.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "tessellate/model_pick.hpp"

namespace vx::gui::interaction {
namespace {

using namespace std::chrono_literals;
namespace fk = doc::feature_kind;
namespace dc = doc::construction;

struct View {
  pennox::Harness h{{900.0f, 700.0f}};
  app::AppState app;
  View() {
    doc::Part part = features::testing::plate();
    const auto add = [&](std::string name, doc::Construction c) {
      const doc::FeatureId id{part.next_id++};
      part.features.push_back(doc::Feature{id, std::move(name), false, fk::Construction{std::move(c)}, std::nullopt});
      return id;
    };
    const doc::FeatureId point = add("Point1", dc::CoordinatesPoint{10, 5, 10});
    frame = add("Repere1", dc::CoordinateSystem{doc::point_ref::Datum{point}, {}, {}, {}, {}, {}, {}});
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    app = app::init_app_state(doc::Settings{}, std::move(d));
    app::request_rebuild(app);
    app::wait_for_rebuild(app);
    // A face measured: the triad stands beside a measure, never alone.
    app.viewport.selection.picks = {tessellate::ModelPick{tessellate::kFacePick, 0}};
    app.viewport.camera.target = {20, 15, 5};
    app.viewport.camera.distance = 150.0f;
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  }
  ~View() {
    app::wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
  }
  // The texts painted over the view in `accent` and in any colour.
  std::pair<int, int> named(std::string_view text) {
    h.frames(2, [&](pennox::Ui& root) {
      const BeforeViewClick before = before_view_click(app);
      after_part_view(app, root, before, pennox::Rect{0, 0, 900, 700}, false);
    });
    int lit = 0, any = 0;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      if (s.text == text) {
        ++any;
        lit += s.color == theme::active_palette().accent() ? 1 : 0;
      }
    return {lit, any};
  }
  doc::FeatureId frame{};
};

TEST(MeasureFrame, AChosenCoordinateSystemIsDrawnLitWhileTheInspectPaneIsOpen) {
  View v;
  v.app.inspect_workspace = true;
  EXPECT_EQ(v.named("Repere1").second, 0) << "the part origin: no triad of its own";
  v.app.interaction->point_pick = app::point_target_key::Datum{v.frame};
  EXPECT_EQ(v.named("Repere1"), std::make_pair(1, 1));
  EXPECT_GE(v.named("Z").second, 1);
  v.app.inspect_workspace = false;
  EXPECT_EQ(v.named("Repere1").second, 0) << "neither the pane nor the tool open";
  v.app.inspect_workspace = true;
  v.app.viewport.selection.picks.clear();
  EXPECT_EQ(v.named("Repere1").second, 0) << "nothing measured";
  EXPECT_EQ(v.named("Z").second, 0) << "nothing measured";
}

// The triad is the Inspect tab's: the measure tool alone does not draw it, and the overlay switched off
// hides it with the rest of the measure.
TEST(MeasureFrame, TheTriadNeedsTheInspectTabAndTheOverlayShown) {
  View v;
  v.app.interaction->point_pick = app::point_target_key::Datum{v.frame};
  v.app.inspect_workspace = false;
  v.app.commands.measure_mode = true;
  // (The tool's own window names the frame in its rows: the triad's lit label is what must be missing.)
  EXPECT_EQ(v.named("Repere1").first, 0) << "the measure tool open, not the Inspect tab";
  EXPECT_EQ(v.named("Z").second, 0) << "no triad's axis names";
  v.app.commands.measure_mode = false;
  v.app.inspect_workspace = true;
  v.app.interaction->measure_overlay_shown = false;
  EXPECT_EQ(v.named("Repere1").second, 0) << "the overlay switched off";
  v.app.interaction->measure_overlay_shown = true;
  EXPECT_EQ(v.named("Repere1"), std::make_pair(1, 1));
}

}  // namespace
}  // namespace vx::gui::interaction
