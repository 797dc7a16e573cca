/*
 * Drives vextrel_loft with sections written through CurveStreamWriter and judges the result by
 * volume, by face origins and by what a failure does to the outputs. The section count goes into
 * the stream first, then the sections one after another. The face history comes back as pairs,
 * where kind 2 names a side face after a curve and kind 3 an end cap.
 */
#include "kernel/model/sweep/loft.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

using testing::Origins;
using testing::origins_of;

void square_section(CurveStreamWriter& w, double half, double z) {
  w.region({0, 0, z}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(w, -half, -half, half, half, z);
}

void circle_section(CurveStreamWriter& w, double radius, double z) {
  w.region({0, 0, z}, {0, 0, 1}, {1, 0, 0}, 1);
  w.loop(1).circle({0, 0, z}, {0, 0, 1}, radius);
}

TEST(Loft, TwoSquaresMakeAFrustumNamedAfterTheSecondSquare) {
  for (const bool ruled : {true, false}) {
    SCOPED_TRACE(ruled);
    CurveStreamWriter w;
    w.count(2);
    square_section(w, 4, 0);
    square_section(w, 2, 6);
    FaceHistory history;
    bool ok = false;
    const Shape shape = vextrel_loft(w.values, ruled, false, true, history, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(shape_of(shape).ShapeType(), TopAbs_SOLID);
    // Frustum of square bases 64 and 16, height 6: h/3 (A1 + A2 + sqrt(A1 A2)).
    EXPECT_NEAR(testing::volume_of(shape_of(shape)), 2.0 * (64 + 16 + 32), 1e-4);
    // Curve indices run through the whole stream: the first square holds 0 to 3 and the second 4
    // to 7, so the four sides carry the second square's numbers.
    EXPECT_EQ(origins_of(history), (Origins{{2, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 0}, {3, 1}}));
    // The first cap is the bottom one.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape_of(shape), TopAbs_FACE, faces);
    for (int f = 1; f <= faces.Extent(); ++f) {
      // The history holds two numbers per face in map order and the map counts from 1, so face f
      // has its kind at 2 * (f - 1) and its index right after.
      if (history[2 * (f - 1)] != 3) continue;
      const gp_Pln plane = BRepAdaptor_Surface(TopoDS::Face(faces(f))).Plane();
      EXPECT_NEAR(plane.Location().Z(), history[2 * (f - 1) + 1] == 0 ? 0 : 6, 1e-9);
    }
  }
}

TEST(Loft, ThreeCirclesOpenAndClosed) {
  CurveStreamWriter w;
  w.count(3);
  circle_section(w, 5, 0);
  circle_section(w, 3, 5);
  circle_section(w, 5, 10);
  {
    FaceHistory history;
    bool ok = false;
    const Shape shape = vextrel_loft(w.values, false, false, true, history, ok);
    ASSERT_TRUE(ok);
    const double volume = testing::volume_of(shape_of(shape));
    // The bounds are the cylinders of radius 3 and radius 5 over the full height, about 283 and
    // 785.
    EXPECT_GT(volume, M_PI * 9 * 10);
    EXPECT_LT(volume, M_PI * 25 * 10);
    const Origins origins = origins_of(history);
    EXPECT_EQ(origins.count({3, 0}), 1u);
    EXPECT_EQ(origins.count({3, 1}), 1u);
    EXPECT_EQ(origins.count({-1, 0}), 0u);
    for (const auto& [kind, index] : origins) {
      if (kind == 2) {
        EXPECT_TRUE(index >= 0 && index <= 2) << index;
      }
    }
  }
  {
    // Closed back onto the first section: a ring-like shell without end caps.
    FaceHistory history;
    bool ok = false;
    const Shape shape = vextrel_loft(w.values, true, true, false, history, ok);
    ASSERT_TRUE(ok);
    const Origins origins = origins_of(history);
    EXPECT_EQ(origins.count({3, 0}) + origins.count({3, 1}), 0u);
  }
}

TEST(Loft, HolesAreIgnored) {
  CurveStreamWriter w;
  w.count(2).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2);
  testing::rectangle_loop(w, -4, -4, 4, 4);
  // The hole turns about -z, opposite to the outer loop. Cut straight through, it would leave a
  // volume of about 183 instead of 192.
  w.loop(1).circle({0, 0, 0}, {0, 0, -1}, 1);
  square_section(w, 4, 3);
  FaceHistory history;
  bool ok = false;
  const Shape shape = vextrel_loft(w.values, true, false, true, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(testing::volume_of(shape_of(shape)), 64 * 3, 1e-6);
  // The second square's curves continue after the circle (index 4): 5 .. 8.
  EXPECT_EQ(origins_of(history), (Origins{{2, 5}, {2, 6}, {2, 7}, {2, 8}, {3, 0}, {3, 1}}));
}

TEST(Loft, FailuresGiveNothing) {
  CurveStreamWriter one;
  one.count(1);
  square_section(one, 1, 0);
  CurveStreamWriter truncated;
  truncated.count(2);
  square_section(truncated, 1, 0);
  // The count promises two sections, but only three zeros follow the first, fewer than a region
  // needs.
  truncated.values.resize(truncated.values.size() + 3, 0.0);
  for (const auto* stream : {&one.values, &truncated.values}) {
    // The outputs start with marked values: ok must be cleared, while the old history must stay as
    // it was.
    FaceHistory history{4};
    bool ok = true;
    EXPECT_FALSE(vextrel_loft(*stream, true, false, true, history, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(history, FaceHistory{4});
  }
}

}  // namespace
}  // namespace vx::kernel::model
