/*
 * Hollows solids into shells with make_shell, leaving chosen faces open, and checks the result or
 * the stated reason for failure. Faces are named by 0-based indices in the order of
 * TopExp::MapShapes, both in the request and in the reported failure. The call returns a shape and
 * fills three out-parameters: a face history of kind and index pairs, a done flag, and a
 * ShellFailure with a cause and the faces to blame. Helper functions build a drilled block and
 * find its top face, so the tests need no fixed indices for it.
 */
#include "kernel/model/solid/shell.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

TEST(Shell, OpenBoxWallsAndOrigins) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  // Face 5 (0-based) of a kernel box is its top (z = 10).
  struct Case {
    // Indices of the faces to leave open, followed by what the shell should give. The last two
    // fields are not looked at when done is false.
    std::vector<std::int32_t> faces;
    bool done;
    double volume;
    int result_faces;
  };
  // With wall 1 and the top open, the cavity is 8 x 8 x 9, leaving 424, and there are 5 outer
  // faces, 5 inner ones and a rim. With bottom and top open it runs the full height, leaving 360,
  // with 4 outer faces, 4 inner ones and 2 rims. Indices 6 and -1 lie just outside a box's range
  // of 0 to 5.
  const Case cases[] = {
      {{5}, true, 1000 - 8 * 8 * 9, 11},
      {{4, 5}, true, 1000 - 8 * 8 * 10, 10},
      {{6}, false, 0, 0},
      {{-1}, false, 0, 0},
  };
  for (const Case& c : cases) {
    FaceHistory history;
    ShellFailure failure;
    // Starting from the opposite of the expected value shows that the call sets the flag in both
    // outcomes.
    bool done = !c.done;
    const Shape out = make_shell(make_shape(cube), c.faces, 1, history, done, failure);
    ASSERT_EQ(done, c.done);
    EXPECT_EQ(static_cast<bool>(out), c.done);
    if (!c.done) continue;
    EXPECT_NEAR(testing::volume_of(shape_of(out)), c.volume, 1e-6);
    ASSERT_EQ(history.size(), static_cast<std::size_t>(2 * c.result_faces));
    std::map<std::int32_t, int> kinds;
    // The index in a pair refers to a face of the input cube, so it must lie in 0 to 5 although
    // the shell has up to 11 faces. The sum below shows that no kind other than 0 and 2 occurs.
    for (std::size_t i = 0; i < history.size(); i += 2) {
      ++kinds[history[i]];
      EXPECT_GE(history[i + 1], 0);
      EXPECT_LT(history[i + 1], 6);
    }
    EXPECT_EQ(kinds[0] + kinds[2], c.result_faces);
  }
  // A thickness that is no number never reaches the builder.
  for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    const std::int32_t top[] = {5};
    FaceHistory history;
    ShellFailure failure;
    bool done = true;
    EXPECT_FALSE(make_shell(make_shape(cube), top, bad, history, done, failure));
    EXPECT_FALSE(done);
  }
}

// The edge whose middle is nearest the point.
TopoDS_Edge edge_near(const TopoDS_Shape& shape, const gp_Pnt& point) {
  // The middle is taken halfway along the parameter range. The strict comparison keeps the first
  // of equally near edges, and a shape without edges gives a null edge.
  TopoDS_Edge best;
  double nearest = 1e300;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    const double d = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2).Distance(point);
    if (d < nearest) {
      nearest = d;
      best = TopoDS::Edge(ex.Current());
    }
  }
  return best;
}

// A 60 x 30 x 20 block with an R3 fillet on a vertical edge, a 1 mm chamfer on another and two blind
// holes of 5 mm, drilled from the bottom (0), the front (1) or the top (2).
TopoDS_Shape drilled_block(int side) {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(60, 30, 20).Shape();
  BRepFilletAPI_MakeFillet fillet(block);
  fillet.Add(3, edge_near(block, gp_Pnt(0, 0, 10)));
  block = fillet.Shape();
  BRepFilletAPI_MakeChamfer chamfer(block);
  // The edge is looked up in the filleted block, not in the original box, because the chamfer
  // maker needs an edge of the shape it works on.
  chamfer.Add(1, edge_near(block, gp_Pnt(60, 30, 10)));
  block = chamfer.Shape();
  for (const double x : {20.0, 40.0}) {
    // The cylinders are 11 long and stick out of the block by 1, so that their end does not
    // coincide with the drilled face. The holes are therefore 10 deep: from z = 0 up to 10, from y
    // = 0 in to 10, or from z = 20 down to 10.
    const gp_Ax2 axis = side == 0   ? gp_Ax2(gp_Pnt(x, 15, -1), gp_Dir(0, 0, 1))
                        : side == 1 ? gp_Ax2(gp_Pnt(x, -1, 10), gp_Dir(0, 1, 0))
                                    : gp_Ax2(gp_Pnt(x, 15, 10), gp_Dir(0, 0, 1));
    block = BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(axis, 2.5, 11).Shape()).Shape();
  }
  return block;
}

// The planar face lying on z = 20, and every face's area.
std::int32_t top_of(const TopoDS_Shape& shape, std::vector<double>& areas) {
  // Appends the areas in map order, so the caller has to pass an empty vector for positions and
  // face indices to agree. The result is -1 when no face qualifies.
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  std::int32_t top = -1;
  for (int f = 1; f <= faces.Extent(); ++f) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(faces(f), props);
    areas.push_back(props.Mass());
    Bnd_Box box;
    BRepBndLib::Add(faces(f), box);
    // The lowest z of the face decides, since the side walls also reach z = 20 but start much
    // lower. The 0.01 of slack absorbs the margin that the bounding box adds.
    if (box.CornerMin().Z() > 19.99 && BRepAdaptor_Surface(TopoDS::Face(faces(f))).GetType() == GeomAbs_Plane)
      top = f - 1;
  }
  return top;
}

// Holes, a fillet and a chamfer in the walls: the plain call fails on some, a later setting makes them.
TEST(Shell, DrilledFilletedBlockOpenedAtTheTop) {
  for (const int side : {0, 1}) {
    const TopoDS_Shape block = drilled_block(side);
    std::vector<double> areas;
    const std::int32_t top = top_of(block, areas);
    ASSERT_GE(top, 0);
    // Total area of the faces that stay closed, which are the ones that receive a wall.
    double walls = 0;
    for (std::size_t f = 0; f < areas.size(); ++f)
      if (static_cast<std::int32_t>(f) != top) walls += areas[f];
    for (const double thickness : {1.0, 2.0, -1.0, -2.0}) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " thickness " << thickness);
      const std::int32_t opened[] = {top};
      FaceHistory history;
      ShellFailure failure;
      bool done = false;
      const Shape out = make_shell(make_shape(block), opened, thickness, history, done, failure);
      ASSERT_TRUE(done);
      EXPECT_TRUE(BRepCheck_Analyzer(shape_of(out)).IsValid());
      // About the walls' area times the thickness.
      const double volume = testing::volume_of(shape_of(out));
      // The estimate ignores what happens where walls meet at edges and around the holes, hence
      // the wide band of 30 percent either way. Negative thicknesses count by their size.
      EXPECT_GT(volume, 0.7 * walls * std::abs(thickness));
      EXPECT_LT(volume, 1.3 * walls * std::abs(thickness));
    }
  }
}

// Holes drilled into the opened face leave their walls hanging: the failure names their faces.
TEST(Shell, FailuresSayWhatStopsTheShell) {
  const TopoDS_Shape block = drilled_block(2);
  std::vector<double> areas;
  const std::int32_t top = top_of(block, areas);
  ASSERT_GE(top, 0);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(block, TopAbs_FACE, faces);
  std::vector<std::int32_t> hole_faces;
  for (int f = 1; f <= faces.Extent(); ++f) {
    Bnd_Box box;
    BRepBndLib::Add(faces(f), box);
    // Selects the walls and floors of the two holes: faces lying between z = 10 and 20, within x =
    // 15 to 45 and less than 6 wide in y, which fits holes of 5 mm. The block's outer sides start
    // at z = 0 and drop out, and the opened top is excluded by its index. Two holes with two faces
    // each give 4.
    if (box.CornerMin().Z() > 9.9 && box.CornerMax().Z() < 20.01 && f - 1 != top && box.CornerMax().X() < 45 &&
        box.CornerMin().X() > 15 && box.CornerMax().Y() - box.CornerMin().Y() < 6)
      hole_faces.push_back(f - 1);
  }
  ASSERT_EQ(hole_faces.size(), 4u);
  const std::int32_t opened[] = {top};
  FaceHistory history;
  ShellFailure failure;
  bool done = true;
  EXPECT_FALSE(make_shell(make_shape(block), opened, 1, history, done, failure));
  EXPECT_FALSE(done);
  EXPECT_EQ(failure.cause, ShellCause::Hanging);
  // The vectors are compared element by element, so the faces must be reported in ascending order,
  // as they were collected here.
  EXPECT_EQ(failure.faces, hole_faces);

  // A round bar hollowed deeper than its radius.
  const TopoDS_Shape bar = BRepPrimAPI_MakeCylinder(3, 10).Shape();
  std::vector<double> bar_areas;
  TopTools_IndexedMapOfShape bar_faces;
  TopExp::MapShapes(bar, TopAbs_FACE, bar_faces);
  // Both stay at -1 until found. The bar has two flat ends, and the test end < 0 keeps the first
  // of them.
  std::int32_t side = -1, end = -1;
  for (int f = 1; f <= bar_faces.Extent(); ++f) {
    const GeomAbs_SurfaceType kind = BRepAdaptor_Surface(TopoDS::Face(bar_faces(f))).GetType();
    if (kind == GeomAbs_Cylinder) side = f - 1;
    if (kind == GeomAbs_Plane && end < 0) end = f - 1;
  }
  const std::int32_t bar_opened[] = {end};
  // An inward offset of 3.5 from a radius of 3 would leave a radius of -0.5, so the curved side is
  // the face to blame. The same failure object is passed again, so its earlier cause and four
  // faces must be replaced, not added to.
  EXPECT_FALSE(make_shell(make_shape(bar), bar_opened, 3.5, history, done, failure));
  EXPECT_EQ(failure.cause, ShellCause::Curvature);
  EXPECT_EQ(failure.faces, std::vector<std::int32_t>{side});
}

TEST(Shell, EmptyOpeningListAndNullShape) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  FaceHistory history;
  ShellFailure failure;
  bool done = false;
  const Shape out = make_shell(make_shape(cube), {}, 1, history, done, failure);
  EXPECT_EQ(done, static_cast<bool>(out));  // whatever the kernel makes of it, reported consistently
  // A null shape has to be refused through the flag and an empty result, without an exception.
  EXPECT_FALSE(make_shell(nullptr, {}, 1, history, done, failure));
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace vx::kernel::model
