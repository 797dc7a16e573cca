#pragma once
// Small meshes and scenes of the tracer tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raytrace/scene_build.hpp"

// In a test that needs the graphics card and found none: skipped, or failed where `VEXTREL_REQUIRE_GPU`
// is set (CI), so that a machine that lost its device does not pass in silence.
#define VX_NO_GPU(why)                                     \
  do {                                                     \
    if (std::getenv("VEXTREL_REQUIRE_GPU")) FAIL() << why; \
    GTEST_SKIP() << why;                                   \
  } while (0)

namespace vx::raytrace::testing {

// Appends an axis-aligned box as 12 triangles wound outwards, all with triangle id `id`.
inline void add_box(SceneMesh& m, Vec3 lo, Vec3 hi, std::uint32_t id = 0) {
  auto v = [&](float x, float y, float z) {
    m.positions.push_back({x, y, z});
    return static_cast<std::uint32_t>(m.positions.size() - 1);
  };
  std::uint32_t c[8];
  for (int i = 0; i < 8; ++i) c[i] = v(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    for (int k : {q[0], q[1], q[2], q[0], q[2], q[3]}) m.indices.push_back(c[k]);
    m.triangle_ids.push_back(id);
    m.triangle_ids.push_back(id);
  }
}

// A UV sphere with flat triangles (no vertex normals, so shading follows the faces).
inline void add_sphere(SceneMesh& m, Vec3 centre, float radius, int rings = 24, int segments = 48,
                       std::uint32_t id = 0) {
  const float pi = 3.14159265f;
  std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
  for (int i = 0; i <= rings; ++i) {
    float th = pi * static_cast<float>(i) / static_cast<float>(rings);
    for (int j = 0; j < segments; ++j) {
      float ph = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
      m.positions.push_back({centre.x + radius * std::sin(th) * std::cos(ph),
                             centre.y + radius * std::sin(th) * std::sin(ph), centre.z + radius * std::cos(th)});
    }
  }
  auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(i * segments + (j % segments)); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (i != 0) {
        m.indices.insert(m.indices.end(), {a, b, d});
        m.triangle_ids.push_back(id);
      }
      if (i != rings - 1) {
        m.indices.insert(m.indices.end(), {b, c, d});
        m.triangle_ids.push_back(id);
      }
    }
}

inline RenderMaterial material(std::uint8_t finish, Vec3 color, float roughness = 0, float emission = 0) {
  RenderMaterial m;
  m.finish = finish;
  m.color = color;
  m.roughness = roughness;
  m.emission = emission;
  return m;
}

inline TraceScene scene_of(const SceneMesh& mesh, std::vector<RenderMaterial> materials) {
  std::vector<std::int32_t> slots;
  for (std::size_t i = 0; i < std::max<std::size_t>(materials.size(), 1); ++i)
    slots.push_back(static_cast<std::int32_t>(i));
  return build_trace_scene(mesh, slots, std::move(materials), {});
}

}  // namespace vx::raytrace::testing
