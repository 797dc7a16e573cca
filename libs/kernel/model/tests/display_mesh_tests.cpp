#include "kernel/model/mesh/display_mesh_kernel.hpp"

#include "kernel/model/mesh/flat_face_mesh_kernel.hpp"

#include "kernel/model/mesh/discrete_brep.hpp"
#include "kernel/model/measure/measure.hpp"
#include "kernel/model/mesh/mesh_refiner.hpp"
#include "kernel/model/measure/smoothness.hpp"
#include "kernel/model/mesh/topology_export.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <OSD.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <shared_mutex>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <thread>

namespace vx::kernel::model {
namespace {

using Vec = std::array<double, 3>;

Vec vertex(const std::vector<float>& list, std::int32_t index) {
  return {list[3 * index], list[3 * index + 1], list[3 * index + 2]};
}
Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

std::vector<TopoDS_Face> faces_of(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) faces.push_back(TopoDS::Face(it.Current()));
  return faces;
}

// Sizes of all lists agree with the per-face counts, and every index is in range.
void expect_consistent(const MeshBuffers& m) {
  ASSERT_EQ(m.positions.size(), m.normals.size());
  ASSERT_EQ(m.triangles.size(), 3 * m.triangle_faces.size());
  std::size_t v = 0, t = 0, s = 0, q = 0;
  for (std::size_t i = 0; i + 3 < m.face_counts.size() + 3; i += 4) {
    v += m.face_counts[i];
    t += m.face_counts[i + 1];
    s += m.face_counts[i + 2];
    q += m.face_counts[i + 3];
  }
  EXPECT_EQ(3 * v, m.positions.size());
  EXPECT_EQ(3 * t, m.triangles.size());
  EXPECT_EQ(2 * s, m.edge_segments.size());
  EXPECT_EQ(4 * q, m.adjacency_quads.size());
  const auto count = static_cast<std::int32_t>(v);
  for (const auto* list : {&m.triangles, &m.edge_segments, &m.adjacency_quads})
    for (const std::int32_t index : *list) {
      EXPECT_GE(index, 0);
      EXPECT_LT(index, count);
    }
}

// Each triangle winds so that its geometric normal agrees with its vertex normals.
void expect_winding_matches_normals(const MeshBuffers& m) {
  for (std::size_t t = 0; t < m.triangle_faces.size(); ++t) {
    const std::int32_t a = m.triangles[3 * t], b = m.triangles[3 * t + 1], c = m.triangles[3 * t + 2];
    const Vec n = cross(sub(vertex(m.positions, b), vertex(m.positions, a)),
                        sub(vertex(m.positions, c), vertex(m.positions, a)));
    if (norm(n) < 1e-12) continue;
    EXPECT_GT(dot(n, vertex(m.normals, a)), 0.0) << "triangle " << t;
  }
}

TEST(DisplayMesh, BoxGivesTwoTrianglesPerFaceAndTwelveEdges) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-1, -2, -3), 2.0, 4.0, 6.0).Shape();
  bool ok = false;
  const MeshBuffersPtr m = triangulate_for_display(box, 0.1, ok);
  ASSERT_TRUE(ok);
  expect_consistent(*m);
  ASSERT_EQ(m->face_counts.size(), 24u);
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(m->face_counts[4 * f], 4);
    EXPECT_EQ(m->face_counts[4 * f + 1], 2);
    EXPECT_EQ(m->face_counts[4 * f + 3], 0);  // planes have no adjacency quads
  }
  // Every box edge is drawn once, by one of its two faces.
  EXPECT_EQ(m->edge_segments.size(), 2 * 12u);
  for (std::size_t t = 0; t < m->triangle_faces.size(); ++t)
    EXPECT_EQ(m->triangle_faces[t], static_cast<std::int32_t>(t / 2));
  // Normals are unit and point out of the box (its centre is the origin).
  for (std::size_t v = 0; v < m->positions.size() / 3; ++v) {
    const Vec n = vertex(m->normals, static_cast<std::int32_t>(v));
    EXPECT_NEAR(norm(n), 1.0, 1e-6);
    EXPECT_GT(dot(n, vertex(m->positions, static_cast<std::int32_t>(v))), 0.0);
  }
  expect_winding_matches_normals(*m);
}

// A placed shape comes out in model space: positions and normals carry the placement once.
TEST(DisplayMesh, PlacedShapeIsInModelSpace) {
  gp_Trsf placement;
  placement.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1)), 0.9);
  placement.SetTranslationPart(gp_Vec(10, -4, 2));
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 3.0).Shape().Moved(TopLoc_Location(placement));
  bool ok = false;
  const MeshBuffersPtr m = triangulate_for_display(cylinder, 0.01, ok);
  ASSERT_TRUE(ok);
  expect_consistent(*m);
  const gp_Trsf back = placement.Inverted();
  for (std::size_t v = 0; v < m->positions.size() / 3; ++v) {
    const Vec p = vertex(m->positions, static_cast<std::int32_t>(v));
    const Vec n = vertex(m->normals, static_cast<std::int32_t>(v));
    const gp_Pnt local = gp_Pnt(p[0], p[1], p[2]).Transformed(back);
    const gp_Vec local_normal = gp_Vec(n[0], n[1], n[2]).Transformed(back);
    EXPECT_LE(std::hypot(local.X(), local.Y()), 2.0 + 1e-5);
    // Outward: along the axis on the caps, radial on the side.
    const bool cap = std::abs(local_normal.Z()) > 0.5;
    if (cap) {
      EXPECT_NEAR(std::abs(local.Z() - 1.5), 1.5, 1e-5);
      EXPECT_GT(local_normal.Z() * (local.Z() - 1.5), 0.0);
    } else {
      EXPECT_GT((local.X() * local_normal.X() + local.Y() * local_normal.Y()) / 2.0, 0.999);
    }
  }
  expect_winding_matches_normals(*m);
}

TEST(DisplayMesh, CylinderHasRadialNormalsQuadsAndCircleEdges) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 3.0).Shape();
  bool ok = false;
  const MeshBuffersPtr m = triangulate_for_display(cylinder, 0.01, ok);
  ASSERT_TRUE(ok);
  expect_consistent(*m);
  ASSERT_EQ(m->face_counts.size(), 12u);
  const std::vector<TopoDS_Face> faces = faces_of(cylinder);
  std::int32_t base = 0;
  std::int32_t segments = 0;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const std::int32_t vertices = m->face_counts[4 * f], triangles = m->face_counts[4 * f + 1];
    segments += m->face_counts[4 * f + 2];
    const bool lateral = BRepAdaptor_Surface(faces[f]).GetType() == GeomAbs_Cylinder;
    if (lateral) {
      // One quad per interior triangle edge: every triangle edge is interior except the boundary ones.
      std::map<std::pair<int, int>, int> uses;
      for (std::int32_t t = 0; t < 3 * triangles; t += 3) {
        std::int32_t offset = 0;
        for (std::size_t g = 0; g < f; ++g) offset += 3 * m->face_counts[4 * g + 1];
        const std::int32_t* tri = &m->triangles[offset + t];
        for (int k = 0; k < 3; ++k) {
          const int a = tri[k], b = tri[(k + 1) % 3];
          ++uses[{std::min(a, b), std::max(a, b)}];
        }
      }
      int interior = 0;
      for (const auto& [edge, count] : uses) interior += count == 2;
      EXPECT_GT(interior, 0);
      EXPECT_EQ(m->face_counts[4 * f + 3], interior);
      for (std::int32_t v = base; v < base + vertices; ++v) {
        const Vec p = vertex(m->positions, v);
        const Vec n = vertex(m->normals, v);
        EXPECT_NEAR(n[2], 0.0, 1e-6);
        EXPECT_GT((p[0] * n[0] + p[1] * n[1]) / 2.0, 0.999);
      }
    } else {
      EXPECT_EQ(m->face_counts[4 * f + 3], 0);
    }
    base += vertices;
  }
  // The two circles are drawn (plane against cylinder), the seam is not.
  EXPECT_GT(segments, 0);
  for (std::size_t s = 0; s < m->edge_segments.size(); ++s) {
    const Vec p = vertex(m->positions, m->edge_segments[s]);
    EXPECT_TRUE(std::abs(p[2]) < 1e-9 || std::abs(p[2] - 3.0) < 1e-9);
  }
  expect_winding_matches_normals(*m);
}

TEST(DisplayMesh, ShapeToMeshReusesFineTriangulations) {
  // Two curved faces, so that the stored deflections are those of the mesher (planes store 0).
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 2.0).Shape();
  const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(5.0, 1.0).Shape();
  BRep_Builder builder;
  TopoDS_Compound shape;
  builder.MakeCompound(shape);
  builder.Add(shape, sphere);
  builder.Add(shape, torus);
  const std::vector<TopoDS_Face> faces = faces_of(shape);
  ASSERT_EQ(faces.size(), 2u);
  // Nothing meshed yet: every face needs meshing, so the whole shape goes to the mesher.
  EXPECT_TRUE(shape_to_mesh(shape, faces, 0.01).IsSame(shape));

  bool ok = false;
  MeshBuffersPtr m = triangulate_for_display(shape, 0.01, ok);
  ASSERT_TRUE(ok);
  const TopoDS_Shape none = shape_to_mesh(shape, faces, 0.01);
  EXPECT_EQ(none.ShapeType(), TopAbs_COMPOUND);
  EXPECT_FALSE(TopoDS_Iterator(none).More());
  EXPECT_TRUE(shape_to_mesh(shape, faces, 0.005).IsSame(shape));

  // Meshing again at the same deflection keeps the stored triangulations and output.
  TopLoc_Location location;
  const Handle(Poly_Triangulation) before = BRep_Tool::Triangulation(faces[0], location);
  const MeshBuffersPtr again = triangulate_for_display(shape, 0.01, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(BRep_Tool::Triangulation(faces[0], location), before);
  EXPECT_EQ(*again, *m);
  // A finer request replaces them.
  m = triangulate_for_display(shape, 0.005, ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(BRep_Tool::Triangulation(faces[0], location), before);
  EXPECT_GT(m->triangles.size(), again->triangles.size());
}

// The distinct output nodes of face `f` that lie on `edge` (a face may hold one point twice, on both
// sides of its seam).
std::vector<Vec> nodes_on_edge(const MeshBuffers& m, std::size_t f, const TopoDS_Edge& edge) {
  std::int32_t base = 0;
  for (std::size_t g = 0; g < f; ++g) base += m.face_counts[4 * g];
  const BRepAdaptor_Curve curve(edge);
  std::vector<Vec> on;
  for (std::int32_t v = base; v < base + m.face_counts[4 * f]; ++v) {
    const Vec p = vertex(m.positions, v);
    gp_Pnt foot;
    double parameter = 0.0;
    if (ShapeAnalysis_Curve().Project(curve, gp_Pnt(p[0], p[1], p[2]), 1e-7, foot, parameter, false) >= 1e-5)
      continue;
    // A line's projection runs past its ends, onto the next edge of a collinear run.
    if (curve.GetType() == GeomAbs_Line &&
        (parameter < curve.FirstParameter() - 1e-7 || parameter > curve.LastParameter() + 1e-7))
      continue;
    if (std::none_of(on.begin(), on.end(), [&](const Vec& q) { return norm(sub(p, q)) < 1e-5; })) on.push_back(p);
  }
  return on;
}

// No cracks: on every edge between two faces, both faces' output meshes have the same nodes.
void expect_no_cracks(const TopoDS_Shape& shape, const MeshBuffers& m) {
  const std::vector<TopoDS_Face> faces = faces_of(shape);
  ASSERT_EQ(m.face_counts.size(), 4 * faces.size());
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  int shared = 0;
  for (int e = 1; e <= edge_faces.Extent(); ++e) {
    const TopoDS_Edge& edge = TopoDS::Edge(edge_faces.FindKey(e));
    std::vector<std::size_t> around;
    for (const TopoDS_Shape& face : edge_faces(e))
      for (std::size_t f = 0; f < faces.size(); ++f)
        if (faces[f].IsSame(face) && std::find(around.begin(), around.end(), f) == around.end()) around.push_back(f);
    if (around.size() != 2) continue;
    ++shared;
    const std::vector<Vec> a = nodes_on_edge(m, around[0], edge);
    const std::vector<Vec> b = nodes_on_edge(m, around[1], edge);
    EXPECT_GE(a.size(), 2u) << "edge " << e;
    ASSERT_EQ(a.size(), b.size()) << "edge " << e << " between faces " << around[0] << " and " << around[1];
    for (const Vec& p : a) {
      double nearest = 1e300;
      for (const Vec& q : b) nearest = std::min(nearest, norm(sub(p, q)));
      EXPECT_LT(nearest, 1e-5) << "edge " << e;
    }
  }
  EXPECT_GT(shared, 0);
}

TopoDS_Face side_face(const TopoDS_Shape& cylinder) {
  for (const TopoDS_Face& face : faces_of(cylinder))
    if (BRepAdaptor_Surface(face).GetType() == GeomAbs_Cylinder) return face;
  return {};
}

// A finer mesh re-discretises edges; the faces across them must follow, whether the planar caps look
// fine enough (their stored deflection is about zero) or the side face was re-meshed through another
// shape that holds it alone.
TEST(DisplayMesh, FinerMeshAfterACoarserOneHasNoCracks) {
  struct Case {
    const char* name;
    std::function<void(const TopoDS_Shape&)> before;
    double deflection;
    std::function<TopoDS_Shape()> make = [] { return BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape(); };
  };
  auto mesh_at = [](const TopoDS_Shape& shape, double deflection) {
    bool ok = false;
    (void)triangulate_for_display(shape, deflection, ok);
    ASSERT_TRUE(ok);
  };
  const Case cases[] = {
      {"coarser before", [&](const TopoDS_Shape& c) { mesh_at(c, 0.04); }, 0.01},
      {"side alone finer between", [&](const TopoDS_Shape& c) {
         mesh_at(c, 0.04);
         mesh_at(side_face(c), 0.01);
       }, 0.04},
      // Flat sides of our own around the drilled faces: the hole is re-meshed with the faces it borders.
      {"drilled block, coarser before", [&](const TopoDS_Shape& c) { mesh_at(c, 0.04); }, 0.01, [] {
         return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(-8, -8, 0), 16.0, 16.0, 10.0).Shape(),
                                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 5.0, 12.0).Shape())
             .Shape();
       }},
      {"drilled block, hole alone finer between", [&](const TopoDS_Shape& c) {
         mesh_at(c, 0.04);
         mesh_at(side_face(c), 0.01);
       }, 0.04, [] {
         return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(-8, -8, 0), 16.0, 16.0, 10.0).Shape(),
                                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 5.0, 12.0).Shape())
             .Shape();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape cylinder = c.make();
    bool ok = false;
    const MeshBuffersPtr fresh = triangulate_for_display(c.make(), c.deflection, ok);
    ASSERT_TRUE(ok);
    c.before(cylinder);
    const MeshBuffersPtr m = triangulate_for_display(cylinder, c.deflection, ok);
    ASSERT_TRUE(ok);
    expect_consistent(*m);
    expect_no_cracks(cylinder, *m);
    EXPECT_GE(m->triangles.size(), fresh->triangles.size());
  }
}

TEST(DisplayMesh, ExactlyHalfTheFacesNeedingMeshGoAsACompound) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  const std::vector<TopoDS_Face> faces = faces_of(box);
  for (int f = 0; f < 3; ++f) BRepMesh_IncrementalMesh(faces[f], 0.01, false, 0.5, false);
  // Faces 0-2 are meshed, and their edges with them; faces 3-5 are not.
  const TopoDS_Shape target = shape_to_mesh(box, faces, 0.01);
  ASSERT_EQ(target.ShapeType(), TopAbs_COMPOUND);
  std::vector<TopoDS_Shape> members;
  for (TopoDS_Iterator it(target); it.More(); it.Next()) members.push_back(it.Value());
  ASSERT_EQ(members.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(members[k].IsSame(faces[3 + k]));
}

TEST(DisplayMesh, FaceUsedTwiceIsOutputPerOccurrence) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  BRep_Builder builder;
  TopoDS_Compound twice;
  builder.MakeCompound(twice);
  builder.Add(twice, box);
  builder.Add(twice, box);
  bool ok = false;
  const MeshBuffersPtr m = triangulate_for_display(twice, 0.1, ok);
  ASSERT_TRUE(ok);
  expect_consistent(*m);
  ASSERT_EQ(m->face_counts.size(), 48u);
  EXPECT_EQ(m->triangle_faces.size(), 24u);
  EXPECT_EQ(m->triangle_faces.front(), 0);
  EXPECT_EQ(m->triangle_faces.back(), 11);
  for (int k = 0; k < 24; ++k) EXPECT_EQ(m->face_counts[k], m->face_counts[24 + k]);
}

// One cylinder placed twice with another solid between them: each placement keeps its place in the
// face order and carries its own location, with the normals computed on the shared triangulation.
TEST(DisplayMesh, FaceSharedByTwoPlacementsIsOutputAtEach) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
  gp_Trsf shift;
  shift.SetTranslation(gp_Vec(5, 0, 0));
  BRep_Builder builder;
  TopoDS_Compound parts;
  builder.MakeCompound(parts);
  builder.Add(parts, cylinder);
  builder.Add(parts, BRepPrimAPI_MakeBox(gp_Pnt(-1, 3, 0), 1.0, 1.0, 1.0).Shape());
  builder.Add(parts, cylinder.Moved(TopLoc_Location(shift)));
  bool ok = false;
  const MeshBuffersPtr m = triangulate_for_display(parts, 0.01, ok);
  ASSERT_TRUE(ok);
  expect_consistent(*m);
  ASSERT_EQ(m->face_counts.size(), 4u * (3 + 6 + 3));
  // Vertex offsets of each face's block.
  std::vector<std::size_t> first{0};
  for (std::size_t f = 0; f < 12; ++f) first.push_back(first.back() + m->face_counts[4 * f]);
  for (std::size_t f = 0; f < 3; ++f) {
    const std::size_t g = f + 9;  // the same face in the moved copy
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m->face_counts[4 * f + k], m->face_counts[4 * g + k]) << f;
    for (std::size_t v = 0; v < first[f + 1] - first[f]; ++v) {
      const Vec a = vertex(m->positions, static_cast<std::int32_t>(first[f] + v));
      const Vec b = vertex(m->positions, static_cast<std::int32_t>(first[g] + v));
      EXPECT_NEAR(b[0] - a[0], 5.0, 1e-5);
      EXPECT_EQ(b[1], a[1]);
      EXPECT_EQ(b[2], a[2]);
      EXPECT_EQ(vertex(m->normals, static_cast<std::int32_t>(first[f] + v)),
                vertex(m->normals, static_cast<std::int32_t>(first[g] + v)));
      EXPECT_NEAR(norm(vertex(m->normals, static_cast<std::int32_t>(first[f] + v))), 1.0, 1e-6);
    }
  }
  for (std::size_t f = 3; f < 9; ++f) EXPECT_EQ(m->face_counts[4 * f + 1], 2) << f;  // the box's planes
  expect_winding_matches_normals(*m);
}

TEST(DisplayMesh, FaceThatCannotBeMeshedContributesNothing) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  const TopoDS_Face infinite = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1))).Face();
  BRep_Builder builder;
  TopoDS_Compound both;
  builder.MakeCompound(both);
  builder.Add(both, box);
  builder.Add(both, infinite);
  bool ok = false;
  const MeshBuffersPtr m = triangulate_for_display(both, 0.1, ok);
  ASSERT_TRUE(ok);
  expect_consistent(*m);
  ASSERT_EQ(m->face_counts.size(), 28u);
  EXPECT_EQ(std::vector<std::int32_t>(m->face_counts.begin() + 24, m->face_counts.end()),
            (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(m->triangle_faces.size(), 12u);
}

TEST(DisplayMesh, EmptyShapeMeshesToNothing) {
  BRep_Builder builder;
  TopoDS_Compound empty;
  builder.MakeCompound(empty);
  for (const TopoDS_Shape& shape : {TopoDS_Shape(empty), TopoDS_Shape()}) {
    bool ok = false;
    const MeshBuffersPtr m = triangulate_for_display(shape, 0.1, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(*m, MeshBuffers{});
  }
}

struct QuadCase {
  const char* name;
  std::vector<std::int32_t> triangles;
  std::vector<std::int32_t> quads;
};

TEST(DisplayMesh, AdjacencyQuadsPairConsistentNeighboursOnly) {
  const QuadCase cases[] = {
      {"single triangle", {0, 1, 2}, {}},
      {"two consistent", {0, 1, 2, 2, 1, 3}, {1, 2, 0, 3}},
      {"two inconsistent", {0, 1, 2, 1, 2, 3}, {}},
      {"third on one edge starts anew", {0, 1, 2, 2, 1, 3, 1, 2, 4}, {1, 2, 0, 3}},
      {"fourth pairs with the third", {0, 1, 2, 2, 1, 3, 1, 2, 4, 2, 1, 5}, {1, 2, 0, 3, 1, 2, 4, 5}},
      {"fan of three", {0, 1, 2, 0, 2, 3, 0, 3, 4}, {2, 0, 1, 3, 3, 0, 2, 4}},
      // Numbers whose keys once read as the empty or taken slot.
      {"ends -1 and -2", {-1, -2, 0, -2, -1, 1}, {-1, -2, 0, 1}},
      {"one end -1", {-1, 5, 0, 5, -1, 1}, {-1, 5, 0, 1}},
  };
  for (const QuadCase& c : cases) {
    FaceMeshRecord record;
    record.triangles = c.triangles;
    adjacency_quads(record);
    EXPECT_EQ(record.quads, c.quads) << c.name;
  }
}

// Many triangles over few vertices (edges met up to six times, orientations mixed) against a plain map of
// the half-edges waiting for their partner: the same quads in the same order.
TEST(DisplayMesh, AdjacencyQuadsMatchAPlainMapOnCrowdedEdges) {
  FaceMeshRecord record;
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((state >> 8) % 40);
  };
  for (int k = 0; k < 3000; ++k) {
    const std::int32_t a = next(), b = next(), c = next();
    if (a != b && b != c && a != c) record.triangles.insert(record.triangles.end(), {a, b, c});
  }
  std::map<std::pair<std::int32_t, std::int32_t>, std::array<std::int32_t, 3>> waiting;
  std::vector<std::int32_t> expected;
  const std::vector<std::int32_t>& t = record.triangles;
  for (std::size_t i = 0; i < t.size(); i += 3) {
    for (int e = 0; e < 3; ++e) {
      const std::int32_t from = t[i + e], to = t[i + (e + 1) % 3], opposite = t[i + (e + 2) % 3];
      const auto key = std::minmax(from, to);
      const auto it = waiting.find(key);
      if (it == waiting.end()) {
        waiting.emplace(key, std::array<std::int32_t, 3>{from, to, opposite});
        continue;
      }
      const auto [f, g, o] = it->second;
      if (f == to && g == from) expected.insert(expected.end(), {f, g, o, opposite});
      waiting.erase(it);
    }
  }
  adjacency_quads(record);
  EXPECT_GT(expected.size(), 400u);
  EXPECT_EQ(record.quads, expected);
}

// Meshing takes the triangulation lock for its whole run, so jobs meshing one shape at once at
// different deflections never see each other's half-written faces.
TEST(DisplayMesh, ConcurrentJobsOnOneShapeDoNotRace) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 3.0).Shape();
  std::array<int, 4> failures{};
  std::vector<std::thread> jobs;
  for (int j = 0; j < 4; ++j)
    jobs.emplace_back([&, j] {
      for (int round = 0; round < 10; ++round) {
        bool ok = false;
        const double deflection = 0.05 / (1 + 3 * ((j + round) % 4));
        const MeshBuffersPtr m = triangulate_for_display(cylinder, deflection, ok);
        bool whole = ok && m->face_counts.size() == 12;
        for (std::size_t f = 1; whole && f < m->face_counts.size(); f += 4) whole = m->face_counts[f] > 0;
        if (!whole) ++failures[j];
        expect_consistent(*m);
      }
    });
  for (auto& job : jobs) job.join();
  EXPECT_EQ(failures, (std::array<int, 4>{}));
}

// A reader holding the triangulation lock keeps meshing of shared faces waiting until it lets go.
TEST(DisplayMesh, MeshingWaitsForReadersOfStoredTriangulations) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  std::atomic<bool> finished{false};
  std::shared_lock reader(triangulation_mutex());
  std::thread job([&] {
    bool ok = false;
    (void)triangulate_for_display(box, 0.1, ok);
    finished = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(finished.load());
  reader.unlock();
  job.join();
  EXPECT_TRUE(finished.load());
}

// Entries that walk a caller's shape wait while display meshing holds the lock, since meshing appends
// polygons to the very edge data they read.
TEST(DisplayMesh, ReadersOfCallerShapesWaitForMeshing) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
  const std::int32_t numbers[] = {0, 1};
  const std::pair<const char*, std::function<void()>> readers[] = {
      {"topology", [&] { std::vector<double> out; (void)export_topology(box, out); }},
      {"mass", [&] { std::vector<double> out; (void)compute_mass_properties(box, -1.0, true, out); }},
      {"distance", [&] { std::vector<double> out; (void)subshape_distance(box, 0, 0, 0, 1, out); }},
      {"section", [&] { std::vector<double> out; (void)section_by_plane(box, {0, 0, 0.5}, {0, 0, 1}, {}, out); }},
      {"copy", [&] { bool ok = false; (void)duplicate_shape(box, ok); }},
      {"smoothness", [&] { (void)classify_smooth_edges(box, numbers, 0.1); }},
      {"discrete", [&] { std::vector<double> out; (void)export_discrete_brep(box, 0.1, 0.5, out); }},
      {"refiner", [&] { (void)create_refiner(box); }},
  };
  for (const auto& [name, read] : readers) {
    std::atomic<bool> finished{false};
    std::unique_lock mesher(triangulation_mutex());
    std::thread job([&] {
      read();
      finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(finished.load()) << name;
    mesher.unlock();
    job.join();
    EXPECT_TRUE(finished.load()) << name;
  }
}

// Prism of a closed polygon in the z = 0 plane, `height` high.
TopoDS_Shape polygon_prism(const std::vector<gp_Pnt>& outline, double height) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const gp_Pnt& p : outline) polygon.Add(p);
  polygon.Close();
  const TopoDS_Face base = BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
  return BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, height)).Shape();
}

int wire_count(const TopoDS_Face& face) {
  int wires = 0;
  for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) ++wires;
  return wires;
}

// Flat faces bounded by straight edges take triangles on their boundary nodes only (n - 2 + 2 holes of
// them), covering the face's area; the whole mesh stays free of cracks and wound along its normals.
TEST(DisplayMesh, FlatPolygonFacesMeshOnTheirBoundaryNodes) {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10.0, 10.0, 5.0).Shape();
  const TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(3, 3, -1), 4.0, 2.0, 7.0).Shape();
  const TopoDS_Shape notch = BRepPrimAPI_MakeBox(gp_Pnt(7, 6, -1), 2.0, 2.0, 7.0).Shape();
  const struct {
    const char* name;
    TopoDS_Shape shape;
  } cases[] = {
      {"concave outline", polygon_prism({{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, 2.0)},
      {"collinear vertices", polygon_prism({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1.5, 2, 0}, {0, 2, 0}}, 1.0)},
      {"holes", BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(plate, slot).Shape(), notch).Shape()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    const MeshBuffersPtr m = triangulate_for_display(c.shape, 0.01, ok);
    ASSERT_TRUE(ok);
    expect_consistent(*m);
    expect_winding_matches_normals(*m);
    expect_no_cracks(c.shape, *m);
    const std::vector<TopoDS_Face> faces = faces_of(c.shape);
    std::int32_t first_triangle = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
      const std::int32_t nodes = m->face_counts[4 * f], triangles = m->face_counts[4 * f + 1];
      EXPECT_EQ(triangles, nodes - 2 + 2 * (wire_count(faces[f]) - 1)) << "face " << f;
      double area = 0;
      for (std::int32_t t = first_triangle; t < first_triangle + triangles; ++t) {
        const std::int32_t* v = &m->triangles[3 * t];
        area += 0.5 * norm(cross(sub(vertex(m->positions, v[1]), vertex(m->positions, v[0])),
                                 sub(vertex(m->positions, v[2]), vertex(m->positions, v[0]))));
      }
      GProp_GProps props;
      BRepGProp::SurfaceProperties(faces[f], props);
      EXPECT_NEAR(area, props.Mass(), 1e-9 * props.Mass()) << "face " << f;
      first_triangle += triangles;
    }
  }
}

TEST(DisplayMesh, OnlyPlanesBoundedByLinesAreFlatPolygonFaces) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 3.0).Shape();
  const TopoDS_Shape half = BRepPrimAPI_MakeCylinder(2.0, 3.0, M_PI).Shape();
  const TopoDS_Shape drilled = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 0), 10.0, 10.0, 3.0).Shape(), cylinder).Shape();
  int flat = 0, other = 0;
  for (const TopoDS_Shape* shape : {&cylinder, &half, &drilled}) {
    for (const TopoDS_Face& face : faces_of(*shape)) {
      bool lines = true;
      for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next())
        lines = lines && BRepAdaptor_Curve(TopoDS::Edge(it.Current())).GetType() == GeomAbs_Line;
      const bool expected = lines && BRepAdaptor_Surface(face).GetType() == GeomAbs_Plane;
      EXPECT_EQ(is_flat_polygon_face(face), expected);
      (expected ? flat : other) += 1;
    }
  }
  EXPECT_EQ(flat, 6);  // the half cylinder's two radial faces and the drilled block's four sides
  EXPECT_GT(other, 0);
  // A closed internal wire is no hole: the face is left to the general mesher.
  TopoDS_Face inner = BRepBuilderAPI_MakeFace(
      BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 4, 0), gp_Pnt(0, 4, 0), true).Wire(), true).Face();
  EXPECT_TRUE(is_flat_polygon_face(inner));
  BRep_Builder builder;
  inner.Free(true);
  builder.Add(inner, BRepBuilderAPI_MakePolygon(gp_Pnt(1, 1, 0), gp_Pnt(2, 1, 0), gp_Pnt(2, 2, 0), true).Wire().Oriented(TopAbs_INTERNAL));
  EXPECT_FALSE(is_flat_polygon_face(inner));
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(cylinder, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  for (const TopoDS_Face& face : faces_of(cylinder)) {
    EXPECT_FALSE(mesh_flat_polygon_face(face, edge_faces));
    EXPECT_FALSE(has_triangles(face));
  }
}

// A neighbour meshed elsewhere (a finer mesher, an earlier run) may carry more nodes on a straight edge
// than its two ends: the flat face across takes them, so that the two meshes still meet node for node.
TEST(DisplayMesh, FlatFacesTakeTheNodesAMeshedNeighbourHasOnTheirEdges) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 1.0, 1.0).Shape();
  const std::vector<TopoDS_Face> faces = faces_of(box);
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  const TopoDS_Face& neighbour = faces[0];
  TopExp_Explorer first_edge(neighbour, TopAbs_EDGE);
  const TopoDS_Edge split = TopoDS::Edge(first_edge.Current());
  std::size_t across = 0;
  for (const TopoDS_Shape& face : edge_faces.FindFromKey(split))
    for (std::size_t f = 0; f < faces.size(); ++f)
      if (faces[f].IsSame(face) && f != 0) across = f;
  ASSERT_NE(across, 0u);

  // The neighbour's own mesh: its corners and the split edge's midpoint, fanned from that midpoint.
  std::vector<gp_Pnt> nodes;
  const auto node_of = [&](const gp_Pnt& p) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].Distance(p) < 1e-12) return static_cast<int>(i) + 1;
    nodes.push_back(p);
    return static_cast<int>(nodes.size());
  };
  double first = 0, last = 0;
  BRep_Tool::Range(split, first, last);
  const int middle = node_of(BRepAdaptor_Curve(split).Value(0.5 * (first + last)));
  gp_Pnt origin;
  gp_Vec du, dv;
  BRep_Tool::Surface(neighbour)->D1(0, 0, origin, du, dv);
  const gp_Vec up = du.Crossed(dv);
  std::vector<Poly_Triangle> triangles;
  std::vector<std::pair<TopoDS_Edge, std::vector<int>>> polygons;
  for (TopExp_Explorer it(neighbour, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    const int a = node_of(BRep_Tool::Pnt(TopExp::FirstVertex(edge))), b = node_of(BRep_Tool::Pnt(TopExp::LastVertex(edge)));
    if (edge.IsSame(split)) {
      polygons.push_back({edge, {a, middle, b}});
      continue;
    }
    polygons.push_back({edge, {a, b}});
    const gp_Vec n = gp_Vec(nodes[middle - 1], nodes[a - 1]).Crossed(gp_Vec(nodes[middle - 1], nodes[b - 1]));
    triangles.push_back(n.Dot(up) > 0 ? Poly_Triangle(middle, a, b) : Poly_Triangle(middle, b, a));
  }
  Handle(Poly_Triangulation) mesh = new Poly_Triangulation(static_cast<int>(nodes.size()), static_cast<int>(triangles.size()), false);
  for (std::size_t i = 0; i < nodes.size(); ++i) mesh->SetNode(static_cast<int>(i) + 1, nodes[i]);
  for (std::size_t t = 0; t < triangles.size(); ++t) mesh->SetTriangle(static_cast<int>(t) + 1, triangles[t]);
  BRep_Builder builder;
  builder.UpdateFace(neighbour, mesh);
  for (const auto& [edge, on] : polygons) {
    TColStd_Array1OfInteger indices(1, static_cast<int>(on.size()));
    TColStd_Array1OfReal parameters(1, static_cast<int>(on.size()));
    for (std::size_t k = 0; k < on.size(); ++k) {
      indices(static_cast<int>(k) + 1) = on[k];
      double f = 0, l = 0;
      BRep_Tool::Range(edge, f, l);
      parameters(static_cast<int>(k) + 1) = f + (l - f) * static_cast<double>(k) / static_cast<double>(on.size() - 1);
    }
    builder.UpdateEdge(edge, new Poly_PolygonOnTriangulation(indices, parameters), mesh, neighbour.Location());
  }

  // Our triangulation of the face across, on the neighbour's three nodes.
  ASSERT_TRUE(mesh_flat_polygon_face(faces[across], edge_faces));
  TopLoc_Location location;
  const Handle(Poly_Triangulation) ours = BRep_Tool::Triangulation(faces[across], location);
  ASSERT_FALSE(ours.IsNull());
  EXPECT_EQ(ours->NbNodes(), 5);
  EXPECT_EQ(ours->NbTriangles(), 3);

  bool ok = false;
  const MeshBuffersPtr m = triangulate_for_display(box, 0.01, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(BRep_Tool::Triangulation(neighbour, location), mesh);  // kept as they were
  EXPECT_EQ(BRep_Tool::Triangulation(faces[across], location), ours);
  expect_consistent(*m);
  expect_winding_matches_normals(*m);
  expect_no_cracks(box, *m);
  EXPECT_EQ(m->face_counts[4 * across], 5);
  EXPECT_EQ(m->face_counts[4 * across + 1], 3);
  EXPECT_EQ(nodes_on_edge(*m, across, split).size(), 3u);
}

// Flat faces meshed side by side give what meshing them one at a time gives: same nodes, triangles and
// edge polygons, whether the face across an edge is another flat face of the batch or one the general
// mesher made. Enough faces that the batch is spread over threads.
TEST(DisplayMesh, FlatFacesMeshedTogetherMatchOneAtATime) {
  std::vector<gp_Pnt> comb;
  for (int k = 0; k < 60; ++k) {
    comb.emplace_back(2.0 * k, 0, 0);
    comb.emplace_back(2.0 * k + 1, 3.0 + (k % 3), 0);
  }
  comb.emplace_back(120.0, -2.0, 0);
  comb.emplace_back(0.0, -2.0, 0);
  BRep_Builder builder;
  TopoDS_Compound parts;
  builder.MakeCompound(parts);
  builder.Add(parts, polygon_prism(comb, 4.0));
  for (int k = 0; k < 8; ++k)
    builder.Add(parts, BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(20.0 * k, 20, 0), 10.0, 10.0, 5.0).Shape(),
                                       BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20.0 * k + 5, 25, -1), gp_Dir(0, 0, 1)), 2.0, 7.0).Shape())
                           .Shape());
  const TopoDS_Shape together = parts;
  const TopoDS_Shape alone = BRepBuilderAPI_Copy(parts, true, false).Shape();

  struct Prepared {
    std::vector<TopoDS_Face> flat;
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  };
  const auto prepare = [](const TopoDS_Shape& shape) {
    Prepared p;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, p.edge_faces);
    for (const TopoDS_Face& face : faces_of(shape)) {
      if (is_flat_polygon_face(face)) p.flat.push_back(face);
      else BRepMesh_IncrementalMesh(face, 0.01, false, 0.5, false);
    }
    return p;
  };
  const Prepared a = prepare(together), b = prepare(alone);
  ASSERT_EQ(a.flat.size(), b.flat.size());
  ASSERT_EQ(a.flat.size(), 2u + 122u + 8u * 4u);

  const std::vector<std::uint8_t> meshed = mesh_flat_polygon_faces(a.flat, a.edge_faces);
  for (const TopoDS_Face& face : b.flat) ASSERT_TRUE(mesh_flat_polygon_face(face, b.edge_faces));
  ASSERT_EQ(meshed, std::vector<std::uint8_t>(a.flat.size(), 1));

  for (std::size_t f = 0; f < a.flat.size(); ++f) {
    SCOPED_TRACE(f);
    TopLoc_Location la, lb;
    const Handle(Poly_Triangulation) ta = BRep_Tool::Triangulation(a.flat[f], la);
    const Handle(Poly_Triangulation) tb = BRep_Tool::Triangulation(b.flat[f], lb);
    ASSERT_FALSE(ta.IsNull());
    ASSERT_FALSE(tb.IsNull());
    ASSERT_EQ(ta->NbNodes(), tb->NbNodes());
    ASSERT_EQ(ta->NbTriangles(), tb->NbTriangles());
    for (int i = 1; i <= ta->NbNodes(); ++i) EXPECT_EQ(ta->Node(i).Distance(tb->Node(i)), 0.0);
    for (int t = 1; t <= ta->NbTriangles(); ++t) {
      int a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0;
      ta->Triangle(t).Get(a1, a2, a3);
      tb->Triangle(t).Get(b1, b2, b3);
      EXPECT_EQ(std::make_tuple(a1, a2, a3), std::make_tuple(b1, b2, b3));
    }
    TopExp_Explorer ea(a.flat[f], TopAbs_EDGE), eb(b.flat[f], TopAbs_EDGE);
    for (; ea.More() && eb.More(); ea.Next(), eb.Next()) {
      const Handle(Poly_PolygonOnTriangulation) pa = BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(ea.Current()), ta, la);
      const Handle(Poly_PolygonOnTriangulation) pb = BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(eb.Current()), tb, lb);
      ASSERT_FALSE(pa.IsNull());
      ASSERT_FALSE(pb.IsNull());
      ASSERT_EQ(pa->NbNodes(), pb->NbNodes());
      for (int k = 1; k <= pa->NbNodes(); ++k) EXPECT_EQ(pa->Node(k), pb->Node(k));
    }
    EXPECT_FALSE(ea.More() || eb.More());
  }
  bool ok = false;
  const MeshBuffersPtr m = triangulate_for_display(together, 0.01, ok);
  ASSERT_TRUE(ok);
  expect_no_cracks(together, *m);
}

// Work under the triangulation lock that makes the kernel fault (the normal of a face without a surface
// dereferences its null surface) jumps back to the guard past every frame in between. The entry fails,
// and the lock must be free afterwards, or every later mesher and reader of triangulations waits for
// good. In a child process with the kernel's signal handlers, as the program installs them; it ends with
// _exit, past the interrupted kernel frames the leak check would count.
TEST(DisplayMeshDeathTest, AKernelFaultUnderTheTriangulationLockLeavesItFree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto fault = [] {
    BRep_Builder builder;
    TopoDS_Face bare;
    builder.MakeFace(bare);
    BRepGProp_Face restricted(bare);
    gp_Pnt point;
    gp_Vec normal;
    restricted.Normal(0.5, 0.5, point, normal);
  };
  const std::vector<std::pair<const char*, std::function<bool()>>> entries = {
      {"shared read", [&] { return read_shared_shape(fault); }},
      {"writing", [&] { return kernel_guard_holding([] { return lock_triangulations_for_writing(); }, fault); }},
  };
  for (const auto& [name, entry] : entries) {
    SCOPED_TRACE(name);
    EXPECT_EXIT(
        {
          OSD::SetSignal(OSD_SignalMode_Set, false);
          int code = entry() ? 1 : 0;
          if (!triangulation_mutex().try_lock()) std::_Exit(code | 2);
          triangulation_mutex().unlock();
          // A writer after the fault meshes as usual.
          bool ok = false;
          const MeshBuffersPtr mesh = triangulate_for_display(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), 0.1, ok);
          if (!ok || mesh->triangles.size() != 36) code |= 4;
          std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace vx::kernel::model
