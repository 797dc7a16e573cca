#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include <tbb/task_arena.h>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/bridge/modelling.hpp"
#include "quorlax/mesher/contacts.hpp"
#include "quorlax/mesher/pipeline.hpp"
#include "quorlax/mesher/predicates.hpp"
#include "quorlax/mesher/quality.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::quorlax {
namespace {

namespace kb = kernel::bridge;
namespace ka = kernel::adapter;

double mesh_volume_sum(const FemMesh& m) {
  double v = 0;
  for (std::size_t e = 0; e < m.element_count(); ++e) {
    const auto n = m.element(e);
    const Point& a = m.nodes[n[0]];
    Point d[3];
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) d[i][k] = m.nodes[n[i + 1]][k] - a[k];
    }
    v += (d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) - d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
          d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0])) /
         6;
  }
  return v;
}

// Positive tetrahedra, no duplicate nodes, no unused corner node, every boundary triangle a face of
// exactly one tetrahedron with the tetrahedron behind it, and the boundary closed.
void expect_valid_mesh(const FemMesh& m) {
  ASSERT_EQ(mesh_fault(m), std::nullopt);
  std::set<Point> distinct(m.nodes.begin(), m.nodes.end());
  EXPECT_EQ(distinct.size(), m.nodes.size());
  std::map<std::array<std::uint32_t, 3>, int> faces;
  std::vector<bool> used(m.nodes.size(), false);
  for (std::size_t e = 0; e < m.element_count(); ++e) {
    const auto n = m.element(e);
    ASSERT_GT(orient3d(m.nodes[n[0]], m.nodes[n[1]], m.nodes[n[2]], m.nodes[n[3]]), 0) << e;
    ASSERT_GT(tet_quality(m.nodes[n[0]], m.nodes[n[1]], m.nodes[n[2]], m.nodes[n[3]]), 0) << e;
    for (std::size_t k = 0; k < n.size(); ++k) used[n[k]] = true;
    for (int k = 0; k < 4; ++k) {
      std::array<std::uint32_t, 3> f;
      int j = 0;
      for (int i = 0; i < 4; ++i) {
        if (i != k) f[j++] = n[i];
      }
      std::sort(f.begin(), f.end());
      ++faces[f];
    }
  }
  EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool b) { return b; }));
  std::size_t boundary = 0;
  for (const auto& [f, count] : faces) {
    ASSERT_LE(count, 2);
    boundary += count == 1;
  }
  EXPECT_EQ(boundary, m.boundary_triangles.size());
  for (const BoundaryTriangle& t : m.boundary_triangles) {
    std::array<std::uint32_t, 3> f{t.corner0, t.corner1, t.corner2};
    std::sort(f.begin(), f.end());
    const auto it = faces.find(f);
    ASSERT_NE(it, faces.end());
    EXPECT_EQ(it->second, 1);
  }
}

MeshOptions options(double size) {
  MeshOptions o;
  o.size = size;
  o.grading = 0.3;
  o.curvature = 2;
  o.thin_layers = 1;
  return o;
}

// `tolerance`: the volume the chords of the curved faces may cut off or add, area x h^2 / (8 R) with
// h = R / 2, the size that curvature 2 asks for.
struct Solid {
  const char* name;
  kb::ShapeHandle shape;
  double volume;
  double size;
  double tolerance;
};

double chord_volume(double radius, double height) {
  return 2 * M_PI * radius * height * (radius / 2) * (radius / 2) / (8 * radius);
}

// A user's block: 60 x 20 x 25, an R5 fillet on its front top edge, and a blind pocket 20 across and 10
// deep from the top whose circle touches the end face and both long faces. Where the pocket meets the
// fillet it leaves sliver faces of a few square millimetres and faces that meet at a tangent.
kb::ShapeHandle pocketed_block() {
  const kb::ShapeHandle box = kb::make_box({-30, -10, 0}, {30, 10, 25});
  const auto topology = ka::read_shape_topology(box);
  EXPECT_TRUE(topology.has_value());
  std::int32_t front_top = -1;
  for (std::size_t i = 0; topology && i < topology->edges.size(); ++i) {
    const auto& m = topology->edges[i].mid_point;
    if (std::hypot(m.x, m.y + 10, m.z - 25) < 1e-6) front_top = static_cast<std::int32_t>(i);
  }
  EXPECT_GE(front_top, 0);
  const std::int32_t edges[] = {front_top};
  auto filleted = ka::blend_edges(box, edges, {0, 5, 0});
  EXPECT_TRUE(filleted.has_value());
  auto pocketed = ka::boolean_op(filleted->shape, kb::make_cylinder({-20, 0, 15}, {0, 0, 1}, 10, 11),
                                 ka::BooleanOp::Difference);
  EXPECT_TRUE(pocketed.has_value());
  return std::move(pocketed->shape);
}

std::vector<Solid> solids() {
  std::vector<Solid> out;
  out.push_back({"cube", kb::make_box({0, 0, 0}, {10, 10, 10}), 1000, 4, 1e-9});
  out.push_back({"cylinder", kb::make_cylinder({0, 0, 0}, {0, 0, 1}, 5, 12), M_PI * 25 * 12, 3, chord_volume(5, 12)});
  auto plate = kb::boolean(kb::make_box({0, 0, 0}, {40, 20, 4}), kb::make_cylinder({20, 10, -1}, {0, 0, 1}, 5, 6), 1);
  out.push_back({"plate with hole", std::move(plate->shape), 40 * 20 * 4 - M_PI * 25 * 4, 4, chord_volume(5, 4)});
  auto tray = kb::boolean(kb::make_box({0, 0, 0}, {30, 20, 10}), kb::make_box({2, 2, 2}, {28, 18, 12}), 1);
  out.push_back({"thin-walled tray", std::move(tray->shape), 30 * 20 * 10 - 26 * 16 * 8, 5, 1e-9});
  // A closed void: its tetrahedra are reached by no flood from outside and only the vote of its
  // faces leaves it empty.
  auto hollow = kb::boolean(kb::make_box({0, 0, 0}, {20, 20, 20}), kb::make_box({7, 7, 7}, {13, 13, 13}), 1);
  out.push_back({"box with a closed void", std::move(hollow->shape), 20 * 20 * 20 - 6 * 6 * 6, 5, 1e-9});
  kb::ShapeHandle block = pocketed_block();
  const double block_volume = ka::measure_volume(block).volume;
  out.push_back({"block with a tangent pocket", std::move(block), block_volume, 3.4, chord_volume(10, 10)});
  return out;
}

TEST(MeshSolid, RealSolidsGiveValidMeshesOfTheirVolume) {
  for (Solid& s : solids()) {
    SCOPED_TRACE(s.name);
    const auto vertices = shape_vertex_points(s.shape);
    ASSERT_TRUE(vertices.has_value());
    const auto mesh = mesh_solid(s.shape, *vertices, options(s.size), false, {});
    ASSERT_TRUE(mesh.has_value()) << mesh.error().fr;
    expect_valid_mesh(*mesh);
    // Within the chordal error of the element size on the curved faces.
    EXPECT_NEAR(mesh_volume_sum(*mesh), s.volume, s.tolerance);
    EXPECT_FALSE(mesh->quadratic);
    ASSERT_EQ(mesh->vertex_nodes.size(), vertices->size());
    for (std::size_t i = 0; i < vertices->size(); ++i) {
      const Point& n = mesh->nodes[mesh->vertex_nodes[i]];
      const Point& v = (*vertices)[i];
      EXPECT_NEAR(std::hypot(n[0] - v[0], n[1] - v[1], n[2] - v[2]), 0, 1e-6);
    }
  }
}

TEST(MeshSolid, QuadraticMidsideNodesLieOnTheCurvedFace) {
  const kb::ShapeHandle cylinder = kb::make_cylinder({0, 0, 0}, {0, 0, 1}, 5, 12);
  const auto vertices = shape_vertex_points(cylinder);
  const auto mesh = mesh_solid(cylinder, *vertices, options(3), true, {});
  ASSERT_TRUE(mesh.has_value()) << mesh.error().fr;
  ASSERT_TRUE(mesh->quadratic);
  EXPECT_EQ(mesh_fault(*mesh), std::nullopt);
  // The lateral face: boundary triangles whose corners lie on the radius, up to the deflection of
  // the tessellation (0.012 here). A straight midpoint of a chord of about 2.5 would lie 0.15 inside.
  std::size_t checked = 0;
  auto radius = [&](std::uint32_t n) { return std::hypot(mesh->nodes[n][0], mesh->nodes[n][1]); };
  for (const BoundaryTriangle& t : mesh->boundary_triangles) {
    if (std::abs(radius(t.corner0) - 5) > 0.02 || std::abs(radius(t.corner1) - 5) > 0.02 ||
        std::abs(radius(t.corner2) - 5) > 0.02) {
      continue;
    }
    for (std::uint32_t m : {t.mid01, t.mid12, t.mid20}) {
      EXPECT_NEAR(radius(m), 5, 0.02);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u);
  for (std::size_t e = 0; e < mesh->element_count(); ++e) {
    std::array<Point, 10> x;
    const auto n = mesh->element(e);
    for (int k = 0; k < 10; ++k) x[k] = mesh->nodes[n[k]];
    EXPECT_GT(tet10_jacobian_det(x, {0.25, 0.25, 0.25, 0.25}), 0) << e;
  }
}

TEST(MeshSolid, CancelAndErrorTexts) {
  const kb::ShapeHandle cube = kb::make_box({0, 0, 0}, {10, 10, 10});
  const auto cancelled = mesh_solid(cube, {}, options(4), false, [] { return true; });
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().fr, "maillage annule");
  EXPECT_EQ(cancelled.error().en, "meshing cancelled");

  const i18n::TextPair unrecovered = mesh_error_text({MeshError::Kind::UnrecoveredTriangles, 3, {12.5, 0, 4.25}, {}});
  EXPECT_EQ(unrecovered.fr,
            "3 triangle(s) de peau irrecuperables, dont un pres de (12.50 ; 0.00 ; 4.25) mm : surfaces qui se "
            "touchent ou angles trop aigus");
  EXPECT_EQ(unrecovered.en,
            "3 unrecoverable skin triangle(s), one near (12.50, 0.00, 4.25) mm: touching surfaces or angles too sharp");
  // With the user's names of the faces, the face the point lies on.
  const std::vector<std::string> names = {"F2/L2", "F5/C0"};
  const i18n::TextPair on_face =
      mesh_error_text({MeshError::Kind::UnrecoveredTriangles, 3, {12.5, 0, 4.25}, {}, 1}, names);
  EXPECT_EQ(on_face.fr,
            "3 triangle(s) de peau irrecuperables, dont un pres de (12.50 ; 0.00 ; 4.25) mm sur la face F5/C0 : "
            "surfaces qui se touchent ou angles trop aigus");
  EXPECT_EQ(on_face.en,
            "3 unrecoverable skin triangle(s), one near (12.50, 0.00, 4.25) mm on face F5/C0: touching surfaces or "
            "angles too sharp");
  const i18n::TextPair duplicate = mesh_error_text({MeshError::Kind::DuplicateSkinPoint, 0, {}, {}});
  EXPECT_EQ(duplicate.fr, "point de peau en double");
  EXPECT_EQ(duplicate.en, "duplicate skin point");
  const i18n::TextPair open = mesh_error_text({MeshError::Kind::OpenSkin, 0, {}, {}});
  EXPECT_EQ(open.fr, "la peau ne ferme pas le volume");
  EXPECT_EQ(open.en, "the skin does not close the volume");

  // A size far below what memory can hold is refused before meshing, with the estimate.
  const auto huge = mesh_solid(cube, {}, options(0.001), false, {});
  ASSERT_FALSE(huge.has_value());
  EXPECT_NE(huge.error().en.find("mesh too fine: about"), std::string::npos) << huge.error().en;
}

// Nodes of the mesh on the segment from p to q, by their distance from p.
std::vector<double> nodes_along(const FemMesh& m, const Point& p, const Point& q) {
  const double length = std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
  std::vector<double> out;
  for (const Point& n : m.nodes) {
    const double t = ((n[0] - p[0]) * (q[0] - p[0]) + (n[1] - p[1]) * (q[1] - p[1]) + (n[2] - p[2]) * (q[2] - p[2])) /
                     length;
    const Point f{p[0] + (q[0] - p[0]) * t / length, p[1] + (q[1] - p[1]) * t / length,
                  p[2] + (q[2] - p[2]) * t / length};
    if (t >= -1e-9 && t <= length + 1e-9 && std::hypot(n[0] - f[0], n[1] - f[1], n[2] - f[2]) < 1e-6) out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A pocket wall tangent to outer faces touches them along lines, where the two faces meet from opposite
// sides and the material on either side is joined by the line alone. The lines are edges of four skin
// triangles, which no operator split: they stayed one segment 10 mm long among elements of a few
// millimetres, and the volume stage never recovered them. Now they are split to the size like any edge:
// the mesh holds at every size, linear and quadratic, with nodes all along each touching line.
TEST(MeshSolid, PocketsTangentToOuterFacesMeshAtEverySize) {
  struct Case {
    const char* name;
    kb::ShapeHandle shape;
    std::vector<std::array<Point, 2>> lines;  // where the pocket touches an outer face
  };
  std::vector<Case> cases;
  cases.push_back({"block", pocketed_block(),
                   {{Point{-30, 0, 15}, Point{-30, 0, 25}}, {Point{-20, 10, 15}, Point{-20, 10, 25}},
                    {Point{-20, -10, 15}, Point{-20, -10, 20}}}});
  auto one_side = kb::boolean(kb::make_box({0, 0, 0}, {30, 20, 10}), kb::make_cylinder({10, 10, 4}, {0, 0, 1}, 10, 7), 1);
  ASSERT_TRUE(one_side.has_value());
  cases.push_back({"pocket tangent to one side", std::move(one_side->shape), {{Point{0, 10, 4}, Point{0, 10, 10}}}});
  for (const Case& c : cases) {
    const auto vertices = shape_vertex_points(c.shape);
    ASSERT_TRUE(vertices.has_value());
    const double volume = ka::measure_volume(c.shape).volume;
    for (const double size : {5.0, 2.0}) {
      for (const bool quadratic : {false, true}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", size " << size << (quadratic ? ", quadratic" : ""));
        const auto mesh = mesh_solid(c.shape, *vertices, options(size), quadratic, {});
        ASSERT_TRUE(mesh.has_value()) << mesh.error().en;
        expect_valid_mesh(*mesh);
        EXPECT_NEAR(mesh_volume_sum(*mesh), volume, chord_volume(10, 10));
        for (const auto& [p, q] : c.lines) {
          const std::vector<double> along = nodes_along(*mesh, p, q);
          ASSERT_GE(along.size(), 2u);
          EXPECT_NEAR(along.front(), 0, 1e-6);
          EXPECT_NEAR(along.back(), std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]), 1e-6);
          for (std::size_t i = 1; i < along.size(); ++i) EXPECT_LT(along[i] - along[i - 1], 1.5 * size);
        }
      }
    }
  }
}

// The cancel is asked all along the run, not once a stage: whichever question is answered yes first,
// the run ends there with the cancelled text and no mesh.
TEST(MeshSolid, ACancelAnsweredAnywhereInTheRunEndsIt) {
  auto plate = kb::boolean(kb::make_box({0, 0, 0}, {40, 20, 4}), kb::make_cylinder({20, 10, -1}, {0, 0, 1}, 5, 6), 1);
  const kb::ShapeHandle& block = plate->shape;
  const auto vertices = shape_vertex_points(block);
  ASSERT_TRUE(vertices.has_value());
  std::size_t asked = 0;
  const auto full = mesh_solid(block, *vertices, options(2), true, [&] { return ++asked, false; });
  ASSERT_TRUE(full.has_value()) << full.error().fr;
  ASSERT_GT(asked, 500u);
  for (const std::size_t k : {std::size_t{1}, std::size_t{2}, asked / 50, asked / 8, asked / 3, asked / 2,
                              3 * asked / 4, asked - 2, asked}) {
    SCOPED_TRACE(k);
    std::size_t n = 0;
    const auto cut = mesh_solid(block, *vertices, options(2), true, [&] { return ++n >= k; });
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error().fr, "maillage annule");
  }
}

TEST(MeshSolid, TwoRunsGiveTheSameMesh) {
  auto plate = kb::boolean(kb::make_box({0, 0, 0}, {40, 20, 4}), kb::make_cylinder({20, 10, -1}, {0, 0, 1}, 5, 6), 1);
  const auto first = mesh_solid(plate->shape, {}, options(4), true, {});
  const auto second = mesh_solid(plate->shape, {}, options(4), true, {});
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(*first, *second);
}

// On several threads the refinement inserts in rounds of cavities planned together: a valid mesh, and
// the same one on any number of threads but one (which inserts one point after another).
TEST(MeshSolid, SeveralThreadsGiveOneMeshWhateverTheirNumber) {
  auto plate = kb::boolean(kb::make_box({0, 0, 0}, {40, 20, 4}), kb::make_cylinder({20, 10, -1}, {0, 0, 1}, 5, 6), 1);
  std::vector<FemMesh> meshes;
  for (const int threads : {1, 2, 5}) {
    tbb::task_arena arena(threads);
    auto mesh = arena.execute([&] { return mesh_solid(plate->shape, {}, options(2), false, {}); });
    ASSERT_TRUE(mesh.has_value()) << threads;
    expect_valid_mesh(*mesh);
    meshes.push_back(std::move(*mesh));
  }
  EXPECT_EQ(meshes[1], meshes[2]);
  const double ratio = static_cast<double>(meshes[1].element_count()) / static_cast<double>(meshes[0].element_count());
  EXPECT_NEAR(ratio, 1.0, 0.05);
}

TEST(MeshSolid, TessellationAccuracy) {
  MeshOptions o = options(10);
  EXPECT_DOUBLE_EQ(base_deflection(o, std::array<double, 6>{0, 0, 0, 100, 0, 0}), 0.04);
  o.local_face_sizes = {{0, 1}};
  EXPECT_DOUBLE_EQ(base_deflection(o, std::array<double, 6>{0, 0, 0, 100, 0, 0}), 0.01);
  EXPECT_DOUBLE_EQ(base_deflection(options(0.01), std::nullopt), 0.0005);
  EXPECT_DOUBLE_EQ(base_deflection(options(0.01), std::array<double, 6>{1, 1, 1, 1, 1, 1}), 0.0005);
}

TEST(FindContactPairs, TwoTouchingKernelBoxes) {
  const auto a = tessellate::mesh_shape(kb::make_box({0, 0, 0}, {10, 10, 10}), 0.1);
  const auto b = tessellate::mesh_shape(kb::make_box({10, 0, 0}, {20, 10, 10}), 0.1);
  ASSERT_TRUE(a.has_value() && b.has_value());
  const std::vector<ContactBody> bodies{{"a", &*a, 0.1}, {"b", &*b, 0.1}};
  const auto pairs = find_contact_pairs(bodies, 0.05);
  ASSERT_TRUE(pairs.has_value());
  ASSERT_EQ(pairs->size(), 1u);
  EXPECT_NEAR((*pairs)[0].area, 100, 5);
}

}  // namespace
}  // namespace vx::quorlax
