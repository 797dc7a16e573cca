#include <gtest/gtest.h>
#include <BRep_Builder.hxx>
#include <OSD.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include "kernel/model/solid/point_in_solid_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "testing/leak_check.hpp"
#include "kernel/model/tests/faulting_surface.hpp"

#include <cstdlib>

namespace vx::kernel::model {
namespace {

TEST(PointInSolid, CubeCentreFaceAndOutside) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape();
  SolidProbe probe(cube);
  const double t = 1e-4;
  struct Case {
    gp_Pnt point;
    bool inside;
  };
  const Case cases[] = {
      {{1, 1, 1}, true},     {{0.3, 1.7, 0.9}, true}, {{2, 1, 1}, false},  // on a face
      {{1, 1, 0}, false},    {{3, 1, 1}, false},      {{-0.5, 1, 1}, false},
      {{1, 1, 1e-5}, false},  // within the tolerance of a face
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probe.is_inside(c.point, t), c.inside) << c.point.X() << " " << c.point.Y() << " " << c.point.Z();
  }
  EXPECT_EQ(probe.classify_ray({1, 1, 1}, 0, true, t), kRayInside);
  EXPECT_EQ(probe.classify_ray({3, 1, 1}, 0, false, t), kRayOutside);
  EXPECT_EQ(probe.classify_ray({2, 1, 1}, 0, true, t), kRayOnFace);
  EXPECT_EQ(probe.classify_ray({3, 1, 1}, 0, true, t), kRayOutside);  // no face ahead
  EXPECT_THROW(probe.classify_ray({1, 1, 1}, 3, true, t), Standard_Failure);
}

TEST(PointInSolid, RayThroughAnEdgeIsUndetermined) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape();
  SolidProbe probe(cube);
  // From (1, -1, 2) along +y the first hit is the edge y = 0, z = 2 of the top face.
  EXPECT_EQ(probe.classify_ray({1, -1, 2}, 1, true, 1e-4), kRayUndetermined);
}

TEST(PointInSolid, RayThroughAHoleMeetsBoxesButNoFaceAndIsUndetermined) {
  const TopoDS_Shape plate =
      BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 2).Shape(),
                      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2, 4).Shape())
          .Shape();
  SolidProbe probe(plate);
  // Down the bore's axis every face box is met and no face is crossed: no verdict from this ray alone.
  EXPECT_EQ(probe.classify_ray({5, 5, 5}, 2, false, 1e-4), kRayUndetermined);
  EXPECT_EQ(probe.classify_ray({5, 5, 5}, 2, true, 1e-4), kRayOutside);  // no face above
  EXPECT_FALSE(probe.is_inside({5, 5, 1}, 1e-4));
  EXPECT_TRUE(probe.is_inside({1, 1, 1}, 1e-4));
}

TEST(PointInSolid, SolidWithoutFiniteFaceBoxFallsBackToTheClassifier) {
  const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Face();
  const TopoDS_Shape half = BRepPrimAPI_MakeHalfSpace(plane, gp_Pnt(0, 0, -1)).Solid();
  SolidProbe probe(half);
  EXPECT_EQ(probe.classify_ray({0, 0, -5}, 2, true, 1e-4), kRayUndetermined);
  EXPECT_TRUE(probe.is_inside({0, 0, -5}, 1e-4));
  EXPECT_FALSE(probe.is_inside({0, 0, 5}, 1e-4));
}

TEST(PointInSolid, SamplingFindsOverlapButNotTouching) {
  const TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape();
  const TopoDS_Shape touching = BRepPrimAPI_MakeBox(gp_Pnt(2, 0, 0), 2, 2, 2).Shape();
  const TopoDS_Shape overlapping = BRepPrimAPI_MakeBox(gp_Pnt(1, 0.5, 0.5), 2, 1, 1).Shape();
  const TopoDS_Shape far = BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 1, 1, 1).Shape();
  auto box_of = [](const TopoDS_Shape& s) {
    Bnd_Box b;
    BRepBndLib::Add(s, b);
    return b;
  };
  EXPECT_FALSE(sample_faces_inside(touching, a, box_of(a), 1e-4));
  EXPECT_FALSE(sample_faces_inside(a, touching, box_of(touching), 1e-4));
  EXPECT_TRUE(sample_faces_inside(overlapping, a, box_of(a), 1e-4));
  EXPECT_FALSE(sample_faces_inside(far, a, box_of(a), 1e-4));
}

// The kernel turns a fault into a jump back to the nearest guard past every frame in between: the face
// lists and the probe of ours must not be left behind. The faces are measured and sampled inside an
// entry's guard, as the booleans' plausibility check does; a face on the surface above faults while its
// box is measured, or, its box given, while it is sampled. In a child process with the kernel's signal
// handlers, as the program installs them; the leak checker counts what is unreachable afterwards.
TEST(PointInSolidDeathTest, AKernelFaultWhileSamplingStrandsNothingOfOurs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool boxes_given : {false, true}) {
    EXPECT_EXIT(
        {
          OSD::SetSignal(OSD_SignalMode_Set, false);
          const TopoDS_Shape cube = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape();
          Bnd_Box cube_box;
          BRepBndLib::Add(cube, cube_box);
          BRep_Builder builder;
          TopoDS_Face faulting;
          builder.MakeFace(faulting, new FaultingSurface(), 1e-7);
          bool finished = false;
          if (boxes_given) {
            FaceBoxes sampled;
            sampled.faces.push_back(faulting);
            sampled.boxes.push_back(cube_box);
            const FaceBoxes probed = face_boxes(cube);
            finished = kernel_guard([&] { sample_faces_inside(sampled, cube, probed, cube_box, 1e-4); });
          } else {
            TopoDS_Compound both;
            builder.MakeCompound(both);
            builder.Add(both, BRepPrimAPI_MakeBox(gp_Pnt(0.5, 0.5, 0.5), 1, 1, 1).Shape());
            builder.Add(both, faulting);
            finished = kernel_guard([&] { sample_faces_inside(both, cube, cube_box, 1e-4); });
          }
          int code = finished ? 1 : 0;
          if (vx::testing::leaks_found()) code |= 2;
          std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "")
        << (boxes_given ? "sampling" : "measuring the boxes");
  }
}

}  // namespace
}  // namespace vx::kernel::model
