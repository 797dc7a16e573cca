// Press pull on the selection: a face its feature owns opens that feature, edges are filleted, a selected
// sketch is extruded; otherwise the tool makes its own feature.
#include <gtest/gtest.h>

#include <chrono>

#include "app/commands/app_command.hpp"
#include "app/commands/run_command.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/selection/selection.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "render/viewport.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;
namespace fk = doc::feature_kind;

struct Plate {
  AppState app;
  explicit Plate(doc::Part part) {
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    app = init_app_state(doc::Settings{}, std::move(d));
    wait_for_rebuild(app);
  }
  ~Plate() {
    wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
  }
  void pick_face(std::string_view name) {
    const features::BodyTopology* t = topology_of(app);
    ASSERT_TRUE(t);
    for (std::size_t i = 0; i < t->names.size(); ++i)
      if (t->names[i] == name) app.viewport.selection.picks.push_back(render::face_pick(static_cast<std::uint32_t>(i)));
    ASSERT_FALSE(app.viewport.selection.picks.empty()) << name;
  }
  void press_pull() { ASSERT_TRUE(run_app_command(app, app_command::Solid{doc::FeatureTool::PressPull})); }
  const doc::Part& part() const { return app.document->parts[0]; }
};

TEST(PressPull, TheEndFaceOfADistanceExtrusionOpensThatExtrusion) {
  Plate p(features::testing::plate());
  p.pick_face("F2/end");
  p.press_pull();
  EXPECT_EQ(p.app.selected_feature, doc::FeatureId{2});
  EXPECT_EQ(p.part().features.size(), 2u) << "nothing inserted";
  EXPECT_TRUE(p.app.journal->done.empty());
  EXPECT_TRUE(p.app.viewport.selection.picks.empty());
}

// Opening the owner leaves nothing of the selection behind: no picked point, no designated body.
TEST(PressPull, OpeningTheOwnerClearsThePickedPointsAndTheDesignatedBody) {
  Plate p(features::testing::plate());
  p.pick_face("F2/end");
  p.app.interaction->reference_picks.push_back(element_ref::Point{doc::point_ref::SketchPoint{doc::FeatureId{1}, 0}});
  p.app.body_selected = true;
  p.press_pull();
  EXPECT_EQ(p.app.selected_feature, doc::FeatureId{2});
  EXPECT_TRUE(p.app.viewport.selection.picks.empty());
  EXPECT_TRUE(p.app.interaction->reference_picks.empty());
  EXPECT_FALSE(p.app.body_selected);
}

TEST(PressPull, ASideFaceOfAnExtrusionGetsAPressPullOfItsOwn) {
  Plate p(features::testing::plate());
  const features::BodyTopology* t = topology_of(p.app);
  ASSERT_TRUE(t);
  for (std::size_t i = 0; i < t->names.size() && p.app.viewport.selection.picks.empty(); ++i)
    if (t->names[i] != "F2/end" && t->names[i] != "F2/start")
      p.app.viewport.selection.picks.push_back(render::face_pick(static_cast<std::uint32_t>(i)));
  ASSERT_FALSE(p.app.viewport.selection.picks.empty());
  p.press_pull();
  ASSERT_EQ(p.part().features.size(), 3u);
  EXPECT_EQ(std::get<fk::PressPull>(p.part().features[2].kind).value.faces.size(), 1u);
}

TEST(PressPull, EdgesAreFilletedAndASelectedSketchIsExtruded) {
  {
    Plate p(features::testing::plate());
    p.app.viewport.selection.picks = {render::edge_pick(0), render::edge_pick(1)};
    p.press_pull();
    ASSERT_EQ(p.part().features.size(), 3u);
    EXPECT_EQ(std::get<fk::Fillet>(p.part().features[2].kind).value.edges.size(), 2u);
  }
  {
    Plate p(features::testing::plate());
    p.app.selected_feature = doc::FeatureId{1};
    p.press_pull();
    ASSERT_EQ(p.part().features.size(), 3u);
    EXPECT_EQ(std::get<fk::Extrude>(p.part().features[2].kind).value.sketch, doc::FeatureId{1});
  }
}

}  // namespace
}  // namespace vx::app
