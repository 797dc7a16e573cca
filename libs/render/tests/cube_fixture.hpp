#pragma once
// A unit cube [0, 1]^3 as the renderer's tests see a body: four vertices per face, two triangles per
// face, face ids 0 -X, 1 +X, 2 -Y, 3 +Y, 4 -Z, 5 +Z, and its twelve edges as polylines.
#include <memory>

#include "render/viewport.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render::test {

inline tessellate::DisplayMesh unit_cube() {
  tessellate::DisplayMesh m;
  struct Face {
    std::array<float, 3> n;
    std::array<std::array<float, 3>, 4> p;  // counter-clockwise seen from outside
  };
  const Face faces[6] = {
      {{-1, 0, 0}, {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}},
      {{1, 0, 0}, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}},
      {{0, -1, 0}, {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}},
      {{0, 1, 0}, {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}}},
      {{0, 0, -1}, {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}},
      {{0, 0, 1}, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}},
  };
  for (std::uint32_t f = 0; f < 6; ++f) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (const auto& p : faces[f].p) {
      m.positions.push_back(p);
      m.normals.push_back(faces[f].n);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.triangles.push_back(base + i);
    m.triangle_faces.push_back(f);
    m.triangle_faces.push_back(f);
  }
  return m;
}

inline std::vector<Polyline> cube_edges() {
  std::vector<Polyline> lines;
  for (float a : {0.0f, 1.0f})
    for (float b : {0.0f, 1.0f}) {
      lines.push_back({{0, a, b}, {1, a, b}});
      lines.push_back({{a, 0, b}, {a, 1, b}});
      lines.push_back({{a, b, 0}, {a, b, 1}});
    }
  return lines;
}

inline std::shared_ptr<const tessellate::DisplayMesh> shared_cube() {
  return std::make_shared<const tessellate::DisplayMesh>(unit_cube());
}

}  // namespace vx::render::test
