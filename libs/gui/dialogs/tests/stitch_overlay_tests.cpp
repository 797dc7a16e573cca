// A Stitch's edges as drawn over the view: each edge's polyline as segments 2.5 points wide, the free ones
// in the free colour and the shared ones in the shared colour, at the points the camera puts them.
#include <gtest/gtest.h>

#include "features/topology.hpp"
#include "gui/dialogs/stitch_overlay.hpp"
#include "render/projection.hpp"
#include "render/viewport.hpp"

namespace vx::gui::dialogs {
namespace {

TEST(StitchOverlay, FreeEdgesInOneColourSharedOnesInTheOtherEachPolylineAsItsSegments) {
  features::BodyTopology t;
  t.faces.resize(2);
  t.names = {"F1/a", "F1/b"};
  t.edges.resize(2);
  t.edges[0].face_a = 0;
  t.edges[0].points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  t.edges[1].face_a = 0;
  t.edges[1].face_b = 1;
  t.edges[1].points = {{0, 0, 0}, {0, 0, 10}};
  const render::OrbitCamera camera;
  const render::ScreenRect view{40, 30, 800, 600};
  const pennox::Color free{200, 50, 42, 255}, shared{19, 122, 78, 255};
  const std::vector<app::StitchEdge> edges{
      {0, app::StitchEdgeClass::Free}, {1, app::StitchEdgeClass::Shared}, {7, app::StitchEdgeClass::Free}};

  const std::vector<pennox::Shape> shapes = stitch_edge_shapes(t, edges, camera, view, free, shared);
  ASSERT_EQ(shapes.size(), 3u) << "two segments, one segment, and nothing for an edge the model lacks";
  for (const pennox::Shape& s : shapes) {
    EXPECT_EQ(s.kind, pennox::ShapeKind::Line);
    EXPECT_EQ(s.width, 2.5f);
  }
  EXPECT_EQ(shapes[0].color, free);
  EXPECT_EQ(shapes[1].color, free);
  EXPECT_EQ(shapes[2].color, shared);
  const render::Point2f corner = render::project_point(camera, view, {10, 0, 0});
  EXPECT_EQ(shapes[0].rect.x1, corner[0]);
  EXPECT_EQ(shapes[0].rect.y1, corner[1]);
  EXPECT_EQ(shapes[1].rect.x0, corner[0]) << "the polyline goes on from its last point";
  EXPECT_TRUE(stitch_edge_shapes(t, {}, camera, view, free, shared).empty());
}

}  // namespace
}  // namespace vx::gui::dialogs
