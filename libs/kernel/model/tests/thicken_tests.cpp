/*
 * Tests vextrel_thicken, which turns chosen faces of a body into a solid plate or shell of a given
 * thickness. A positive thickness goes outwards, a negative one inwards, and the both switch
 * spreads it half to each side. Results are checked mainly against volumes worked out by hand,
 * along with extents, history and the number of solids. Faces are chosen by index from 0, while
 * the OpenCASCADE maps used to find them count from 1. An empty list stands for all faces.
 */
#include "kernel/model/solid/thicken.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

// The index of the box face lying in the plane z = 10 (the top).
std::int32_t top_face(const TopoDS_Shape& box) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  for (int f = 1; f <= faces.Extent(); ++f) {
    Bnd_Box b;
    BRepBndLib::Add(faces(f), b);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    // The box is slightly widened by tolerance, so the test is against 9.9 and not 10. Side faces
    // start near z = 0 and the bottom lies there, so only the top passes.
    if (z0 > 9.9) return f - 1;
  }
  return -1;
}

// Uses the tight box without the tolerance margin, so the plate's ends can be compared within
// 1e-6.
void z_range(const TopoDS_Shape& shape, double& z0, double& z1) {
  Bnd_Box b;
  BRepBndLib::AddOptimal(shape, b, false, false);
  double x0, y0, x1, y1;
  b.Get(x0, y0, z0, x1, y1, z1);
}

TEST(Thicken, OneFaceOfABoxBecomesAPlateOnTheChosenSide) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  const std::int32_t top = top_face(shape_of(box));
  ASSERT_GE(top, 0);
  struct Case {
    double thickness;
    bool both;
    double z0, z1;
  };
  // The top lies at z = 10. Thickness 2 fills 10 to 12, -2 fills 8 to 10, and 2 on both sides puts
  // 1 on each, 9 to 11. The volume is 10 * 10 * 2 = 200 in all three cases.
  for (const Case c : {Case{2, false, 10, 12}, Case{-2, false, 8, 10}, Case{2, true, 9, 11}}) {
    SCOPED_TRACE(c.thickness);
    const std::int32_t faces[] = {top};
    FaceHistory history;
    bool ok = false;
    const Shape plate = vextrel_thicken(box, faces, c.thickness, c.both, history, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(testing::volume_of(shape_of(plate)), 200, 1e-6);
    double z0, z1;
    z_range(shape_of(plate), z0, z1);
    EXPECT_NEAR(z0, c.z0, 1e-6);
    EXPECT_NEAR(z1, c.z1, 1e-6);
    // The plate has six faces with two numbers each. All are new, and the second number is the
    // face's position in the result, not the index of the box face it grew from.
    ASSERT_EQ(history.size(), 12u);
    for (std::size_t i = 0; i < history.size(); i += 2) {
      EXPECT_EQ(history[i], 2);
      EXPECT_EQ(history[i + 1], static_cast<std::int32_t>(i / 2));
    }
  }
}

TEST(Thicken, EverySheetFaceIsSewnAndThickenedWhenNoneIsChosen) {
  // An open sheet of three faces of a box (the faces at x = 0, y = 0 and z = 0).
  const TopoDS_Shape solid = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(solid, TopAbs_FACE, faces);
  BRep_Builder builder;
  TopoDS_Compound sheet;
  builder.MakeCompound(sheet);
  for (int f = 1; f <= faces.Extent(); ++f) {
    Bnd_Box b;
    BRepBndLib::Add(faces(f), b);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    // A face in the plane x = 0 has its upper x bound near 0, and likewise for y and z. The three
    // opposite faces reach 10 in each direction and are left out.
    if (x1 < 0.1 || y1 < 0.1 || z1 < 0.1) builder.Add(sheet, faces(f));
  }
  const Shape input = make_shape(sheet);
  FaceHistory history;
  bool ok = false;
  const Shape thick = vextrel_thicken(input, {}, 1, false, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_GT(testing::volume_of(shape_of(thick)), 0);
  // The three sheet faces and their three offsets make six; the remaining faces close the open
  // rim.
  EXPECT_GE(testing::face_count(shape_of(thick)), 9);
}

// The index of the first face on a surface of the given kind.
std::int32_t face_of_kind(const TopoDS_Shape& shape, GeomAbs_SurfaceType kind) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (int f = 1; f <= faces.Extent(); ++f) {
    if (BRepAdaptor_Surface(TopoDS::Face(faces(f))).GetType() == kind) return f - 1;
  }
  return -1;
}

// A cylinder, a sphere or a torus thickened towards its axis or centre by its radius or more has no solid: the
// kernel's offset would hand back a wrong one (the whole cylinder, a ring of another radius).
TEST(Thicken, AnOffsetReachingTheAxisOrTheCentreFails) {
  const double pi = 3.14159265358979323846;
  const Shape shaft = make_shape(BRepPrimAPI_MakeCylinder(5, 10).Shape());
  const Shape ball = make_shape(BRepPrimAPI_MakeSphere(5, 0, pi / 2).Shape());  // the upper half
  const Shape ring = make_shape(BRepPrimAPI_MakeTorus(10, 2, pi / 2).Shape());  // a quarter, tube radius 2
  struct Case {
    const Shape* body;
    GeomAbs_SurfaceType kind;
    double thickness;
    bool both;
    double volume;  // 0: fails
  };
  // The volumes follow from the two radii. The shaft at 8 on both sides moves 4 each way, from
  // radius 5 to 9 and 1, giving pi * (81 - 1) * 10. At 10 on both sides the inner radius is 0, so
  // it fails just like -5 on one side. The quarter ring is the tube's area, pi * (4 - 1), times
  // the path pi / 2 * 10.
  const Case cases[] = {
      {&shaft, GeomAbs_Cylinder, -4, false, pi * (25 - 1) * 10},
      {&shaft, GeomAbs_Cylinder, 3, false, pi * (64 - 25) * 10},
      {&shaft, GeomAbs_Cylinder, 8, true, pi * (81 - 1) * 10},
      {&shaft, GeomAbs_Cylinder, -5, false, 0},
      {&shaft, GeomAbs_Cylinder, -6, false, 0},
      {&shaft, GeomAbs_Cylinder, -12, false, 0},
      {&shaft, GeomAbs_Cylinder, 10, true, 0},
      {&ball, GeomAbs_Sphere, -2, false, 2.0 / 3 * pi * (125 - 27)},
      {&ball, GeomAbs_Sphere, -5, false, 0},
      {&ring, GeomAbs_Torus, -1, false, pi / 2 * 10 * pi * (4 - 1)},
      {&ring, GeomAbs_Torus, -2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << " " << c.thickness << (c.both ? " both" : ""));
    const std::int32_t faces[] = {face_of_kind(shape_of(*c.body), c.kind)};
    ASSERT_GE(faces[0], 0);
    FaceHistory history;
    bool ok = false;
    const Shape thick = vextrel_thicken(*c.body, faces, c.thickness, c.both, history, ok);
    // Success must agree with the table in both directions: a zero volume means the call has to
    // report failure.
    EXPECT_EQ(ok, c.volume > 0);
    // The check above does not stop the test, so the shape is tested for null before its volume is
    // taken.
    if (c.volume > 0 && thick) {
      EXPECT_NEAR(testing::volume_of(shape_of(thick)), c.volume, 1e-3 * c.volume);
    } else if (c.volume == 0) {
      EXPECT_FALSE(thick);
    }
  }
}

// A closed face has no edge for the simple offset to build walls from: the shell between it and its
// offset is the solid. Faces meeting at a sharp edge get their walls joined there, never a body in pieces.
TEST(Thicken, ClosedFacesGiveTheShellAndSharpEdgesJoinTheWalls) {
  const double pi = 3.14159265358979323846;
  const Shape ball = make_shape(BRepPrimAPI_MakeSphere(10).Shape());
  const Shape ring = make_shape(BRepPrimAPI_MakeTorus(20, 5).Shape());
  const Shape can = make_shape(BRepPrimAPI_MakeCylinder(10, 40).Shape());
  const std::int32_t side = face_of_kind(shape_of(can), GeomAbs_Cylinder);
  std::int32_t top = -1;
  {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape_of(can), TopAbs_FACE, faces);
    for (int f = 1; f <= faces.Extent(); ++f) {
      Bnd_Box b;
      BRepBndLib::Add(faces(f), b);
      // Only the top disc lies wholly near z = 40; the side face and the bottom both start at 0.
      if (b.CornerMin().Z() > 39.9) top = f - 1;
    }
  }
  ASSERT_GE(side, 0);
  ASSERT_GE(top, 0);
  struct Case {
    const char* name;
    const Shape* body;
    std::vector<std::int32_t> faces;
    double thickness;
    bool both;
    double volume;
  };
  // Sphere cases are differences of cubes: 4 on both sides moves radius 10 to 12 and 8, hence 1728
  // - 512. A torus has volume 2 * pi^2 * R * r^2, so a tube going from 5 to 7 gives 49 - 25. For
  // the cup the bottom is not chosen, so the height changes only at the top: outwards radius 12
  // and height 42, inwards radius 8 and height 38.
  const Case cases[] = {
      {"sphere out", &ball, {0}, 2, false, 4.0 / 3 * pi * (1728 - 1000)},
      {"sphere in", &ball, {0}, -2, false, 4.0 / 3 * pi * (1000 - 512)},
      {"sphere both", &ball, {0}, 4, true, 4.0 / 3 * pi * (1728 - 512)},
      {"torus out", &ring, {0}, 2, false, 2 * pi * pi * 20 * (49 - 25)},
      {"torus in", &ring, {0}, -2, false, 2 * pi * pi * 20 * (25 - 9)},
      // A cup: the wall and the lid meet in a square corner.
      {"side and top out", &can, {side, top}, 2, false, pi * (144 * 42 - 100 * 40)},
      {"side and top in", &can, {side, top}, -2, false, pi * (100 * 40 - 64 * 38)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceHistory history;
    bool ok = false;
    const Shape thick = vextrel_thicken(*c.body, c.faces, c.thickness, c.both, history, ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(thick);
    // The tolerance is relative, because the volumes differ widely in size between the cases.
    EXPECT_NEAR(testing::volume_of(shape_of(thick)), c.volume, 1e-6 * c.volume);
    TopTools_IndexedMapOfShape solids;
    TopExp::MapShapes(shape_of(thick), TopAbs_SOLID, solids);
    // A right total volume could still come from separate plates, so the result must also be a
    // single solid.
    EXPECT_EQ(solids.Extent(), 1);
  }
}

TEST(Thicken, IndexOutsideTheFacesOrAThicknessThatIsNoNumberFails) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  // The face index is valid here, so only the thickness can make the call fail. ok starts as true
  // to show that the failure clears it.
  for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    const std::int32_t faces[] = {0};
    FaceHistory history;
    bool ok = true;
    EXPECT_FALSE(vextrel_thicken(box, faces, bad, false, history, ok));
    EXPECT_FALSE(ok);
  }
  // A box has faces 0 to 5, so 6 is the first index past the end. The valid 0 stands before it in
  // the list: one bad index fails the whole call instead of being skipped, and the history keeps
  // its earlier content.
  for (const std::int32_t bad : {6, -1}) {
    const std::int32_t faces[] = {0, bad};
    FaceHistory history{1};
    bool ok = true;
    EXPECT_FALSE(vextrel_thicken(box, faces, 2, false, history, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(history, FaceHistory{1});
  }
}

}  // namespace
}  // namespace vx::kernel::model
