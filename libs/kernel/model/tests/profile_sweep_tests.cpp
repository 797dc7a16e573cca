/*
 * Sweeps planar profiles into solids, by extrusion along a vector or by revolution about an axis,
 * and checks the results. A profile is written as a flat stream of numbers with CurveStreamWriter,
 * then handed to extrude_profile or revolve_profile, which return a shape and report through two
 * out-parameters: a success flag and a face history. The history holds two integers per face, a
 * kind and an index, in the order in which TopExp::MapShapes numbers the faces. In these tests
 * kind 2 marks a side face and its index is the source curve, while kind 3 marks a cap, 0 for the
 * start and 1 for the end.
 */
#include "kernel/model/profile/profile_sweep.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

using testing::Origins;
using testing::origins_of;

TEST(ProfileSweep, RectangleExtrudesToSixFacesWithTheirOrigins) {
  const auto stream = testing::rectangle_stream(0, 0, 4, 3);
  // The history starts with stale values, so the size of 12 checked below (6 faces times 2) also
  // proves that a successful sweep replaces the old contents instead of appending to them.
  FaceHistory history{9, 9, 9};
  bool ok = false;
  const Shape shape = extrude_profile(stream, 0, 0, 10, history, ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape_of(shape).ShapeType(), TopAbs_SOLID);
  EXPECT_NEAR(testing::volume_of(shape_of(shape)), 120, 1e-9);
  ASSERT_EQ(history.size(), 12u);
  EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}}));

  // Each side face lies on the plane of the segment it was swept from; the caps at z = 0 and 10.
  TopTools_IndexedMapOfShape faces;
  // The map counts from 1 while the history counts from 0, so face f has its pair at 2 * (f - 1):
  // face 3 reads history[4] and history[5]. Another way of walking the faces could break this
  // pairing.
  TopExp::MapShapes(shape_of(shape), TopAbs_FACE, faces);
  // Middles of the four side faces, at half the height of 10 and listed in the order of the
  // rectangle's segments, so that a curve index from the history selects its point directly.
  const gp_Pnt segment_mid[] = {{2, 0, 5}, {4, 1.5, 5}, {2, 3, 5}, {0, 1.5, 5}};
  for (int f = 1; f <= faces.Extent(); ++f) {
    const BRepAdaptor_Surface surface(TopoDS::Face(faces(f)));
    const gp_Pln plane = surface.Plane();
    const std::int32_t kind = history[2 * (f - 1)], index = history[2 * (f - 1) + 1];
    if (kind == 2) {
      EXPECT_LT(plane.Distance(segment_mid[index]), 1e-9) << "face " << f;
    } else {
      EXPECT_LT(plane.Distance(gp_Pnt(1, 1, index == 0 ? 0 : 10)), 1e-9) << "face " << f;
    }
  }
}

TEST(ProfileSweep, TwoRegionsGiveACompoundWithContinuingCurveIndices) {
  CurveStreamWriter w;
  // The stream opens with the number of regions. A region gives its origin, normal, x direction
  // and number of loops, and a loop gives its number of curves, so these counts must agree with
  // what is written after them.
  w.count(2).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(w, 0, 0, 1, 1);
  w.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2);
  testing::rectangle_loop(w, 5, 0, 9, 4);
  w.loop(1).circle({7, 2, 0}, {0, 0, -1}, 1);
  FaceHistory history;
  bool ok = false;
  const Shape shape = extrude_profile(w.values, 0, 0, 2, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(shape_of(shape).ShapeType(), TopAbs_COMPOUND);
  // The areas are 1 for the first square and 16 - pi for the second with its round hole, so a
  // height of 2 gives about 27.717.
  EXPECT_NEAR(testing::volume_of(shape_of(shape)), 2 * (1 + 16 - M_PI), 1e-6);
  // Curves 0 to 3 belong to the first square, 4 to 7 to the second and 8 to the hole. Cap indices
  // do not continue in this way: both regions report 0 and 1, so a cap's pair does not tell which
  // region it closes.
  EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7},
                                          {2, 8}, {3, 0}, {3, 0}, {3, 1}, {3, 1}}));
}

TEST(ProfileSweep, ClosedSplineGivesFourSideFacesOfOneCurve) {
  CurveStreamWriter w;
  w.count(1).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1).loop(1);
  // The last point repeats the first, which closes the spline. The region builder cuts a closed
  // B-spline into four edges, hence four side faces that share curve index 0.
  const StreamPoint pts[] = {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}, {0, 0, 0}};
  w.interpolated(pts);
  FaceHistory history;
  bool ok = false;
  const Shape shape = extrude_profile(w.values, 0, 0, 1, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {2, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 1}}));
}

TEST(ProfileSweep, RevolveHalfAndFullTurn) {
  // A 1 x 2 rectangle in the xz plane from x = 2 to 3, revolved about z.
  CurveStreamWriter w;
  // With the normal along -y and x along +x, the third axis, normal cross x, is +z, so the profile
  // stands upright in the xz plane.
  w.count(1).region({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 1).loop(4);
  w.segment({2, 0, 0}, {3, 0, 0}).segment({3, 0, 0}, {3, 0, 2}).segment({3, 0, 2}, {2, 0, 2});
  w.segment({2, 0, 2}, {2, 0, 0});
  struct Case {
    double angle;
    Origins origins;
  };
  // After a full turn the end of the sweep meets its start, so there are no caps and the kind 3
  // entries are absent.
  const Case cases[] = {
      {M_PI, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}}},
      {2 * M_PI, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    FaceHistory history;
    bool ok = false;
    // The axis passes through the origin, and its direction (0, 0, 5) is deliberately not of unit
    // length: the volume must not depend on that length.
    const Shape shape = revolve_profile(w.values, 0, 0, 0, 0, 0, 5, c.angle, history, ok);
    ASSERT_TRUE(ok) << c.angle;
    // A ring sector has area angle / 2 * (R^2 - r^2), here with radii 3 and 2 and a height of 2: 5
    // pi for the half turn and 10 pi for the full one.
    EXPECT_NEAR(testing::volume_of(shape_of(shape)), c.angle / 2 * (9 - 4) * 2, 1e-6);
    EXPECT_EQ(origins_of(history), c.origins) << c.angle;
  }
}

// Meshing, face bounds and area integrals ask every edge of a planar face for its curve on the plane;
// a curve not stored is projected again at each of those queries.
TEST(ProfileSweep, EdgesOfPlanarFacesCarryTheirStoredCurveOnThePlane) {
  CurveStreamWriter two;
  two.count(2).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(two, 0, 0, 1, 1);
  two.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2);
  testing::rectangle_loop(two, 5, 0, 9, 4);
  two.loop(1).circle({7, 2, 0}, {0, 0, -1}, 1);
  CurveStreamWriter spline;
  spline.count(1).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1).loop(1);
  const StreamPoint pts[] = {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}, {0, 0, 0}};
  spline.interpolated(pts);
  CurveStreamWriter upright;
  upright.count(1).region({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 1).loop(4);
  upright.segment({2, 0, 0}, {3, 0, 0}).segment({3, 0, 0}, {3, 0, 2}).segment({3, 0, 2}, {2, 0, 2});
  upright.segment({2, 0, 2}, {2, 0, 0});

  struct Case {
    const char* what;
    Shape shape;
  };
  FaceHistory history;
  // One flag per call, because a shared flag would let a later success hide an earlier failure.
  // The shared history is not read in this test.
  bool ok_two = false, ok_spline = false, ok_slanted = false, ok_revolved = false;
  // The cases cover a hole, split spline edges, a sweep vector not parallel to the normal, and
  // caps made by rotation.
  Case cases[] = {
      {"two regions with a hole", extrude_profile(two.values, 0, 0, 2, history, ok_two)},
      {"closed spline", extrude_profile(spline.values, 0, 0, 1, history, ok_spline)},
      {"slanted prism", extrude_profile(testing::rectangle_stream(0, 0, 4, 3), 1, 2, 5, history, ok_slanted)},
      {"half turn", revolve_profile(upright.values, 0, 0, 0, 0, 0, 5, M_PI, history, ok_revolved)},
  };
  ASSERT_TRUE(ok_two && ok_spline && ok_slanted && ok_revolved);
  for (const Case& c : cases) {
    int planar_edges = 0;
    for (TopExp_Explorer faces(shape_of(c.shape), TopAbs_FACE); faces.More(); faces.Next()) {
      const TopoDS_Face& face = TopoDS::Face(faces.Current());
      // Side faces on cylinders or swept splines are skipped, since the requirement concerns
      // planes.
      if (BRepAdaptor_Surface(face).GetType() != GeomAbs_Plane) continue;
      const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
      for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
        double first = 0, last = 0, a = 0, b = 0;
        bool stored = false;
        // For a plane the kernel can compute a missing curve on the fly, so a non-null result
        // proves little. The stored flag is what tells a saved curve from a projected one.
        const Handle(Geom2d_Curve) on_plane = BRep_Tool::CurveOnSurface(edge, face, first, last, &stored);
        ASSERT_FALSE(on_plane.IsNull()) << c.what;
        EXPECT_TRUE(stored) << c.what;
        // The stored curve lies under the edge: same point at the same parameter.
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, a, b);
        ASSERT_FALSE(curve.IsNull()) << c.what;
        // Both ends and one point off the middle are compared; a range of 0 to 10 gives 0, 7 and
        // 10.
        for (const double t : {first, 0.3 * first + 0.7 * last, last}) {
          const gp_Pnt2d uv = on_plane->Value(t);
          EXPECT_LT(surface->Value(uv.X(), uv.Y()).Distance(curve->Value(t)), 1e-7) << c.what << " at " << t;
        }
        ++planar_edges;
      }
    }
    // Without this check a shape with no planar face would pass with nothing compared.
    EXPECT_GT(planar_edges, 0) << c.what;
  }
}

TEST(ProfileSweep, FailuresLeaveNoShape) {
  const auto rectangle = testing::rectangle_stream(0, 0, 1, 1);
  CurveStreamWriter broken;
  broken.count(2).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(broken, 0, 0, 1, 1);
  // The first region is sound, but here the second segment starts at (3, 3), away from the first
  // one's end at (1, 0). One bad region must fail the whole call, with no partial result.
  broken.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1).loop(2);
  broken.segment({0, 0, 0}, {1, 0, 0}).segment({3, 3, 0}, {4, 4, 0});
  const std::vector<double> no_region{0};
  // The count announces a billion regions while three values follow it.
  const std::vector<double> huge_count{1e9, 0, 0, 0};

  struct Case {
    const char* what;
    std::span<const double> stream;
    double vx, vy, vz;
  };
  const Case cases[] = {
      {"no region", no_region, 0, 0, 1},   {"empty stream", {}, 0, 0, 1},
      {"zero vector", rectangle, 0, 0, 0}, {"a failing region", broken.values, 0, 0, 1},
      {"huge count", huge_count, 0, 0, 1},
  };
  for (const Case& c : cases) {
    FaceHistory history{4, 4};
    // The flag starts as true, so the call itself has to clear it.
    bool ok = true;
    const Shape shape = extrude_profile(c.stream, c.vx, c.vy, c.vz, history, ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(shape) << c.what;
  }
  FaceHistory history{4, 4};
  bool ok = false;
  const Shape untouched = extrude_profile(no_region, 0, 0, 1, history, ok);
  // A failed call must leave the caller's history as it was.
  EXPECT_EQ(history, (FaceHistory{4, 4}));

  ok = true;
  // The axis direction is the zero vector, which defines no axis.
  EXPECT_FALSE(revolve_profile(rectangle, 0, 0, 0, 0, 0, 0, 1, history, ok));
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace vx::kernel::model
