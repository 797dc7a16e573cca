/*
 * Works out how slave nodes follow the master surface they touch and turns that into linear
 * constraints. pair_contact calls integrate_contact_faces, which bins the masters with
 * build_master_grid, clips each slave face against nearby masters and adds the integrals to
 * MortarSums. pair_contact then divides those sums by contact area, drops nodes with too little
 * coverage and fills the ContactPairing that contact_constraints reads. Totals are keyed by global
 * node number, so faces sharing a node add to the same entry. The factors 0.2 and 0.6 appear in
 * both stages and must stay in step.
 */
#include "quorlax/solver/contact.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::quorlax {
namespace {

struct Dunavant {
  double l0, l1, l2, w;
};
// The weights sum to one, so each use multiplies by the triangle's area. The rule is exact up to
// degree four, enough for the product of two quadratic shape functions on a flat triangle.
constexpr Dunavant kRule[6] = {
    {0.445948490915965, 0.445948490915965, 0.10810301816807, 0.223381589678011},
    {0.10810301816807, 0.445948490915965, 0.445948490915965, 0.223381589678011},
    {0.445948490915965, 0.10810301816807, 0.445948490915965, 0.223381589678011},
    {0.091576213509771, 0.091576213509771, 0.816847572980458, 0.109951743655322},
    {0.816847572980458, 0.091576213509771, 0.091576213509771, 0.109951743655322},
    {0.091576213509771, 0.816847572980458, 0.091576213509771, 0.109951743655322},
};

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

// Saturates before the cast, because converting a double outside the int64 range is undefined
// behaviour. NaN goes to cell 0.
std::int64_t cell_index(double v, double size) {
  const double f = std::floor(v / size);
  if (std::isnan(f)) return 0;
  if (f >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (f <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

// The slave basis: plain for 3 nodes, corners plus 0.2 of their mid-sides and 0.6 mid-sides for 6.
std::array<double, 6> slave_shape(bool quadratic, double l0, double l1, double l2) {
  // The six quadratic values still sum to one: at the centroid each corner gives -1/9 + 0.2 * 8/9
  // = 0.0667 and each mid-side 0.6 * 4/9 = 0.2667. The shift also gives corners a positive
  // integral, 2/15 of the area, where the plain quadratic corner function integrates to zero and
  // would leave nothing to divide by.
  if (!quadratic) return {l0, l1, l2, 0, 0, 0};
  const double m3 = 4 * l0 * l1, m4 = 4 * l1 * l2, m5 = 4 * l2 * l0;
  return {l0 * (2 * l0 - 1) + 0.2 * (m3 + m5), l1 * (2 * l1 - 1) + 0.2 * (m3 + m4), l2 * (2 * l2 - 1) + 0.2 * (m4 + m5),
          0.6 * m3, 0.6 * m4, 0.6 * m5};
}

std::array<double, 6> master_shape(bool quadratic, double xi, double eta) {
  const double l0 = 1 - xi - eta, l1 = xi, l2 = eta;
  if (!quadratic) return {l0, l1, l2, 0, 0, 0};
  return {l0 * (2 * l0 - 1), l1 * (2 * l1 - 1), l2 * (2 * l2 - 1), 4 * l0 * l1, 4 * l1 * l2, 4 * l2 * l0};
}

// Surface point and tangents of a master triangle at (xi, eta).
void master_surface(const std::array<Vec3, 6>& q, bool quadratic, double xi, double eta, Vec3& x, Vec3& axi,
                    Vec3& aeta) {
  const auto n = master_shape(quadratic, xi, eta);
  const double l0 = 1 - xi - eta, l1 = xi, l2 = eta;
  double dxi[6], deta[6];
  if (!quadratic) {
    const double a[6] = {-1, 1, 0, 0, 0, 0}, b[6] = {-1, 0, 1, 0, 0, 0};
    std::copy(a, a + 6, dxi);
    std::copy(b, b + 6, deta);
  } else {
    // Derivatives of master_shape with l0 = 1 - xi - eta, so each l0 contributes a factor -1. They
    // must keep the same node order as master_shape.
    const double a[6] = {-(4 * l0 - 1), 4 * l1 - 1, 0, 4 * (l0 - l1), 4 * l2, -4 * l2};
    const double b[6] = {-(4 * l0 - 1), 0, 4 * l2 - 1, -4 * l1, 4 * l1, 4 * (l0 - l2)};
    std::copy(a, a + 6, dxi);
    std::copy(b, b + 6, deta);
  }
  x = axi = aeta = Vec3{};
  const int count = quadratic ? 6 : 3;
  for (int k = 0; k < count; ++k)
    for (int c = 0; c < 3; ++c) {
      x[c] += n[k] * q[k][c];
      axi[c] += dxi[k] * q[k][c];
      aeta[c] += deta[k] * q[k][c];
    }
}

using P2 = std::array<double, 2>;

// Twice the signed area of a, b, p; positive when p lies to the left of the line from a to b.
double cross2(const P2& a, const P2& b, const P2& p) { return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]); }

// Cuts the polygon by one edge of tri after another, keeping what lies on or to the left of it.
// tri must therefore run counter-clockwise; a clockwise one would keep the wrong side. Fewer than
// three points left means no overlap.
std::vector<P2> clip(std::vector<P2> poly, const std::array<P2, 3>& tri) {
  for (int e = 0; e < 3 && poly.size() >= 3; ++e) {
    const P2& a = tri[e];
    const P2& b = tri[(e + 1) % 3];
    std::vector<P2> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
      const P2& p = poly[i];
      const P2& q = poly[(i + 1) % n];
      const double sp = cross2(a, b, p), sq = cross2(a, b, q);
      if (sp >= 0) {
        out.push_back(p);
        if (sq < 0) {
          // The two signed distances lie on different sides of zero here, so the divisor cannot
          // vanish. With sp = 3 and sq = -1, t is 0.75, three quarters of the way from p to q.
          // Points exactly on the edge may be emitted twice, giving zero-area slivers that the
          // caller skips.
          const double t = sp / (sp - sq);
          out.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
        }
      } else if (sq >= 0) {
        const double t = sp / (sp - sq);
        out.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
      }
    }
    poly = std::move(out);
  }
  return poly;
}

}  // namespace

// Registers each master in all cells its bounding box touches after growing by d, so a lookup with
// the plain box of a slave face still finds masters within d. The grid holds spans, so the
// coordinate and triangle arrays must outlive it.
MasterGrid build_master_grid(std::span<const Vec3> coords, std::span<const FaceTriangle> masters, double d) {
  MasterGrid g;
  g.coords = coords;
  g.triangles = masters;
  double mean = 0.0;
  for (const FaceTriangle& t : masters) mean += norm(sub(coords[t.nodes[1]], coords[t.nodes[0]]));
  if (!masters.empty()) mean /= static_cast<double>(masters.size());
  // The floor keeps the cell size positive when there are no masters or their edges have no
  // length. A mean edge of 2 with d = 0.5 gives cells of size 4.
  double m = 1e-9;
  for (double v : {mean, d})
    if (v > m) m = v;
  g.cell_size = 2.0 * m;
  for (std::uint32_t i = 0; i < masters.size(); ++i) {
    const FaceTriangle& t = masters[i];
    Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (int k = 0; k < 3 + 3 * t.quadratic; ++k)
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], coords[t.nodes[k]][c]);
        hi[c] = std::max(hi[c], coords[t.nodes[k]][c]);
      }
    std::array<std::int64_t, 3> a, b;
    for (int c = 0; c < 3; ++c) {
      a[c] = cell_index(lo[c] - d, g.cell_size);
      b[c] = cell_index(hi[c] + d, g.cell_size);
    }
    for (std::int64_t x = a[0]; x <= b[0]; ++x)
      for (std::int64_t y = a[1]; y <= b[1]; ++y)
        for (std::int64_t z = a[2]; z <= b[2]; ++z) g.cells[{x, y, z}].push_back(i);
  }
  return g;
}

MortarSums integrate_contact_faces(std::span<const Vec3> coords, std::span<const FaceTriangle> masters,
                                   std::span<const FaceTriangle> slaves, double d) {
  MortarSums sums;
  for (const FaceTriangle& t : masters)
    for (int k = 0; k < 3 + 3 * t.quadratic; ++k) sums.master_nodes.insert(t.nodes[k]);
  const MasterGrid grid = build_master_grid(coords, masters, d);
  for (const FaceTriangle& st : slaves) {
    const bool sq = st.quadratic != 0;
    const int n = sq ? 6 : 3;
    if (sq) {
      // Node 3 lies between corners 0 and 1, node 4 between 1 and 2, node 5 between 2 and 0.
      // pair_contact uses this to undo the slave_shape basis at mid-side nodes.
      sums.mid_edges[st.nodes[3]] = {st.nodes[0], st.nodes[1]};
      sums.mid_edges[st.nodes[4]] = {st.nodes[1], st.nodes[2]};
      sums.mid_edges[st.nodes[5]] = {st.nodes[2], st.nodes[0]};
    }
    const Vec3& p0 = coords[st.nodes[0]];
    const Vec3 e1 = sub(coords[st.nodes[1]], p0), e2 = sub(coords[st.nodes[2]], p0);
    const Vec3 c = cross(e1, e2);
    const double area = norm(c) / 2.0;
    // Written as a negation so that a NaN area is skipped along with a zero one.
    if (!(area > 0.0)) continue;
    const double cn = norm(c);
    const Vec3 nt{c[0] / cn, c[1] / cn, c[2] / cn};
    const double l1 = norm(e1);
    // The frame has its origin at corner 0 and its first axis along the first edge. The slave
    // triangle therefore runs counter-clockwise in it, with corner 1 on the axis and corner 2
    // above it; the barycentric formulas below rely on this.
    const Vec3 t1{e1[0] / l1, e1[1] / l1, e1[2] / l1};
    const Vec3 t2 = cross(nt, t1);
    auto frame = [&](const Vec3& x) {
      const Vec3 r = sub(x, p0);
      return P2{dot(t1, r), dot(t2, r)};
    };
    // de holds the integral of each slave function over the face, me the integrals of their
    // products.
    double de[6] = {};
    double me[6][6] = {};
    for (const Dunavant& q : kRule) {
      const auto s = slave_shape(sq, q.l0, q.l1, q.l2);
      for (int i = 0; i < n; ++i) {
        de[i] += area * q.w * s[i];
        for (int j = 0; j < n; ++j) me[i][j] += area * q.w * s[i] * s[j];
      }
    }
    // Gauss-Jordan inversion with row pivoting: me is reduced to the identity while the same row
    // operations turn inv into its inverse.
    double inv[6][6] = {};
    for (int i = 0; i < n; ++i) inv[i][i] = 1.0;
    bool singular = false;
    for (int k = 0; k < n && !singular; ++k) {
      int r = k;
      for (int i = k + 1; i < n; ++i)
        if (std::fabs(me[i][k]) >= std::fabs(me[r][k])) r = i;
      if (std::fabs(me[r][k]) < 1e-300) {
        singular = true;
        break;
      }
      for (int j = 0; j < n; ++j) {
        std::swap(me[r][j], me[k][j]);
        std::swap(inv[r][j], inv[k][j]);
      }
      // Copied because the loop overwrites me[k][k] at j = k; f below is copied for the same
      // reason.
      const double piv = me[k][k];
      for (int j = 0; j < n; ++j) {
        me[k][j] /= piv;
        inv[k][j] /= piv;
      }
      for (int i = 0; i < n; ++i) {
        if (i == k || me[i][k] == 0.0) continue;
        const double f = me[i][k];
        for (int j = 0; j < n; ++j) {
          me[i][j] -= f * me[k][j];
          inv[i][j] -= f * inv[k][j];
        }
      }
    }
    // Leaves before any sum is touched, so a skipped face adds neither full nor contact area.
    if (singular) continue;
    // Coefficients of the dual functions psi. Over the whole face, psi i times slave function j
    // integrates to de[i] when i equals j and to zero otherwise, so each slave node gets its
    // weights without a global solve. For a linear face ce is 3 on the diagonal and -1 elsewhere,
    // so psi 0 = 3 * l0 - l1 - l2.
    double ce[6][6];
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < n; ++k) ce[i][k] = de[i] * inv[i][k];
    for (int i = 0; i < n; ++i) sums.full_area[st.nodes[i]] += de[i];

    Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (int k = 0; k < n; ++k)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], coords[st.nodes[k]][a]);
        hi[a] = std::max(hi[a], coords[st.nodes[k]][a]);
      }
    std::vector<std::uint32_t> candidates;
    std::array<std::int64_t, 3> a, b;
    for (int k = 0; k < 3; ++k) {
      a[k] = cell_index(lo[k], grid.cell_size);
      b[k] = cell_index(hi[k], grid.cell_size);
    }
    for (std::int64_t x = a[0]; x <= b[0]; ++x)
      for (std::int64_t y = a[1]; y <= b[1]; ++y)
        for (std::int64_t z = a[2]; z <= b[2]; ++z) {
          auto it = grid.cells.find({x, y, z});
          if (it != grid.cells.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        }
    // A master usually sits in several cells, and integrating it twice would double its share.
    // Sorting also fixes the order in which the sums are built.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    const P2 f0{0, 0}, f1 = frame(coords[st.nodes[1]]), f2 = frame(coords[st.nodes[2]]);
    for (std::uint32_t mi : candidates) {
      const FaceTriangle& mt = masters[mi];
      const bool mq = mt.quadratic != 0;
      const int mn = mq ? 6 : 3;
      const Vec3& q0 = coords[mt.nodes[0]];
      const Vec3 m = cross(sub(coords[mt.nodes[1]], q0), sub(coords[mt.nodes[2]], q0));
      const double mm = dot(m, m);
      // Keeps only masters whose normal is within 60 degrees of directly opposing the slave
      // normal. This also bounds the projected master area to at least half its true area, so adet
      // below is not zero.
      if (mm == 0.0 || dot(m, nt) / std::sqrt(mm) > -0.5) continue;
      const std::array<P2, 3> qh{frame(coords[mt.nodes[0]]), frame(coords[mt.nodes[1]]), frame(coords[mt.nodes[2]])};
      // Opposed faces appear clockwise in the slave frame, so two corners are swapped for clip. qh
      // keeps the original order because xi and eta must match the node order of master_shape.
      std::array<P2, 3> ccw = qh;
      if (cross2(ccw[0], ccw[1], ccw[2]) < 0) std::swap(ccw[1], ccw[2]);
      const std::vector<P2> poly = clip({f0, f1, f2}, ccw);
      if (poly.size() < 3) continue;
      std::array<Vec3, 6> qx{};
      for (int k = 0; k < mn; ++k) qx[k] = coords[mt.nodes[k]];
      // Affine map of the projected master corners, in their own order.
      const double a11 = qh[1][0] - qh[0][0], a12 = qh[2][0] - qh[0][0];
      const double a21 = qh[1][1] - qh[0][1], a22 = qh[2][1] - qh[0][1];
      const double adet = a11 * a22 - a12 * a21;
      // The clipped polygon is convex, so a fan from its first point covers it without overlap:
      // five points give three triangles.
      for (std::size_t j = 1; j + 1 < poly.size(); ++j) {
        const P2& v0 = poly[0];
        const P2& v1 = poly[j];
        const P2& v2 = poly[j + 1];
        const double as = 0.5 * std::fabs((v1[0] - v0[0]) * (v2[1] - v0[1]) - (v1[1] - v0[1]) * (v2[0] - v0[0]));
        if (as <= 1e-14 * area) continue;
        for (const Dunavant& q : kRule) {
          const P2 p{q.l0 * v0[0] + q.l1 * v1[0] + q.l2 * v2[0], q.l0 * v0[1] + q.l1 * v1[1] + q.l2 * v2[1]};
          const Vec3 x{p0[0] + p[0] * t1[0] + p[1] * t2[0], p0[1] + p[0] * t1[1] + p[1] * t2[1],
                       p0[2] + p[0] * t1[2] + p[1] * t2[2]};
          const double rx = p[0] - qh[0][0], ry = p[1] - qh[0][1];
          // Inverts the affine map, which finds the master point straight along the slave normal.
          // That is the result for a flat master and the starting guess for a curved one.
          double xi = (rx * a22 - a12 * ry) / adet;
          double eta = (a11 * ry - a21 * rx) / adet;
          Vec3 xm, axi, aeta;
          if (mq) {
            // Gauss-Newton steps towards the closest point of the curved master, at most seven of
            // them.
            for (int step = 0; step < 7; ++step) {
              master_surface(qx, true, xi, eta, xm, axi, aeta);
              const Vec3 r = sub(xm, x);
              const double g11 = dot(axi, axi), g12 = dot(axi, aeta), g22 = dot(aeta, aeta);
              const double det = g11 * g22 - g12 * g12;
              if (std::fabs(det) < 1e-300) break;
              const double r1 = dot(axi, r), r2 = dot(aeta, r);
              const double dxi = (r1 * g22 - g12 * r2) / det;
              const double deta = (g11 * r2 - g12 * r1) / det;
              xi = std::max(xi - dxi, 0.0);
              eta = std::max(eta - deta, 0.0);
              // Pulls the point back into the reference triangle: xi = 0.9 and eta = 0.6 give s =
              // 1.5 and become 0.6 and 0.4.
              const double s = std::max(xi + eta, 1.0);
              xi /= s;
              eta /= s;
            }
          }
          // Needed for curved masters too, since the last step moved xi and eta after the surface
          // was evaluated.
          master_surface(qx, mq, xi, eta, xm, axi, aeta);
          const Vec3 cm = cross(axi, aeta);
          const double cl = std::max(norm(cm), 1e-300);
          const Vec3 nm{cm[0] / cl, cm[1] / cl, cm[2] / cl};
          // The distance is tested at each integration point, so a face can be in contact over
          // just part of its area.
          if (norm(sub(xm, x)) > d) continue;
          const auto nb = master_shape(mq, xi, eta);
          // Barycentric coordinates of p in the slave's frame triangle.
          const double bl2 = p[1] / f2[1];
          const double bl1 = (p[0] - bl2 * f2[0]) / f1[0];
          const double bl0 = 1.0 - bl1 - bl2;
          const auto ns = slave_shape(sq, bl0, bl1, bl2);
          for (int ai = 0; ai < n; ++ai) {
            const std::uint32_t s = st.nodes[ai];
            const double h = ns[ai] * q.w * as;
            // Uses the same functions as full_area, so a fully covered face adds equal amounts to
            // both. The mortar row is created alongside this entry, which lets pair_contact look
            // it up with at().
            sums.contact_area[s] += h;
            Vec3& ns_sum = sums.normal_sum[s];
            for (int k = 0; k < 3; ++k) ns_sum[k] += h * nm[k];
            double psi = 0.0;
            for (int k = 0; k < n; ++k) psi += ce[ai][k] * ns[k];
            auto& row = sums.mortar[s];
            for (int bi = 0; bi < mn; ++bi) row[mt.nodes[bi]] += nb[bi] * psi * q.w * as;
          }
        }
      }
    }
  }
  return sums;
}

ContactPairing pair_contact(std::span<const Vec3> coords, std::span<const FaceTriangle> masters,
                            std::span<const FaceTriangle> slaves, double distance) {
  const MortarSums s = integrate_contact_faces(coords, masters, slaves, distance);
  std::map<std::uint32_t, std::vector<NodeWeight>> coupling;
  for (const auto& [node, full] : s.full_area) {
    auto ca = s.contact_area.find(node);
    if (ca == s.contact_area.end()) continue;
    const double dc = ca->second;
    // A node needs at least half of its full area in contact: with full = 2.0, a contact area of
    // 1.0 passes and 0.9 does not.
    if (!(dc > 0.0 && dc >= 0.5 * full)) continue;
    std::vector<NodeWeight> list;
    // Master shape functions sum to one, so for a fully covered node these weights do as well.
    for (const auto& [m, v] : s.mortar.at(node)) list.push_back({m, v / dc});
    coupling[node] = std::move(list);
  }
  std::map<std::uint32_t, std::vector<std::uint32_t>> mids_of_corner;
  for (const auto& [m, ends] : s.mid_edges) {
    mids_of_corner[ends.first].push_back(m);
    mids_of_corner[ends.second].push_back(m);
  }
  ContactPairing out;
  for (const auto& [node, full] : s.full_area) {
    // A node that also belongs to the master surface is left out and counted as neither paired nor
    // unpaired, so it is not tied to its own surface.
    if (s.master_nodes.count(node)) continue;
    std::vector<NodeWeight> master;
    bool has = false;
    auto mid = s.mid_edges.find(node);
    if (mid != s.mid_edges.end()) {
      // In the slave_shape basis the true mid-side value is 0.2 of each end corner plus 0.6 of the
      // mid-side's own coefficient. All three couplings are needed; if one is missing, the node
      // counts as unpaired.
      auto ia = coupling.find(mid->second.first), ib = coupling.find(mid->second.second), is = coupling.find(node);
      if (ia != coupling.end() && ib != coupling.end() && is != coupling.end()) {
        std::map<std::uint32_t, double> sum;
        for (const auto& w : ia->second) sum[w.node] += 0.2 * w.weight;
        for (const auto& w : ib->second) sum[w.node] += 0.2 * w.weight;
        for (const auto& w : is->second) sum[w.node] += 0.6 * w.weight;
        for (const auto& [m, w] : sum) master.push_back({m, w});
        has = true;
      }
    } else if (auto it = coupling.find(node); it != coupling.end()) {
      master = it->second;
      has = true;
    }
    auto ns = s.normal_sum.find(node);
    if (!has || ns == s.normal_sum.end() || norm(ns->second) == 0.0) {
      ++out.unpaired;
      continue;
    }
    ContactNode cn;
    const double l = norm(ns->second);
    cn.normal = {ns->second[0] / l, ns->second[1] / l, ns->second[2] / l};
    // The gap is measured along the averaged master normal and is positive when the slave lies on
    // the side it points to. With normal (0, 0, 1), a node at z = 1.0 over masters at z = 0.9 has
    // a gap of 0.1.
    double g = dot(cn.normal, coords[node]);
    for (const auto& w : master) g -= w.weight * dot(cn.normal, coords[w.node]);
    cn.gap = g;
    if (mid != s.mid_edges.end()) {
      // The slave list is the transpose of the mid-side combination: a mid-side keeps 0.6 of
      // itself, while a corner takes itself plus 0.2 of each adjoining mid-side.
      cn.slave = {{node, 0.6}};
    } else {
      cn.slave = {{node, 1.0}};
      if (auto it = mids_of_corner.find(node); it != mids_of_corner.end())
        for (std::uint32_t m : it->second) cn.slave.push_back({m, 0.2});
    }
    cn.master = std::move(master);
    cn.area = s.contact_area.at(node);
    cn.node = node;
    out.nodes.push_back(std::move(cn));
    ++out.paired;
  }
  return out;
}

// The master terms go on the right-hand side with positive sign, as number_dofs expects. Zero
// normal components are left out to keep the relation short.
NodeConstraint normal_constraint(const ContactNode& node, double g) {
  NodeConstraint c;
  c.a_x = node.normal[0];
  c.a_y = node.normal[1];
  c.a_z = node.normal[2];
  c.rhs = -g;
  c.node = node.node;
  for (const NodeWeight& m : node.master)
    for (std::uint8_t k = 0; k < 3; ++k)
      if (node.normal[k] != 0.0) c.terms.push_back({m.node, k, m.weight * node.normal[k]});
  return c;
}

std::vector<NodeConstraint> contact_constraints(const ContactPairing& pairing, ContactType kind) {
  std::vector<NodeConstraint> out;
  if (kind == ContactType::Unilateral) return out;
  for (const ContactNode& n : pairing.nodes) {
    if (kind == ContactType::Sliding) {
      // Passing zero leaves the initial gap as it is; only relative motion along the normal is
      // blocked.
      out.push_back(normal_constraint(n, 0.0));
      continue;
    }
    // Ties each displacement component of the slave node to the same component of the weighted
    // masters, one constraint per axis.
    for (std::uint8_t k = 0; k < 3; ++k) {
      NodeConstraint c;
      (k == 0 ? c.a_x : k == 1 ? c.a_y : c.a_z) = 1.0;
      c.node = n.node;
      for (const NodeWeight& m : n.master) c.terms.push_back({m.node, k, m.weight});
      out.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace vx::quorlax
