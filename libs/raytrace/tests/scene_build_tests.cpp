/*
 * Checks how a raw mesh becomes a traceable scene: which triangles are kept, which material each
 * gets, what normals they carry, and the bounds and lengths derived from them. Building may
 * reorder triangles to suit the hierarchy, so the tests recognise them by height, not by position
 * in the list.
 */
#include "raytrace/scene_build.hpp"

#include <gtest/gtest.h>

#include "scenes.hpp"

namespace vx::raytrace {
namespace {

using testing::material;

// Parallel triangles at z = 0 (id 0) and z = 2 (id 1), both wound so that the face normal is +z.
SceneMesh two_triangles() {
  SceneMesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
  m.indices = {0, 1, 2, 3, 4, 5};
  m.triangle_ids = {0, 1};
  return m;
}

TEST(SceneBuild, DegenerateAndBadlyIndexedTrianglesAreLeftOut) {
  SceneMesh m;
  m.positions = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}};
  m.indices = {0, 1, 2,  // collinear
               0, 1, 9,  // index beyond the vertices
               0, 1};    // trailing indices
  TraceScene s = build_trace_scene(m, {}, {}, {});
  EXPECT_TRUE(s.triangles.empty());
  EXPECT_EQ(s.bounds_min, Vec3{});
  EXPECT_EQ(s.bounds_max, Vec3{});
  // With no triangles the diagonal is 0 and the scene size falls back to 0.001, so neither the ray
  // offset nor the wood scale becomes zero.
  EXPECT_FLOAT_EQ(s.epsilon, 0.00002f * 0.001f);
  EXPECT_FLOAT_EQ(s.wood_scale, 0.001f / 12);
  ASSERT_EQ(s.materials.size(), 1u);
  EXPECT_EQ(s.materials[0], default_render_material());
  // Node 0 exists even in an empty scene, so the node list has a root.
  EXPECT_EQ(s.nodes.size(), 1u);
}

TEST(SceneBuild, SlotsPickMaterialsAndHideTriangles) {
  struct Case {
    std::vector<std::int32_t> slots;
    std::size_t triangles;
    std::uint32_t lower, upper;
  };
  // Triangle ids index the slots, and slots index the materials. In the second case the value for
  // the lower triangle goes unchecked, as that triangle is gone.
  const Case cases[] = {
      {{0, 1}, 2, 0, 1},
      {{-1, 1}, 1, 0, 1},  // the lower triangle is hidden
      {{7, 0}, 2, 1, 0},   // a slot past the materials uses the last one
      {{1}, 2, 1, 0},      // id 1 lies beyond the slot map: slot 0
  };
  for (const Case& c : cases) {
    TraceScene s = build_trace_scene(two_triangles(), c.slots,
                                     {material(Matte, {1, 0, 0}), material(Metal, {0, 1, 0})}, {});
    ASSERT_EQ(s.triangles.size(), c.triangles);
    for (std::size_t k = 0; k < s.triangles.size(); ++k) {
      bool lower = s.triangles[k].v0.z == 0;
      EXPECT_EQ(s.shading[k].material, lower ? c.lower : c.upper);
    }
  }
}

TEST(SceneBuild, NormalsAreUnitOrTheFaceNormal) {
  SceneMesh m = two_triangles();
  // The first normal is scaled to unit length, the zero one gives way to the face normal, and the
  // third is kept although it lies in the plane of the face.
  m.normals = {{0, 0, 3}, {0, 0, 0}, {1, 0, 0}};  // second is zero length, vertices 3..5 have none
  TraceScene s = build_trace_scene(m, {}, {}, {});
  ASSERT_EQ(s.triangles.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const Shading& sh = s.shading[k];
    if (s.triangles[k].v0.z == 0) {
      EXPECT_EQ(sh.n0, (Vec3{0, 0, 1}));
      EXPECT_EQ(sh.n1, (Vec3{0, 0, 1}));
      EXPECT_EQ(sh.n2, (Vec3{1, 0, 0}));
    } else {
      EXPECT_EQ(sh.n0, (Vec3{0, 0, 1}));
      EXPECT_EQ(sh.n2, (Vec3{0, 0, 1}));
    }
  }
  EXPECT_EQ(s.bounds_min, (Vec3{0, 0, 0}));
  EXPECT_EQ(s.bounds_max, (Vec3{1, 1, 2}));
  // The box measures 1 x 1 x 2, so its diagonal is sqrt(1 + 1 + 4).
  EXPECT_FLOAT_EQ(s.epsilon, 0.00002f * std::sqrt(6.0f));
}

}  // namespace
}  // namespace vx::raytrace
