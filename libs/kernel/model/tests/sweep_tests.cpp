/*
 * Tests vextrel_sweep, which carries flat regions along a path and returns solids with a face
 * history. Profile and path are both flat lists of numbers, mostly written with CurveStreamWriter.
 * The history holds one pair per face in the order of the face map: kind 2 is a side face with the
 * index of the curve that swept it, kind 3 a cap with 0 for the start and 1 for the end. Face f of
 * the map, counted from 1, therefore has its pair at 2 * (f - 1), and the checks use this to tie
 * geometry to origin.
 */
#include "kernel/model/sweep/sweep.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

using testing::Origins;
using testing::origins_of;

std::vector<double> straight_path(double length) {
  CurveStreamWriter w;
  w.count(1).segment({0, 0, 0}, {0, 0, length});
  return w.values;
}

// A quarter arc of radius 20 from the origin, starting along +z and turning towards +x.
std::vector<double> curved_path() {
  CurveStreamWriter w;
  // The arc's centre is (20, 0, 0). Its middle point at 45 degrees is 20 - 14.14 = 5.86 along x
  // and 14.14 along z, and the arc is given by start, middle and end.
  const double s = 20 * (1 - std::sqrt(0.5));
  w.count(1).arc({0, 0, 0}, {s, 0, 20 * std::sqrt(0.5)}, {20, 0, 20});
  return w.values;
}

// Computes a tight box, without triangulation and without the tolerance margin, so the middle of a
// face can be read from it.
Bnd_Box box_of(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::AddOptimal(shape, box, false, false);
  return box;
}

TEST(Sweep, RectangleAlongAStraightPathIsABoxWithItsOrigins) {
  // On a straight path along the profile's normal the section has nothing to turn with, so each
  // orientation must give the same box, even 7.
  for (const std::int32_t orientation : {0, 1, 7}) {
    SCOPED_TRACE(orientation);
    const auto profile = testing::rectangle_stream(-2, -1, 2, 1);
    // The leftover value must be gone after a successful call; the failure test below expects the
    // opposite.
    FaceHistory history{5};
    bool ok = false;
    const Shape shape = vextrel_sweep(profile, straight_path(10), orientation, history, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(shape_of(shape).ShapeType(), TopAbs_SOLID);
    // The section is 4 by 2 and the path 10 long, so the volume is 80.
    EXPECT_NEAR(testing::volume_of(shape_of(shape)), 80, 1e-6);
    EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}}));
    // Each side face lies on the plane of the line it was swept from; caps at z = 0 and 10.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape_of(shape), TopAbs_FACE, faces);
    // The middles of the four profile lines in stream order, raised to half the height. A side
    // face tagged with the wrong line would lie at least 1 away from its point.
    const gp_Pnt line_mid[] = {{0, -1, 5}, {2, 0, 5}, {0, 1, 5}, {-2, 0, 5}};
    for (int f = 1; f <= faces.Extent(); ++f) {
      const gp_Pln plane = BRepAdaptor_Surface(TopoDS::Face(faces(f))).Plane();
      const std::int32_t kind = history[2 * (f - 1)], index = history[2 * (f - 1) + 1];
      const gp_Pnt probe = kind == 2 ? line_mid[index] : gp_Pnt(0, 0, index == 0 ? 0 : 10);
      EXPECT_LT(plane.Distance(probe), 1e-7) << "face " << f;
    }
  }
}

TEST(Sweep, OrientationDecidesWhetherTheSectionTurnsWithACurvedPath) {
  // A thin plate in the xy plane: carried parallel it stays horizontal, so the end section at z = 20 is
  // still horizontal; turned with the path it ends standing in a plane x = 20.
  const auto profile = testing::rectangle_stream(-1, -1, 1, 1);
  for (const std::int32_t orientation : {kSweepParallel, kSweepPerpendicular}) {
    FaceHistory history;
    bool ok = false;
    const Shape shape = vextrel_sweep(profile, curved_path(), orientation, history, ok);
    ASSERT_TRUE(ok) << orientation;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape_of(shape), TopAbs_FACE, faces);
    int end_caps = 0;
    for (int f = 1; f <= faces.Extent(); ++f) {
      // Skips all but the end cap, kind 3 with index 1.
      if (history[2 * (f - 1)] != 3 || history[2 * (f - 1) + 1] != 1) continue;
      ++end_caps;
      // This is the normal of the surface, which does not reflect the face's orientation, so the
      // checks compare absolute values.
      const gp_Dir normal = BRepAdaptor_Surface(TopoDS::Face(faces(f))).Plane().Axis().Direction();
      if (orientation == kSweepParallel) {
        EXPECT_NEAR(std::abs(normal.Z()), 1, 1e-7);
      } else {
        EXPECT_NEAR(std::abs(normal.X()), 1, 1e-6);
      }
    }
    EXPECT_EQ(end_caps, 1);
  }
}

TEST(Sweep, HoleOfAParallelSweepIsCutAndNamedAfterItsCircle) {
  CurveStreamWriter w;
  w.count(1).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2);
  testing::rectangle_loop(w, -3, -3, 3, 3);
  // The rectangle's four lines take the indices 0 to 3, so the circle is curve 4 and the bore is
  // found under {2, 4}.
  w.loop(1).circle({0, 0, 0}, {0, 0, -1}, 1);
  FaceHistory history;
  bool ok = false;
  const Shape shape = vextrel_sweep(w.values, curved_path(), kSweepParallel, history, ok);
  ASSERT_TRUE(ok);
  const Origins origins = origins_of(history);
  // At least one, not exactly one, because a swept curve may end up as more than one face.
  EXPECT_GE(origins.count({2, 4}), 1u);  // the bore
  for (std::int32_t side = 0; side < 4; ++side) EXPECT_GE(origins.count({2, side}), 1u) << side;
  EXPECT_EQ(origins.count({3, 0}), 1u);
  EXPECT_EQ(origins.count({3, 1}), 1u);
  // No face may be left with the kind -1.
  EXPECT_EQ(origins.count({-1, 0}), 0u);
  // The bore is really cut: a section of area 36 - pi carried without turning sweeps its area times the
  // path's rise along its normal (20).
  EXPECT_NEAR(testing::volume_of(shape_of(shape)), (36 - M_PI) * 20, 1e-3);
}

TEST(Sweep, TwoRegionsGiveACompoundOfTwoSolidsWithContinuingIndices) {
  CurveStreamWriter w;
  w.count(2).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(w, 0, 0, 2, 2);
  w.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(w, 1, 1, 3, 3);  // overlaps the first: still not fused
  FaceHistory history;
  bool ok = false;
  const Shape shape = vextrel_sweep(w.values, straight_path(5), kSweepPerpendicular, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(shape_of(shape).ShapeType(), TopAbs_COMPOUND);
  int solids = 0;
  for (TopExp_Explorer e(shape_of(shape), TopAbs_SOLID); e.More(); e.Next()) ++solids;
  EXPECT_EQ(solids, 2);
  // The second region's lines go on from 4 to 7, while its caps start again at 0 and 1. Each cap
  // pair therefore appears twice, once per solid.
  EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7},
                                          {3, 0}, {3, 0}, {3, 1}, {3, 1}}));
}

TEST(Sweep, ManyRegionsOnWorkerThreadsKeepTheirOrder) {
  CurveStreamWriter w;
  constexpr int kRegions = 12;
  w.count(kRegions);
  for (int r = 0; r < kRegions; ++r) {
    w.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
    // Each square is 1 wide and starts 3 after the last, so a gap of 2 keeps the regions apart and
    // the x position alone tells which region a face belongs to.
    testing::rectangle_loop(w, 3.0 * r, 0, 3.0 * r + 1, 1);
  }
  FaceHistory history;
  bool ok = false;
  const Shape shape = vextrel_sweep(w.values, straight_path(4), kSweepParallel, history, ok);
  ASSERT_TRUE(ok);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape_of(shape), TopAbs_FACE, faces);
  for (int f = 1; f <= faces.Extent(); ++f) {
    if (history[2 * (f - 1)] != 2) continue;
    Bnd_Box box = box_of(faces(f));
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_EQ(history[2 * (f - 1) + 1] / 4, static_cast<int>(std::floor((x0 + x1) / 2 / 3))) << f;
  }
}

TEST(Sweep, FailuresGiveNothing) {
  const auto good_profile = testing::rectangle_stream(0, 0, 1, 1);
  CurveStreamWriter none;
  none.count(0);
  CurveStreamWriter disconnected;
  // The first segment ends at (0, 0, 5) and the second starts at (5, 5, 5), so the two do not form
  // one path.
  disconnected.count(2).segment({0, 0, 0}, {0, 0, 5}).segment({5, 5, 5}, {5, 5, 9});
  // Cuts a valid profile off after eight values, so the stream ends before the region is complete.
  const std::vector<double> truncated(good_profile.begin(), good_profile.begin() + 8);
  struct Case {
    const char* name;
    std::vector<double> profile, path;
  };
  const Case cases[] = {
      {"no region", none.values, straight_path(5)},
      {"truncated profile", truncated, straight_path(5)},
      {"empty path", good_profile, none.values},
      {"disconnected path", good_profile, disconnected.values},
  };
  for (const Case& c : cases) {
    for (const std::int32_t orientation : {0, 1}) {
      // Both outputs start with values a failure must handle differently: ok has to be cleared,
      // while the history has to stay as it was.
      FaceHistory history{1, 2};
      bool ok = true;
      const Shape shape = vextrel_sweep(c.profile, c.path, orientation, history, ok);
      EXPECT_FALSE(ok) << c.name;
      EXPECT_FALSE(shape) << c.name;
      EXPECT_EQ(history, (FaceHistory{1, 2})) << c.name;
    }
  }
}

}  // namespace
}  // namespace vx::kernel::model
