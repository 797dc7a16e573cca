/*
 * Checks how face tractions, line loads, pressure and gravity are spread over the nodes of linear
 * and quadratic meshes. single gives one tetrahedron whose shares can be worked by hand, and the
 * box grid gives totals over whole faces and edges.
 */
#include "quorlax/solver/loads.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quorlax/solver/tests/fem_grid.hpp"

namespace vx::quorlax {
namespace {

// One flat triangle (area 6) as face 0, one straight segment of length 5 as edge 0, one tetrahedron.
FemMesh single(bool quad) {
  FemMesh m;
  m.quadratic = quad;
  m.nodes = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 2}};
  if (!quad) {
    m.elements = {0, 1, 2, 3};
  } else {
    const int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
    for (const auto& e : edges) {
      // a and b refer into the vector that push_back may reallocate. The midpoint is computed
      // before the call, and neither may be used after it.
      const Vec3& a = m.nodes[e[0]];
      const Vec3& b = m.nodes[e[1]];
      m.nodes.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
    }
    m.elements = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  }
  // Corners 0, 2, 1 turn the normal to -z, away from node 3. Nodes 6, 5 and 4 are the midpoints of
  // its sides in that order.
  m.boundary_triangles.push_back({0, 2, 1, 6, 5, 4, 0});
  // From (0, 0, 0) to (4, 0, 0), so its length is 4.
  m.boundary_edges.push_back({0, 1, 4, 0});
  return m;
}

TEST(Loads, SingleTriangleSegmentAndTetrahedron) {
  const std::vector<std::uint32_t> face{0};
  const Vec3 t{1, -2, 3};
  for (bool quad : {false, true}) {
    const FemMesh m = single(quad);
    EXPECT_NEAR(face_area(m, face), 6.0, 1e-12);
    EXPECT_NEAR(edge_length(m, face), 4.0, 1e-12);
    const NodeForces f = traction_nodal_forces(m, face, t);
    const std::uint32_t corners[3] = {0, 1, 2};
    const std::uint32_t mids[3] = {4, 5, 6};
    for (int c = 0; c < 3; ++c) {
      // A third of the area, 2, goes to each corner when linear, and to each midpoint when
      // quadratic.
      for (std::uint32_t n : corners) EXPECT_NEAR(f[n][c], quad ? 0.0 : t[c] * 2.0, 1e-12) << quad;
      if (quad) {
        for (std::uint32_t n : mids) EXPECT_NEAR(f[n][c], t[c] * 2.0, 1e-12);
      }
    }
    const NodeForces l = line_load_nodal_forces(m, face, t);
    for (int c = 0; c < 3; ++c) {
      // The quadratic shares 1/6, 2/3 and 1/6 add up to one.
      EXPECT_NEAR(l[0][c], t[c] * 4.0 * (quad ? 1.0 / 6 : 0.5), 1e-12);
      if (quad) {
        EXPECT_NEAR(l[4][c], t[c] * 4.0 * 2.0 / 3, 1e-12);
      }
    }
    const double v = 4.0 * 3 * 2 / 6;
    const NodeForces g = gravity_nodal_forces(m, t);
    for (int c = 0; c < 3; ++c) {
      // The quadratic corners get negative shares: 4 x -1/20 + 6 x 1/5 = 1.
      for (std::uint32_t n = 0; n < 4; ++n) EXPECT_NEAR(g[n][c], t[c] * v * (quad ? -1.0 / 20 : 0.25), 1e-12);
      if (quad) {
        for (std::uint32_t n = 4; n < 10; ++n) EXPECT_NEAR(g[n][c], t[c] * v / 5, 1e-12);
      }
    }
  }
}

TEST(Loads, PressureOnAClosedSurfaceAndOnOneFace) {
  for (bool quad : {false, true}) {
    const FemMesh m = test::fem_mesh(test::box_grid(2, 2, 2, 10, 10, 10, quad));
    // Face 5 is z = 10. Naming it twice must not double it, and an unknown id adds nothing.
    const std::vector<std::uint32_t> all{0, 1, 2, 3, 4, 5}, top{5}, twice{5, 5}, absent{17};
    Vec3 total{};
    for (const Vec3& f : pressure_nodal_forces(m, all, 2.0))
      for (int c = 0; c < 3; ++c) total[c] += f[c];
    for (double v : total) EXPECT_NEAR(v, 0.0, 1e-10);
    total = {};
    for (const Vec3& f : pressure_nodal_forces(m, top, 2.0))
      for (int c = 0; c < 3; ++c) total[c] += f[c];
    EXPECT_NEAR(total[0], 0.0, 1e-10);
    // Pressure pushes against the outward normal: 2 x 100 along -z.
    EXPECT_NEAR(total[2], -200.0, 1e-10);
    EXPECT_NEAR(face_area(m, twice), 100.0, 1e-10);
    EXPECT_EQ(face_area(m, absent), 0.0);
    // Ids 0 to 3 are the four box edges along z, 10 each.
    EXPECT_NEAR(edge_length(m, std::vector<std::uint32_t>{0, 1, 2, 3}), 40.0, 1e-10);
  }
}

TEST(Loads, DegenerateElementAddsNoSelfWeight) {
  FemMesh m;
  m.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  m.elements = {0, 1, 2, 3};
  // Exact equality also rejects a NaN from the zero volume.
  for (const Vec3& f : gravity_nodal_forces(m, {0, 0, -1})) EXPECT_EQ(f, (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace vx::quorlax
