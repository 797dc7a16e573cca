// A point on a face placed by a click in the part view while its dialog is open.
#include <gtest/gtest.h>

#include <variant>

#include "app/interaction/face_points.hpp"

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
const render::ScreenRect kView{0, 0, 800, 600};

struct PlateWithPoint {
  AppState app;
  PlateWithPoint() {
    doc::Part part = plate();
    part.features.push_back(doc::Feature{doc::FeatureId{3}, "Point1", false,
                                         doc::feature_kind::Construction{doc::construction::FacePoint{}}, std::nullopt});
    part.next_id = 4;
    app = test::state_of(std::move(part));
    app.viewport.camera.target = {20, 15, 5};
    app.viewport.camera.pitch = 1.2f;
  }
  void open_dialog() {
    app.selected_feature = doc::FeatureId{3};
    app.dialog->feature = doc::FeatureId{3};
  }
  std::array<float, 2> at(double x, double y, double z) const {
    return *render::visible_point(app.viewport.camera, kView, {float(x), float(y), float(z)});
  }
  const doc::construction::FacePoint& point() const {
    const doc::Feature* f = doc::find_feature(app.document->parts[0], doc::FeatureId{3});
    return std::get<doc::construction::FacePoint>(std::get<doc::feature_kind::Construction>(f->kind).value);
  }
};

TEST(FacePoints, AClickOnAFacePlacesThePointThereInOneStep) {
  PlateWithPoint p;
  EXPECT_FALSE(place_face_point_click(p.app, kView, p.at(10, 10, 10)));  // no dialog open
  p.open_dialog();
  const auto steps = p.app.journal->done.size();
  ASSERT_TRUE(place_face_point_click(p.app, kView, p.at(10, 10, 10)));
  const auto top = face_under_pointer(p.app, kView, p.at(10, 10, 10));
  ASSERT_TRUE(top);
  EXPECT_EQ(p.point().face.name, top->name);
  EXPECT_NEAR(p.point().at[0], 10, 0.02);  // through float screen points
  EXPECT_NEAR(p.point().at[1], 10, 0.02);
  EXPECT_NEAR(p.point().at[2], 10, 1e-3);
  ASSERT_TRUE(place_face_point_click(p.app, kView, p.at(30, 20, 10)));  // moved: the same step
  EXPECT_NEAR(p.point().at[0], 30, 0.02);
  EXPECT_EQ(p.app.journal->done.size(), steps + 1);
  // Beside the model nothing is taken and the point stays.
  EXPECT_FALSE(place_face_point_click(p.app, kView, p.at(-40, -40, 0)));
  EXPECT_NEAR(p.point().at[0], 30, 0.02);
}

// On a plane the point needs no anchor to follow the face: it keeps none, where a cylinder's keeps its axis.
TEST(FacePoints, APointClickedOnAPlanarFaceKeepsNoAnchor) {
  PlateWithPoint p;
  p.open_dialog();
  ASSERT_TRUE(place_face_point_click(p.app, kView, p.at(10, 10, 10)));
  EXPECT_EQ(p.point().anchor, (doc::Vec3{0.0, 0.0, 0.0}));
}

// With each click adding a point: the first click still places the edited point (it had no face yet), the
// next adds a new point that the dialog edits from then on, each its own step; the first stays where it was.
TEST(FacePoints, EachClickAddsAPointOnceTheFirstIsPlaced) {
  PlateWithPoint p;
  p.open_dialog();
  p.app.dialog->mark = p.app.journal->done.size();
  p.app.interaction->repeat_face_points = true;
  const auto count = [&] { return p.app.document->parts[0].features.size(); };
  const std::size_t features = count(), steps = p.app.journal->done.size();
  ASSERT_TRUE(place_face_point_click(p.app, kView, p.at(10, 10, 10)));
  EXPECT_EQ(count(), features) << "the first click places the point itself";
  EXPECT_NEAR(p.point().at[0], 10, 0.02);

  ASSERT_TRUE(place_face_point_click(p.app, kView, p.at(30, 20, 10)));
  ASSERT_EQ(count(), features + 1);
  const doc::Feature& added = p.app.document->parts[0].features.back();
  EXPECT_GT(added.id.value, 3u);
  EXPECT_NE(added.name, "Point1");
  const auto& second = std::get<doc::construction::FacePoint>(std::get<doc::feature_kind::Construction>(added.kind).value);
  EXPECT_NEAR(second.at[0], 30, 0.02);
  EXPECT_EQ(second.face, p.point().face);
  EXPECT_NEAR(p.point().at[0], 10, 0.02) << "the first point stays";
  EXPECT_EQ(p.app.dialog->feature, added.id);
  EXPECT_EQ(p.app.selected_feature, added.id);
  EXPECT_EQ(p.app.dialog->mark, steps) << "the cross takes every point placed";
  EXPECT_EQ(p.app.journal->done.size(), steps + 2);

  // Unticked, a click moves the point the dialog now edits.
  p.app.interaction->repeat_face_points = false;
  ASSERT_TRUE(place_face_point_click(p.app, kView, p.at(20, 5, 10)));
  EXPECT_EQ(count(), features + 1);
  const auto& moved = std::get<doc::construction::FacePoint>(
      std::get<doc::feature_kind::Construction>(p.app.document->parts[0].features.back().kind).value);
  EXPECT_NEAR(moved.at[0], 20, 0.02);
}

TEST(FacePoints, TheMarkerNamesTheFaceUnderThePointer) {
  PlateWithPoint p;
  EXPECT_FALSE(face_point_hover(p.app, kView, p.at(10, 10, 10)));
  p.open_dialog();
  const auto hover = face_point_hover(p.app, kView, p.at(10, 10, 10));
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->label, "Face " + face_under_pointer(p.app, kView, p.at(10, 10, 10))->name);
  EXPECT_NEAR(hover->at[0], p.at(10, 10, 10)[0], 0.5f);
  EXPECT_FALSE(face_point_hover(p.app, kView, p.at(-40, -40, 0)));
}


// A hole's dialog open on the plate: a click on the top face drills there, through a point on that face put
// just before the hole, both in one step that the dialog's cross takes back.
TEST(FacePoints, AClickOnAPlanarFaceGivesTheHoleItsPointThere) {
  doc::Part part = plate();
  doc::HoleFeature hole;
  hole.diameter = 5;
  hole.depth = 4;
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Percage1", false, doc::feature_kind::Hole{hole}, std::nullopt});
  part.next_id = 4;
  AppState app = test::state_of(std::move(part));
  app.viewport.camera.target = {20, 15, 5};
  app.viewport.camera.pitch = 1.2f;
  const auto at = [&](double x, double y, double z) {
    return *render::visible_point(app.viewport.camera, kView, {float(x), float(y), float(z)});
  };
  EXPECT_FALSE(place_hole_face_click(app, kView, at(10, 10, 10)));  // no dialog open
  app.selected_feature = doc::FeatureId{3};
  app.dialog->feature = doc::FeatureId{3};
  app.dialog->mark = app.journal->done.size();
  EXPECT_FALSE(place_hole_face_click(app, kView, at(-40, -40, 0)));  // beside the model

  // The top face's centre is no point a hole can drill at: that candidate is not taken.
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  const auto top = face_under_pointer(app, kView, at(10, 10, 10));
  ASSERT_TRUE(top);
  const PickedElement centre = doc::PointRef{doc::point_ref::FaceCenter{*features::face_ref_of(t, top->face)}};
  EXPECT_FALSE(feed_pick_to_dialog(app, {&centre, 1}));

  ASSERT_TRUE(place_hole_face_click(app, kView, at(10, 10, 10)));
  EXPECT_EQ(app.journal->done.size(), app.dialog->mark + 1);
  const doc::Part& drilled = app.document->parts[0];
  ASSERT_EQ(drilled.features.size(), 4u);
  const doc::Feature& point = drilled.features[2];
  const auto& placed = std::get<doc::construction::FacePoint>(std::get<doc::feature_kind::Construction>(point.kind).value);
  EXPECT_EQ(placed.face.name, top->name);
  EXPECT_NEAR(placed.at[0], 10, 0.02);
  EXPECT_NEAR(placed.at[1], 10, 0.02);
  EXPECT_NEAR(placed.at[2], 10, 1e-3);
  const auto& points = std::get<doc::feature_kind::Hole>(drilled.features[3].kind).value.points;
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], doc::PointRef{doc::point_ref::Datum{point.id}});
  EXPECT_GT(drilled.next_id, point.id.value);

  wait_for_rebuild(app);
  const auto status = std::ranges::find(app.evaluation->statuses, doc::FeatureId{3}, [](const auto& s) { return s.first; });
  ASSERT_NE(status, app.evaluation->statuses.end());
  EXPECT_TRUE(std::holds_alternative<features::feature_status::Ok>(status->second));
  // Drilled 4 deep into the 10 thick plate at (10, 10): the bore's wall stands there.
  bool bore = false;
  for (const features::TopologyFace& f : app.evaluation->snapshot->topology.faces)
    if (f.axis && std::abs(f.axis->radius - 2.5) < 1e-6 && std::abs(f.axis->point.x - 10) < 0.05 &&
        std::abs(f.axis->point.y - 10) < 0.05)
      bore = true;
  EXPECT_TRUE(bore);

  EXPECT_TRUE(cancel_dialog(app));
  EXPECT_EQ(app.document->parts[0].features.size(), 3u);
  wait_for_rebuild(app);

  // A few points inside the top face's far side, where its edge lights outside the dialog, the click drills
  // on the face; beside a corner it is left to the vertex there.
  app.selected_feature = doc::FeatureId{3};
  app.dialog->feature = doc::FeatureId{3};
  app.dialog->mark = app.journal->done.size();
  const auto corner = at(40, 30, 10);
  EXPECT_FALSE(place_hole_face_click(app, kView, {corner[0] - 2.0f, corner[1] + 2.0f}));
  ASSERT_TRUE(place_hole_face_click(app, kView, at(39.7, 15, 10)));
  const auto& beside = std::get<doc::construction::FacePoint>(
      std::get<doc::feature_kind::Construction>(app.document->parts[0].features[2].kind).value);
  EXPECT_EQ(beside.face.name, top->name);
  EXPECT_NEAR(beside.at[2], 10, 1e-3);
  EXPECT_LT(beside.at[0], 40 - 1e-3);
  wait_for_rebuild(app);
}


// The dialog's cross on a point a face click made: the hole drills nowhere and the point goes with it, in the
// one step that undo takes back whole. A point something else drills at stays.
TEST(FacePoints, RemovingAClickedPointFromTheHoleTakesItsConstructionPointOut) {
  doc::Part part = plate();
  doc::HoleFeature hole;
  hole.diameter = 5;
  hole.depth = 4;
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Percage1", false, doc::feature_kind::Hole{hole}, std::nullopt});
  part.next_id = 4;
  AppState app = test::state_of(std::move(part));
  app.viewport.camera.target = {20, 15, 5};
  app.viewport.camera.pitch = 1.2f;
  const auto at = [&](double x, double y, double z) {
    return *render::visible_point(app.viewport.camera, kView, {float(x), float(y), float(z)});
  };
  app.selected_feature = doc::FeatureId{3};
  app.dialog->feature = doc::FeatureId{3};
  app.dialog->mark = app.journal->done.size();
  ASSERT_TRUE(place_hole_face_click(app, kView, at(10, 10, 10)));
  wait_for_rebuild(app);
  const doc::Part clicked = app.document->parts[0];
  ASSERT_EQ(clicked.features.size(), 4u);
  const doc::FeatureId point = clicked.features[2].id;
  const std::size_t steps = app.journal->done.size();

  // What the cross does: the point out of the dialog's copy, the copy committed.
  const auto remove_first_point = [&] {
    doc::Feature edited = *doc::find_feature(app.document->parts[0], doc::FeatureId{3});
    auto& points = std::get<doc::feature_kind::Hole>(edited.kind).value.points;
    points.erase(points.begin());
    commit_feature_edit(app, edited, false);
  };
  remove_first_point();
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  const doc::Part& removed = app.document->parts[0];
  EXPECT_EQ(removed.features.size(), 3u);
  EXPECT_FALSE(doc::find_feature(removed, point));
  EXPECT_TRUE(std::get<doc::feature_kind::Hole>(doc::find_feature(removed, doc::FeatureId{3})->kind).value.points.empty());
  wait_for_rebuild(app);

  undo(app);
  EXPECT_TRUE(app.document->parts[0].features == clicked.features);
  wait_for_rebuild(app);

  // A second hole drilling at the same point keeps it.
  doc::Part shared = app.document->parts[0];
  doc::Feature other = *doc::find_feature(shared, doc::FeatureId{3});
  other.id = doc::FeatureId{shared.next_id++};
  other.name = "Percage2";
  shared.features.push_back(other);
  ASSERT_TRUE(replace_document(app, [&] {
    doc::Document d = *app.document;
    d.parts[0] = shared;
    return d;
  }(), "two holes"));
  wait_for_rebuild(app);
  remove_first_point();
  EXPECT_TRUE(doc::find_feature(app.document->parts[0], point));
  EXPECT_TRUE(std::get<doc::feature_kind::Hole>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind)
                  .value.points.empty());
  wait_for_rebuild(app);

  // A face point made before the dialog opened (with the Point tool) is the user's: the hole lets it go
  // and it stays.
  undo(app);
  undo(app);
  wait_for_rebuild(app);
  ASSERT_TRUE(app.document->parts[0].features == clicked.features);
  app.dialog->mark = app.journal->done.size();
  remove_first_point();
  EXPECT_TRUE(doc::find_feature(app.document->parts[0], point));
  EXPECT_TRUE(std::get<doc::feature_kind::Hole>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind)
                  .value.points.empty());
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app
