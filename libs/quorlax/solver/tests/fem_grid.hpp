#pragma once
// A FemMesh from a structured tetrahedral grid: boundary triangles found as the tetrahedron faces
// used once, oriented outwards, and tagged by the side of the parameter box they lie on (face
// 2 axis + side); box edges (4 pair + 2 side_a + side_b for the axis pairs xy, xz, yz) and the eight
// corners (x + 2 y + 4 z) as B-rep edges and vertices.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax::test {

inline int param_side(double p) { return p <= 1e-12 ? 0 : (p >= 1 - 1e-12 ? 1 : -1); }

inline FemMesh fem_mesh(const TetGrid& g) {
  FemMesh m;
  m.nodes = g.nodes;
  m.elements = g.tets;
  m.quadratic = g.quadratic;
  const std::size_t k = g.quadratic ? 10 : 4;
  // Mid-edge node of each element edge.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mid;
  const int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  const std::size_t count = g.tets.size() / k;
  if (g.quadratic)
    for (std::size_t e = 0; e < count; ++e)
      for (int i = 0; i < 6; ++i)
        mid[std::minmax(g.tets[e * k + edges[i][0]], g.tets[e * k + edges[i][1]])] = g.tets[e * k + 4 + i];
  std::map<std::array<std::uint32_t, 3>, std::pair<int, std::array<std::uint32_t, 4>>> faces;
  const int opp[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
  for (std::size_t e = 0; e < count; ++e)
    for (int f = 0; f < 4; ++f) {
      std::array<std::uint32_t, 3> tri{g.tets[e * k + opp[f][0]], g.tets[e * k + opp[f][1]], g.tets[e * k + opp[f][2]]};
      auto key = tri;
      std::sort(key.begin(), key.end());
      auto& entry = faces[key];
      ++entry.first;
      entry.second = {tri[0], tri[1], tri[2], g.tets[e * k + f]};
    }
  for (const auto& [key, entry] : faces) {
    if (entry.first != 1) continue;
    auto [a, b, c, o] = entry.second;
    // Outward: the opposite corner lies behind the triangle.
    if (signed_volume(g.nodes[a], g.nodes[b], g.nodes[c], g.nodes[o]) > 0) std::swap(b, c);
    int face = -1;
    for (int axis = 0; axis < 3 && face < 0; ++axis) {
      const int s = param_side(g.params[a][axis]);
      if (s >= 0 && param_side(g.params[b][axis]) == s && param_side(g.params[c][axis]) == s) face = 2 * axis + s;
    }
    BoundaryTriangle t{a, b, c, 0, 0, 0, static_cast<std::uint32_t>(face)};
    if (g.quadratic) {
      t.mid01 = mid.at(std::minmax(a, b));
      t.mid12 = mid.at(std::minmax(b, c));
      t.mid20 = mid.at(std::minmax(c, a));
    }
    m.boundary_triangles.push_back(t);
    // Box edges along this triangle's sides.
    const std::uint32_t sides[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& sd : sides) {
      if (sd[0] > sd[1]) continue;  // each segment once (the neighbour triangle has it reversed)
      const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
      for (int pi = 0; pi < 3; ++pi) {
        const int sa = param_side(g.params[sd[0]][pairs[pi][0]]), sb = param_side(g.params[sd[0]][pairs[pi][1]]);
        if (sa < 0 || sb < 0) continue;
        if (param_side(g.params[sd[1]][pairs[pi][0]]) != sa || param_side(g.params[sd[1]][pairs[pi][1]]) != sb) continue;
        BoundaryEdge be{sd[0], sd[1], g.quadratic ? mid.at(std::minmax(sd[0], sd[1])) : 0u,
                        static_cast<std::uint32_t>(4 * pi + 2 * sa + sb)};
        if (std::find(m.boundary_edges.begin(), m.boundary_edges.end(), be) == m.boundary_edges.end())
          m.boundary_edges.push_back(be);
      }
    }
  }
  m.vertex_nodes.assign(8, kNone);
  for (int v = 0; v < 8; ++v) m.vertex_nodes[v] = g.corner((v & 1) * g.nx, ((v >> 1) & 1) * g.ny, ((v >> 2) & 1) * g.nz);
  return m;
}

}  // namespace vx::quorlax::test
