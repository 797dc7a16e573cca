/*
 * Checks the flat stream of doubles that export_topology writes for a shape, and the caches that
 * let later exports reuse records. A local parser cuts the stream back into face records, edge
 * records and solid numbers. Expected values come from simple solids worked out by hand, from the
 * kernel's own measures, or from write_face_record and write_edge_record called directly. The face
 * cache is shared by the exports in the process, so tests that touch it hold its mutex, release it
 * before exporting again, and plant a marker value to prove that a record was reused.
 */
#include "kernel/model/mesh/topology_export_kernel.hpp"

#include "kernel/model/base/face_cache_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/measure/face_integrals_kernel.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <OSD.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace vx::kernel::model {
namespace {

// Walks a topology stream into records so that tests can address them.
struct Topology {
  // Value 0 is the surface type, 1 to 3 a point, 4 to 6 the normal there, 7 the area, 8 to 10 the
  // centroid and 11 the axis flag. With the flag set, seven more values follow, the last of them
  // the radius for a cylinder or a sphere.
  std::vector<std::vector<double>> faces;
  // Value 0 is the curve kind, or -1 for a degenerated edge; 4 is the length, 5 and 6 are the
  // numbers of the adjoining faces with -1 for none, and 7 is the circle flag. A point count and
  // the points close the record.
  std::vector<std::vector<double>> edges;
  // One entry for each face, in face order: the number of the solid it belongs to.
  std::vector<double> solids;
  // True only if the walk ended exactly on the last value; a wrong record length or a trailing
  // value leaves it false.
  bool complete = false;
};

// Reads in stream order: face count, faces, edge count, edges, solids. Record lengths are not
// stored, so each one is worked out from flags inside the record, and one misread length shifts
// everything after it.
Topology parse(const std::vector<double>& s) {
  Topology t;
  std::size_t at = 0;
  // Copies the next n values and moves the cursor past them.
  auto take = [&](std::size_t n) {
    std::vector<double> r(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n));
    at += n;
    return r;
  };
  const auto faces = static_cast<std::size_t>(s.at(at++));
  for (std::size_t i = 0; i < faces; ++i) t.faces.push_back(take(s.at(at + 11) == 1.0 ? 19 : 12));
  const auto edges = static_cast<std::size_t>(s.at(at++));
  for (std::size_t i = 0; i < edges; ++i) {
    // A degenerated edge has no points: its nine values are the eight of the head and a point
    // count of 0.
    if (s.at(at) == -1.0) {
      t.edges.push_back(take(9));
      continue;
    }
    // The circle flag adds seven values before the point count. A straight edge with two points
    // takes 8 + 1 + 6 = 15 values, a circle with 33 points 15 + 1 + 99 = 115.
    const std::size_t head = s.at(at + 7) == 1.0 ? 15 : 8;
    const auto n = static_cast<std::size_t>(s.at(at + head));
    t.edges.push_back(take(head + 1 + 3 * n));
  }
  // The stream gives no count for the solids; there are as many entries as faces.
  t.solids = take(faces);
  t.complete = at == s.size();
  return t;
}

TEST(TopologyExport, BoxGivesSixPlanesTwelveLinesOneSolid) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
  // The old content must be replaced, not appended to: a kept 42 would make the size below 261
  // instead of 260.
  std::vector<double> out{42.0};
  ASSERT_TRUE(export_topology(box, out));
  // In numbers: 1 + 72 + 1 + 180 + 6 = 260.
  EXPECT_EQ(out.size(), 1 + 6 * 12 + 1 + 12 * 15 + 6u);
  const Topology t = parse(out);
  ASSERT_TRUE(t.complete);
  double area = 0.0;
  for (const auto& f : t.faces) {
    EXPECT_EQ(f[0], 0.0);   // plane
    EXPECT_EQ(f[11], 0.0);  // no axis
    area += f[7];
    // The face point lies on the box surface and the normal points out of it.
    const double cx = f[1] + f[4], cy = f[2] + f[5], cz = f[3] + f[6];
    // Stepping one unit along the normal must leave the box. From the top face z goes from 4 to 5;
    // an inward normal would give 3, which is still inside.
    EXPECT_TRUE(cx < 0 || cx > 2 || cy < 0 || cy > 3 || cz < 0 || cz > 4);
  }
  EXPECT_NEAR(area, 2 * (6 + 8 + 12), 1e-9);
  for (const auto& e : t.edges) {
    EXPECT_EQ(e[0], 0.0);
    // Each edge of a box lies between two different faces, so both numbers are present and
    // distinct.
    EXPECT_GE(e[5], 0.0);
    EXPECT_GE(e[6], 0.0);
    EXPECT_NE(e[5], e[6]);
    EXPECT_EQ(e[7], 0.0);
    EXPECT_EQ(e[8], 2.0);
    // The two points of a straight edge are its ends, at values 9 to 14, so their distance must
    // equal the recorded length.
    const double dx = e[12] - e[9], dy = e[13] - e[10], dz = e[14] - e[11];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), e[4], 1e-9);
  }
  EXPECT_EQ(t.solids, std::vector<double>(6, 0.0));
}

TEST(TopologyExport, CylinderHasAxisSeamAndCircles) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.5, 4.0).Shape();
  std::vector<double> out;
  ASSERT_TRUE(export_topology(cylinder, out));
  const Topology t = parse(out);
  ASSERT_TRUE(t.complete);
  ASSERT_EQ(t.faces.size(), 3u);
  int lateral = 0;
  for (const auto& f : t.faces) {
    // Value 0 holds the kernel's surface type number, where 0 is a plane, 1 a cylinder and 3 a
    // sphere.
    if (f[0] != 1.0) continue;
    ++lateral;
    ASSERT_EQ(f.size(), 19u);
    EXPECT_EQ(f[11], 1.0);
    EXPECT_NEAR(f[18], 1.5, 1e-12);
    // Value 17 is the z part of the axis direction; either sense along z is accepted.
    EXPECT_NEAR(std::abs(f[17]), 1.0, 1e-12);
    EXPECT_NEAR(f[7], 2 * M_PI * 1.5 * 4.0, 1e-6);
  }
  EXPECT_EQ(lateral, 1);
  int seams = 0, circles = 0;
  for (const auto& e : t.edges) {
    // The seam has the lateral face on both sides, and a face is named only once, so the second
    // number is -1.
    if (e[0] == 0.0 && e[6] == -1.0) ++seams;
    if (e[0] == 1.0) {
      ++circles;
      EXPECT_EQ(e[7], 1.0);
      EXPECT_NEAR(e[14], 1.5, 1e-12);
      ASSERT_EQ(e[15], 33.0);
      // The polyline of a full circle closes on itself: point 32, whose x is at 16 + 96 = 112,
      // repeats point 0.
      EXPECT_NEAR(e[16], e[16 + 3 * 32], 1e-9);
      EXPECT_NEAR(e[17], e[17 + 3 * 32], 1e-9);
      EXPECT_NEAR(e[4], 2 * M_PI * 1.5, 1e-6);
    }
  }
  EXPECT_EQ(seams, 1);
  EXPECT_EQ(circles, 2);
}

TEST(TopologyExport, SphereDegeneratedEdgesHaveNineValues) {
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(2.0).Shape();
  std::vector<double> out;
  ASSERT_TRUE(export_topology(sphere, out));
  const Topology t = parse(out);
  ASSERT_TRUE(t.complete);
  int degenerated = 0;
  for (const auto& e : t.edges) {
    if (e[0] != -1.0) continue;
    ++degenerated;
    // Each pole of the sphere is an edge shrunk to a point. It names face 0, has no second face,
    // and carries neither length nor points.
    EXPECT_EQ(e, (std::vector<double>{-1, 0, 0, 0, 0, 0, -1, 0, 0}));
  }
  EXPECT_EQ(degenerated, 2);
  EXPECT_EQ(t.faces.at(0)[0], 3.0);
  EXPECT_NEAR(t.faces[0][18], 2.0, 1e-12);
}

TEST(TopologyExport, ReversedFaceFlipsItsNormal) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  std::vector<double> a;
  std::vector<double> b;
  write_face_record(TopoDS::Face(faces(1)), a);
  write_face_record(TopoDS::Face(faces(1).Reversed()), b);
  // Values 4 to 6 are the normal, which flips with the orientation, while the area in value 7
  // stays positive and equal.
  for (int k = 4; k <= 6; ++k) EXPECT_EQ(a[k], -b[k]);
  EXPECT_EQ(a[7], b[7]);
}

// A face record holds the kernel's own measures of the face, to the bit: its area and centroid as
// BRepGProp::SurfaceProperties gives them (the bounded integration's for a spline face), its point and normal at the middle of its parameter bounds.
// Faces of every kind, with holes, seams and poles, reversed, moved, and one without any wire.
TEST(TopologyExport, FaceRecordsHoldTheKernelsSurfaceMeasuresExactly) {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0.3, -0.7, 0.1), 40.0, 10.0, 3.0).Shape();
  // The tools run from z = -1 to 4 and the plate only from 0.1 to 3.1, so each cut goes right
  // through. The last window spans x from 32.5 to 34.8, still within the plate.
  for (int i = 0; i < 6; ++i)
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeBox(gp_Pnt(2.0 + 6.1 * i, 3.0, -1.0), 2.3, 1.7, 5.0).Shape()).Shape();
  plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20.0, 8.5, -1.0), gp_Dir(0, 0, 1)), 0.8, 5.0).Shape())
              .Shape();
  gp_Trsf turn;
  // The rotation must be set first: SetRotation writes the whole transformation, translation
  // included, and would wipe out a translation set before it.
  turn.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.7);
  turn.SetTranslationPart(gp_Vec(5.5, -3.25, 9.0));
  TColgp_Array1OfPnt poles(1, 5);
  for (int i = 1; i <= 5; ++i) poles(i) = gp_Pnt(i, 0.3 * i * i, std::sin(i));
  const Handle(Geom_BSplineCurve) spline = GeomAPI_PointsToBSpline(poles).Curve();
  const TopoDS_Shape swept =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeEdge(spline).Edge(), gp_Vec(0.2, 0.1, 3.0)).Shape();
  TopoDS_Face bare_face;
  BRep_Builder().MakeFace(bare_face, new Geom_Plane(gp_Pln(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1))), 1e-7);
  const TopoDS_Shape shapes[] = {
      plate,
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0.2, 0.3, 1)), 1.5, 4.0).Shape(),
      BRepPrimAPI_MakeCone(1.0, 0.4, 2.0).Shape(),
      BRepPrimAPI_MakeSphere(gp_Pnt(-1, 4, 2), 2.0).Shape(),
      BRepPrimAPI_MakeTorus(3.0, 0.5).Shape(),
      swept,
      bare_face,
      plate.Moved(TopLoc_Location(turn)),
      BRepPrimAPI_MakeCylinder(1.5, 4.0).Shape().Moved(TopLoc_Location(turn)).Reversed(),
  };
  int checked = 0;
  for (const TopoDS_Shape& shape : shapes) {
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next(), ++checked) {
      const TopoDS_Face& face = TopoDS::Face(ex.Current());
      std::vector<double> record;
      write_face_record(face, record);
      // With the restriction flag true, the parameter bounds are those of the face and not of the
      // whole underlying surface, so the midpoint below belongs to the face.
      BRepAdaptor_Surface surface(face, true);
      gp_Pnt p;
      gp_Vec du, dv;
      surface.D1((surface.FirstUParameter() + surface.LastUParameter()) / 2.0,
                 (surface.FirstVParameter() + surface.LastVParameter()) / 2.0, p, du, dv);
      gp_Vec n = du.Crossed(dv);
      // Where the derivatives are parallel or vanish, the cross product has almost no length; it
      // is left as it is instead of being divided by nearly zero.
      if (n.Magnitude() > 1e-12) n.Normalize();
      if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
      GProp_GProps props;
      // The reference has to use the same integration as the record. The two methods may differ in
      // the last bits, which the comparison below would report.
      if (needs_bounded_integration(face)) {
        props = bounded_face_integrals(face).area;
      } else {
        BRepGProp::SurfaceProperties(face, props, false, false);
      }
      const gp_Pnt c = props.CentreOfMass();
      const std::vector<double> expected{static_cast<double>(surface.GetType()), p.X(), p.Y(), p.Z(), n.X(), n.Y(),
                                         n.Z(), props.Mass(), c.X(), c.Y(), c.Z()};
      // Only the eleven leading values are compared here; the axis flag and any axis data come
      // after them.
      ASSERT_GE(record.size(), expected.size());
      for (std::size_t k = 0; k < expected.size(); ++k) {
        // Comparing bit patterns is stricter than ==: 0.0 and -0.0 count as different, while a NaN
        // matches an identical NaN.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(record[k]), std::bit_cast<std::uint64_t>(expected[k]))
            << "face " << checked << " value " << k << ": " << record[k] << " against " << expected[k];
      }
    }
  }
  // Guards against a loop that passes because it met few faces. The plate alone has 6 outer faces
  // and 24 window walls before its round hole is counted, and it appears twice.
  EXPECT_GT(checked, 40);
}

TEST(TopologyExport, WireHasEdgesWithoutFacesOrSolids) {
  // The polygon is left open, so three points make two edges.
  BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0));
  std::vector<double> out;
  ASSERT_TRUE(export_topology(polygon.Wire(), out));
  const Topology t = parse(out);
  ASSERT_TRUE(t.complete);
  EXPECT_TRUE(t.faces.empty());
  ASSERT_EQ(t.edges.size(), 2u);
  for (const auto& e : t.edges) {
    EXPECT_EQ(e[5], -1.0);
    EXPECT_EQ(e[6], -1.0);
  }
  EXPECT_TRUE(t.solids.empty());
}

TEST(TopologyExport, SharedFaceBelongsToTheFirstSolid) {
  const TopoDS_Shape first = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  const TopoDS_Shape second = BRepPrimAPI_MakeBox(2.0, 2.0, 2.0).Shape();
  BRep_Builder builder;
  TopoDS_Compound both;
  builder.MakeCompound(both);
  builder.Add(both, first);
  builder.Add(both, second);
  std::vector<double> out;
  ASSERT_TRUE(export_topology(both, out));
  Topology t = parse(out);
  ASSERT_EQ(t.solids.size(), 12u);
  // Faces are numbered solid by solid in the order the boxes were added: 0 to 5 lie in the first,
  // 6 to 11 in the second.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.solids[i], 0.0);
  for (int i = 6; i < 12; ++i) EXPECT_EQ(t.solids[i], 1.0);

  // The same solid twice: one set of faces, all in solid 0.
  TopoDS_Compound twice;
  builder.MakeCompound(twice);
  builder.Add(twice, first);
  // The second entry has the same underlying shape and the same location, so the map of faces
  // counts it once and the stream keeps six faces, not twelve.
  builder.Add(twice, first);
  ASSERT_TRUE(export_topology(twice, out));
  t = parse(out);
  EXPECT_EQ(t.solids, std::vector<double>(6, 0.0));
}

// Edges come in the order of the kernel's map of edges by their faces, each with the first two distinct
// faces of its list: a seam and poles, a wire beside a solid, a solid placed twice and moved, two solids
// sharing a face, a face met in both orientations.
TEST(TopologyExport, EdgesFollowTheKernelsAncestorOrder) {
  BRep_Builder builder;
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
  gp_Trsf shift;
  shift.SetTranslation(gp_Vec(5, 0, 0));
  TopoDS_Compound placed;
  builder.MakeCompound(placed);
  builder.Add(placed, box);
  // Shares its underlying faces with the first box but has another location, so its faces and
  // edges count as separate ones.
  builder.Add(placed, box.Moved(TopLoc_Location(shift)));
  builder.Add(placed, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 9), gp_Pnt(1, 0, 9), gp_Pnt(1, 1, 9), true).Wire());
  TopTools_IndexedMapOfShape box_faces;
  TopExp::MapShapes(box, TopAbs_FACE, box_faces);
  TopoDS_Shell turned;
  builder.MakeShell(turned);
  builder.Add(turned, box_faces(1));
  builder.Add(turned, box_faces(2));
  // Face 1 enters the shell a second time with the other orientation, so an edge's list of faces
  // can name the same face twice.
  builder.Add(turned, box_faces(1).Reversed());
  TopoDS_Compound sharing;
  builder.MakeCompound(sharing);
  builder.Add(sharing, box);
  builder.Add(sharing, BRepAlgoAPI_Fuse(box, BRepPrimAPI_MakeBox(gp_Pnt(2, 0, 0), 1.0, 3.0, 4.0).Shape()).Shape());
  const TopoDS_Shape shapes[] = {BRepPrimAPI_MakeCylinder(1.5, 4.0).Shape(), BRepPrimAPI_MakeSphere(2.0).Shape(),
                                 placed, turned, sharing};
  for (const TopoDS_Shape& shape : shapes) {
    std::vector<double> out;
    ASSERT_TRUE(export_topology(shape, out));
    const Topology t = parse(out);
    ASSERT_TRUE(t.complete);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopTools_IndexedDataMapOfShapeListOfShape ancestors;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, ancestors);
    ASSERT_EQ(t.edges.size(), static_cast<std::size_t>(ancestors.Extent()));
    // The kernel's maps count from 1, the stream from 0.
    for (int i = 1; i <= ancestors.Extent(); ++i) {
      std::vector<double> expected;
      int a = -1, b = -1;
      for (const TopoDS_Shape& face : ancestors(i)) {
        // FindIndex ignores orientation, so a reversed face gets the number of its forward twin.
        // It returns 0 for a face that is not in the map, which becomes -1 and is skipped.
        const int f = faces.FindIndex(face) - 1;
        // Repeats of the first face are dropped: a list 4, 4, 7 gives a = 4 and b = 7, and a
        // seam's list 2, 2 gives a = 2 and b = -1. A third distinct face is ignored.
        if (f < 0 || f == a) continue;
        if (a < 0) a = f;
        else if (b < 0) b = f;
      }
      write_edge_record(TopoDS::Edge(ancestors.FindKey(i)), a, b, expected);
      EXPECT_EQ(t.edges[static_cast<std::size_t>(i - 1)], expected) << "edge " << i;
    }
  }
}

TEST(TopologyExport, SameShapeTwiceGivesTheSameStream) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
  std::vector<double> a;
  std::vector<double> b;
  ASSERT_TRUE(export_topology(cylinder, a));
  // By now the first call has filled the face cache, so this also compares reused records with
  // freshly computed ones.
  ASSERT_TRUE(export_topology(cylinder, b));
  EXPECT_EQ(a, b);
}

TEST(TopologyExport, FaceRecordsAreReusedFromTheFaceCache) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  std::vector<double> first;
  ASSERT_TRUE(export_topology(box, first));
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  {
    // The lock covers the lookup and the use of the returned pointer, and the block ends before
    // the next export.
    const std::lock_guard lock(face_cache().mutex);
    FaceCacheEntry* entry = find_cached_face(faces(1));
    ASSERT_NE(entry, nullptr);
    // Value 0 of the stream is the face count, so the first face's twelve values sit at 1 to 12.
    EXPECT_EQ(entry->export_values, std::vector<double>(first.begin() + 1, first.begin() + 13));
    entry->export_values[7] = 99.0;  // a marker that only a cached record carries
  }
  std::vector<double> second;
  ASSERT_TRUE(export_topology(box, second));
  EXPECT_EQ(second[1 + 7], 99.0);
  // With the marker put back to the true area, the rest of the stream must be unchanged.
  second[1 + 7] = first[1 + 7];
  EXPECT_EQ(second, first);
}

// A face met the other way round (a cut keeps the tool's unsplit faces, reversed) takes the record of the
// placement the cache holds, its normal turned: the very values a fresh record of it holds.
TEST(TopologyExport, ReversedFacesTakeTheCachedRecordWithTheNormalTurned) {
  const TopoDS_Shape shapes[] = {BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 2.0, 3.0, 4.0).Shape(),
                                 BRepPrimAPI_MakeCylinder(1.5, 4.0).Shape(), BRepPrimAPI_MakeSphere(2.0).Shape()};
  for (const TopoDS_Shape& shape : shapes) {
    {
      const std::lock_guard lock(face_cache().mutex);
      // Starts from an empty cache, so that the only entries are those the forward export makes.
      face_cache().entries.clear();
    }
    std::vector<double> forward;
    ASSERT_TRUE(export_topology(shape, forward));
    const TopoDS_Shape reversed = shape.Reversed();
    std::vector<double> turned;
    ASSERT_TRUE(export_topology(reversed, turned));
    const Topology f = parse(forward), t = parse(turned);
    ASSERT_TRUE(t.complete);
    ASSERT_EQ(t.faces.size(), f.faces.size());
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(reversed, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
      std::vector<double> fresh;
      write_face_record(TopoDS::Face(faces(i)), fresh);
      // The turned faces must equal records computed directly from the reversed faces, without
      // going through an export.
      EXPECT_EQ(t.faces[i - 1], fresh) << i;
    }
    // Turning the whole shape changes neither the edges nor the numbers of their faces.
    EXPECT_EQ(t.edges, f.edges);

    // The record came from the cache: a marker only the cached one carries reaches the turned face.
    {
      const std::lock_guard lock(face_cache().mutex);
      // The map was built from the reversed shape, so turning its face back gives the orientation
      // the first export cached.
      FaceCacheEntry* entry = find_cached_face(TopoDS::Face(faces(1)).Reversed());
      ASSERT_NE(entry, nullptr);
      entry->export_values[7] = 99.0;
      // Entries are grouped by underlying shape, and IsEqual also compares location and
      // orientation. This removes just the entry for the turned face, if there is one, so the next
      // export has to derive its record from the marked one. The erase may move entries, so the
      // pointer above must not be used afterwards.
      face_cache().entries[faces(1).TShape().get()].erase(
          std::remove_if(face_cache().entries[faces(1).TShape().get()].begin(),
                         face_cache().entries[faces(1).TShape().get()].end(),
                         [&](const FaceCacheEntry& e) { return e.face.IsEqual(faces(1)); }),
          face_cache().entries[faces(1).TShape().get()].end());
    }
    std::vector<double> again;
    ASSERT_TRUE(export_topology(reversed, again));
    EXPECT_EQ(parse(again).faces[0][7], 99.0);
  }
}

// Edge records are kept for the edges a later export meets again, and never outlive what they were
// computed from: the edge's curve replaced, its range changed, or the curve itself changed in place.
TEST(TopologyExport, EdgeRecordsAreReusedOnlyWhileTheirCurveIsUnchanged) {
  // Each change is a plain function applied to the edge between two exports. All three keep the
  // same edge object, so its identity alone cannot tell that a record is stale.
  struct Case {
    const char* change;
    void (*apply)(const TopoDS_Edge& edge);
  };
  const Case cases[] = {
      {"range", [](const TopoDS_Edge& e) { BRep_Builder().Range(e, 0.0, 0.5); }},
      {"curve", [](const TopoDS_Edge& e) {
         BRep_Builder().UpdateEdge(e, new Geom_Line(gp_Pnt(0, 0, 1), gp_Dir(0, 1, 0)), Precision::Confusion());
       }},
      {"pole", [](const TopoDS_Edge& e) {
         double first = 0, last = 0;
         // The edge has no location of its own, so this handle refers to the very curve stored in
         // the edge, and moving a pole changes the edge without replacing anything in it.
         Handle(Geom_BSplineCurve) curve = Handle(Geom_BSplineCurve)::DownCast(BRep_Tool::Curve(e, first, last));
         curve->SetPole(curve->NbPoles(), gp_Pnt(3, 2, 0));
       }},
  };
  for (const Case& c : cases) {
    // The curve and edge are built anew for each case, because the changes modify them in place.
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = gp_Pnt(0, 0, 0);
    poles(2) = gp_Pnt(1, 1, 0);
    poles(3) = gp_Pnt(2, 0, 0);
    const Handle(Geom_BSplineCurve) curve = GeomAPI_PointsToBSpline(poles).Curve();
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(curve);
    BRep_Builder builder;
    TopoDS_Compound wire_and_box;
    builder.MakeCompound(wire_and_box);
    builder.Add(wire_and_box, BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
    builder.Add(wire_and_box, edge);

    std::vector<double> first;
    ASSERT_TRUE(export_topology(wire_and_box, first));
    std::vector<double> again;
    ASSERT_TRUE(export_topology(wire_and_box, again));
    EXPECT_EQ(again, first) << c.change;

    c.apply(edge);
    std::vector<double> changed;
    ASSERT_TRUE(export_topology(wire_and_box, changed));
    const Topology t = parse(changed);
    ASSERT_TRUE(t.complete) << c.change;
    // Twelve edges of the box and the lone one, which was added last and therefore comes last.
    ASSERT_EQ(t.edges.size(), 13u);
    std::vector<double> fresh;
    write_edge_record(edge, -1, -1, fresh);
    EXPECT_EQ(t.edges.back(), fresh) << c.change;
    // Shows that the change reaches the record at all; without a visible difference, a stale
    // record would pass the check above.
    EXPECT_NE(t.edges.back(), parse(first).edges.back()) << c.change;
  }
}

// A cached edge record carries the face numbers of the shape being exported, not of the one it was
// computed for.
TEST(TopologyExport, ReusedEdgeRecordsTakeTheShapesOwnFaceNumbers) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  std::vector<double> alone;
  // Caches the edges with the face numbers 0 to 5 of the box on its own.
  ASSERT_TRUE(export_topology(box, alone));
  BRep_Builder builder;
  TopoDS_Compound both;
  builder.MakeCompound(both);
  // Added first, so it takes faces 0 to 5 and edges 0 to 11, and pushes the known box to faces 6
  // to 11 and edges 12 to 23.
  builder.Add(both, BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 1.0, 1.0, 1.0).Shape());
  builder.Add(both, box);
  std::vector<double> joined;
  ASSERT_TRUE(export_topology(both, joined));
  const Topology a = parse(alone), j = parse(joined);
  ASSERT_EQ(j.edges.size(), 24u);
  for (std::size_t i = 0; i < 12; ++i) {
    std::vector<double> expected = a.edges[i];
    // An edge between faces 0 and 2 of the lone box must now name faces 6 and 8, with its other
    // values untouched.
    expected[5] += 6;
    expected[6] += 6;
    EXPECT_EQ(j.edges[12 + i], expected) << i;
  }
}

// A face without a surface makes the kernel fault (a null dereference) inside the per-face work. With
// the kernel's signal handlers installed, as the program does at start-up, that fault becomes a failed
// export. It runs in a child process, which ends with _exit: the fault skips the destructors of the
// interrupted kernel frames, and the leak check must not count those.
TEST(TopologyExportDeathTest, KernelFaultFailsTheExportAndCachesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's exit code collects failures as bits: 1 if the export reported success, 2 if the
  // output was not emptied, 4 if a face of the sound box stayed in the cache. Only 0 passes, so 6
  // would mean the last two together.
  EXPECT_EXIT(
      {
        OSD::SetSignal(OSD_SignalMode_Set, false);
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(3.0, 1.0, 1.0).Shape();
        BRep_Builder builder;
        TopoDS_Face bare;
        builder.MakeFace(bare);
        TopoDS_Compound both;
        builder.MakeCompound(both);
        builder.Add(both, box);
        builder.Add(both, bare);
        std::vector<double> out{1.0};
        int code = export_topology(both, out) ? 1 : 0;
        if (!out.empty()) code |= 2;
        {
          const std::lock_guard lock(face_cache().mutex);
          for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next())
            if (find_cached_face(it.Current()) != nullptr) code |= 4;
        }
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TopologyExport, NullShapeIsAnEmptyStream) {
  std::vector<double> out;
  ASSERT_TRUE(export_topology(Shape{}, out));
  // The two zeros are the face count and the edge count; with no faces, no solid entries follow.
  EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));
}

}  // namespace
}  // namespace vx::kernel::model
