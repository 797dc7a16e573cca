// Clicks in the tree, the timeline and the view routed into the open feature dialog: the sketch of an
// extrusion started with nothing selected, construction features, base planes and axes, the up-to limit
// of an extrusion, the axis of a revolve from a sketch line, a plane clicked with a sketch selected that
// moves the sketch onto it, and the clicks that are not the dialog's.
#include <gtest/gtest.h>

#include <chrono>

#include "app/browser/browser_action.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/commands/new_sketch.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/profile_picking.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/workspace_texts.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/state/dialog_session.hpp"
#include "app/tests/open_dialog.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"
#include "render/viewport.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;
namespace fk = doc::feature_kind;
namespace ba = browser_action;

struct Finish {
  ~Finish() { EXPECT_TRUE(jobs::wait_for_threads(30s)); }
};

using test::open_new;
using test::part0;
using test::record_of;

void tree(AppState& app, BrowserAction action) { apply_browser_actions(app, std::vector<BrowserAction>{std::move(action)}); }

doc::Feature offset_plane(std::uint32_t id, double distance) {
  return doc::Feature{doc::FeatureId{id}, "Plan" + std::to_string(id), false,
                      fk::Construction{doc::Construction{
                          doc::construction::OffsetPlane{doc::plane_ref::Base{doc::BasePlane::XY}, distance}}},
                      std::nullopt};
}

doc::Feature edge_axis(std::uint32_t id) {
  return doc::Feature{doc::FeatureId{id}, "Axe" + std::to_string(id), false,
                      fk::Construction{doc::Construction{doc::construction::TwoPointsAxis{}}}, std::nullopt};
}

// A rectangle sketch, a plane 25 above XY and a later sketch; an extrusion started with nothing selected.
struct UnsetExtrusion {
  Finish finish;
  AppState app = test::state_of(part_of({sketch_feature(1, rectangle(0, 0, 40, 30)), offset_plane(2, 25)}));
  doc::FeatureId id = open_new(app, fk::Extrude{features::testing::extrusion(0, 10)});
  const doc::ExtrudeFeature& extrusion() { return record_of<fk::Extrude>(app, id); }
};

TEST(TreePicks, TheSketchClickedInTheTreeFillsTheOpenExtrusionWhichStaysOpen) {
  UnsetExtrusion t;
  ASSERT_EQ(t.extrusion().sketch, doc::FeatureId{});
  tree(t.app, ba::Select{doc::FeatureId{1}});
  EXPECT_EQ(t.extrusion().sketch, doc::FeatureId{1});
  EXPECT_EQ(t.app.selected_feature, t.id) << "the sketch is not selected: the extrusion's dialog stays";
  follow_selected_feature(t.app);
  EXPECT_EQ(dialog_feature(t.app), t.id);
  wait_for_rebuild(t.app);
  drop_empty_new_feature(t.app);
  EXPECT_TRUE(doc::find_feature(part0(t.app), t.id)) << "the extrusion makes a body now and is kept";
}

TEST(TreePicks, APlaneClickedInTheTreeIsTheExtrusionsLimitInOneMergedStep) {
  UnsetExtrusion t;
  tree(t.app, ba::Select{doc::FeatureId{1}});
  // With a sketch and a distance the dialog takes no picks: it is turned to "up to" first.
  doc::Feature f = *doc::find_feature(part0(t.app), t.id);
  std::get<fk::Extrude>(f.kind).value.limit = doc::extrude_limit::To{doc::plane_ref::Datum{doc::FeatureId{}}};
  commit_feature_edit(t.app, f, false);
  const std::size_t steps = t.app.journal->done.size();
  tree(t.app, ba::Select{doc::FeatureId{2}});
  EXPECT_EQ(t.extrusion().limit, doc::ExtrudeLimit{doc::extrude_limit::To{doc::plane_ref::Datum{doc::FeatureId{2}}}});
  EXPECT_EQ(t.app.selected_feature, t.id);
  tree(t.app, ba::ChoosePlane{doc::BasePlane::XZ});
  EXPECT_EQ(t.extrusion().limit, doc::ExtrudeLimit{doc::extrude_limit::To{doc::plane_ref::Base{doc::BasePlane::XZ}}});
  EXPECT_EQ(t.app.journal->done.size(), steps) << "the limit's picks merge into the step before";
  EXPECT_EQ(t.app.selected_feature, t.id);
  wait_for_rebuild(t.app);
}

TEST(TreePicks, WithoutADialogTakingPicksTheTreeSelectsAsBefore) {
  Finish finish;
  AppState app = test::state_of(part_of({sketch_feature(1, rectangle(0, 0, 40, 30)), extrude_feature(2, extrusion(1, 10)),
                                          sketch_feature(3, circle(5, 5, 2))}));
  app.selected_feature = doc::FeatureId{2};
  follow_selected_feature(app);
  // The extrusion has its sketch and a distance: a sketch clicked is the next thing to look at.
  tree(app, ba::Select{doc::FeatureId{3}});
  EXPECT_EQ(app.selected_feature, doc::FeatureId{3});
  EXPECT_EQ(record_of<fk::Extrude>(app, doc::FeatureId{2}).sketch, doc::FeatureId{1});
  tree(app, ba::ChooseAxis{doc::BaseAxis::X});
  EXPECT_EQ(app.selected_feature, doc::FeatureId{3}) << "an axis row selects nothing";
  wait_for_rebuild(app);
}

TEST(TreePicks, AFeatureAfterTheEditedOneIsNeverItsReference) {
  Finish finish;
  AppState app = test::state_of(part_of({sketch_feature(1, rectangle(0, 0, 40, 30))}));
  const doc::FeatureId id = open_new(app, fk::Extrude{extrusion(0, 10)});
  doc::Document d = *app.document;
  doc::Part& part = d.parts[0];
  part.features.push_back(sketch_feature(part.next_id, circle(0, 0, 3)));
  const doc::FeatureId later{part.next_id++};
  *app.document = d;
  EXPECT_FALSE(tree_feature_to_dialog(app, later));
  EXPECT_FALSE(tree_feature_to_dialog(app, id)) << "nor itself";
  EXPECT_TRUE(tree_feature_to_dialog(app, doc::FeatureId{1}));
  wait_for_rebuild(app);
}

TEST(TreePicks, BasePlanesAndAxesFillTheDraftsPlaneAndTheCoilsAxis) {
  Finish finish;
  AppState app = test::state_of(plate());
  doc::DraftFeature draft;
  draft.plane = doc::plane_ref::Datum{};
  draft.angle = 3.0;
  const doc::FeatureId d = open_new(app, fk::Draft{draft});
  tree(app, ba::ChoosePlane{doc::BasePlane::XY});
  EXPECT_EQ(record_of<fk::Draft>(app, d).plane, doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}});
  EXPECT_EQ(app.selected_feature, d);

  doc::CoilFeature coil;
  coil.axis = doc::axis_ref::Datum{};
  coil.turns = 5.0;
  const doc::FeatureId c = open_new(app, fk::Coil{coil});
  tree(app, ba::ChooseAxis{doc::BaseAxis::Z});
  EXPECT_EQ(record_of<fk::Coil>(app, c).axis, doc::AxisRef{doc::axis_ref::Base{doc::BaseAxis::Z}});
  EXPECT_EQ(app.selected_feature, c);
  wait_for_rebuild(app);
}

TEST(TreePicks, AConstructionFeatureStandsForWhatItConstructs) {
  Finish finish;
  doc::construction::CoordinateSystem cs;
  AppState app = test::state_of(part_of(
      {offset_plane(1, 5), edge_axis(2),
       doc::Feature{doc::FeatureId{3}, "Repere3", false, fk::Construction{doc::Construction{cs}}, std::nullopt},
       sketch_feature(4, circle(0, 0, 1))}));
  const struct {
    std::uint32_t id;
    PickedElement element;
  } cases[] = {
      {1, doc::PlaneRef{doc::plane_ref::Datum{doc::FeatureId{1}}}},
      {2, doc::AxisRef{doc::axis_ref::Datum{doc::FeatureId{2}}}},
      {3, doc::PointRef{doc::point_ref::Datum{doc::FeatureId{3}}}},
  };
  for (const auto& c : cases) {
    const std::vector<PickedElement> got = construction_ref(app, doc::FeatureId{c.id});
    ASSERT_EQ(got.size(), 1u) << c.id;
    EXPECT_EQ(got.front(), c.element) << c.id;
  }
  EXPECT_TRUE(construction_ref(app, doc::FeatureId{4}).empty()) << "a sketch is no construction";
  EXPECT_TRUE(construction_ref(app, doc::FeatureId{9}).empty());
  const std::vector<PickedElement> sketch = sketch_elements(app, doc::FeatureId{4});
  ASSERT_EQ(sketch.size(), 2u);
  EXPECT_EQ(sketch[0], (PickedElement{SketchPick{doc::FeatureId{4}, false}}));
  EXPECT_TRUE(std::holds_alternative<doc::PathRef>(sketch[1])) << "then its whole curve chain";
}

doc::SketchPlane on_base(doc::BasePlane p) { return doc::sketch_plane::Base{p, 0.0}; }

// A plane 25 above XY, a rectangle sketch on XY, an extrusion of it and a plane built after them.
struct SelectedSketch {
  Finish finish;
  AppState app = test::state_of(part_of({offset_plane(1, 25), sketch_feature(2, rectangle(0, 0, 40, 30)),
                                          extrude_feature(3, extrusion(2, 10)), offset_plane(4, 50)}));
  SelectedSketch() {
    app.selected_feature = doc::FeatureId{2};
    follow_selected_feature(app);
  }
  const doc::SketchPlane& plane() { return record_of<fk::Sketch>(app, doc::FeatureId{2}).plane; }
};

TEST(PlanePicks, ABasePlaneClickedMovesTheSelectedSketchOntoItAsOneUndoStep) {
  SelectedSketch t;
  const std::size_t steps = t.app.journal->done.size();
  ASSERT_TRUE(route_origin_plane_pick(t.app, 1));
  EXPECT_EQ(t.plane(), on_base(doc::BasePlane::XZ));
  ASSERT_EQ(t.app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(t.app.journal->done.back()), i18n::ui("Modifier Sketch2", "Edit Sketch2"));
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{2});
  EXPECT_TRUE(route_origin_plane_pick(t.app, 1));
  EXPECT_EQ(t.app.journal->done.size(), steps + 1) << "already there: nothing recorded";
  wait_for_rebuild(t.app);
  undo(t.app);
  EXPECT_EQ(t.plane(), on_base(doc::BasePlane::XY));
  EXPECT_EQ(t.app.journal->done.size(), steps);
  // The base plane's row in the tree chooses the plane of the next sketch: the selected one stays where
  // it is, unselected, and nothing is recorded.
  const std::size_t kept = t.app.journal->done.size();
  t.app.viewport.selection.picks = {render::face_pick(0)};
  tree(t.app, ba::ChoosePlane{doc::BasePlane::YZ});
  EXPECT_EQ(t.plane(), on_base(doc::BasePlane::XY));
  EXPECT_EQ(t.app.journal->done.size(), kept);
  EXPECT_EQ(t.app.commands.sketch_plane, doc::BasePlane::YZ);
  EXPECT_FALSE(t.app.selected_feature);
  EXPECT_TRUE(t.app.viewport.selection.picks.empty());
  wait_for_rebuild(t.app);
}

// A new sketch waiting for its plane opens on a base plane or a construction plane clicked in the tree,
// as on one clicked in the view: a plain selection waited for a second click. A construction axis is no
// plane: the wait goes on.
TEST(PlanePicks, ANewSketchWaitingForItsPlaneOpensOnAPlaneClickedInTheTree) {
  Finish finish;
  AppState app = test::state_of(part_of({sketch_feature(1, rectangle(0, 0, 40, 30)), offset_plane(2, 25.0),
                                          edge_axis(3)}));
  wait_for_rebuild(app);
  ASSERT_TRUE(app.evaluation);
  pick_sketch_plane(app);
  tree(app, ba::Select{doc::FeatureId{3}});
  EXPECT_TRUE(app.commands.plane_pick) << "an axis is no plane";
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  tree(app, ba::Select{doc::FeatureId{2}});
  EXPECT_FALSE(app.commands.plane_pick);
  ASSERT_EQ(app.edit_mode, EditMode::Sketch);
  ASSERT_TRUE(app.editing_feature);
  const auto* sketch = std::get_if<fk::Sketch>(&doc::find_feature(part0(app), *app.editing_feature)->kind);
  ASSERT_TRUE(sketch);
  EXPECT_EQ(sketch->value.plane, doc::SketchPlane{doc::sketch_plane::Datum{doc::FeatureId{2}}});
  close_sketch_edit(app, true);
  wait_for_rebuild(app);

  pick_sketch_plane(app);
  tree(app, ba::ChoosePlane{doc::BasePlane::YZ});
  EXPECT_FALSE(app.commands.plane_pick);
  ASSERT_EQ(app.edit_mode, EditMode::Sketch);
  const auto* on_yz = std::get_if<fk::Sketch>(&doc::find_feature(part0(app), *app.editing_feature)->kind);
  ASSERT_TRUE(on_yz);
  EXPECT_EQ(on_yz->value.plane, doc::SketchPlane{doc::sketch_plane::Base{doc::BasePlane::YZ}});
  close_sketch_edit(app, true);
  wait_for_rebuild(app);

  // With no plane awaited, a click on a base plane row only chooses it.
  tree(app, ba::ChoosePlane{doc::BasePlane::XZ});
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  EXPECT_EQ(app.commands.sketch_plane, doc::BasePlane::XZ);
}

// The section tool waiting for its plane takes a construction plane of the tree, never an axis.
TEST(PlanePicks, TheSectionTakesAConstructionPlaneOfTheTreeAndNoAxis) {
  Finish finish;
  AppState app = test::state_of(part_of({sketch_feature(1, rectangle(0, 0, 40, 30)), offset_plane(2, 25.0),
                                          edge_axis(3)}));
  wait_for_rebuild(app);
  app.commands.plane_pick = app.commands.plane_pick_for_section = true;
  app.section.plane = doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}};
  tree(app, ba::Select{doc::FeatureId{3}});
  EXPECT_EQ(app.section.plane, (doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}})) << "an axis is no plane";
  tree(app, ba::Select{doc::FeatureId{2}});
  EXPECT_EQ(app.section.plane, (doc::PlaneRef{doc::plane_ref::Datum{doc::FeatureId{2}}}));
  wait_for_rebuild(app);
}

// An open Unstitch takes the body clicked in the tree as the one it splits.
TEST(TreePicks, AnOpenUnstitchTakesTheBodyClickedInTheTree) {
  Finish finish;
  AppState app = test::state_of(plate());
  wait_for_rebuild(app);
  ASSERT_TRUE(app.evaluation && !app.evaluation->bodies.empty());
  const doc::BodyId body = app.evaluation->bodies.at(0).id;
  const doc::FeatureId id = open_new(app, fk::Surface{doc::SurfaceOp{doc::surface_op::UnstitchSurfaces{}}});
  const std::size_t steps = app.journal->done.size();
  tree(app, ba::SelectSolid{body});
  const doc::Feature& f = *doc::find_feature(part0(app), id);
  EXPECT_TRUE(std::holds_alternative<doc::surface_op::Unstitch>(std::get<fk::Surface>(f.kind).value));
  EXPECT_EQ(f.body, body);
  EXPECT_EQ(app.journal->done.size(), steps + 1) << "the dialog's first change, a step of its own";
  EXPECT_EQ(app.selected_feature, id) << "the dialog stays";
  wait_for_rebuild(app);
}

TEST(PlanePicks, ADatumBeforeTheSketchCarriesItOneAfterItDoesNot) {
  SelectedSketch t;
  const std::size_t steps = t.app.journal->done.size();
  EXPECT_FALSE(route_datum_pick(t.app, doc::FeatureId{4}));
  EXPECT_EQ(t.plane(), on_base(doc::BasePlane::XY));
  ASSERT_TRUE(route_datum_pick(t.app, doc::FeatureId{1}));
  EXPECT_EQ(t.plane(), doc::SketchPlane{doc::sketch_plane::Datum{doc::FeatureId{1}}});
  EXPECT_EQ(t.app.journal->done.size(), steps + 1);
  wait_for_rebuild(t.app);
}

TEST(PlanePicks, OnlyASketchIsReplannedAndNeverWhileADialogWaits) {
  SelectedSketch t;
  t.app.selected_feature = doc::FeatureId{3};
  const std::size_t steps = t.app.journal->done.size();
  EXPECT_FALSE(apply_plane_to_selected(t.app, doc::plane_ref::Base{doc::BasePlane::XZ}));
  t.app.selected_feature.reset();
  EXPECT_FALSE(route_origin_plane_pick(t.app, 1));
  EXPECT_FALSE(route_origin_plane_pick(t.app, 3)) << "no such plane";
  EXPECT_EQ(t.app.journal->done.size(), steps);
  wait_for_rebuild(t.app);

  // A draft waiting for its neutral plane takes the base plane; the sketch stays where it is.
  doc::DraftFeature draft;
  draft.plane = doc::plane_ref::Datum{};
  draft.angle = 3.0;
  const doc::FeatureId d = open_new(t.app, fk::Draft{draft});
  ASSERT_TRUE(route_origin_plane_pick(t.app, 1));
  EXPECT_EQ(record_of<fk::Draft>(t.app, d).plane, doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}});
  EXPECT_EQ(t.plane(), on_base(doc::BasePlane::XY));
  wait_for_rebuild(t.app);
}

// A 20 × 20 square whose bottom side lies on the sketch's X axis, 10 to 30 from the origin, and a
// diagonal line; a revolve of it about the sketch's Y axis, its dialog open.
struct OpenRevolve {
  Finish finish;
  sketch::Sketch sketch = [] {
    sketch::Sketch s = sketch::empty_sketch();
    sketch::add_rectangle(s, 10, 0, 20, 20);
    sketch::add_line(s, sketch::add_point(s, 40, 0), sketch::add_point(s, 50, 10));
    return s;
  }();
  AppState app = test::state_of(part_of({sketch_feature(1, sketch)}));
  doc::FeatureId id = [this] {
    doc::RevolveFeature r;
    r.sketch = doc::FeatureId{1};
    r.axis = doc::revolve_axis::SketchY{};
    r.angle = 360.0;
    return open_new(app, fk::Revolve{r});
  }();
  const doc::RevolveFeature& revolve() { return record_of<fk::Revolve>(app, id); }
  // The sketch's line whose end points are the given ones.
  std::string line_at(double ax, double ay, double bx, double by) {
    for (std::size_t i = 0; i < sketch.lines.size(); ++i) {
      const auto& p = sketch.points[sketch.lines[i].a.index].pos;
      const auto& q = sketch.points[sketch.lines[i].b.index].pos;
      if ((p.x == ax && p.y == ay && q.x == bx && q.y == by) || (p.x == bx && p.y == by && q.x == ax && q.y == ay))
        return "L" + std::to_string(i);
    }
    ADD_FAILURE() << "no such line";
    return {};
  }
  bool pick_line(const std::string& key, std::uint32_t sketch_id = 1) {
    app.interaction->reference_picks = {element_ref::Axis{doc::axis_ref::SketchLine{doc::FeatureId{sketch_id}, key}}};
    return feed_reference_picks(app);
  }
};

TEST(ViewPicks, ASketchLineAlongAnAxisOfTheSketchIsTheRevolvesAxis) {
  OpenRevolve t;
  ASSERT_TRUE(t.pick_line(t.line_at(10, 0, 30, 0)));
  EXPECT_EQ(t.revolve().axis, doc::RevolveAxis{doc::revolve_axis::SketchX{}});
  EXPECT_EQ(t.revolve().sketch, doc::FeatureId{1});
  EXPECT_TRUE(t.app.interaction->reference_picks.empty()) << "the pick is used up";
  // A line off both axes is no axis a revolve can hold: the axis stays.
  (void)t.pick_line(t.line_at(40, 0, 50, 10));
  EXPECT_EQ(t.revolve().axis, doc::RevolveAxis{doc::revolve_axis::SketchX{}});
  // The base axes that are the sketch's own, and a construction axis.
  const PickedElement y = doc::AxisRef{doc::axis_ref::Base{doc::BaseAxis::Y}};
  ASSERT_TRUE(feed_pick_to_dialog(t.app, {&y, 1}));
  EXPECT_EQ(t.revolve().axis, doc::RevolveAxis{doc::revolve_axis::SketchY{}});
  wait_for_rebuild(t.app);
}

TEST(ViewPicks, ASketchElementStandsForItselfThenItsSketch) {
  OpenRevolve t;
  const std::string side = t.line_at(10, 0, 30, 0);
  const std::vector<PickedElement> line =
      sketch_element_picks(t.app, element_ref::Axis{doc::axis_ref::SketchLine{doc::FeatureId{1}, side}});
  ASSERT_GE(line.size(), 3u);
  EXPECT_EQ(line[0], (PickedElement{doc::AxisRef{doc::axis_ref::SketchLine{doc::FeatureId{1}, side}}}));
  EXPECT_EQ(line[1], (PickedElement{doc::PathRef{doc::path_ref::Sketch{doc::FeatureId{1}, {side}}}}));
  EXPECT_EQ(line[2], (PickedElement{SketchPick{doc::FeatureId{1}, false}}));
  const doc::PointRef corner = doc::point_ref::SketchPoint{doc::FeatureId{1}, 3};
  const std::vector<PickedElement> point = sketch_element_picks(t.app, element_ref::Point{corner});
  ASSERT_GE(point.size(), 2u);
  EXPECT_EQ(point[0], PickedElement{corner});
  EXPECT_EQ(point[1], (PickedElement{SketchPick{doc::FeatureId{1}, false}}));
  const doc::PointRef vertex = doc::point_ref::Origin{};
  EXPECT_EQ(sketch_element_picks(t.app, element_ref::Point{vertex}).size(), 1u) << "a model point has no sketch";
}

// The extrusion started with nothing selected, seen from above: a click inside the rectangle, or on its
// side, gives it its sketch; a click beside it takes nothing.
TEST(ViewPicks, AClickInsideOrOnTheProfileGivesTheWaitingExtrusionItsSketch) {
  for (const bool on_side : {false, true}) {
    UnsetExtrusion t;
    const render::ScreenRect rect{0, 0, 800, 600};
    t.app.viewport.camera.target = {20, 15, 0};
    t.app.viewport.camera.pitch = 1.5f;
    t.app.viewport.camera.distance = 200.0f;
    const auto at = [&](float x, float y) { return render::project_point(t.app.viewport.camera, rect, {x, y, 0.0f}); };
    const render::Point2f beside = at(-20, 15);
    EXPECT_FALSE(profile_choice_click(t.app, rect, beside[0], beside[1], false, false));
    EXPECT_EQ(t.extrusion().sketch, doc::FeatureId{});
    const render::Point2f p = on_side ? at(40, 15) : at(20, 15);
    EXPECT_TRUE(profile_choice_click(t.app, rect, p[0], p[1], false, false)) << on_side;
    EXPECT_EQ(t.extrusion().sketch, doc::FeatureId{1}) << on_side;
    EXPECT_TRUE(t.extrusion().profiles.empty()) << "the whole sketch";
    wait_for_rebuild(t.app);
  }
}

TEST(PartViewTitle, TheInspectTabNamesItself) {
  Finish finish;
  AppState app = test::state_of(plate());
  i18n::set_english(false);
  EXPECT_EQ(part_view_title(app), "Piece \u00b7 Solide");
  app.inspect_workspace = true;
  EXPECT_EQ(part_view_title(app), "Piece \u00b7 Inspecter");
  app.render_workspace = true;
  EXPECT_EQ(part_view_title(app), "Piece \u00b7 Solide");
  app.render_workspace = false;
  app.inspect_workspace = false;
  app.part_workspace_tab = PartWorkspaceTab::Surface;
  EXPECT_EQ(part_view_title(app), "Piece \u00b7 Surface");
  i18n::set_english(true);
  app.part_workspace_tab = PartWorkspaceTab::Solid;
  app.inspect_workspace = true;
  EXPECT_EQ(part_view_title(app), "Part \u00b7 Inspect");
  i18n::set_english(false);
}

}  // namespace
}  // namespace vx::app
