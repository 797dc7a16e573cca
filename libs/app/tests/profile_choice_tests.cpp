// The profile choice of a feature: its slots, the two click rules, the chain walk over curve ends, and
// clicks in the part view choosing closed profiles and curves of the open dialog's sketches.
#include <gtest/gtest.h>

#include "app/dialogs/dialog_session.hpp"
#include "app/state/dialog_session.hpp"
#include "app/dialogs/point_placement.hpp"
#include "app/dialogs/profile_choice.hpp"
#include "app/dialogs/profile_picking.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/evaluate.hpp"
#include "features/regions.hpp"
#include "features/tests/fixtures.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
namespace fk = doc::feature_kind;
using Keys = std::vector<std::string>;

// Each row is one click: the keys chosen before it, the keys under the pointer, and the choice
// expected after it. An empty choice means the whole sketch, which is why the first row ends with
// no keys. Comparison is by order too: {L1, L0} clicked with {L0, L1} counts as a different choice
// and is replaced, not cleared.
TEST(ApplyCurvePick, TheClickRules) {
  struct Case {
    const char* name;
    Keys choice;
    Keys picked;
    bool add;
    // Set in the double click rows. It outranks add: {L5} with {L0, L1} picked becomes {L0, L1},
    // where add alone would have appended to L5.
    bool replace;
    Keys expected;
  };
  const std::vector<Case> cases{
      {"a plain click on the only chosen curve gives the whole sketch", {"L0"}, {"L0"}, false, false, {}},
      {"a plain click on another curve takes it alone", {"L0", "L1"}, {"L2"}, false, false, {"L2"}},
      {"added to nothing: the only one", {}, {"L1"}, true, false, {"L1"}},
      {"added: appended", {"L0"}, {"L1"}, true, false, {"L0", "L1"}},
      {"added again: removed, the others kept in order", {"L0", "L1", "A2"}, {"L1"}, true, false, {"L0", "A2"}},
      {"a chain partly chosen: the new ones appended", {"L1"}, {"L0", "L1", "L2"}, true, false, {"L1", "L0", "L2"}},
      {"a double click with add replaces", {"L5"}, {"L0", "L1"}, true, true, {"L0", "L1"}},
      {"a double click on the current choice keeps it", {"L0", "L1"}, {"L0", "L1"}, false, true, {"L0", "L1"}},
      {"the same keys in another order replace", {"L1", "L0"}, {"L0", "L1"}, false, false, {"L0", "L1"}},
  };
  for (const Case& c : cases) {
    // The pick edits its argument in place, so each row works on a copy of its const choice.
    Keys choice = c.choice;
    apply_curve_pick(choice, c.picked, c.add, c.replace);
    EXPECT_EQ(choice, c.expected) << c.name;
  }
}

// Circles of radius 10, 5 and 2 about one centre: a ring around a hole, and an island in the hole.
std::vector<features::ProfileRegion> nested_circles() {
  sketch::Sketch s = sketch::empty_sketch();
  // Each circle gets its own centre point, all three at the origin. The loops alternate between
  // material and hole going inwards, so three circles make two regions: the ring from radius 5 to
  // 10 and the disc of radius 2.
  for (double r : {10.0, 5.0, 2.0}) sketch::add_circle(s, sketch::add_point(s, 0, 0), r);
  auto regions = features::closed_regions(s, features::SketchFrame{}, true);
  // A fatal ASSERT needs a function returning void, so a failure is only recorded here and an
  // empty list returned; the caller's check on the region count then stops the test.
  EXPECT_TRUE(regions);
  return regions ? regions->regions : std::vector<features::ProfileRegion>{};
}

TEST(ToggleClosedProfile, TwoClicksInAProfileChooseItThenLeaveItAndHolesBelongToTheirIsland) {
  const std::vector<features::ProfileRegion> regions = nested_circles();
  ASSERT_EQ(regions.size(), 2u);
  // The pointer returned leads into the regions vector, which must stay unchanged while ring and
  // island are in use. A point in no region gives null.
  const auto holding = [&](doc::Vec2 p) -> const features::ProfileRegion* {
    for (const auto& r : regions)
      if (region_holds(r, p)) return &r;
    return nullptr;
  };
  // Distances from the centre decide: 7 lies between 5 and 10, in the ring; 1 is below 2, in the
  // island; 3.5 lies between 2 and 5, in the hole.
  const features::ProfileRegion* ring = holding({7, 0});
  const features::ProfileRegion* island = holding({0, 1});
  ASSERT_TRUE(ring && island);
  EXPECT_NE(ring, island);
  EXPECT_FALSE(holding({3.5, 0})) << "the hole between them is no profile";

  std::vector<doc::Vec2> choice;
  // A chosen profile is kept as a point inside it, the place of the click, and not as an index or
  // a key.
  toggle_closed_profile(choice, *ring, {7, 0});
  EXPECT_EQ(choice, (std::vector<doc::Vec2>{{7, 0}}));
  toggle_closed_profile(choice, *island, {0, 1});  // the island is its own profile: the ring stays
  EXPECT_EQ(choice.size(), 2u);
  choice.push_back({-8, 0});  // a second seed in the ring
  // The choice is now (7, 0), (0, 1), (-8, 0). The click at (0, 8) matches none of these points,
  // but the first and last lie in the ring with it, so both go and only the island's seed is left.
  toggle_closed_profile(choice, *ring, {0, 8});
  EXPECT_EQ(choice, (std::vector<doc::Vec2>{{0, 1}})) << "every seed of the ring goes in one click";
}

TEST(ProfileSlots, EachKindsFieldsInOrderAndTheirConditions) {
  doc::SweepFeature sweep;
  sweep.profile = doc::FeatureId{1};
  sweep.path = doc::FeatureId{2};
  doc::FeatureKind kind = fk::Sweep{sweep};
  // The slots hold pointers into this kind, so it must outlive them and keep its sweep
  // alternative. That link is what lets the dialog code edit different feature kinds through one
  // list.
  std::vector<ProfileSlot> slots = profile_slots(kind);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0].kind, ProfileSlotKind::ClosedProfiles);
  EXPECT_EQ(slots[1].kind, ProfileSlotKind::CurveKeys);
  slots[1].keys->push_back("L3");  // written into the record itself
  EXPECT_EQ(std::get<fk::Sweep>(kind).value.path_curves, Keys{"L3"});
  // Sketch ids come in slot order, the profile's before the path's.
  EXPECT_EQ(profile_slot_sketches(kind), (std::vector<doc::FeatureId>{doc::FeatureId{1}, doc::FeatureId{2}}));

  doc::SplitFeature split;
  split.sketch = doc::FeatureId{4};
  EXPECT_TRUE(profile_slot_sketches(fk::Split{split}).empty()) << "not by sketch";
  // The same sketch id was set before this flag, and only the flag makes it count: a split that
  // does not use its sketch offers none for picking.
  split.by_sketch = true;
  EXPECT_EQ(profile_slot_sketches(fk::Split{split}), std::vector<doc::FeatureId>{doc::FeatureId{4}});

  doc::PatternFeature pattern;
  // Id 0 stands for a sketch not chosen yet and is left out, so callers do not receive an id that
  // names no feature.
  pattern.path = doc::path_ref::Sketch{doc::FeatureId{0}, {}};
  EXPECT_TRUE(profile_slot_sketches(fk::Pattern{pattern}).empty()) << "no sketch yet";
  pattern.path = doc::path_ref::Sketch{doc::FeatureId{6}, {}};
  EXPECT_EQ(profile_slot_sketches(fk::Pattern{pattern}), std::vector<doc::FeatureId>{doc::FeatureId{6}});
  EXPECT_TRUE(profile_slot_sketches(fk::Loft{}).empty());
}

CurveEnds ends(const char* key, features::Point3 a, features::Point3 b) { return {key, a, b}; }

TEST(CurveChain, TheWalkPassesOnlyEndsSharedByTwoCurves) {
  // A closed square: every side.
  const std::vector<CurveEnds> square{ends("L0", {0, 0, 0}, {1, 0, 0}), ends("L1", {1, 0, 0}, {1, 1, 0}),
                                      ends("L2", {1, 1, 0}, {0, 1, 0}), ends("L3", {0, 1, 0}, {0, 0, 0})};
  // The walk starts at index 2, yet the result is in ascending index order, not in the order the
  // sides were met.
  EXPECT_EQ(walk_curve_chain(square, 2), (std::vector<std::size_t>{0, 1, 2, 3}));
  // L0 meets L1 and L2 at (1, 0): the walk stops there and goes on from L0's other end only.
  const std::vector<CurveEnds> branch{ends("L0", {0, 0, 0}, {1, 0, 0}), ends("L1", {1, 0, 0}, {2, 0, 0}),
                                      ends("L2", {1, 0, 0}, {1, 1, 0}), ends("L3", {-1, 0, 0}, {0, 0, 0})};
  // Three ends meet at (1, 0), so neither L1 nor L2 is taken. At (0, 0) only L0 and L3 meet, so L3
  // joins; its far end at (-1, 0) is free and the walk ends there.
  EXPECT_EQ(walk_curve_chain(branch, 0), (std::vector<std::size_t>{0, 3}));
  // Ends are matched within a tolerance: a point 0.00005 away from (1, 0) still finds the three
  // curves meeting there. L3 ends at x -1 and 0 and stays out.
  EXPECT_EQ(curves_at_point(branch, {1.00005, 0, 0}), (std::vector<std::size_t>{0, 1, 2}));
  // A circle alone, its ends on one point: itself.
  const std::vector<CurveEnds> round{ends("C0", {5, 0, 0}, {5, 0, 0})};
  // Both ends at this point belong to the same curve, so the walk must neither list it twice nor
  // circle for ever.
  EXPECT_EQ(walk_curve_chain(round, 0), (std::vector<std::size_t>{0}));
}

// Two rectangles in one sketch on XY and an extrusion of the whole sketch, its dialog open, seen from
// above.
struct TwoRectangles {
  AppState app;
  render::ScreenRect rect{0, 0, 800, 600};
  TwoRectangles() : app(test::state_of(part())) {
    // The middle of the two rectangles, which together span x 0 to 80 and y 0 to 30, so that both
    // are in view for the clicks.
    app.viewport.camera.target = {40, 15, 0};
    app.viewport.camera.pitch = 1.2f;
    app.viewport.camera.distance = 200.0f;
    // The clicks are taken on behalf of the feature whose dialog is open, so the fixture is of no
    // use unless this succeeds.
    EXPECT_TRUE(open_feature_dialog(app, doc::FeatureId{2}));
  }
  static doc::Part part() {
    sketch::Sketch s = rectangle(0, 0, 30, 30);
    sketch::add_rectangle(s, 50, 0, 30, 30);
    return part_of({sketch_feature(1, std::move(s)), extrude_feature(2, extrusion(1, 10))});
  }
  // Turns a point of the XY plane into screen pixels with the fixture's own camera, so the tests
  // can give click positions in sketch units whatever the view.
  render::Point2f at(double x, double y) {
    return render::project_point(app.viewport.camera, rect, {float(x), float(y), 0.0f});
  }
  bool click(render::Point2f p, bool add = false, bool twice = false) {
    return profile_choice_click(app, rect, p[0], p[1], add, twice);
  }
  // Looks the extrusion up again at each call and returns a copy, so a result never refers to a
  // feature that a later click has changed.
  std::vector<doc::Vec2> profiles() {
    return std::get<fk::Extrude>(doc::find_feature(app.document->parts[0], doc::FeatureId{2})->kind).value.profiles;
  }
};

TEST(ProfileChoiceClick, AClickInsideARectangleChoosesItASecondGivesTheWholeSketchBack) {
  TwoRectangles t;
  // Counted after the fixture has opened the dialog, so only steps made by the clicks are
  // measured.
  const std::size_t steps = t.app.journal->done.size();
  ASSERT_TRUE(t.click(t.at(15, 15)));
  ASSERT_EQ(t.profiles().size(), 1u);
  // The stored seed has gone from model to float pixels and back through the camera, hence a
  // tolerance instead of an exact match.
  EXPECT_NEAR(t.profiles()[0][0], 15.0, 0.05);
  EXPECT_NEAR(t.profiles()[0][1], 15.0, 0.05);
  // No add flag is passed, yet the second rectangle joins the first: inside closed profiles a
  // plain click toggles, unlike a plain click on curves, which replaces.
  ASSERT_TRUE(t.click(t.at(65, 10)));
  EXPECT_EQ(t.profiles().size(), 2u);
  EXPECT_EQ(t.app.journal->done.size(), steps + 1) << "the clicks merge into one step";
  ASSERT_TRUE(t.click(t.at(15, 15)));
  // The seed lies at (65, 10), and (60, 20) is another point of the same rectangle, which is
  // enough to take it out. With no seed left, the extrusion is back to the whole sketch.
  ASSERT_TRUE(t.click(t.at(60, 20)));
  EXPECT_TRUE(t.profiles().empty());
  // The gap runs from x 30 to 50. A false result tells the caller that the click was not used
  // here.
  EXPECT_FALSE(t.click(t.at(40, 15))) << "between the rectangles: nothing there, the click goes on";
  // The clicks changed the extrusion, so a rebuild may still be running; it is waited for before
  // the fixture goes out of scope.
  wait_for_rebuild(t.app);
}

TEST(ProfileChoiceClick, NothingTakenWithoutADialogOrWhileTheExtrusionGoesUpToAPlane) {
  TwoRectangles t;
  doc::Feature f = *doc::find_feature(t.app.document->parts[0], doc::FeatureId{2});
  // Only the limit is changed, on a copy that is then assigned over the document without a journal
  // step. The same click at (15, 15) is taken in the test before this one.
  std::get<fk::Extrude>(f.kind).value.limit = doc::extrude_limit::To{doc::plane_ref::Base{doc::BasePlane::XY}};
  doc::Document d = *t.app.document;
  *doc::find_feature(d.parts[0], doc::FeatureId{2}) = f;
  *t.app.document = d;
  EXPECT_FALSE(t.click(t.at(15, 15)));
  t.app.dialog->feature.reset();
  EXPECT_FALSE(t.click(t.at(15, 15)));
}

// A sweep whose profile and path are both unset, its dialog open, seen from above: a circle sketch on
// XY and a 3D sketch of one line beside it.
struct UnsetSweep {
  AppState app;
  render::ScreenRect rect{0, 0, 800, 600};
  UnsetSweep() : app(test::state_of(part())) {
    app.viewport.camera.target = {20, 10, 0};
    app.viewport.camera.pitch = 1.2f;
    app.viewport.camera.distance = 200.0f;
    app.selected_feature = doc::FeatureId{3};
    EXPECT_TRUE(open_feature_dialog(app, doc::FeatureId{3}));
  }
  static doc::Part part() {
    doc::Sketch3dFeature path;
    // The line climbs from z 0 to z 10, so its middle is (15, 20, 5), the point the test clicks.
    // The curve below refers to these points by index, in the order they were added.
    doc::add_point3d(path, {0, 20, 0});
    doc::add_point3d(path, {30, 20, 10});
    doc::add_curve3d(path, doc::Curve3dKind::Line, {0, 1});
    return part_of({sketch_feature(1, circle(40, 0, 5)),
                    doc::Feature{doc::FeatureId{2}, "Sketch3D1", false, fk::Sketch3d{std::move(path)}, std::nullopt},
                    doc::Feature{doc::FeatureId{3}, "Sweep1", false, fk::Sweep{doc::SweepFeature{}}, std::nullopt}});
  }
  // Takes all three coordinates because the path line leaves the XY plane; a point projected at z
  // 0 would miss it on screen in this tilted view.
  bool click(std::array<float, 3> p) {
    const render::Point2f at = render::project_point(app.viewport.camera, rect, p);
    return profile_choice_click(app, rect, at[0], at[1], false, false);
  }
  doc::SweepFeature sweep() {
    return std::get<fk::Sweep>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind).value;
  }
};

// The 3D sketch clicked first fills the path, never the profile; the circle then fills the profile;
// once both are set a click on the circle no longer swaps a sketch in.
TEST(ProfileChoiceClick, ClicksOnSketchCurvesFillTheSweepsUnsetProfileAndPath) {
  UnsetSweep t;
  EXPECT_FALSE(t.click({20, 60, 0})) << "bare space";
  ASSERT_TRUE(t.click({15, 20, 5}));
  EXPECT_EQ(t.sweep().path, doc::FeatureId{2});
  EXPECT_EQ(t.sweep().profile, doc::FeatureId{}) << "a 3D sketch is no profile";
  // The circle has its centre at (40, 0) and radius 5, so (45, 0, 0) lies on the curve itself.
  ASSERT_TRUE(t.click({45, 0, 0}));
  EXPECT_EQ(t.sweep().profile, doc::FeatureId{1});
  EXPECT_EQ(t.sweep().path, doc::FeatureId{2});
  (void)t.click({45, 0, 0});
  EXPECT_EQ(t.sweep().path, doc::FeatureId{2}) << "a set path stays";
  EXPECT_EQ(t.sweep().profile, doc::FeatureId{1});
  // The same point that chose the sketch before now picks inside it: with the path already set,
  // the click adds the line's key to path_curves.
  ASSERT_TRUE(t.click({15, 20, 5}));
  EXPECT_EQ(t.sweep().path_curves.size(), 1u) << "then the path's line itself";
  wait_for_rebuild(t.app);
}

// An extrusion waiting for its sketch, over a wide square at z 0 and a circle at z 30 above it, seen at a
// slant: a click inside the circle, where the pointer's ray goes on into the square, chooses the circle.
TEST(ProfileChoiceClick, AClickInsideChoosesTheSketchInFrontForAnExtrusionWaitingForOne) {
  AppState app = test::state_of(part_of(
      {sketch_feature(1, rectangle(-70, -70, 160, 160)),
       sketch_feature(2, circle(10, 10, 20), doc::sketch_plane::Base{doc::BasePlane::XY, 30}),
       extrude_feature(3, extrusion(0, 10))}));
  app.viewport.camera.target = {10, 10, 15};
  app.viewport.camera.pitch = 0.5f;
  app.viewport.camera.distance = 150.0f;
  app.selected_feature = doc::FeatureId{3};
  ASSERT_TRUE(open_feature_dialog(app, doc::FeatureId{3}));
  const render::ScreenRect rect{0, 0, 900, 700};
  // This is the circle's centre, 20 from its curve, so the click counts as inside a profile and
  // not as on an edge. The square is the earlier feature, so taking the first sketch hit in
  // document order would give id 1 instead of 2.
  const render::Point2f at = render::project_point(app.viewport.camera, rect, {10, 10, 30});
  ASSERT_TRUE(profile_choice_click(app, rect, at[0], at[1], false, false));
  EXPECT_EQ(std::get<fk::Extrude>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind).value.sketch,
            doc::FeatureId{2});
  wait_for_rebuild(app);
}

TEST(SketchPicking, RegionsAreKeptUntilTheDocumentMovesAndCurvesChainOnADoubleClick) {
  TwoRectangles t;
  const SketchRegionList first = cached_sketch_regions(t.app, doc::FeatureId{1});
  ASSERT_EQ(first->size(), 2u);
  // The lists are compared by identity, not content: further down, again holds the regions of the
  // same unchanged sketch and still differs from first.
  EXPECT_EQ(cached_sketch_regions(t.app, doc::FeatureId{1}), first);
  EXPECT_TRUE(cached_sketch_regions(t.app, doc::FeatureId{2})->empty()) << "an extrusion has no regions";
  const SketchRegionList again = cached_sketch_regions(t.app, doc::FeatureId{1});
  EXPECT_NE(again, first) << "another sketch took the one entry";
  // Raised by hand to imitate an edit. The kept entry is tied to the journal's revision as well as
  // to the sketch, so the same sketch is worked out afresh.
  ++t.app.journal->revision;
  EXPECT_NE(cached_sketch_regions(t.app, doc::FeatureId{1}), again);

  // The bottom side of the left rectangle, alone, then with its three neighbours.
  const std::vector<doc::FeatureId> sketches{doc::FeatureId{1}};
  const render::Point2f side = t.at(15, 0);
  // The pointer is two pixels off the side, as a real click would be: a curve is found within a
  // small reach on screen.
  const auto one = pick_sketch_curves(t.app, sketches, t.rect, side[0], side[1] + 2.0f, false);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->keys.size(), 1u);
  // Each corner of the rectangle joins exactly two sides, so the chain goes all the way round:
  // four keys. The other rectangle shares no corner with it and stays out.
  const auto chain = pick_sketch_curves(t.app, sketches, t.rect, side[0], side[1] + 2.0f, true);
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->keys.size(), 4u);
  EXPECT_TRUE(std::ranges::find(chain->keys, one->keys[0]) != chain->keys.end());
  const render::Point2f inside = t.at(15, 15);
  EXPECT_FALSE(nearest_sketch_curve(t.app, sketches, t.rect, inside[0], inside[1])) << "far from every side";

  // The pointer's ray meets the plane where the point was projected from.
  const auto back = click_to_sketch_point(t.app, features::SketchFrame{}, t.rect, inside[0], inside[1]);
  ASSERT_TRUE(back);
  EXPECT_NEAR((*back)[0], 15.0, 0.05);
  EXPECT_NEAR((*back)[1], 15.0, 0.05);
}

TEST(PlacePlanePoint, AClickSetsThePointOnItsPlaneOnceThenThePlacementEnds) {
  doc::Part part = plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Point1", false,
                                       fk::Construction{doc::construction::PlanePoint{
                                           doc::plane_ref::Base{doc::BasePlane::XY}, 0.0, 0.0}},
                                       std::nullopt});
  // Feature 3 was appended by hand, so the id counter is moved past it to keep later features from
  // receiving the same id.
  part.next_id = 4;
  AppState app = test::state_of(std::move(part));
  app.viewport.camera.target = {20, 15, 0};
  app.viewport.camera.pitch = 1.0f;
  const render::ScreenRect rect{0, 0, 800, 600};
  const render::Point2f at = render::project_point(app.viewport.camera, rect, {12.0f, 7.0f, 0.0f});
  EXPECT_FALSE(place_plane_point(app, rect, at[0], at[1])) << "placement off";
  // Both are set by hand to feature 3: the dialog shows the point, and point_placement is what
  // makes the next click in the view move it.
  app.dialog->feature = doc::FeatureId{3};
  app.commands.point_placement = doc::FeatureId{3};
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(place_plane_point(app, rect, at[0], at[1]));
  // Fetched after the click, so that it reads the record as the edit left it.
  const auto& placed = std::get<doc::construction::PlanePoint>(
      std::get<fk::Construction>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind).value);
  EXPECT_NEAR(placed.x, 12.0, 0.05);
  EXPECT_NEAR(placed.y, 7.0, 0.05);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  // The placement switched itself off after one use, which is why the identical click below is
  // refused and cannot move the point again.
  EXPECT_FALSE(app.commands.point_placement);
  EXPECT_FALSE(place_plane_point(app, rect, at[0], at[1]));
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app
