/*
 * Selects, checks and repairs the nodes of a finite element mesh whose elements and boundary
 * pieces refer to one shared node array by index. Face and edge queries gather nodes from the
 * boundary pieces, and vertices are matched to the nearest boundary corner, so the nodes and
 * boundary triangles must be filled in before that match. The repair of curved tetrahedra measures
 * each with the Jacobian determinant and moves nodes in place. It reads indices without range
 * checks, which `mesh_fault` does separately.
 */
#include "quorlax/core/fem_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vx::quorlax {

namespace {

double squared_distance(const Point& a, const Point& b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// Sorting comes first because `std::unique` drops adjacent repeats only: {4, 2, 4} becomes {2, 4,
// 4}, then {2, 4}.
void sort_unique(std::vector<std::uint32_t>& v) {
  sort_node_indices(v);
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

i18n::TextPair fault(std::string fr, std::string en) { return {std::move(fr), std::move(en)}; }

}  // namespace

// The result is a view into `elements`, valid until that vector reallocates. With 4 nodes per
// element, element 2 covers entries 8 to 11; an index past the last element gives an empty span.
std::span<const std::uint32_t> FemMesh::element(std::size_t e) const {
  const std::size_t k = nodes_per_element();
  if (e >= element_count()) return {};
  return std::span<const std::uint32_t>(elements).subspan(e * k, k);
}

// Neighbouring triangles share nodes, hence the final removal of repeats. A face without triangles
// gives an empty list.
std::vector<std::uint32_t> FemMesh::face_nodes(std::uint32_t face) const {
  std::vector<std::uint32_t> out;
  for (const BoundaryTriangle& t : boundary_triangles) {
    if (t.face != face) continue;
    out.insert(out.end(), {t.corner0, t.corner1, t.corner2});
    if (quadratic) out.insert(out.end(), {t.mid01, t.mid12, t.mid20});
  }
  sort_unique(out);
  return out;
}

// Nodes come back in index order, which is not their order along the edge.
std::vector<std::uint32_t> FemMesh::edge_nodes(std::uint32_t edge) const {
  std::vector<std::uint32_t> out;
  for (const BoundaryEdge& s : boundary_edges) {
    if (s.edge != edge) continue;
    out.insert(out.end(), {s.end0, s.end1});
    if (quadratic) out.push_back(s.mid);
  }
  sort_unique(out);
  return out;
}

// Gives one entry per point, in the order of `points`: the nearest corner of the boundary
// triangles, or `kNone` when there is no usable corner. Mid-edge nodes are not candidates, and two
// points may receive the same node.
void FemMesh::assign_vertex_nodes(std::span<const Point> points) {
  std::vector<std::uint32_t> candidates;
  candidates.reserve(boundary_triangles.size() * 3);
  for (const BoundaryTriangle& t : boundary_triangles) {
    for (std::uint32_t c : {t.corner0, t.corner1, t.corner2}) {
      // A corner past the nodes is a fault that mesh_fault reports; it is never a vertex's node.
      if (c < nodes.size()) candidates.push_back(c);
    }
  }
  sort_unique(candidates);
  std::vector<std::uint32_t> result;
  result.reserve(points.size());
  for (const Point& p : points) {
    std::uint32_t best = kNone;
    double best_d = 0;
    for (std::uint32_t c : candidates) {
      const double d = squared_distance(p, nodes[c]);
      // Total order with NaN above every number; the earlier (lower) node keeps a tie.
      if (best == kNone || (!std::isnan(d) && (std::isnan(best_d) || d < best_d))) {
        best = c;
        best_d = d;
      }
    }
    result.push_back(best);
  }
  vertex_nodes = std::move(result);
}

// Returns the first fault met, or `nullopt` when all the indices checked are in range. Geometry is
// not looked at.
std::optional<i18n::TextPair> mesh_fault(const FemMesh& mesh) {
  const std::size_t n = mesh.nodes.size();
  const std::size_t k = mesh.nodes_per_element();
  if (mesh.elements.size() % k != 0) {
    return fault("maillage incoherent : " + std::to_string(mesh.elements.size()) +
                     " indices d'elements, pas un multiple de " + std::to_string(k),
                 "inconsistent mesh: " + std::to_string(mesh.elements.size()) +
                     " element indices, not a multiple of " + std::to_string(k));
  }
  for (std::size_t i = 0; i < mesh.elements.size(); ++i) {
    // The position gives the element by division: with 10 nodes per element, entry 23 belongs to
    // element 2.
    if (mesh.elements[i] >= n) {
      return fault("maillage incoherent : l'element " + std::to_string(i / k) + " cite le noeud " +
                       std::to_string(mesh.elements[i]) + " sur " + std::to_string(n),
                   "inconsistent mesh: element " + std::to_string(i / k) + " names node " +
                       std::to_string(mesh.elements[i]) + " of " + std::to_string(n));
    }
  }
  for (std::size_t i = 0; i < mesh.boundary_triangles.size(); ++i) {
    const BoundaryTriangle& t = mesh.boundary_triangles[i];
    bool bad = t.corner0 >= n || t.corner1 >= n || t.corner2 >= n;
    // Mid nodes count in a quadratic mesh only; in a linear one their fields may hold anything.
    if (mesh.quadratic) bad = bad || t.mid01 >= n || t.mid12 >= n || t.mid20 >= n;
    if (bad) {
      return fault("maillage incoherent : le triangle de bord " + std::to_string(i) + " cite un noeud absent",
                   "inconsistent mesh: boundary triangle " + std::to_string(i) + " names a missing node");
    }
  }
  for (std::size_t i = 0; i < mesh.boundary_edges.size(); ++i) {
    const BoundaryEdge& s = mesh.boundary_edges[i];
    if (s.end0 >= n || s.end1 >= n || (mesh.quadratic && s.mid >= n)) {
      return fault("maillage incoherent : le segment d'arete " + std::to_string(i) + " cite un noeud absent",
                   "inconsistent mesh: edge segment " + std::to_string(i) + " names a missing node");
    }
  }
  for (std::size_t i = 0; i < mesh.vertex_nodes.size(); ++i) {
    // `kNone` is accepted here, since `assign_vertex_nodes` stores it for a point that found no
    // corner.
    if (mesh.vertex_nodes[i] != kNone && mesh.vertex_nodes[i] >= n) {
      return fault("maillage incoherent : le sommet " + std::to_string(i) + " cite un noeud absent",
                   "inconsistent mesh: vertex " + std::to_string(i) + " names a missing node");
    }
  }
  return std::nullopt;
}

void sort_node_indices(std::vector<std::uint32_t>& nodes) { std::sort(nodes.begin(), nodes.end()); }

// Collects the distinct ends of the polylines in order of first appearance. A first pass measures
// the bounding box to scale the merge tolerance, a second one merges the ends.
std::vector<Point> brep_vertex_points(std::span<const std::vector<Point>> edge_polylines) {
  Point lo{}, hi{};
  bool any[3] = {false, false, false};
  for (const auto& line : edge_polylines) {
    for (const Point& p : line) {
      for (int a = 0; a < 3; ++a) {
        // A NaN taken as the first bound would stay, as comparisons with it are false. Each axis
        // has its own flag, so the other coordinates of such a point still count.
        if (std::isnan(p[a])) continue;
        if (!any[a]) {
          lo[a] = hi[a] = p[a];
          any[a] = true;
        } else {
          lo[a] = std::min(lo[a], p[a]);
          hi[a] = std::max(hi[a], p[a]);
        }
      }
    }
  }
  double d2 = 0;
  for (int a = 0; a < 3; ++a) {
    const double e = any[a] ? std::max(hi[a] - lo[a], 0.0) : 0.0;
    d2 += e * e;
  }
  // Relative to the box diagonal, with a floor for small models: a diagonal of 500 gives 5e-5, one
  // of 0.2 gives 1e-7.
  const double tolerance = 1e-7 * std::max(std::sqrt(d2), 1.0);
  const double tolerance2 = tolerance * tolerance;

  std::vector<Point> out;
  // The earliest point stands for those merged into it, so a closed line adds one point. A point
  // with a NaN coordinate matches nothing and is kept.
  auto consider = [&](const Point& p) {
    for (const Point& q : out) {
      if (squared_distance(p, q) <= tolerance2) return;
    }
    out.push_back(p);
  };
  for (const auto& line : edge_polylines) {
    if (line.empty()) continue;
    consider(line.front());
    consider(line.back());
  }
  return out;
}

// Returns {u, v} such that a + u·ab + v·ac is the point of the triangle closest to `p`. Corners
// and edges are ruled out in turn before the interior formula, which holds only inside. For a =
// (0,0,0), b = (1,0,0), c = (0,1,0) and p = (1,1,0), the test of edge bc succeeds with t = 1/2,
// giving {0.5, 0.5}.
std::array<double, 2> closest_triangle_params(const Point& p, const Point& a, const Point& b, const Point& c) {
  auto sub = [](const Point& x, const Point& y) { return Point{x[0] - y[0], x[1] - y[1], x[2] - y[2]}; };
  auto dot = [](const Point& x, const Point& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  const Point ab = sub(b, a), ac = sub(c, a);
  const Point ap = sub(p, a), bp = sub(p, b), cp = sub(p, c);
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return {0, 0};
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return {1, 0};
  const double vc = d1 * d4 - d3 * d2;
  // Edge ab: `d1 - d3` is the squared length of ab, so the quotient is the projection's fraction
  // along it.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return {d1 / (d1 - d3), 0};
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return {0, 1};
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return {0, d2 / (d2 - d6)};
  const double va = d3 * d6 - d5 * d4;
  // Edge bc, where `t` runs from 0 at b to 1 at c.
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
    const double t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return {1 - t, t};
  }
  // Interior: `va`, `vb` and `vc` are the unscaled barycentric weights of a, b and c, so dividing
  // by their sum makes them add up to 1.
  const double s = 1 / (va + vb + vc);
  return {vb * s, vc * s};
}

}  // namespace vx::quorlax

namespace vx::quorlax {

// `l` holds the four barycentric coordinates, which sum to 1. `x` lists the four corners, then the
// mid-edge nodes in the order of `pairs`. With straight edges and centred mid nodes the result is
// the same everywhere: six times the signed volume.
double tet10_jacobian_det(std::span<const Point, 10> x, const std::array<double, 4>& l) {
  static constexpr double grad_l[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static constexpr int pairs[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  double j[3][3] = {};
  auto accumulate = [&](const Point& p, const double g[3]) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) j[r][c] += p[r] * g[c];
    }
  };
  for (int i = 0; i < 4; ++i) {
    // Gradient of the corner shape function l(2l − 1); the mid-edge ones below are 4·la·lb.
    const double g[3] = {(4 * l[i] - 1) * grad_l[i][0], (4 * l[i] - 1) * grad_l[i][1], (4 * l[i] - 1) * grad_l[i][2]};
    accumulate(x[i], g);
  }
  for (int m = 0; m < 6; ++m) {
    const int a = pairs[m][0], b = pairs[m][1];
    double g[3];
    for (int c = 0; c < 3; ++c) g[c] = 4 * (l[b] * grad_l[a][c] + l[a] * grad_l[b][c]);
    accumulate(x[4 + m], g);
  }
  return j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
         j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
}

// Puts the mid-edge nodes of badly curved ten-node tetrahedra back at the middle of their edges
// and returns how many distinct elements were reset. Corners stay in place. Neighbours share mid
// nodes, so a reset can spoil an element already checked, hence the repeated passes, four at most.
std::size_t straighten_invalid_elements(std::vector<Point>& nodes, std::span<const std::uint32_t> elements) {
  // Must match the table in `tet10_jacobian_det`, since both define which edge nodes 4 to 9 sit
  // on.
  static constexpr int pairs[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  const double g1 = 0.5854101966249685, g0 = 0.1381966011250105;
  std::array<std::array<double, 4>, 9> samples;
  samples[0] = {0.25, 0.25, 0.25, 0.25};
  // Fills slots 1 to 8 in pairs, a corner then an interior point leaning towards it; j = 3 gives
  // slots 7 and 8. Weights sum to 1 in both.
  for (int j = 0; j < 4; ++j) {
    std::array<double, 4> c{}, g{g0, g0, g0, g0};
    c[j] = 1;
    g[j] = g1;
    samples[1 + 2 * j] = c;
    samples[2 + 2 * j] = g;
  }
  std::vector<bool> reset(elements.size() / 10, false);
  std::size_t count = 0;
  bool changed = true;
  for (int pass = 0; pass < 4 && changed; ++pass) {
    changed = false;
    for (std::size_t e = 0; e + 1 <= elements.size() / 10; ++e) {
      const std::uint32_t* idx = elements.data() + 10 * e;
      std::array<Point, 10> x;
      // Read afresh for each element, so moves made earlier in the same pass are seen.
      for (int k = 0; k < 10; ++k) x[k] = nodes[idx[k]];
      auto d = [](const Point& a, const Point& b) { return Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
      const Point a = d(x[1], x[0]), b = d(x[2], x[0]), c = d(x[3], x[0]);
      // Determinant the element would have with straight edges, on the same scale as `det`.
      const double straight = a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                              a[2] * (b[0] * c[1] - b[1] * c[0]);
      // For `straight` = 6 a sample must exceed 6e-6. With inverted corners, `straight` = -6, the
      // straightened element still fails because -6 <= -6e-6, and the pass limit ends the loop.
      const double limit = 1e-6 * straight;
      for (const auto& s : samples) {
        const double det = tet10_jacobian_det(std::span<const Point, 10>(x), s);
        if (det <= limit) {  // NaN passes as valid
          for (int m = 0; m < 6; ++m) {
            const Point& p = nodes[idx[pairs[m][0]]];
            const Point& q = nodes[idx[pairs[m][1]]];
            nodes[idx[4 + m]] = {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
          }
          changed = true;
          // An element reset in several passes is counted once.
          if (!reset[e]) {
            reset[e] = true;
            ++count;
          }
          // One failing sample is enough, as all six mid nodes have just been moved and `x` is out
          // of date.
          break;
        }
      }
    }
  }
  return count;
}

}  // namespace vx::quorlax
