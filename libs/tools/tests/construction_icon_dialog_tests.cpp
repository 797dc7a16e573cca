/*
 * Drives the app functions behind construction commands, the feature browser and feature dialogs,
 * and checks what they leave in the app state. A test builds a small model, sets picks or tree
 * selections, calls the function and reads the result back from the first part's feature list,
 * mostly its last entry. Literal ids such as 2 or 3 follow insertion order in that list, so adding
 * a setup step in front shifts them. Face and edge indices come from the evaluated model, which is
 * why setups that add bodies call wait_for_rebuild before searching it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "app/base/feature_icon.hpp"
#include "app/browser/phone_timeline.hpp"
#include "app/commands/app_command.hpp"
#include "app/commands/construction.hpp"
#include "app/commands/creation.hpp"
#include "app/commands/creation_names.hpp"
#include "app/commands/run_command.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/selection/feature_from_selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "app/selection/surface_from_selection.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "record/engine.hpp"
#include "selection_fixtures.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/feature_templates.hpp"

namespace vx::tools {
namespace {

using namespace std::chrono_literals;
using namespace selection_testing;
using app::CreationKind;
using K = CreationKind;
namespace fk = doc::feature_kind;
namespace c = doc::construction;

// One construction made from a selection, read back from the new feature.
struct ConstructionRow {
  app::ConstructionKind kind;
  // Runs before the feature count is taken, so it may add features of its own without upsetting
  // the check for one new feature.
  std::function<void(app::AppState&)> select;
  // Called after the creation, when the picks are already gone; it therefore searches the model
  // again instead of reading the selection.
  std::function<doc::Construction(const app::AppState&)> expected;
};

TEST(CreateConstruction, ReferencesFromPicksAndTheTree) {
  using CK = app::ConstructionKind;
  // The threshold of 0.5 leaves only the face looking up: the box's normals have a z of 1, 0 or
  // -1.
  const auto top = [](const app::AppState& app) {
    return face_where(app,
                      [](const auto& f) { return kind_of(f) == features::SurfaceKind::Plane && f.normal.z > 0.5; });
  };
  // Several edges of the 50 x 20 x 10 box are 50 long. Picking and expecting both go through this
  // one search, so they agree on which edge is meant.
  const auto straight = [](const app::AppState& app) {
    return edge_where(app, [](const auto& e) { return !e.circle && std::abs(e.length - 50.0) < 1e-6; });
  };
  const auto face = [&](const app::AppState& app) { return doc::FaceRef(face_ref(app, top(app))); };
  const auto edge = [&](const app::AppState& app) { return doc::EdgeRef(edge_ref(app, straight(app))); };
  const auto pick_face = [&](app::AppState& app) { pick(app, render::kFacePick, top(app)); };
  const auto pick_edge = [&](app::AppState& app) { pick(app, render::kEdgePick, straight(app)); };
  // A default Datum stands wherever the selection gave no reference; the user still has to pick it
  // in the dialog.
  const doc::PlaneRef to_pick_plane = doc::plane_ref::Datum{};
  const doc::PointRef to_pick_point = doc::point_ref::Datum{};

  // The rows run from a base plane chosen in the tree, through picked faces and edges, to no
  // selection at all. The numbers in the expected records (10.0, 45.0, 0.5) are the starting
  // values a new construction must carry.
  const ConstructionRow rows[] = {
      {CK::OffsetPlane, [](app::AppState& app) { app.commands.sketch_plane = doc::BasePlane::XZ; },
       [](const app::AppState&) {
         return c::OffsetPlane{doc::plane_ref::Base{doc::BasePlane::XZ}, 10.0};
       }},
      // A picked face wins over a construction plane selected in the tree.
      {CK::OffsetPlane,
       [&](app::AppState& app) {
         app::create_construction(app, CK::OffsetPlane);
         pick_face(app);
       },
       [&](const app::AppState& app) {
         return c::OffsetPlane{doc::plane_ref::Face{face(app)}, 10.0};
       }},
      {CK::MidPlane, pick_face,
       [&](const app::AppState& app) {
         return c::MidPlane{doc::plane_ref::Face{face(app)}, to_pick_plane};
       }},
      {CK::ThreePointsPlane, pick_edge,
       [&](const app::AppState& app) {
         // One edge fills two of the three points, its start and its end, and the third is left to
         // pick.
         return c::ThreePointsPlane{doc::point_ref::Start{edge(app)}, doc::point_ref::End{edge(app)}, to_pick_point};
       }},
      {CK::VertexPoint, pick_edge,
       [&](const app::AppState& app) { return c::VertexPoint{doc::point_ref::End{edge(app)}}; }},
      {CK::AnglePlane, pick_edge,
       [&](const app::AppState& app) {
         return c::AnglePlane{doc::axis_ref::Edge{edge(app)}, to_pick_plane, 45.0};
       }},
      {CK::PathPoint, pick_edge,
       [&](const app::AppState& app) {
         return c::PathPoint{doc::path_ref::Edge{edge(app)}, 0.5};
       }},
      {CK::CoordinatesPoint, [](app::AppState&) {}, [](const app::AppState&) { return c::CoordinatesPoint{}; }},
  };
  // A new box for each row keeps the selection and dialog of one row from reaching the next.
  for (const ConstructionRow& row : rows) {
    auto app = box_state(R"({"shape": "box", "width": 50, "depth": 20, "height": 10})");
    row.select(app);
    // Counted after the selection step: the row that first makes a construction plane already
    // holds two features here and must end with three.
    const std::size_t count = app.document->parts[0].features.size();
    app::create_construction(app, row.kind);
    const auto& features = app.document->parts[0].features;
    // Fatal on purpose, since the lines below read the last feature and would otherwise judge the
    // box or an older plane.
    ASSERT_EQ(features.size(), count + 1) << int(row.kind);
    const auto& made = std::get<fk::Construction>(features.back().kind).value;
    // Compared as text, so a mismatch prints both records in readable form.
    EXPECT_EQ(record::text_form(made), record::text_form(row.expected(app))) << int(row.kind);
    EXPECT_EQ(app.dialog->feature, features.back().id);
    EXPECT_TRUE(app.viewport.selection.picks.empty());
    settle(app);
  }
}

// Covers centres taken from a round edge or a sphere, the start position of a point on a face, and
// the mode that waits for a click to place a point.
TEST(CreateConstruction, CentresAndPlacementMode) {
  using CK = app::ConstructionKind;
  auto app = box_state(R"({"shape": "cylinder", "radius": 5, "height": 20})");
  // At x = 30 with radius 3 the sphere spans 27 to 33, clear of the cylinder of radius 5, so the
  // two bodies keep separate faces.
  ok(app, "primitive", R"({"shape": "sphere", "radius": 3, "position": [30, 0, 0]})");
  app::wait_for_rebuild(app);
  const std::size_t circle = edge_where(app, [](const auto& e) { return e.circle.has_value(); });
  const std::size_t sphere = face_where(app, [](const auto& f) { return kind_of(f) == features::SurfaceKind::Sphere; });
  // Both references are built before any construction exists and compared with the records made
  // later.
  const doc::EdgeRef rim = edge_ref(app, circle);
  const doc::FaceRef ball = face_ref(app, sphere);

  // With a sphere and a circular edge both picked, the edge gives the centre, even though the face
  // was picked first.
  pick(app, render::kFacePick, sphere);
  pick(app, render::kEdgePick, circle);
  app::create_construction(app, CK::CenterPoint);
  // Looks the last feature up at each call and returns a copy, so it stays right after further
  // insertions.
  const auto last = [&] { return std::get<fk::Construction>(app.document->parts[0].features.back().kind).value; };
  EXPECT_EQ(last(), doc::Construction(c::CenterPoint{doc::point_ref::Center{rim}}));
  // The previous creation emptied the picks, so the sphere is now alone and its own centre is
  // used.
  pick(app, render::kFacePick, sphere);
  app::create_construction(app, CK::CenterPoint);
  EXPECT_EQ(last(), doc::Construction(c::CenterPoint{doc::point_ref::FaceCenter{ball}}));

  // A point on a face starts on the face, anchored where the face stands now.
  pick(app, render::kFacePick, sphere);
  app::create_construction(app, CK::FacePoint);
  const auto on_face = std::get<c::FacePoint>(last());
  EXPECT_EQ(on_face.face, ball);
  // Measures from the sphere's centre (30, 0, 0): a point at (33, 0, 0) would give hypot(3, 0, 0)
  // = 3, the radius. Any spot on the sphere passes, so the test does not fix where the point
  // starts.
  EXPECT_NEAR(std::hypot(on_face.at[0] - 30.0, on_face.at[1], on_face.at[2]), 3.0, 1e-6);
  EXPECT_NEAR(on_face.anchor[0], 30.0, 1e-6);
  ASSERT_TRUE(app.status.current);
  // Compared with the hint function's own text, which holds in whatever language is active; the
  // literal sentence further down needs the English scope.
  EXPECT_EQ(app.status.current->text, app::construction_hint(CK::FacePoint));
  EXPECT_EQ(app.status.current->kind, app::StatusKind::Info);

  English en(true);
  // Clears the tree selection so that no selected feature can supply the plane and the command has
  // to ask for one.
  app.selected_feature.reset();
  ASSERT_TRUE(app::run_app_command(app, app::app_command::Construct{CK::PlanePoint}));
  const doc::Feature& placed = app.document->parts[0].features.back();
  // The point is in the document before the click; placement mode remembers its id, so the click
  // has a feature to move.
  EXPECT_EQ(app.commands.point_placement, placed.id);
  EXPECT_EQ(status_text(app),
            "Choose a plane (planar face, construction or base plane), then click in the view to place the point.");
  EXPECT_EQ(app.status.current->kind, app::StatusKind::Info);
  settle(app);
}

TEST(FeatureIcon, KindsAndTheValuesThatChangeThem) {
  // The records below differ from the defaults only in the field that might change the icon.
  doc::RibFeature web;
  web.web = true;
  doc::PatternFeature circular;
  circular.circular = true;
  doc::PatternFeature along;
  // A path does not change the icon: this pattern keeps the rectangular one, while the circular
  // flag switches it.
  along.path = doc::path_ref::Sketch{};
  // An external reference takes the icon of the geometry it holds, so a point must show the same
  // crosshair as other construction points.
  doc::ExternalRef external_point;
  external_point.geometry = doc::external_geometry::Point{};
  const std::pair<doc::FeatureKind, std::string_view> rows[] = {
      {fk::Sketch{}, "pencil-ruler"},
      {fk::Rib{}, "thicken"},
      {fk::Rib{web}, "grid-3x3"},
      {fk::Pattern{circular}, "pattern-circ"},
      {fk::Pattern{along}, "pattern-rect"},
      {fk::Thread{}, "coil"},
      {fk::Coil{}, "coil"},
      {fk::Primitive{}, "shapes"},
      {fk::Solid{}, "shapes"},
      {fk::Surface{doc::surface_op::Extend{}}, "extend"},
      {fk::Surface{doc::surface_op::ExtendEdges{}}, "extend"},
      {fk::Surface{doc::surface_op::UnstitchSurfaces{}}, "unstitch"},
      {fk::Surface{doc::surface_op::Reverse{}}, "reverse-normal"},
      {fk::Construction{c::PathPlane{}}, "square"},
      {fk::Construction{c::CylinderAxis{}}, "minus"},
      {fk::Construction{c::EdgeAxis{}}, "minus"},
      {fk::Construction{c::VertexPoint{}}, "crosshair"},
      {fk::Construction{c::FacePoint{}}, "crosshair"},
      {fk::Construction{c::CoordinateSystem{}}, "axis-3d"},
      {fk::Construction{c::External{external_point}}, "crosshair"},
      {fk::Sketch3d{}, "axis-3d"},
      {fk::Emboss{}, "type"},
  };
  for (const auto& [kind, icon] : rows) EXPECT_EQ(app::feature_icon(kind), icon) << text(kind);

  auto app = box_state(R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  ok(app, "create_sketch", R"({"entities": [{"type": "circle", "center": [0, 0], "radius": 1}]})");
  const auto entries = app::browser_feature_entries(app.document->parts[0].features);
  ASSERT_EQ(entries.size(), 2u);
  // Compares the whole entry, taking the name from the document so the check does not depend on
  // the language of generated names.
  EXPECT_EQ(entries[0], (app::TimelineEntry{app.document->parts[0].features[0].name, doc::FeatureId{1}, "shapes"}));
  EXPECT_EQ(entries[1].id, doc::FeatureId{2});
  EXPECT_EQ(entries[1].icon, "pencil-ruler");
  settle(app);
}

}  // namespace
}  // namespace vx::tools

namespace vx::tools {
namespace {

// Sets both ids because a feature dialog counts as active only while its feature is also the
// selected one. It bypasses the creation path, so nothing is inserted or journaled.
void open_dialog_on(app::AppState& app, std::uint32_t id) {
  app.dialog->feature = doc::FeatureId{id};
  app.selected_feature = doc::FeatureId{id};
}

// The sketch, extrusion and box below get ids 1, 2 and 3, which the rest of the test uses
// directly.
TEST(DialogPicks, WhichDialogsTakePicksAndPickedLimits) {
  auto app = fresh_state();
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 30}]})");
  ok(app, "extrude", R"({"sketch": 1, "distance": 10})");
  ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  app::wait_for_rebuild(app);
  // Any upward face will serve as a limit; the model has only flat faces, so the surface kind
  // needs no check.
  const std::size_t top = face_where(app, [](const auto& f) { return f.normal.z > 0.5; });
  const doc::PlaneRef face = doc::plane_ref::Face{face_ref(app, top)};

  EXPECT_FALSE(app::feature_dialog_active(app));
  open_dialog_on(app, 3);  // a primitive takes no reference
  EXPECT_FALSE(app::feature_dialog_active(app));
  open_dialog_on(app, 2);  // an extrusion by a distance whose sketch is chosen takes none either
  EXPECT_FALSE(app::feature_dialog_active(app));
  // A refused pick returns false, here because the extrusion ends at a distance and has no plane
  // to replace.
  EXPECT_FALSE(app::apply_picked_limit(app, face));

  // A copy, not a reference: the change has to reach the document through commit_feature_edit.
  doc::Feature up_to = app.document->parts[0].features[1];
  // Ending at a plane is what makes this dialog take picks; the XY plane is only a first value for
  // the picked face to replace.
  std::get<fk::Extrude>(up_to.kind).value.limit = doc::extrude_limit::To{doc::plane_ref::Base{doc::BasePlane::XY}};
  app::commit_feature_edit(app, up_to, false);
  EXPECT_TRUE(app::feature_dialog_active(app));
  app.selected_feature = doc::FeatureId{1};  // the dialog is not the selected feature's
  EXPECT_FALSE(app::feature_dialog_active(app));
  app.selected_feature = doc::FeatureId{2};

  // The same face picked twice writes one step.
  const std::size_t steps = app.journal->done.size();
  EXPECT_TRUE(app::apply_picked_limit(app, face));
  // Still true although nothing changes: the result says that the dialog took the pick, not that
  // the document was edited.
  EXPECT_TRUE(app::apply_picked_limit(app, face));
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(std::get<fk::Extrude>(app.document->parts[0].features[1].kind).value.limit,
            doc::ExtrudeLimit(doc::extrude_limit::To{face}));

  // A pipe's limits take the pick its dialog waits for, none without one.
  app::create_from_selection(app, K::Pipe);
  const std::uint32_t pipe = app.document->parts[0].features.back().id.value;
  ASSERT_EQ(app.dialog->feature, doc::FeatureId{pipe});
  EXPECT_TRUE(app::feature_dialog_active(app));
  // The pipe's dialog is active, yet it refuses a limit until pipe_limit_pick says which end is
  // waiting.
  EXPECT_FALSE(app::apply_picked_limit(app, face));
  // 2 stands for the end limit and 1, used below, for the start limit.
  app.commands.pipe_limit_pick = 2;
  EXPECT_TRUE(app::apply_picked_limit(app, face));
  const auto& made = std::get<fk::Pipe>(app.document->parts[0].features.back().kind).value;
  EXPECT_EQ(made.end_limit, face);
  EXPECT_FALSE(made.start_limit);
  // A base plane clicked in the tree is the limit waited for too.
  app.commands.pipe_limit_pick = 1;
  EXPECT_TRUE(app::tree_plane_to_dialog(app, doc::BasePlane::XZ));
  // Read again after the edit instead of reusing the earlier reference into the feature list.
  const auto& limited = std::get<fk::Pipe>(app.document->parts[0].features.back().kind).value;
  EXPECT_EQ(limited.start_limit, doc::PlaneRef(doc::plane_ref::Base{doc::BasePlane::XZ}));
  // Setting the start limit must leave the end limit chosen before it untouched.
  EXPECT_EQ(limited.end_limit, face);
  settle(app);
}

}  // namespace
}  // namespace vx::tools
