/*
 * Checks when the edge between two faces counts as smooth, using small solids built on the spot.
 * EdgeMap lists the edges of a shape with the faces around them; a test finds its edge by the
 * surface kinds of those faces, then asks is_smooth_edge directly or classify_smooth_edges with an
 * angle. The same edge number serves both routes, so EdgeMap has to count edges the way
 * classify_smooth_edges does.
 */
#include "kernel/model/measure/smoothness_kernel.hpp"

#include "kernel/model/base/model_shape_impl.hpp"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vx::kernel::model {
namespace {

using EdgeTest = std::function<bool(const TopoDS_Edge&, const TopTools_ListOfShape&)>;

// Edge numbers start at 0 while the map starts at 1, so edge n is key n + 1. find subtracts the 1
// and smooth adds it back; a loop that reads map directly has to do the same shift.
struct EdgeMap {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  explicit EdgeMap(const TopoDS_Shape& shape) { TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, map); }

  // Number of the first edge whose two distinct faces pass `faces_match`, or -1.
  int find(const std::function<bool(const BRepAdaptor_Surface&, const BRepAdaptor_Surface&)>& faces_match) const {
    for (int i = 1; i <= map.Extent(); ++i) {
      const TopTools_ListOfShape& faces = map(i);
      // An open border edge has one face, and the seam of a closed cylinder lists the same face
      // twice. Neither offers two faces to compare, so both are skipped.
      if (faces.Size() < 2 || faces.First().IsSame(faces.Last())) continue;
      if (faces_match(BRepAdaptor_Surface(TopoDS::Face(faces.First())), BRepAdaptor_Surface(TopoDS::Face(faces.Last()))))
        return i - 1;
    }
    return -1;
  }
  bool smooth(int number) const {
    return is_smooth_edge(TopoDS::Edge(map.FindKey(number + 1)), map(number + 1));
  }
};

bool is(const BRepAdaptor_Surface& s, GeomAbs_SurfaceType kind) { return s.GetType() == kind; }

// Two boxes side by side, fused: their top faces are coplanar planes split by an edge.
TopoDS_Shape side_by_side() {
  // The fuse leaves coplanar neighbours as separate faces, which is what gives an edge at x = 1
  // inside a flat side. If they were merged, find would return -1.
  BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(),
                        BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1.0, 1.0, 1.0).Shape());
  return fuse.Shape();
}

bool coplanar_top(const BRepAdaptor_Surface& a, const BRepAdaptor_Surface& b) {
  if (!is(a, GeomAbs_Plane) || !is(b, GeomAbs_Plane)) return false;
  return std::abs(a.Plane().Location().Z() - 1.0) < 1e-9 && std::abs(a.Plane().Axis().Direction().Z()) > 0.5 &&
         std::abs(b.Plane().Location().Z() - 1.0) < 1e-9 && std::abs(b.Plane().Axis().Direction().Z()) > 0.5;
}

bool top_and_side(const BRepAdaptor_Surface& a, const BRepAdaptor_Surface& b) {
  return is(a, GeomAbs_Plane) && is(b, GeomAbs_Plane) &&
         std::abs(a.Plane().Axis().Direction().Dot(b.Plane().Axis().Direction())) < 1e-9;
}

bool any_bspline_pair(const BRepAdaptor_Surface& a, const BRepAdaptor_Surface& b) {
  return is(a, GeomAbs_BSplineSurface) && is(b, GeomAbs_BSplineSurface);
}

TEST(SmoothEdges, CoplanarFacesAreSmoothForBothTests) {
  const TopoDS_Shape shape = side_by_side();
  const EdgeMap edges(shape);
  const int split = edges.find(coplanar_top);
  ASSERT_GE(split, 0);
  EXPECT_TRUE(edges.smooth(split));
  const std::int32_t numbers[] = {split};
  EXPECT_EQ(classify_smooth_edges(shape, numbers, 0.0), std::vector<std::uint8_t>{1});
}

TEST(SmoothEdges, BoxEdgeIsACreaseUnlessTheAngleReachesARightAngle) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  const EdgeMap edges(box);
  const int crease = edges.find(top_and_side);
  ASSERT_GE(crease, 0);
  EXPECT_FALSE(edges.smooth(crease));
  const std::int32_t numbers[] = {crease};
  struct Case {
    double angle;
    std::uint8_t smooth;
  };
  // The faces of a box meet at pi/2. An angle 0.01 below that leaves a crease and 1e-9 above it
  // makes the edge smooth; at exactly pi/2 rounding could tip the result either way.
  for (const Case c : {Case{0.0, 0}, Case{M_PI / 2 - 0.01, 0}, Case{M_PI / 2 + 1e-9, 1}, Case{M_PI, 1}})
    EXPECT_EQ(classify_smooth_edges(box, numbers, c.angle), std::vector<std::uint8_t>{c.smooth}) << c.angle;
}

TEST(SmoothEdges, FacesOnOneSurfaceShareIt) {
  const Handle(Geom_CylindricalSurface) surface = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
  const TopoDS_Face a = BRepBuilderAPI_MakeFace(surface, 0.0, M_PI, 0.0, 1.0, 1e-7).Face();
  const TopoDS_Face b = BRepBuilderAPI_MakeFace(surface, M_PI, 2 * M_PI, 0.0, 1.0, 1e-7).Face();
  TopTools_ListOfShape pair;
  pair.Append(a);
  pair.Append(b);
  EXPECT_TRUE(faces_share_surface(pair));
  // Placed apart, the same surface object no longer counts as shared.
  gp_Trsf shift;
  shift.SetTranslation(gp_Vec(0, 0, 1));
  TopTools_ListOfShape moved;
  moved.Append(a);
  // Moved changes the location and keeps the surface object that both faces were made from. The
  // shift runs along the cylinder axis, so the two infinite cylinders still coincide in space, yet
  // the answer must be false.
  moved.Append(b.Moved(TopLoc_Location(shift)));
  EXPECT_FALSE(faces_share_surface(moved));
  TopTools_ListOfShape same;
  same.Append(a);
  // Reversing changes only the orientation, so IsSame still holds and the list has one distinct
  // face.
  same.Append(a.Reversed());
  EXPECT_FALSE(faces_share_surface(same));
  TopTools_ListOfShape one;
  one.Append(a);
  EXPECT_FALSE(faces_share_surface(one));
}

// Two half cylinders of radii 10 and `other`, sewn along a line of the common axis side.
TopoDS_Shape two_cylinder_halves(double other) {
  const Handle(Geom_CylindricalSurface) first = new Geom_CylindricalSurface(gp_Ax3(), 10.0);
  const Handle(Geom_CylindricalSurface) second = new Geom_CylindricalSurface(gp_Ax3(), other);
  // The sewing tolerance of 1e-3 exceeds the largest radius gap used, 1e-4, so the borders merge
  // into one shared edge even when the radii differ. Without that, find would see no edge with two
  // faces.
  BRepBuilderAPI_Sewing sewing(1e-3);
  sewing.Add(BRepBuilderAPI_MakeFace(first, 0.0, M_PI, 0.0, 5.0, 1e-7).Face());
  // Stopping at 1.5 pi makes the faces touch only along the line at u = pi and not again at u = 0.
  sewing.Add(BRepBuilderAPI_MakeFace(second, M_PI, 1.5 * M_PI, 0.0, 5.0, 1e-7).Face());
  sewing.Perform();
  return sewing.SewedShape();
}

TEST(SmoothEdges, CoaxialCylindersWithinTheRadiusTolerance) {
  struct Case {
    double radius;
    bool smooth;
  };
  for (const Case c : {Case{10.0, true}, Case{10.00001, true}, Case{10.0001, false}}) {
    const EdgeMap edges(two_cylinder_halves(c.radius));
    const int seam = edges.find([](const BRepAdaptor_Surface& a, const BRepAdaptor_Surface& b) {
      return is(a, GeomAbs_Cylinder) && is(b, GeomAbs_Cylinder);
    });
    ASSERT_GE(seam, 0) << c.radius;
    EXPECT_EQ(edges.smooth(seam), c.smooth) << c.radius;
  }
}

TEST(SmoothEdges, TangentFilletIsMixedKindsButParallelNormals) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(4.0, 4.0, 4.0).Shape();
  BRepFilletAPI_MakeFillet fillet(box);
  fillet.Add(1.0, TopoDS::Edge(EdgeMap(box).map.FindKey(1)));
  const TopoDS_Shape rounded = fillet.Shape();
  const EdgeMap edges(rounded);
  const int tangent = edges.find([](const BRepAdaptor_Surface& a, const BRepAdaptor_Surface& b) {
    return is(a, GeomAbs_Cylinder) != is(b, GeomAbs_Cylinder) && (is(a, GeomAbs_Plane) || is(b, GeomAbs_Plane));
  });
  ASSERT_GE(tangent, 0);
  // The same edge gets two answers: is_smooth_edge refuses a plane next to a cylinder, while
  // classify_smooth_edges accepts it because the normals differ by less than 1e-3 radians.
  EXPECT_FALSE(edges.smooth(tangent));
  const std::int32_t numbers[] = {tangent};
  EXPECT_EQ(classify_smooth_edges(rounded, numbers, 1e-3), std::vector<std::uint8_t>{1});
}

TEST(SmoothEdges, BSplineFacesCompareNormalsAndCurvatures) {
  const TopoDS_Shape flat = BRepBuilderAPI_NurbsConvert(side_by_side()).Shape();
  const EdgeMap flat_edges(flat);
  int smooth = 0, creases = 0;
  for (int i = 0; i < flat_edges.map.Extent(); ++i) {
    const TopTools_ListOfShape& faces = flat_edges.map(i + 1);
    if (faces.Size() < 2) continue;
    (flat_edges.smooth(i) ? smooth : creases) += 1;
  }
  EXPECT_EQ(smooth, 4);  // the split edges of the four long faces of the fused block
  EXPECT_GT(creases, 0);

  // A cylinder tangent to a plane, both as B-splines: normals agree but curvatures do not.
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(4.0, 4.0, 4.0).Shape();
  BRepFilletAPI_MakeFillet fillet(box);
  fillet.Add(1.0, TopoDS::Edge(EdgeMap(box).map.FindKey(1)));
  const EdgeMap rounded(BRepBuilderAPI_NurbsConvert(fillet.Shape()).Shape());
  ASSERT_GE(rounded.find(any_bspline_pair), 0);
  // The fillet has radius 1, so across a tangent edge the curvature is 1 on one side and 0 on the
  // flat side. The remaining edges are right-angled, so every edge must fail.
  for (int i = 0; i < rounded.map.Extent(); ++i) EXPECT_FALSE(rounded.smooth(i)) << i;
}

TEST(SmoothEdges, SeamAndBadNumbersAreNotSmooth) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
  const EdgeMap edges(cylinder);
  int seam = -1;
  for (int i = 0; i < edges.map.Extent(); ++i)
    if (edges.map(i + 1).Size() == 2 && edges.map(i + 1).First().IsSame(edges.map(i + 1).Last())) seam = i;
  ASSERT_GE(seam, 0);
  EXPECT_FALSE(edges.smooth(seam));
  // One byte comes back per number, in order, repeats included. -1 and 99 are out of range for a
  // cylinder with three edges, and the seam stays 0 even at an angle of pi.
  const std::int32_t numbers[] = {-1, seam, 0, 0, 99};
  const std::vector<std::uint8_t> bytes = classify_smooth_edges(make_shape(cylinder), numbers, M_PI);
  ASSERT_EQ(bytes.size(), 5u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], bytes[3]);
  EXPECT_EQ(bytes[4], 0);
  // An empty Shape still gives one 0 per number, not an empty vector.
  EXPECT_EQ(classify_smooth_edges(Shape{}, numbers, M_PI), std::vector<std::uint8_t>(5, 0));
}

}  // namespace
}  // namespace vx::kernel::model
