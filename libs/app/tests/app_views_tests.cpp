/*
 * Checks the functions that derive something from an application state for display or for later
 * edits: selected faces and edges, names, plane and axis sizes, the cut preview and the state
 * stamp. Each test builds a state from a fixture part, sets picks, boxes or the camera directly
 * and calls the query. Picks hold indices into the current evaluation's topology, so they have
 * meaning for that evaluation alone. After an edit the tests call wait_for_rebuild and then look
 * the indices up again.
 */
#include <gtest/gtest.h>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/stamp.hpp"
#include "app/selection/selection.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/open_document.hpp"
#include "app/tests/part_state.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "render/projection.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

using test::state_of;

// Needs an evaluation with a snapshot, and returns a reference into it. A rebuild can replace the
// evaluation, so callers fetch the topology afresh each time and do not hold on to it.
const features::BodyTopology& topology(const AppState& app) { return app.evaluation->snapshot->topology; }

// The index of the face whose centre is highest.
std::uint32_t top_face(const AppState& app) {
  const auto& faces = topology(app).faces;
  // Starts from face 0, so the body must have at least one face. The strict comparison keeps the
  // lower index when two centres are equally high.
  std::uint32_t best = 0;
  for (std::uint32_t i = 1; i < faces.size(); ++i)
    if (faces[i].centroid.z > faces[best].centroid.z) best = i;
  return best;
}

TEST(SelectionQueries, AFaceAndOneOfItsEdgesGiveThatEdgeOnce) {
  AppState app = state_of(plate());
  const std::uint32_t top = top_face(app);
  // Any edge bordering the top face will do. The loop does not stop at a match, so the last one is
  // used.
  std::optional<std::uint32_t> edge;
  for (std::uint32_t e = 0; e < topology(app).edges.size(); ++e)
    if (topology(app).edges[e].face_a == top || topology(app).edges[e].face_b == top) edge = e;
  ASSERT_TRUE(edge);
  // The picked edge also borders the picked face, and index 999 lies beyond the edge list. The
  // first must not be counted twice and the second has to be skipped.
  app.viewport.selection.picks = {{render::kFacePick, top}, {render::kEdgePick, *edge}, {render::kEdgePick, 999}};
  const auto edges = selected_edge_refs(app);
  ASSERT_EQ(edges.size(), 4u);  // the picked edge first, then the face's other three
  EXPECT_EQ(edges[0], *features::edge_ref_of(topology(app), *edge));
  for (std::size_t i = 1; i < edges.size(); ++i) EXPECT_NE(edges[i], edges[0]);
  // The two faces of an edge are kept in ascending order, so an edge has one form whichever side
  // it is reached from. Recognising duplicates depends on that.
  for (const auto& ref : edges) EXPECT_LE(ref.faces[0], ref.faces[1]);

  // The invalid pick comes first, so skipping it must not stop the valid one from being found.
  app.viewport.selection.picks = {{render::kFacePick, 999}, {render::kFacePick, top}};
  ASSERT_EQ(picked_face_refs(app).size(), 1u);
  EXPECT_NEAR(picked_face_refs(app)[0].hint[2], 10.0, 1e-9);
  ASSERT_TRUE(selected_planar_face(app));
  EXPECT_EQ(selected_planar_face(app)->name, topology(app).names[top]);

  // With no evaluation the picks have nothing to refer to, and the queries must give empty results
  // without touching the topology.
  app.evaluation.reset();
  EXPECT_TRUE(selected_edge_refs(app).empty());
  EXPECT_FALSE(selected_planar_face(app));
}

TEST(SelectionQueries, ACurvedFaceAloneIsNoPlanarFace) {
  AppState app = state_of(shaft());
  std::optional<std::uint32_t> side;
  for (std::uint32_t i = 0; i < topology(app).faces.size(); ++i)
    if (features::surface_kind(topology(app).faces[i]) == features::SurfaceKind::Cylinder) side = i;
  ASSERT_TRUE(side);
  app.viewport.selection.picks = {{render::kFacePick, *side}};
  EXPECT_FALSE(selected_planar_face(app));
  // The cylinder is still a valid face reference. It is the planar query alone that turns it down.
  EXPECT_EQ(picked_face_refs(app).size(), 1u);
}

TEST(SelectionQueries, TheSelectionSurvivesARebuildByNameAndAGoneFaceDropsOut) {
  AppState app = state_of(plate());
  const std::uint32_t top = top_face(app);
  app.viewport.selection.picks = {{render::kFacePick, top}};
  // A copy, so the document keeps its old depth until commit_feature_edit hands the change over.
  doc::Feature deeper = *doc::find_feature(app.document->parts[0], doc::FeatureId{2});
  std::get<doc::feature_kind::Extrude>(deeper.kind).value.depth = 25;
  commit_feature_edit(app, deeper, false);
  wait_for_rebuild(app);
  ASSERT_EQ(app.viewport.selection.picks.size(), 1u);
  EXPECT_EQ(app.viewport.selection.picks[0].kind, render::kFacePick);
  // The pick's index is read again from the rebuilt topology, where the face may have moved. The
  // height of 25 shows that it is still the top face of the deeper extrusion.
  EXPECT_NEAR(topology(app).faces[app.viewport.selection.picks[0].index].centroid.z, 25, 1e-6);

  app.selected_feature = doc::FeatureId{2};
  // Removes the extrusion, the feature that made the body. No face carries the remembered name
  // afterwards, so the pick is dropped and not moved to another face.
  delete_selection(app);
  wait_for_rebuild(app);
  EXPECT_TRUE(app.viewport.selection.picks.empty());
}

TEST(SelectionQueries, SketchesNamesAndTheAssemblyFallback) {
  AppState app = state_of(plate());
  app.selected_feature = doc::FeatureId{2};
  EXPECT_FALSE(selected_sketch(app));
  app.selected_feature = doc::FeatureId{1};
  EXPECT_EQ(selected_sketch(app), doc::FeatureId{1});
  const doc::Feature& sketch = app.document->parts[0].features[0];
  // Compares addresses: the result is the sketch stored in the document and not a copy, so it is
  // valid as long as that feature stays in place.
  EXPECT_EQ(displayed_sketch(app, sketch), &std::get<doc::feature_kind::Sketch>(sketch.kind).value);
  EXPECT_EQ(displayed_sketch(app, app.document->parts[0].features[1]), nullptr);

  EXPECT_EQ(active_document_name(app), "Part1");
  app.edit_mode = EditMode::Assembly;
  // The document has no assembly yet, so a fixed name is used. The first assembly's own name takes
  // over as soon as there is one.
  EXPECT_EQ(active_document_name(app), "assemblage");
  app.document->assemblies.emplace_back().name = "Frame";
  EXPECT_EQ(active_document_name(app), "Frame");
}

TEST(ReferenceFrames, SizesFollowTheModelBoxOrDefaultToTheOrigin) {
  AppState app = state_of(plate());
  app.model_bounds.reset();
  const PlaneFrame frame = plane_frame(app, std::nullopt, {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}});
  // Without a box the size counts as 60, and 0.35 x 60 = 21. The last field is 0 when no plane
  // feature is given.
  EXPECT_EQ(frame, (PlaneFrame{0, 0, 21, 21, 0}));
  const AxisSegment axis = axis_segment(app, {3, 4, 0}, {0, 0, 2});
  // The half length is 0.6 x 60 = 36. The direction has length 2, and the result does not grow
  // with it, so it is normalised first.
  EXPECT_EQ(axis, (AxisSegment{{3, 4, -36}, {3, 4, 36}}));
  // A zero direction cannot be normalised. Both ends fall on the given point and no NaN comes out.
  EXPECT_EQ(axis_segment(app, {1, 2, 3}, {0, 0, 0}), (AxisSegment{{1, 2, 3}, {1, 2, 3}}));

  app.model_bounds = ModelBox{{0, 0, 0}, {40, 30, 0}};  // diagonal 50, centre (20, 15, 0)
  const PlaneFrame sized = plane_frame(app, 4u, {{10, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  // From the plane's origin to the box's centre is (10, 15, 0). Along the plane's axes, x and z,
  // that is 10 and 0, and the 15 lies off the plane. The half size is 0.35 x 50 = 17.5.
  EXPECT_EQ(sized, (PlaneFrame{10, 0, 17.5, 17.5, 4}));
  // A view stored for this plane overrides the computed centre and size, although the model box is
  // still set.
  app.document->parts[0].plane_views.push_back(doc::PlaneView{doc::FeatureId{4}, {1, 2}, {3, 4}});
  EXPECT_EQ(plane_frame(app, 4u, {{10, 0, 0}, {1, 0, 0}, {0, 0, 1}}), (PlaneFrame{1, 2, 3, 4, 4}));
  app.model_bounds = ModelBox{{0, 0, 0}, {1, 1, 1}};  // small models count as 20
  // The box's diagonal is about 1.73, so 20 is used and the half length is 0.6 x 20 = 12. The
  // segment is centred at 0.5, the box's centre projected onto the axis.
  EXPECT_EQ(axis_segment(app, {0, 0, 0}, {1, 0, 0}), (AxisSegment{{0.5 - 12, 0, 0}, {0.5 + 12, 0, 0}}));

  // A coordinate frame's axes: 0.12 of the box's diagonal, at least 20; 0.12 x 60 without a box.
  EXPECT_DOUBLE_EQ(frame_axis_length(app), 2.4);
  app.model_bounds = ModelBox{{0, 0, 0}, {300, 400, 0}};
  // The diagonal of 300 by 400 is 500, and 0.12 x 500 = 60.
  EXPECT_DOUBLE_EQ(frame_axis_length(app), 60.0);
  app.model_bounds.reset();
  EXPECT_DOUBLE_EQ(frame_axis_length(app), 60.0 * 0.12);
}

TEST(CutPreview, TheOpenCutIsPaintedInTheDangerColourAndNothingElseIs) {
  AppState app = state_of(drilled_plate());
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}};
  // The second triangle and the second edge both use point 3, the one behind the eye. Each must be
  // left out whole, since such a point has no usable projection.
  mesh->triangles = {0, 1, 2, 0, 1, 3};
  mesh->edges = {{0, 1}, {2, 3}};
  app.cut_preview = {4, mesh};
  app.viewport.rect = {0, 0, 100, 80};
  // Looking down on the part from above, the eye 0.5 over it: the last point lies behind the eye.
  app.viewport.camera = render::OrbitCamera{};
  // Just short of a quarter turn (about 1.5708), so the view is practically straight down.
  app.viewport.camera.pitch = 1.5707f;
  app.viewport.camera.distance = 0.5f;
  app.viewport.camera.orthographic = false;
  const Rgba danger{200, 100, 50, 255};
  EXPECT_TRUE(cut_preview_shapes(app, danger).meshes.empty());  // no dialog open
  // The preview belongs to feature 4, and the open dialog has to be for that same feature before
  // anything is painted.
  app.dialog->feature = doc::FeatureId{4};
  app.selected_feature = doc::FeatureId{4};
  const ShapeList shapes = cut_preview_shapes(app, danger);
  ASSERT_EQ(shapes.meshes.size(), 1u);
  // The fill has alpha 56 with its colour premultiplied: 200 x 56 / 255 is about 44, 100 gives 22
  // and 50 gives 11. The outline below keeps the full colour.
  EXPECT_EQ(shapes.meshes[0].color, (Rgba{44, 22, 11, 56}));
  EXPECT_EQ(shapes.meshes[0].triangles, (std::vector<std::uint32_t>{0, 1, 2}));
  const auto seen = [&](std::array<float, 3> p) { return render::project_point(app.viewport.camera, app.viewport.rect, p); };
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(shapes.meshes[0].points[1][k], seen({0.5f, 0, 0})[k], 1e-3f);
    EXPECT_NEAR(shapes.meshes[0].points[2][k], seen({0, 0.5f, 0})[k], 1e-3f);
  }
  ASSERT_EQ(shapes.lines.size(), 1u);
  EXPECT_NEAR(shapes.lines[0].a[0], seen({0, 0, 0})[0], 1e-3f);
  EXPECT_NEAR(shapes.lines[0].a[1], seen({0, 0, 0})[1], 1e-3f);
  EXPECT_EQ(shapes.lines[0].width, 1.5f);
  EXPECT_EQ(shapes.lines[0].color, danger);

  app.dialog->feature = doc::FeatureId{2};  // a Union extrusion
  app.selected_feature = doc::FeatureId{2};
  EXPECT_TRUE(cut_preview_shapes(app, danger).meshes.empty());
}

TEST(StateStamp, ChangesWithTheModeTheActiveItemThePathAndEditsOnly) {
  AppState app = state_of(plate());
  const std::uint64_t base = state_stamp(app);
  EXPECT_EQ(state_stamp(app), base);
  app.viewport.camera.yaw = 2;  // views and selections do not count
  app.selected_feature = doc::FeatureId{1};
  EXPECT_EQ(state_stamp(app), base);

  app.edit_mode = EditMode::Sketch;
  EXPECT_NE(state_stamp(app), base);
  app.edit_mode = EditMode::Part;
  // Going back to the earlier mode gives the earlier stamp again: it is computed from the state
  // and is not a counter of changes.
  EXPECT_EQ(state_stamp(app), base);

  app.document_path = "/tmp/a.vxtl";
  const std::uint64_t saved = state_stamp(app);
  EXPECT_NE(saved, base);
  app.document_path = "/tmp/b.vxtl";
  EXPECT_NE(state_stamp(app), saved);
  // Each field is put back before the next one is tried, so that every difference from base has a
  // single cause.
  app.document_path.reset();

  app.active_drawing = 1;
  EXPECT_NE(state_stamp(app), base);
  app.active_drawing = 0;
  app.background_documents->emplace_back();
  EXPECT_NE(state_stamp(app), base);
  app.background_documents->clear();

  app.selected_feature = doc::FeatureId{2};
  toggle_suppressed(app);
  EXPECT_NE(state_stamp(app), base);
  // The suppression started a rebuild, and this lets it finish before the state is destroyed.
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app
