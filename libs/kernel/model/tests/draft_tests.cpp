/*
 * Exercises vextrel_draft on a 10 x 10 x 10 box, once with accepted input and once with refused
 * input. The accepted case selects the four upright faces by zero-based index and tilts them by 5
 * degrees. It then uses the returned history to look up which source face each result face came
 * from, since that decides the expected normal, and finishes with a volume check. The refused case
 * checks the result, the flag and the history together.
 */
#include "kernel/model/solid/draft.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

// The faces whose plane normal is horizontal.
std::vector<std::int32_t> side_faces(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  std::vector<std::int32_t> out;
  for (int f = 1; f <= faces.Extent(); ++f) {
    // Plane() raises an exception on a non-planar surface, so this helper only suits shapes
    // bounded by planes.
    const gp_Dir n = BRepAdaptor_Surface(TopoDS::Face(faces(f))).Plane().Axis().Direction();
    if (std::abs(n.Z()) < 1e-9) out.push_back(f - 1);
  }
  return out;
}

TEST(Draft, SideFacesOfABoxTiltAboutTheirBottomEdges) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  const auto sides = side_faces(shape_of(box));
  ASSERT_EQ(sides.size(), 4u);
  const double angle = 5 * M_PI / 180;
  FaceHistory history;
  bool ok = false;
  const Shape drafted = vextrel_draft(box, sides, 0, 0, 1, 0, 0, 0, angle, history, ok);
  ASSERT_TRUE(ok);
  // Every face keeps its identity.
  ASSERT_EQ(history.size(), 12u);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape_of(drafted), TopAbs_FACE, faces);
  for (int f = 1; f <= faces.Extent(); ++f) {
    // History holds two numbers per result face, 0 and then the source index: face f = 3 reads
    // entries 4 and 5.
    EXPECT_EQ(history[2 * (f - 1)], 0);
    const std::int32_t source = history[2 * (f - 1) + 1];
    const bool is_side = std::find(sides.begin(), sides.end(), source) != sides.end();
    const gp_Dir n = BRepAdaptor_Surface(TopoDS::Face(faces(f))).Plane().Axis().Direction();
    if (is_side) {
      // A normal that was horizontal now has |Z| = sin(5 deg), about 0.087; abs accepts a tilt
      // either way.
      EXPECT_NEAR(std::abs(n.Z()), std::sin(angle), 1e-9) << f;
    } else {
      EXPECT_NEAR(std::abs(n.Z()), 1, 1e-12) << f;
    }
  }
  // The bottom stays 10 x 10; the top shrinks or grows by 10 tan(5 deg) on each side.
  const double t = 10 * std::tan(angle);
  const double top = (10 - 2 * t) * (10 - 2 * t), top_grown = (10 + 2 * t) * (10 + 2 * t);
  const double volume = testing::volume_of(shape_of(drafted));
  // Frustum volume, h / 3 * (A + B + sqrt(A * B)): about 835.2 if the top shrinks, 1185.2 if it
  // grows.
  const double shrunk = 10.0 / 3 * (100 + top + std::sqrt(100 * top));
  const double grown = 10.0 / 3 * (100 + top_grown + std::sqrt(100 * top_grown));
  EXPECT_TRUE(std::abs(volume - shrunk) < 1e-6 || std::abs(volume - grown) < 1e-6) << volume;
}

TEST(Draft, RefusedArguments) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  const std::int32_t out_of_range[] = {6};
  const std::int32_t first[] = {0};
  // This marker value must survive both failed calls.
  FaceHistory history{1};
  bool ok = true;
  EXPECT_FALSE(vextrel_draft(box, out_of_range, 0, 0, 1, 0, 0, 0, 0.1, history, ok));
  EXPECT_FALSE(ok);
  // Set again so the second check cannot pass on the first call's false.
  ok = true;
  EXPECT_FALSE(vextrel_draft(box, first, 0, 0, 0, 0, 0, 0, 0.1, history, ok));  // zero pull direction
  EXPECT_FALSE(ok);
  EXPECT_EQ(history, FaceHistory{1});
}

}  // namespace
}  // namespace vx::kernel::model
