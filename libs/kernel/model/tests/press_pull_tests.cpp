#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/solid/press_pull.hpp"

namespace vx::kernel::model {
namespace {

double volume(const TopoDS_Shape& s) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props);
  return props.Mass();
}

// Index of the face of `shape` whose plane is z = `z` with its outward normal along +z or -z.
int face_on_plane(const TopoDS_Shape& shape, int axis, double at) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (int i = 1; i <= faces.Extent(); ++i) {
    BRepAdaptor_Surface surface(TopoDS::Face(faces(i)));
    if (surface.GetType() != GeomAbs_Plane) continue;
    const gp_Pln plane = surface.Plane();
    const gp_Dir n = plane.Axis().Direction();
    const double coord = axis == 0 ? plane.Location().X() : axis == 1 ? plane.Location().Y() : plane.Location().Z();
    const double along = axis == 0 ? n.X() : axis == 1 ? n.Y() : n.Z();
    if (std::abs(std::abs(along) - 1) < 1e-9 && std::abs(coord - at) < 1e-9) return i - 1;
  }
  return -1;
}

TEST(PressPull, LowersTheTopFaceAndKeepsItsIdentity) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  const int top = face_on_plane(shape_of(box), 2, 10);
  ASSERT_GE(top, 0);
  const std::vector<std::int32_t> faces{top};
  FaceHistory history;
  bool ok = false;
  const Shape result = vextrel_press_pull(box, faces, -2, history, ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(result);
  EXPECT_NEAR(volume(shape_of(result)), 800, 1e-6);
  const int new_top = face_on_plane(shape_of(result), 2, 8);
  ASSERT_GE(new_top, 0);
  EXPECT_EQ(history[2 * new_top], 0);
  EXPECT_EQ(history[2 * new_top + 1], top);
  // The shortened side faces keep their own indices.
  for (int axis : {0, 1}) {
    const int side = face_on_plane(shape_of(result), axis, 0);
    ASSERT_GE(side, 0);
    EXPECT_EQ(history[2 * side], 0);
    EXPECT_EQ(history[2 * side + 1], face_on_plane(shape_of(box), axis, 0));
  }
}

TEST(PressPull, TwoFacesOutwardsAndReversedFaces) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  // The bottom face of a box is reversed in the body; it is still pushed out of the material.
  const int bottom = face_on_plane(shape_of(box), 2, 0);
  const int top = face_on_plane(shape_of(box), 2, 10);
  const std::vector<std::int32_t> faces{top, bottom};
  FaceHistory history;
  bool ok = false;
  const Shape result = vextrel_press_pull(box, faces, 3, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(volume(shape_of(result)), 1600, 1e-6);
  Bnd_Box bb;
  BRepBndLib::Add(shape_of(result), bb, false);
  bb.SetGap(0);
  EXPECT_NEAR(bb.CornerMin().Z(), -3, 1e-6);
  EXPECT_NEAR(bb.CornerMax().Z(), 13, 1e-6);
  const int far_top = face_on_plane(shape_of(result), 2, 13);
  const int far_bottom = face_on_plane(shape_of(result), 2, -3);
  EXPECT_EQ(history[2 * far_top + 1], top);
  EXPECT_EQ(history[2 * far_bottom + 1], bottom);
}

TEST(PressPull, RefusalsLeaveHistoryUntouched) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  const Shape cylinder = make_shape(BRepPrimAPI_MakeCylinder(2, 5).Shape());
  int lateral = -1;
  {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape_of(cylinder), TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
      if (BRepAdaptor_Surface(TopoDS::Face(faces(i))).GetType() == GeomAbs_Cylinder) lateral = i - 1;
    }
  }
  struct Case {
    const char* name;
    const Shape* body;
    std::vector<std::int32_t> faces;
    double distance;
  };
  const int cap = face_on_plane(shape_of(cylinder), 2, 5);
  const Case cases[] = {
      {"tiny distance", &box, {0}, 5e-8},
      {"negative index", &box, {-1}, 1},
      {"index past the faces", &box, {6}, 1},
      {"cylindrical face among planar ones", &cylinder, {cap, lateral}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceHistory history{7, 7};
    bool ok = true;
    EXPECT_FALSE(vextrel_press_pull(*c.body, c.faces, c.distance, history, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(history, (FaceHistory{7, 7}));
  }
}

TEST(PressPull, EmptySelectionCombinesWithNothing) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
  FaceHistory history;
  bool ok = false;
  const Shape result = vextrel_press_pull(box, {}, 1, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(volume(shape_of(result)), 1, 1e-9);
}

}  // namespace
}  // namespace vx::kernel::model
