/*
 * Exercises vextrel_delete_faces on solids whose extra faces can be removed to give back a plain
 * 10 x 10 x 10 box. Faces are picked by surface type and passed as zero-based indices, and a
 * volume of 1000 shows that the gap was closed. The last case passes bad indices and checks that
 * the call reports failure and leaves the history alone.
 */
#include "kernel/model/solid/face_delete.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

// With wanted false the test is inverted, giving every face that is not of the type; indices come
// out ascending.
std::vector<std::int32_t> faces_of_type(const TopoDS_Shape& shape, GeomAbs_SurfaceType type, bool wanted) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  std::vector<std::int32_t> out;
  for (int f = 1; f <= faces.Extent(); ++f) {
    if ((BRepAdaptor_Surface(TopoDS::Face(faces(f))).GetType() == type) == wanted) out.push_back(f - 1);
  }
  return out;
}

TEST(DeleteFaces, FilletFacesGoAndTheSharpBoxComesBack) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  BRepFilletAPI_MakeFillet blend(box);
  // The explorer reaches each box edge twice, once through each adjoining face, so the same radius
  // is given for it again.
  for (TopExp_Explorer e(box, TopAbs_EDGE); e.More(); e.Next()) blend.Add(1, TopoDS::Edge(e.Current()));
  blend.Build();
  ASSERT_TRUE(blend.IsDone());
  const Shape body = make_shape(blend.Shape());
  const auto rounded = faces_of_type(blend.Shape(), GeomAbs_Plane, false);
  const auto planes = faces_of_type(blend.Shape(), GeomAbs_Plane, true);
  ASSERT_EQ(planes.size(), 6u);
  FaceHistory history;
  bool ok = false;
  const Shape sharp = vextrel_delete_faces(body, rounded, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(testing::volume_of(shape_of(sharp)), 1000, 1e-6);
  // Six result faces with two numbers each; the second of each pair is the source index.
  ASSERT_EQ(history.size(), 12u);
  std::vector<std::int32_t> sources;
  for (std::size_t i = 0; i < history.size(); i += 2) {
    EXPECT_EQ(history[i], 0);
    sources.push_back(history[i + 1]);
  }
  // Result faces may come in another order than their sources, while planes is already ascending.
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(sources, planes);  // each extended face names the planar face it grew from
}

TEST(DeleteFaces, HoleIsFilled) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  // The pin runs from z = -1 to z = 11, past both box faces, so the cut is a through hole.
  const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2, 12).Shape();
  const Shape body = make_shape(BRepAlgoAPI_Cut(box, pin).Shape());
  FaceHistory history;
  bool ok = false;
  const Shape filled = vextrel_delete_faces(body, faces_of_type(shape_of(body), GeomAbs_Cylinder, true), history, ok);
  ASSERT_TRUE(ok);
  // The hole took out about 125.7 (pi * 4 * 10), so an unfilled body would measure about 874.3.
  EXPECT_NEAR(testing::volume_of(shape_of(filled)), 1000, 1e-6);
}

TEST(DeleteFaces, IndexOutsideTheFacesFails) {
  const Shape body = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  // Valid indices are 0 to 5, so these lie just outside either end.
  for (const std::int32_t bad : {6, -1}) {
    const std::int32_t faces[] = {bad};
    FaceHistory history{1};
    bool ok = true;
    EXPECT_FALSE(vextrel_delete_faces(body, faces, history, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(history, FaceHistory{1});
  }
}

}  // namespace
}  // namespace vx::kernel::model
