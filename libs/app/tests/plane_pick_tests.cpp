// Picking a plane in the part view for the section or a new sketch: what the view ray meets first among
// a planar face, the base planes' squares and the shown construction planes, and what a click then does.
#include <gtest/gtest.h>

#include <variant>

#include "app/commands/new_sketch.hpp"
#include "app/commands/section_command.hpp"
#include "app/interaction/hover_targets.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/plate_and_plane.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
const render::ScreenRect kView{0, 0, 800, 600};

// The 40 × 30 × 10 plate and, as feature 3, a construction plane 20 above XY, seen almost from above.
struct PlateAndPlane {
  AppState app = test::plate_and_plane();
  PlateAndPlane() {
    app.viewport.camera.target = {20, 15, 5};
    app.viewport.camera.pitch = 1.5f;
  }
  ScreenPoint at(double x, double y, double z) const {
    return *render::visible_point(app.viewport.camera, kView, {float(x), float(y), float(z)});
  }
  std::optional<PlaneChoice> under(double x, double y, double z) const { return plane_under_pointer(app, kView, at(x, y, z)); }
};

TEST(PlanePick, TheNearestAlongTheRayWins) {
  PlateAndPlane p;
  ASSERT_TRUE(p.app.viewport.mesh);
  // The construction plane lies above the top face: it is met first.
  EXPECT_EQ(p.under(20, 15, 20), (std::optional<PlaneChoice>{plane_choice::Construction{doc::FeatureId{3}}}));
  p.app.tree_view->toggled.insert({0, 3});  // hidden in the tree
  const auto top = p.under(20, 15, 10);
  ASSERT_TRUE(top && std::holds_alternative<plane_choice::Face>(*top));
  // Beside the plate at the origin: XY inside its small square; the edge-on XZ and YZ are not met.
  EXPECT_EQ(p.under(-3, -3, 0), (std::optional<PlaneChoice>{plane_choice::Base{0}}));
  // Far from the origin and off the model: nothing.
  EXPECT_FALSE(p.under(-30, -30, 0));
  // A base plane hidden in the tree is passed over.
  p.app.tree_view->planes.push_back(doc::BasePlane::XY);
  EXPECT_FALSE(p.under(-3, -3, 0));
  EXPECT_FALSE(plane_under_pointer(p.app, kView, {std::nanf(""), 3}));
}

TEST(PlanePick, AClickChoosesTheSectionPlaneOrTheNewSketchsPlane) {
  {
    PlateAndPlane p;
    section_command(p.app);  // nothing selected: XZ while a plane is awaited
    ASSERT_TRUE(p.app.commands.plane_pick);
    EXPECT_FALSE(plane_pick_click(p.app, kView, p.at(-30, -30, 0)));  // nothing there: still waiting
    EXPECT_TRUE(p.app.commands.plane_pick);
    EXPECT_TRUE(plane_pick_click(p.app, kView, p.at(20, 15, 20)));
    EXPECT_EQ(p.app.section.plane, (std::optional<doc::PlaneRef>{doc::plane_ref::Datum{doc::FeatureId{3}}}));
    EXPECT_FALSE(p.app.commands.plane_pick || p.app.commands.plane_pick_for_section);
    EXPECT_TRUE(p.app.viewport.selection.picks.empty());
  }
  {
    PlateAndPlane p;
    p.app.tree_view->toggled.insert({0, 3});  // it would be met first on the way down to the origin
    pick_sketch_plane(p.app);
    ASSERT_TRUE(plane_pick_click(p.app, kView, p.at(-3, -3, 0)));
    EXPECT_FALSE(p.app.commands.plane_pick);
    const doc::Feature& made = p.app.document->parts[0].features.back();
    const auto* sketch = std::get_if<doc::feature_kind::Sketch>(&made.kind);
    ASSERT_TRUE(sketch);
    const auto* base = std::get_if<doc::sketch_plane::Base>(&sketch->value.plane);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->plane, doc::BasePlane::XY);
  }
  {
    PlateAndPlane p;
    p.app.tree_view->toggled.insert({0, 3});
    pick_sketch_plane(p.app);
    ASSERT_TRUE(plane_pick_click(p.app, kView, p.at(20, 15, 10)));  // the top face
    const auto* sketch = std::get_if<doc::feature_kind::Sketch>(&p.app.document->parts[0].features.back().kind);
    ASSERT_TRUE(sketch);
    EXPECT_TRUE(std::holds_alternative<doc::sketch_plane::Face>(sketch->value.plane));
  }
  // Not waiting for a plane: the click is not taken.
  PlateAndPlane p;
  EXPECT_FALSE(plane_pick_click(p.app, kView, p.at(20, 15, 20)));
}

TEST(PlanePick, WhileWaitingTheBaseOrConstructionPlaneUnderThePointerIsLit) {
  PlateAndPlane p;
  pick_sketch_plane(p.app);
  update_hover(p.app, kView, p.at(20, 15, 20));
  EXPECT_EQ(p.app.interaction->hover_target, (HoverTarget{hover_target::Construction{doc::FeatureId{3}}}));
  p.app.tree_view->toggled.insert({0, 3});
  update_hover(p.app, kView, p.at(-3, -3, 0));
  EXPECT_EQ(p.app.interaction->hover_target, (HoverTarget{hover_target::BasePlane{0}}));
  update_hover(p.app, kView, p.at(20, 15, 10));  // a face: the view's own pick shows it
  EXPECT_EQ(p.app.interaction->hover_target, (HoverTarget{std::monostate{}}));
}

}  // namespace
}  // namespace vx::app
