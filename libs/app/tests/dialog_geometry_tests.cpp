// The dialogs' geometric helpers: which edges a Stitch still has to close, edges that meet at an end,
// a sketch plane's normal and a profile's screen points.
#include "app/dialogs/dialog_geometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/dialogs/dialog_session.hpp"
#include "app/tests/part_state.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "render/projection.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using features::Point3;

features::TopologyEdge edge(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b, Point3 from, Point3 to) {
  features::TopologyEdge e;
  e.face_a = a;
  e.face_b = b;
  e.points = {from, to};
  e.mid_point = {(from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2};
  return e;
}

// Two patches side by side (faces 0 and 1) sharing the edge x = 1, a third face (2) touching patch 1,
// and a seam of face 3 with the same face on both sides.
features::BodyTopology patches() {
  features::BodyTopology t;
  t.names = {"F0", "F1", "F2", "F3"};
  t.faces.resize(4);
  t.edges = {edge(0, std::nullopt, {0, 0, 0}, {1, 0, 0}), edge(0, 1, {1, 0, 0}, {1, 1, 0}),
             edge(1, 2, {2, 0, 0}, {2, 1, 0}),            edge(3, 3, {5, 0, 0}, {5, 0, 1}),
             edge(1, std::nullopt, {1, 1, 0}, {1, 1, 0})};
  t.edges[4].degenerate = true;
  return t;
}

TEST(DialogGeometry, StitchEdgesAreFreeOrSharedWithinTheChosenFaces) {
  const features::BodyTopology t = patches();
  EXPECT_EQ(classify_stitch_edges(t, {true, true, false, true}),
            (std::vector<StitchEdge>{{0, StitchEdgeClass::Free}, {1, StitchEdgeClass::Shared}, {3, StitchEdgeClass::Free}}));
  // With face 2 in the set the edge it shares with patch 1 is drawn, shared.
  const auto all = classify_stitch_edges(t, {true, true, true, false});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2], (StitchEdge{2, StitchEdgeClass::Shared}));
  EXPECT_TRUE(classify_stitch_edges(t, {false, false, false, false}).empty());
  EXPECT_TRUE(classify_stitch_edges(t, {}).empty());
}

// One sheet of two faces, an L-shaped line extruded as a surface, and a Stitch (left out of the
// rebuild) that lists the first face only: its dialog is open.
TEST(DialogGeometry, AStitchOfOneFaceShowsTheWholeSheetItBelongsTo) {
  using namespace features::testing;
  using namespace std::chrono_literals;
  struct Finish {
    ~Finish() { EXPECT_TRUE(jobs::wait_for_threads(30s)); }
  } finish;
  sketch::Sketch l = sketch::empty_sketch();
  const auto corner = sketch::add_point(l, 10, 0);
  sketch::add_line(l, sketch::add_point(l, 0, 0), corner);
  sketch::add_line(l, corner, sketch::add_point(l, 10, 10));
  doc::Part part = part_of({sketch_feature(1, std::move(l))});
  part.features.push_back(doc::Feature{doc::FeatureId{2}, "Sheet", false,
                                       doc::feature_kind::Surface{doc::SurfaceOp{doc::surface_op::Extrude{
                                           doc::FeatureId{1}, 5.0, doc::Extent::OneSide, 0.0, {}}}},
                                       std::nullopt});
  part.next_id = 3;
  AppState app = test::state_of(std::move(part));
  ASSERT_TRUE(app.evaluation && app.evaluation->surfaces && app.evaluation->snapshot);
  const features::BodyTopology& model = app.evaluation->snapshot->topology;
  const std::size_t first = model.faces.size() - app.evaluation->surfaces->topology.faces.size();
  ASSERT_EQ(model.faces.size() - first, 2u) << "one face per line";

  doc::Feature stitch{doc::FeatureId{3}, "Stitch", true,
                      doc::feature_kind::Surface{doc::SurfaceOp{doc::surface_op::Stitch{0.01, doc::BooleanOp::Union,
                                                                                        {*features::face_ref_of(model, first)}}}},
                      std::nullopt};
  app.document->parts[0].features.push_back(stitch);
  app.document->parts[0].next_id = 4;
  EXPECT_TRUE(stitch_edges(app).empty()) << "no dialog open";
  app.selected_feature = stitch.id;
  ASSERT_TRUE(open_feature_dialog(app, stitch.id));

  const std::vector<StitchEdge> edges = stitch_edges(app);
  const auto shared = std::ranges::count(edges, StitchEdgeClass::Shared, &StitchEdge::kind);
  EXPECT_EQ(shared, 1) << "the fold between the two faces";
  EXPECT_EQ(edges.size(), 7u) << "four sides each, the fold once";
  for (const StitchEdge& e : edges) {
    const features::TopologyEdge& t = model.edges[e.edge];
    EXPECT_TRUE(t.face_a && *t.face_a >= first) << e.edge;
  }
}

TEST(DialogGeometry, EdgesShareAnEndWithinATenThousandth) {
  features::BodyTopology t = patches();
  t.edges.push_back(edge(2, 3, {1.0002, 1, 0}, {3, 3, 0}));
  t.edges.push_back(edge(2, 3, {1.00005, 1, 0}, {3, 4, 0}));
  const doc::EdgeRef first = *features::edge_ref_of(t, 0), second = *features::edge_ref_of(t, 1);
  EXPECT_TRUE(edges_share_end(t, first, first));
  EXPECT_TRUE(edges_share_end(t, first, second));  // (1, 0, 0)
  EXPECT_FALSE(edges_share_end(t, second, *features::edge_ref_of(t, 5)));
  EXPECT_TRUE(edges_share_end(t, second, *features::edge_ref_of(t, 6)));
  doc::EdgeRef missing = first;
  missing.faces = {"X1", "X2"};
  EXPECT_FALSE(edges_share_end(t, missing, first));
}

TEST(DialogGeometry, SketchPlaneNormalAndProfileScreenPoints) {
  features::SketchFrame xy;
  EXPECT_EQ(sketch_plane_normal(xy), (std::array<double, 3>{0, 0, 1}));
  features::SketchFrame xz{{0, 0, 0}, {2, 0, 0}, {0, 0, 3}};
  EXPECT_EQ(sketch_plane_normal(xz), (std::array<double, 3>{0, -1, 0}));
  EXPECT_EQ(sketch_plane_normal(std::nullopt), (std::array<double, 3>{}));
  EXPECT_EQ(sketch_plane_normal(features::SketchFrame{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), (std::array<double, 3>{}));

  render::OrbitCamera camera;
  const render::ScreenRect view{0, 0, 400, 300};
  features::SketchFrame raised{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<features::NamedCurve> curves{{"L0", kernel::traits::profile::Line{{0, 0}, {10, 0}}},
                                                 {"L1", kernel::traits::profile::Line{{10, 0}, {10, 4}}}};
  const auto points = profile_points_on_screen(raised, curves, camera, view);
  // A line's coarse polyline is its start (its end is the next curve's): one point each, in order.
  ASSERT_EQ(points.size(), 2u);
  const auto start = render::project_point(camera, view, {0, 0, 5}), corner = render::project_point(camera, view, {10, 0, 5});
  EXPECT_NEAR(points[0][0], start[0], 1e-3);
  EXPECT_NEAR(points[0][1], start[1], 1e-3);
  EXPECT_NEAR(points[1][0], corner[0], 1e-3);
  EXPECT_NEAR(points[1][1], corner[1], 1e-3);
  EXPECT_TRUE(profile_points_on_screen(raised, {}, camera, view).empty());
}

}  // namespace
}  // namespace vx::app
