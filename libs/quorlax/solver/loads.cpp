/*
 * Turns surface tractions, pressures, line loads and body forces on a tetrahedral mesh into one
 * force vector per mesh node, by integrating each load against the shape functions. Face loads go
 * through each_triangle_point, which gathers a listed triangle's coordinates and has surface_point
 * evaluate them at the quadrature points; edge loads do the same with segment_point. Contributions
 * are added up, so a node shared by several triangles, edges or elements collects a share from
 * each. Face area and edge length come from the same sums without the shape functions.
 */
#include "quorlax/solver/loads.hpp"

#include <algorithm>
#include <cmath>

#include "quorlax/solver/element.hpp"

namespace vx::quorlax {
namespace {

struct TriPoint {
  double xi, eta, w;
};
// The weights add up to 1/2, the area of the reference triangle, so a sum of weight times the
// length of the surface vector is already an area and takes no further factor.
constexpr TriPoint kTri[6] = {
    {0.445948490915965, 0.445948490915965, 0.1116907948390055},
    {0.10810301816807, 0.445948490915965, 0.1116907948390055},
    {0.445948490915965, 0.10810301816807, 0.1116907948390055},
    {0.091576213509771, 0.091576213509771, 0.054975871827661},
    {0.816847572980458, 0.091576213509771, 0.054975871827661},
    {0.091576213509771, 0.816847572980458, 0.054975871827661},
};
// Three-point Gauss rule on [0, 1] rather than [-1, 1]: the weights add up to 1 and segment_point
// takes these abscissae as they are.
constexpr double kSeg[3] = {0.1127016653792583, 0.5, 0.8872983346207417};
constexpr double kSegW[3] = {0.2777777777777778, 0.4444444444444444, 0.2777777777777778};

// The mesh's entities are tested against the list, not the other way round, so an id given twice
// still counts once and an empty list selects nothing.
bool listed(std::span<const std::uint32_t> ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

double norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Corners first, then mid nodes, in the order of surface_point's shape values: the first three
// alone describe a linear triangle.
std::array<std::uint32_t, 6> triangle_nodes(const BoundaryTriangle& t) {
  return {t.corner0, t.corner1, t.corner2, t.mid01, t.mid12, t.mid20};
}

// Calls f(triangle nodes, node count, quadrature point, surface point) at every quadrature point of every
// listed triangle.
template <class F>
void each_triangle_point(const FemMesh& mesh, std::span<const std::uint32_t> ids, F&& f) {
  const std::size_t count = mesh.quadratic ? 6 : 3;
  for (const BoundaryTriangle& t : mesh.boundary_triangles) {
    if (!listed(ids, t.face)) continue;
    const auto nodes = triangle_nodes(t);
    const std::vector<Vec3> x = node_points(mesh, std::span<const std::uint32_t>(nodes.data(), count));
    for (const TriPoint& q : kTri) f(nodes, count, q, surface_point(x, mesh.quadratic, q.xi, q.eta));
  }
}

// Calls f(node index, shape value x weight, surface vector) for every point of every listed triangle.
template <class F>
void each_surface_point(const FemMesh& mesh, std::span<const std::uint32_t> ids, F&& f) {
  each_triangle_point(
      mesh, ids,
      [&](const std::array<std::uint32_t, 6>& nodes, std::size_t count, const TriPoint& q, const SurfacePoint& sp) {
        for (std::size_t k = 0; k < count; ++k) f(nodes[k], sp.shape[k] * q.w, sp.s, q.w);
      });
}

// t is the derivative of position by s, not a unit vector: its length turns a step in s into a
// length along the edge.
struct SegPoint {
  std::array<double, 3> shape;
  Vec3 t;
};

// x: the segment's two ends, then its mid node when quadratic.
SegPoint segment_point(std::span<const Vec3> x, bool quadratic, double s) {
  SegPoint p{};
  if (!quadratic) {
    p.shape = {1 - s, s, 0};
    for (int k = 0; k < 3; ++k) p.t[k] = x[1][k] - x[0][k];
  } else {
    // The mid node comes last: at s = 0.5 the values are 0, 0 and 1.
    p.shape = {(1 - s) * (1 - 2 * s), s * (2 * s - 1), 4 * s * (1 - s)};
    for (int k = 0; k < 3; ++k) p.t[k] = (4 * s - 3) * x[0][k] + (4 * s - 1) * x[1][k] + (4 - 8 * s) * x[2][k];
  }
  return p;
}

}  // namespace

// The surface vector s is the cross product of the two tangents, left unnormalised. For a linear
// triangle its length is twice the area, and swapping two corners reverses it.
SurfacePoint surface_point(std::span<const Vec3> x, bool quadratic, double xi, double eta) {
  SurfacePoint p;
  const double l0 = 1 - xi - eta, l1 = xi, l2 = eta;
  double dxi[6], deta[6];
  if (!quadratic) {
    p.shape = {l0, l1, l2, 0, 0, 0};
    const double a[3] = {-1, 1, 0}, b[3] = {-1, 0, 1};
    std::copy(a, a + 3, dxi);
    std::copy(b, b + 3, deta);
  } else {
    p.shape = {l0 * (2 * l0 - 1), l1 * (2 * l1 - 1), l2 * (2 * l2 - 1), 4 * l0 * l1, 4 * l1 * l2, 4 * l2 * l0};
    // dL0 = -1 in both directions; dL1/dxi = 1, dL2/deta = 1.
    const double a[6] = {-(4 * l0 - 1), 4 * l1 - 1, 0, 4 * (l0 - l1), 4 * l2, -4 * l2};
    const double b[6] = {-(4 * l0 - 1), 0, 4 * l2 - 1, -4 * l1, 4 * l1, 4 * (l0 - l2)};
    std::copy(a, a + 6, dxi);
    std::copy(b, b + 6, deta);
  }
  // A linear triangle sets only three derivatives in each direction, so the loop must stop at n:
  // the rest of dxi and deta are uninitialised.
  const std::size_t n = quadratic ? 6 : 3;
  Vec3 u{}, v{};
  for (std::size_t k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c) {
      u[c] += dxi[k] * x[k][c];
      v[c] += deta[k] * x[k][c];
    }
  p.s = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return p;
}

std::vector<Vec3> node_points(const FemMesh& mesh, std::span<const std::uint32_t> nodes) {
  std::vector<Vec3> out;
  out.reserve(nodes.size());
  for (std::uint32_t n : nodes) out.push_back(mesh.nodes[n]);
  return out;
}

double face_area(const FemMesh& mesh, std::span<const std::uint32_t> ids) {
  double a = 0.0;
  each_triangle_point(
      mesh, ids, [&](const auto&, std::size_t, const TriPoint& q, const SurfacePoint& sp) { a += q.w * norm(sp.s); });
  return a;
}

double edge_length(const FemMesh& mesh, std::span<const std::uint32_t> ids) {
  double l = 0.0;
  for (const BoundaryEdge& e : mesh.boundary_edges) {
    if (!listed(ids, e.edge)) continue;
    const std::array<std::uint32_t, 3> nodes{e.end0, e.end1, e.mid};
    const std::size_t count = mesh.quadratic ? 3 : 2;
    const std::vector<Vec3> x = node_points(mesh, std::span<const std::uint32_t>(nodes.data(), count));
    if (!mesh.quadratic) {
      l += norm({x[1][0] - x[0][0], x[1][1] - x[0][1], x[1][2] - x[0][2]});
      continue;
    }
    // On a straight edge with a centred mid node t is constant and the sum is exact; on a curved
    // one it approximates the arc length.
    for (int i = 0; i < 3; ++i) l += kSegW[i] * norm(segment_point(x, true, kSeg[i]).t);
  }
  return l;
}

// t is force per area in a fixed direction, so only the length of s enters. A linear triangle of
// area 6 under (0, 0, -10) gives each corner -20 in z, a third of the total.
NodeForces traction_nodal_forces(const FemMesh& mesh, std::span<const std::uint32_t> ids, const Vec3& t) {
  NodeForces f(mesh.nodes.size(), Vec3{});
  each_surface_point(mesh, ids, [&](std::uint32_t node, double nw, const Vec3& s, double) {
    const double a = nw * norm(s);
    for (int c = 0; c < 3; ++c) f[node][c] += t[c] * a;
  });
  return f;
}

NodeForces pressure_nodal_forces(const FemMesh& mesh, std::span<const std::uint32_t> ids, double p) {
  NodeForces f(mesh.nodes.size(), Vec3{});
  each_surface_point(mesh, ids, [&](std::uint32_t node, double nw, const Vec3& s, double) {
    // s carries both the normal and the area scale, so it is not normalised here. A positive p
    // pushes against s, hence the corner order decides the side.
    for (int c = 0; c < 3; ++c) f[node][c] += -p * nw * s[c];
  });
  return f;
}

// q is force per length. On a linear edge of length 4, a component of 10 puts 20 on each end.
NodeForces line_load_nodal_forces(const FemMesh& mesh, std::span<const std::uint32_t> ids, const Vec3& q) {
  NodeForces f(mesh.nodes.size(), Vec3{});
  for (const BoundaryEdge& e : mesh.boundary_edges) {
    if (!listed(ids, e.edge)) continue;
    const std::array<std::uint32_t, 3> nodes{e.end0, e.end1, e.mid};
    const int count = mesh.quadratic ? 3 : 2;
    const std::vector<Vec3> x = node_points(mesh, std::span<const std::uint32_t>(nodes.data(), count));
    for (int i = 0; i < 3; ++i) {
      const SegPoint p = segment_point(x, mesh.quadratic, kSeg[i]);
      const double len = norm(p.t);
      for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c) f[nodes[k]][c] += q[c] * p.shape[k] * kSegW[i] * len;
    }
  }
  return f;
}

// g is force per volume: no density is applied here.
NodeForces gravity_nodal_forces(const FemMesh& mesh, const Vec3& g) {
  NodeForces f(mesh.nodes.size(), Vec3{});
  const std::size_t k = mesh.nodes_per_element();
  const bool quad = mesh.quadratic;
  constexpr double a = 0.1381966011250105, b = 0.5854101966249685;
  const Vec3 points[4] = {{a, a, a}, {b, a, a}, {a, b, a}, {a, a, b}};
  for (std::size_t e = 0; e < mesh.element_count(); ++e) {
    const std::uint32_t* nodes = mesh.elements.data() + e * k;
    const std::vector<Vec3> x = node_points(mesh, std::span<const std::uint32_t>(nodes, k));
    for (const Vec3& p : points) {
      auto gr = tet_gradients(quad, x.data(), k, p);
      if (!gr) continue;
      const TetShape s = tet_shape(quad, p);
      // Four points of equal weight share the reference tetrahedron's volume of 1/6, which gives
      // 1/24 each.
      const double w = gr->det_j / 24.0;
      for (std::size_t i = 0; i < k; ++i)
        for (int c = 0; c < 3; ++c) f[nodes[i]][c] += g[c] * s.values[i] * w;
    }
  }
  return f;
}

}  // namespace vx::quorlax
