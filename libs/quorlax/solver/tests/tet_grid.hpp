#pragma once
// Structured tetrahedral meshes for the tests: a grid of hexahedra, each split into six tetrahedra
// along its main diagonal (conforming between neighbours), mapped through a function of the grid's
// parameters; mid-edge nodes of quadratic meshes are placed by the same map, so curved geometry is
// followed exactly at the nodes.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "quorlax/solver/types.hpp"

namespace vx::quorlax::test {

using Map = std::function<Vec3(double, double, double)>;

struct TetGrid {
  std::vector<Vec3> nodes;
  std::vector<std::uint32_t> tets;  // 4 or 10 per element
  bool quadratic = false;
  int nx = 0, ny = 0, nz = 0;
  // Grid point (i, j, k) of the corner lattice, as node index.
  std::uint32_t corner(int i, int j, int k) const {
    return static_cast<std::uint32_t>((k * (ny + 1) + j) * (nx + 1) + i);
  }
  std::vector<Vec3> params;  // parameter point of every node
};

inline double signed_volume(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const Vec3 v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const Vec3 w{d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6.0;
}

// Parameters run over [0, 1]^3 split nx x ny x nz.
inline TetGrid tet_grid(int nx, int ny, int nz, const Map& map, bool quadratic) {
  TetGrid g;
  g.nx = nx;
  g.ny = ny;
  g.nz = nz;
  g.quadratic = quadratic;
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        const Vec3 p{double(i) / nx, double(j) / ny, double(k) / nz};
        g.params.push_back(p);
        g.nodes.push_back(map(p[0], p[1], p[2]));
      }
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mids;
  auto mid = [&](std::uint32_t a, std::uint32_t b) {
    const auto key = std::minmax(a, b);
    auto it = mids.find(key);
    if (it != mids.end()) return it->second;
    const Vec3& pa = g.params[a];
    const Vec3& pb = g.params[b];
    const Vec3 p{(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2};
    const auto idx = static_cast<std::uint32_t>(g.nodes.size());
    g.params.push_back(p);
    g.nodes.push_back(map(p[0], p[1], p[2]));
    mids.emplace(key, idx);
    return idx;
  };
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        for (const auto& perm : perms) {
          int c[3] = {i, j, k};
          std::array<std::uint32_t, 4> t{};
          t[0] = g.corner(c[0], c[1], c[2]);
          for (int s = 0; s < 3; ++s) {
            ++c[perm[s]];
            t[s + 1] = g.corner(c[0], c[1], c[2]);
          }
          if (signed_volume(g.nodes[t[0]], g.nodes[t[1]], g.nodes[t[2]], g.nodes[t[3]]) < 0) std::swap(t[1], t[2]);
          g.tets.insert(g.tets.end(), t.begin(), t.end());
          if (quadratic) {
            g.tets.push_back(mid(t[0], t[1]));
            g.tets.push_back(mid(t[1], t[2]));
            g.tets.push_back(mid(t[0], t[2]));
            g.tets.push_back(mid(t[0], t[3]));
            g.tets.push_back(mid(t[1], t[3]));
            g.tets.push_back(mid(t[2], t[3]));
          }
        }
      }
  return g;
}

inline TetGrid box_grid(int nx, int ny, int nz, double lx, double ly, double lz, bool quadratic) {
  return tet_grid(nx, ny, nz, [=](double u, double v, double w) { return Vec3{u * lx, v * ly, w * lz}; }, quadratic);
}

}  // namespace vx::quorlax::test
