/*
 * Tests export_discrete_brep by decoding the flat list of doubles it writes and checking the
 * result against solids with known geometry. Each successful export goes through parse, which
 * rebuilds faces and edges in stream order, and the assertions then work on that structure. Box,
 * sphere and cylinder cover flat faces, placement, seams, poles, curvature and reversed
 * orientation; the last test covers the failing call.
 */
#include "kernel/model/mesh/discrete_brep_kernel.hpp"

#include "kernel/model/base/model_shape_impl.hpp"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Quaternion.hxx>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <cmath>

namespace vx::kernel::model {
namespace {

// One occurrence of an edge on a face. The edge number is a zero-based index into Discrete::edges,
// and the nodes index the owning face's node list, not a list shared by the whole solid.
struct Chain {
  int edge;
  std::vector<int> nodes;
};

// The four counts come first in the stream and size what follows: n nodes, t triangles, k chains,
// while u is a flag. Normals are present only when u is 1, so they are either empty or parallel to
// the nodes.
struct FaceBlock {
  int n = 0, t = 0, k = 0, u = 0;
  std::vector<std::array<double, 3>> nodes;
  std::vector<std::array<double, 4>> normals;  // nx, ny, nz, curvature
  std::vector<std::array<int, 3>> triangles;
  std::vector<Chain> chains;
};

// The flag stays a double, as read from the stream: 1.0 for an edge collapsed to a point, 0.0 for
// an ordinary one.
struct EdgeEntry {
  double degenerated;
  std::array<double, 3> first, last;
};

struct Discrete {
  std::vector<FaceBlock> faces;
  std::vector<EdgeEntry> edges;
  bool complete = false;
};

// Reads strictly in sequence, so a wrong count shifts everything after it. A square face with n=4,
// t=2, k=4, u=1 and two nodes per chain takes 4 + 12 + 8 + 16 + 6 + 16 = 62 values, and each edge
// takes 7. Six such faces and 12 edges with the two leading counts make 458.
Discrete parse(const std::vector<double>& s) {
  Discrete d;
  std::size_t at = 0;
  // The checked at() throws on a stream that is too short, so the test fails instead of reading
  // past the end.
  auto next = [&] { return s.at(at++); };
  const int face_count = static_cast<int>(next());
  for (int f = 0; f < face_count; ++f) {
    FaceBlock b;
    b.n = static_cast<int>(next());
    b.t = static_cast<int>(next());
    b.k = static_cast<int>(next());
    b.u = static_cast<int>(next());
    // Braced initialisers evaluate left to right, which keeps x, y, z in stream order; ordinary
    // function arguments would not guarantee that.
    for (int i = 0; i < b.n; ++i) b.nodes.push_back({next(), next(), next()});
    if (b.u == 1) {
      // Steps over two values per node that precede the normals and are not checked here.
      at += 2 * static_cast<std::size_t>(b.n);
      for (int i = 0; i < b.n; ++i) b.normals.push_back({next(), next(), next(), next()});
    }
    for (int i = 0; i < b.t; ++i) b.triangles.push_back({int(next()), int(next()), int(next())});
    for (int i = 0; i < b.k; ++i) {
      Chain c{static_cast<int>(next()), {}};
      const int m = static_cast<int>(next());
      for (int j = 0; j < m; ++j) c.nodes.push_back(static_cast<int>(next()));
      b.chains.push_back(c);
    }
    d.faces.push_back(std::move(b));
  }
  const int edge_count = static_cast<int>(next());
  for (int e = 0; e < edge_count; ++e) d.edges.push_back({next(), {next(), next(), next()}, {next(), next(), next()}});
  // True only if the counts account for every value; leftovers at the end make it false.
  d.complete = at == s.size();
  return d;
}

std::array<double, 3> sub(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Outward normals that agree with the triangle winding, for a solid centred at `centre`.
// Nodes at the poles of a sphere, where the surface is singular, can be left out.
void expect_outward(const FaceBlock& b, const std::array<double, 3>& centre, double pole = 1e300) {
  // Compares the absolute z coordinate, so it suits a sphere centred at the origin. The default of
  // 1e300 leaves nothing out.
  auto skip = [&](int i) { return std::abs(b.nodes[i][2]) >= pole; };
  for (int i = 0; i < b.n; ++i) {
    if (skip(i)) continue;
    const auto& n = b.normals[i];
    const auto r = sub(b.nodes[i], centre);
    // The sign test holds for convex solids, where the vector from an interior centre to a surface
    // point always has a positive component along the outward normal.
    EXPECT_GT(n[0] * r[0] + n[1] * r[1] + n[2] * r[2], 0.0);
  }
  for (const auto& t : b.triangles) {
    if (skip(t[0]) || skip(t[1]) || skip(t[2])) continue;
    const auto g = cross(sub(b.nodes[t[1]], b.nodes[t[0]]), sub(b.nodes[t[2]], b.nodes[t[0]]));
    // A triangle with almost no area has no meaningful direction to compare.
    if (std::hypot(g[0], g[1], g[2]) < 1e-12) continue;
    const auto& n = b.normals[t[0]];
    EXPECT_GT(g[0] * n[0] + g[1] * n[1] + g[2] * n[2], 0.0);
  }
}

bool has_triangulation(const TopoDS_Shape& shape) {
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    TopLoc_Location location;
    if (!BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location).IsNull()) return true;
  }
  return false;
}

TEST(DiscreteBrep, UnitCube) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
  std::vector<double> out;
  ASSERT_TRUE(export_discrete_brep(make_shape(cube), 0.1, 0.5, out));
  const Discrete d = parse(out);
  ASSERT_TRUE(d.complete);
  ASSERT_EQ(d.faces.size(), 6u);
  for (const FaceBlock& b : d.faces) {
    EXPECT_EQ(b.k, 4);
    EXPECT_EQ(b.u, 1);
    EXPECT_GE(b.t, 2);
    for (const auto& n : b.normals) EXPECT_EQ(n[3], 0.0);
    for (const Chain& c : b.chains) {
      EXPECT_GE(c.edge, 0);
      // A box has 12 distinct edges, each shared by two faces, so the 24 chains must refer to
      // indices 0 to 11.
      EXPECT_LT(c.edge, 12);
      EXPECT_GE(c.nodes.size(), 2u);
      for (const int node : c.nodes) EXPECT_LT(node, b.n);
    }
    expect_outward(b, {0.5, 0.5, 0.5});
  }
  ASSERT_EQ(d.edges.size(), 12u);
  for (const EdgeEntry& e : d.edges) {
    EXPECT_EQ(e.degenerated, 0.0);
    EXPECT_NEAR(std::hypot(e.first[0] - e.last[0], e.first[1] - e.last[1], e.first[2] - e.last[2]), 1.0, 1e-9);
  }
  // Exporting must leave the caller's shape without stored triangulations.
  EXPECT_FALSE(has_triangulation(cube));
}

// Normals come out in model space once, whatever the placement of the faces.
TEST(DiscreteBrep, PlacedCubeKeepsOutwardNormals) {
  gp_Trsf placement;
  placement.SetRotation(gp_Quaternion(gp_Vec(1, 1, 0).Normalized(), 0.7));
  // The translation is set after the rotation because SetRotation resets it to zero.
  placement.SetTranslationPart(gp_Vec(5, -2, 3));
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape().Moved(TopLoc_Location(placement));
  std::vector<double> out;
  ASSERT_TRUE(export_discrete_brep(make_shape(cube), 0.1, 0.5, out));
  const Discrete d = parse(out);
  ASSERT_TRUE(d.complete);
  // The reference centre has to move with the cube, or the outward test would measure from the
  // wrong point.
  const gp_Pnt centre = gp_Pnt(0.5, 0.5, 0.5).Transformed(placement);
  for (const FaceBlock& b : d.faces) expect_outward(b, {centre.X(), centre.Y(), centre.Z()});
}

TEST(DiscreteBrep, SphereSeamAndPoles) {
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(3.0).Shape();
  std::vector<double> out;
  ASSERT_TRUE(export_discrete_brep(make_shape(sphere), 0.05, 0.3, out));
  const Discrete d = parse(out);
  ASSERT_TRUE(d.complete);
  ASSERT_EQ(d.faces.size(), 1u);
  int degenerated = 0;
  for (std::size_t e = 0; e < d.edges.size(); ++e) {
    if (d.edges[e].degenerated != 1.0) continue;
    ++degenerated;
    // A degenerated edge sits at a pole, so both ends must be exactly the same point.
    EXPECT_EQ(d.edges[e].first, d.edges[e].last);
  }
  EXPECT_EQ(degenerated, 2);
  // The seam appears twice among the face's chains, once per occurrence.
  std::map<int, int> occurrences;
  for (const Chain& c : d.faces[0].chains) ++occurrences[c.edge];
  int twice = 0;
  // With the seam met twice and each pole edge once, the counts are 2, 1, 1 and the sum is 1.
  for (const auto& [edge, count] : occurrences) twice += count == 2;
  EXPECT_EQ(twice, 1);
  expect_outward(d.faces[0], {0, 0, 0}, 2.999);
  // Curvature 1 / radius, except at the poles where the kernel cannot define it.
  const FaceBlock& b = d.faces[0];
  for (int i = 0; i < b.n; ++i)
    if (std::abs(b.nodes[i][2]) < 2.999) {
      EXPECT_NEAR(b.normals[i][3], 1.0 / 3.0, 1e-6) << i;
    }
}

TEST(DiscreteBrep, CylinderCurvatureAndReversedFaces) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape();
  std::vector<double> forward;
  ASSERT_TRUE(export_discrete_brep(make_shape(cylinder), 0.01, 0.2, forward));
  const Discrete d = parse(forward);
  ASSERT_TRUE(d.complete);
  bool lateral = false;
  for (const FaceBlock& b : d.faces) {
    bool curved = false;
    for (const auto& n : b.normals) curved = curved || n[3] != 0.0;
    if (!curved) continue;
    lateral = true;
    // For radius 2 this expects 1 / 2, the larger principal curvature; the mean would be 0.25. The
    // sphere cannot tell these apart, as both its principal curvatures are equal.
    for (const auto& n : b.normals) EXPECT_NEAR(n[3], 0.5, 1e-9);
  }
  EXPECT_TRUE(lateral);

  // The whole solid reversed: every triangle has its last two nodes swapped and every normal negated.
  std::vector<double> backward;
  // The same tolerances as the forward export are needed for the two meshes to be compared index
  // by index.
  ASSERT_TRUE(export_discrete_brep(make_shape(cylinder.Reversed()), 0.01, 0.2, backward));
  const Discrete r = parse(backward);
  ASSERT_EQ(r.faces.size(), d.faces.size());
  for (std::size_t f = 0; f < d.faces.size(); ++f) {
    ASSERT_EQ(r.faces[f].t, d.faces[f].t);
    for (int t = 0; t < d.faces[f].t; ++t) {
      const auto& a = d.faces[f].triangles[t];
      EXPECT_EQ(r.faces[f].triangles[t], (std::array<int, 3>{a[0], a[2], a[1]}));
    }
    for (int i = 0; i < d.faces[f].n; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.faces[f].normals[i][k], -d.faces[f].normals[i][k], 1e-12);
  }
}

TEST(DiscreteBrep, NullShapeFails) {
  // Starts non-empty so that the final check proves the failing call clears the output.
  std::vector<double> out{1.0};
  EXPECT_FALSE(export_discrete_brep(Shape{}, 0.1, 0.5, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace vx::kernel::model
