/*
 * Applies a cage's symmetry to moves and selections, and builds a mirror symmetry from a line of
 * edges. The selection functions read the partner table, where one slot number stands for the same
 * symmetry image at different vertices. Building a mirror takes three stages: check that the line
 * is one unbranched chain, pair the faces on both sides outward from it, then average paired
 * vertices across a given or fitted plane. The plane cuts through cage edges and display triangles
 * work on signed distances to the plane.
 */
#include "freeform/symmetry.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "doc-model/records/record_lookups.hpp"
#include "freeform/display_mesh.hpp"
#include "freeform/edit.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// The partner of v in slot k, if any.
std::optional<std::uint32_t> partner(const PartnerTable& table, std::uint32_t v, std::size_t k) {
  const auto it = table.find(v);
  if (it == table.end() || k >= it->second.size()) return std::nullopt;
  return it->second[k];
}

std::size_t slot_count(const PartnerTable& table, std::uint32_t v) {
  const auto it = table.find(v);
  return it == table.end() ? 0 : it->second.size();
}

// Needs a unit normal: with o at the origin and n along x, (3, 1, 0) becomes (-3, 1, 0).
Vec3 reflect(const Vec3& q, const Vec3& o, const Vec3& n) { return q - 2.0 * dot(q - o, n) * n; }

}  // namespace

// Stretches just the part of p along `direction`, which has to be of unit length. With factor 2,
// the centre at the origin and x as direction, (3, 1, 0) becomes (6, 1, 0).
Vec3 AxisScale::operator()(const Vec3& p) const {
  return p + (dot(p - center, direction) * (factor - 1.0)) * direction;
}

// Where the selection holds both a vertex and its image, the one that comes first in the order
// decides and the other receives the image of its result. With a mirror at x = 0, vertices at 2
// and -2 and a shift of +1, the first goes to 3 and its partner to -3, not to -1. Entries whose
// vertex does not exist are dropped.
void transform_vertices_symmetric(Cage& cage, std::span<const VertexTarget> starts,
                                  std::span<const std::uint32_t> leads, const PointMap& transform) {
  std::vector<VertexTarget> entries;
  for (const auto& e : starts)
    if (e.first < cage.vertices.size()) entries.push_back(e);
  if (std::holds_alternative<symmetry::None>(cage.symmetry)) {
    std::vector<VertexTarget> moved;
    for (const auto& [v, p] : entries) moved.emplace_back(v, transform(p));
    enforce_cage_symmetry(cage, moved);
    return;
  }
  const double tol = geometric_tolerance(cage);
  std::vector<std::uint32_t> vertices(entries.size());
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    vertices[i] = entries[i].first;
    order[i] = i;
  }
  // The leading vertices first, then the others, each group by vertex number.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return doc::symmetry_vertex_order_key(vertices, leads, a) < doc::symmetry_vertex_order_key(vertices, leads, b);
  });
  std::vector<std::uint8_t> done(entries.size(), 0);
  // `direct` takes targets settled here, on the symmetry or with a partner in the selection;
  // `enforced` takes the rest and leaves them to `enforce_cage_symmetry`.
  std::vector<VertexTarget> direct, enforced;
  for (std::size_t e : order) {
    if (done[e]) continue;
    done[e] = 1;
    const Vec3 g = entries[e].second;
    const std::vector<Vec3> images = symmetric_images(cage.symmetry, g);
    // A vertex that coincides with one of its own images lies on the symmetry, so its target is
    // projected back to keep it there.
    const bool on = std::any_of(images.begin(), images.end(), [&](const Vec3& q) { return distance(q, g) <= tol; });
    Vec3 n = transform(g);
    if (on) n = project_onto_symmetry(cage.symmetry, n);
    const std::vector<Vec3> moved_images = symmetric_images(cage.symmetry, n);
    bool matched = on;
    // Partners are found by start position, at most one entry per image. Image k of the old
    // position pairs with image k of the new one, so both lists must come in the same order.
    for (std::size_t k = 0; k < images.size() && k < moved_images.size(); ++k)
      for (std::size_t j = 0; j < entries.size(); ++j)
        if (!done[j] && distance(entries[j].second, images[k]) <= tol) {
          done[j] = 1;
          direct.emplace_back(entries[j].first, moved_images[k]);
          matched = true;
          break;
        }
    (matched ? direct : enforced).emplace_back(entries[e].first, n);
  }
  if (!enforced.empty()) enforce_cage_symmetry(cage, enforced);
  // Written last so that these targets win over whatever the enforcement did to the same vertices.
  // Frozen vertices are left alone.
  for (const auto& [v, p] : direct)
    if (!contains(cage.frozen, v)) cage.vertices[v] = p;
}

// Maps each loop through one slot at a time and looks up the face with the resulting vertices. The
// given faces come first and images already listed are not added again.
std::vector<std::uint32_t> faces_with_symmetric(const Cage& cage, std::span<const std::uint32_t> faces) {
  std::vector<std::uint32_t> out(faces.begin(), faces.end());
  if (std::holds_alternative<symmetry::None>(cage.symmetry)) return out;
  const PartnerTable table = symmetry_partners(cage);
  // Keyed by sorted vertices, since a mirrored loop runs the other way round and may start at
  // another corner.
  std::map<std::vector<std::uint32_t>, std::uint32_t> by_set;
  for (std::uint32_t f = 0; f < cage.faces.size(); ++f) {
    auto key = cage.faces[f];
    std::sort(key.begin(), key.end());
    by_set[key] = f;  // the later face wins
  }
  for (std::uint32_t f : faces) {
    const auto& loop = cage.faces[f];
    if (loop.empty()) continue;
    for (std::size_t k = 0; k < slot_count(table, loop[0]); ++k) {
      if (!partner(table, loop[0], k)) continue;
      std::vector<std::uint32_t> mapped;
      for (std::uint32_t v : loop) {
        const auto m = partner(table, v, k);
        // One missing partner leaves `mapped` short, and the size test below then discards this
        // slot.
        if (!m) break;
        mapped.push_back(*m);
      }
      if (mapped.size() != loop.size()) continue;
      std::sort(mapped.begin(), mapped.end());
      const auto it = by_set.find(mapped);
      if (it != by_set.end() && !contains(out, it->second)) out.push_back(it->second);
    }
  }
  return out;
}

std::vector<std::uint32_t> vertices_with_symmetric(const Cage& cage, std::span<const std::uint32_t> vertices) {
  std::vector<std::uint32_t> out(vertices.begin(), vertices.end());
  if (std::holds_alternative<symmetry::None>(cage.symmetry)) return out;
  const PartnerTable table = symmetry_partners(cage);
  for (std::uint32_t v : vertices) {
    const auto it = table.find(v);
    if (it == table.end()) continue;
    for (const auto& slot : it->second)
      if (slot && !contains(out, *slot)) out.push_back(*slot);
  }
  return out;
}

std::vector<EdgeKey> edges_with_symmetric(const Cage& cage, std::span<const VertexPair> edges) {
  std::vector<EdgeKey> out;
  for (const auto& [a, b] : edges) out.push_back(EdgeKey::of(a, b));
  if (std::holds_alternative<symmetry::None>(cage.symmetry)) return out;
  const PartnerTable table = symmetry_partners(cage);
  const CageTopology t = build_cage_topology(cage);
  // Fixed before the loop, because images go into the same list and must not be mapped in turn.
  const std::size_t given = out.size();
  for (std::size_t i = 0; i < given; ++i) {
    const EdgeKey key = out[i];
    for (std::size_t k = 0; k < std::min(slot_count(table, key.lo), slot_count(table, key.hi)); ++k) {
      const auto pa = partner(table, key.lo, k), pb = partner(table, key.hi, k);
      if (!pa || !pb) continue;
      const EdgeKey image = EdgeKey::of(*pa, *pb);
      // The partners of two joined vertices need not be joined themselves, so the image has to be
      // an edge of the cage.
      if (t.edge_index.contains(image) && std::find(out.begin(), out.end(), image) == out.end()) out.push_back(image);
    }
  }
  return out;
}

// Each round picks an edge that passes through the plane, inserts a loop there and flattens the
// new vertices onto the plane. Returns the number of rounds, at most 64, and 0 for a zero normal.
std::uint32_t cut_cage_along_plane(Cage& cage, const Vec3& point, const Vec3& normal) {
  const Vec3 n = normalise_or_zero(normal);
  if (n == Vec3{0.0, 0.0, 0.0}) return 0;
  const double tol = geometric_tolerance(cage);
  std::uint32_t inserted = 0;
  for (; inserted < 64; ++inserted) {
    const CageTopology t = build_cage_topology(cage);
    std::optional<EdgeKey> crossing;
    double da = 0.0, db = 0.0;
    for (const EdgeKey& e : t.edges) {
      da = dot(cage.vertices[e.lo] - point, n);
      db = dot(cage.vertices[e.hi] - point, n);
      // Both ends must be off the plane by more than the tolerance, so an edge that merely ends on
      // it, such as one cut in an earlier round, is not picked.
      if ((da < -tol && db > tol) || (da > tol && db < -tol)) {
        crossing = e;
        break;
      }
    }
    if (!crossing) return inserted;
    const std::size_t before = cage.vertices.size();
    // The fraction of the way from lo to hi where the edge meets the plane: distances -1 and 3
    // give -1 / -4 = 0.25.
    insert_edge_loop(cage, crossing->lo, crossing->hi, da / (da - db));
    for (std::size_t v = before; v < cage.vertices.size(); ++v)
      cage.vertices[v] = cage.vertices[v] - dot(cage.vertices[v] - point, n) * n;
  }
  return inserted;
}

// Accepts cage edges that hang together and do not branch, so no vertex may have more than two
// neighbours. A closed ring passes as well, an empty list does not, and repeated edges count once
// in either direction.
bool is_simple_edge_path(const Cage& cage, std::span<const VertexPair> edges) {
  if (edges.empty()) return false;
  const CageTopology t = build_cage_topology(cage);
  std::vector<EdgeKey> keys;
  for (const auto& [a, b] : edges) {
    if (!t.find_edge(a, b)) return false;
    keys.push_back(EdgeKey::of(a, b));
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::map<std::uint32_t, std::vector<std::uint32_t>> next;
  for (const EdgeKey& k : keys) {
    next[k.lo].push_back(k.hi);
    if (k.hi != k.lo) next[k.hi].push_back(k.lo);
  }
  for (const auto& [v, list] : next)
    if (list.size() > 2) return false;
  std::set<std::uint32_t> reached{keys.front().lo};
  std::deque<std::uint32_t> queue{keys.front().lo};
  while (!queue.empty()) {
    const std::uint32_t v = queue.front();
    queue.pop_front();
    for (std::uint32_t w : next[v])
      if (reached.insert(w).second) queue.push_back(w);
  }
  return reached.size() == next.size();
}

std::optional<Vec3> least_squares_plane_normal(std::span<const Vec3> points, const Vec3& centroid) {
  double s[3][3] = {};
  for (const Vec3& p : points) {
    const Vec3 u = p - centroid;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s[i][j] += u[i] * u[j];
  }
  const double trace = s[0][0] + s[1][1] + s[2][2];
  // The trace is the sum of squared distances, so zero means that all points sit on the centroid;
  // the negated test also stops NaN.
  if (!(trace > 0.0)) return std::nullopt;
  // The normal is the direction of least spread, but power iteration finds the largest eigenvalue,
  // so trace * I - s reverses the order. Points in the xy plane with s = diag(4, 2, 0) give
  // diag(2, 4, 6), where z dominates.
  double m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = (i == j ? trace : 0.0) - s[i][j];
  const auto spread = [&](const Vec3& n) {
    double sum = 0.0;
    for (const Vec3& p : points) sum += dot(p - centroid, n) * dot(p - centroid, n);
    return sum;
  };
  std::optional<Vec3> best;
  // A start at right angles to the normal may never turn towards it, as (1, 0, 0) with a diagonal
  // matrix, so several are tried and the result with the least spread wins.
  for (const Vec3& start : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 1, 1}}) {
    Vec3 v = start;
    for (int it = 0; it < 200; ++it) {
      const Vec3 mv{m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
                    m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
      const Vec3 next = normalise_or_zero(mv);
      if (next == Vec3{0.0, 0.0, 0.0}) break;
      v = next;
    }
    if (!best || spread(*best) > spread(v)) best = v;
  }
  return best;
}

// A bent line determines a plane and gets a least-squares fit. A straight one leaves the plane
// free to turn about it, so the faces at the first edge decide.
std::optional<Symmetry> symmetry_plane_from_edges(const Cage& cage, std::span<const VertexPair> edges) {
  std::vector<Vec3> points;
  for (const auto& [a, b] : edges)
    for (std::uint32_t v : {a, b}) {
      if (v >= cage.vertices.size()) continue;
      if (points.empty() || points.back() != cage.vertices[v]) points.push_back(cage.vertices[v]);
    }
  if (points.size() < 2) return std::nullopt;
  Vec3 c{0.0, 0.0, 0.0};
  for (const Vec3& p : points) c += p;
  c = c / static_cast<double>(points.size());
  const double tol = geometric_tolerance(cage);
  const Vec3 d = normalise_or_zero(points[1] - points[0]);
  double off_line = 0.0;
  for (const Vec3& p : points) {
    const Vec3 r = p - points[0];
    off_line = std::max(off_line, length(r - dot(r, d) * d));
  }
  if (points.size() > 2 && off_line > tol) {
    const auto n = least_squares_plane_normal(points, c);
    if (!n) return std::nullopt;
    return Symmetry{symmetry::Mirror{c, *n}};
  }
  if (edges.empty()) return std::nullopt;
  const auto [a, b] = edges.front();
  if (a >= cage.vertices.size() || b >= cage.vertices.size()) return std::nullopt;
  const CageTopology t = build_cage_topology(cage);
  const auto e = t.find_edge(a, b);
  if (!e) return std::nullopt;
  Vec3 face_normals{0.0, 0.0, 0.0};
  for (std::uint32_t f : t.edge_faces[*e])
    if (const auto n = cage_face_normal(cage, f)) face_normals += *n;
  // The plane contains the edge and the summed face normal. An edge along x with both faces facing
  // z gives -y, so the plane stands upright on the surface. Normals that cancel out, or no faces,
  // yield no plane.
  const Vec3 n = normalise_or_zero(cross(normalise_or_zero(cage.vertices[b] - cage.vertices[a]), face_normals));
  if (n == Vec3{0.0, 0.0, 0.0}) return std::nullopt;
  return Symmetry{symmetry::Mirror{c, n}};
}

namespace {

// Face-by-face matching of the two sides of the line: the partner map, or none when the sides differ.
std::optional<std::unordered_map<std::uint32_t, std::uint32_t>> match_mirror_sides(const Cage& cage,
                                                                                   const CageTopology& t,
                                                                                   std::uint32_t a, std::uint32_t b,
                                                                                   std::uint32_t f0, std::uint32_t f1) {
  std::unordered_map<std::uint32_t, std::uint32_t> r{{a, a}, {b, b}};
  std::unordered_map<std::uint32_t, std::uint32_t> fmap;
  struct Item {
    // Face fa is to be matched with fb; u and w are the ends, in fa, of the edge through which it
    // was reached.
    std::uint32_t fa, fb, u, w;
  };
  std::deque<Item> queue{{f0, f1, a, b}};
  while (!queue.empty()) {
    const Item it = queue.front();
    queue.pop_front();
    // A face can be queued through several edges before its turn comes. The same pairing again is
    // skipped; a different one means that the sides disagree.
    if (const auto m = fmap.find(it.fa); m != fmap.end()) {
      if (m->second == it.fb) continue;
      return std::nullopt;
    }
    const auto& la = cage.faces[it.fa];
    const auto& lb = cage.faces[it.fb];
    const std::size_t n = la.size();
    if (lb.size() != n || n == 0) return std::nullopt;
    std::optional<std::size_t> i;
    for (std::size_t k = 0; k < n && !i; ++k)
      if (la[k] == it.u && la[(k + 1) % n] == it.w) i = k;
    for (std::size_t k = 0; k < n && !i; ++k)
      if (la[k] == it.w && la[(k + 1) % n] == it.u) i = k;
    if (!i) return std::nullopt;
    const auto ru = r.find(it.u), rw = r.find(it.w);
    if (ru == r.end() || rw == r.end()) return std::nullopt;
    const std::uint32_t u2 = ru->second, w2 = rw->second;
    // Both loops are rewritten to start at u or its partner and run along the shared edge, so
    // equal positions correspond whatever the winding. For la = 5, 8, 9, 6 with u = 8 and w = 5,
    // sa becomes 8, 5, 6, 9.
    std::vector<std::uint32_t> sa(n), sb(n);
    if (la[*i] == it.u)
      for (std::size_t k = 0; k < n; ++k) sa[k] = la[(*i + k) % n];
    else
      for (std::size_t k = 0; k < n; ++k) sa[k] = la[(*i + 1 + n - k) % n];
    std::optional<std::size_t> j;
    for (std::size_t k = 0; k < n && !j; ++k)
      if (lb[k] == u2) j = k;
    if (!j) return std::nullopt;
    if (lb[(*j + 1) % n] == w2)
      for (std::size_t k = 0; k < n; ++k) sb[k] = lb[(*j + k) % n];
    else if (lb[(*j + n - 1) % n] == w2)
      for (std::size_t k = 0; k < n; ++k) sb[k] = lb[(*j + n - k) % n];
    else return std::nullopt;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t x = sa[k], y = sb[k];
      if (const auto rx = r.find(x); rx != r.end() && rx->second != y) return std::nullopt;
      if (const auto ry = r.find(y); ry != r.end() && ry->second != x) return std::nullopt;
      r[x] = y;
      r[y] = x;
    }
    fmap[it.fa] = it.fb;
    fmap[it.fb] = it.fa;
    // Goes on through each side to the next pair of faces. A side with a neighbour on one half
    // only is not followed; the caller rejects the cage if a face vertex stays unmatched.
    for (std::size_t k = 0; k < n; ++k) {
      const auto eb = t.find_edge(sb[k], sb[(k + 1) % n]);
      if (!eb) continue;
      const auto ea = t.find_edge(sa[k], sa[(k + 1) % n]);
      std::optional<std::uint32_t> oa, ob;
      if (ea)
        for (std::uint32_t g : t.edge_faces[*ea])
          if (g != it.fa) {
            oa = g;
            break;
          }
      for (std::uint32_t g : t.edge_faces[*eb])
        if (g != it.fb) {
          ob = g;
          break;
        }
      if (ob && oa && !fmap.contains(*oa)) queue.push_back({*oa, *ob, sa[k], sa[(k + 1) % n]});
    }
  }
  return r;
}

}  // namespace

// The checks and the plane search run before the first change, so an error leaves the cage as it
// was.
std::expected<void, SymmetryLineError> symmetrize_from_edge_line(Cage& cage, std::span<const VertexPair> edges,
                                                                 const Symmetry& plane) {
  if (!is_simple_edge_path(cage, edges)) return std::unexpected(SymmetryLineError::NotAPath);
  const CageTopology t = build_cage_topology(cage);
  const auto [a, b] = edges.front();
  const auto e = t.find_edge(a, b);
  if (!e || t.edge_faces[*e].size() != 2) return std::unexpected(SymmetryLineError::TopologyDiffers);
  const auto r = match_mirror_sides(cage, t, a, b, t.edge_faces[*e][0], t.edge_faces[*e][1]);
  if (!r) return std::unexpected(SymmetryLineError::TopologyDiffers);
  for (const auto& f : cage.faces)
    for (std::uint32_t v : f)
      if (!r->contains(v)) return std::unexpected(SymmetryLineError::TopologyDiffers);
  const auto fixed = [&](std::uint32_t v) {
    const auto it = r->find(v);
    return it != r->end() && it->second == v;
  };
  for (const auto& [x, y] : edges)
    if (!fixed(x) || !fixed(y)) return std::unexpected(SymmetryLineError::EdgeOffLine);
  // A face whose vertices map onto the same set lies across the line instead of beside it.
  for (const auto& f : cage.faces) {
    std::vector<std::uint32_t> own = f, images;
    for (std::uint32_t v : f) images.push_back(r->at(v));
    std::sort(own.begin(), own.end());
    std::sort(images.begin(), images.end());
    if (own == images) return std::unexpected(SymmetryLineError::LineCrossesFace);
  }
  Vec3 o{0.0, 0.0, 0.0}, normal{0.0, 0.0, 0.0};
  if (const auto* m = std::get_if<symmetry::Mirror>(&plane)) {
    o = m->origin, normal = m->normal;
  } else {
    // Without a given mirror a plane is fitted, first to the cage edges whose ends are both their
    // own partners, which may reach beyond the given line, then to the given edges alone.
    std::vector<VertexPair> on_line;
    for (const EdgeKey& k : t.edges)
      if (fixed(k.lo) && fixed(k.hi)) on_line.emplace_back(k.lo, k.hi);
    auto found = symmetry_plane_from_edges(cage, on_line);
    if (!found) found = symmetry_plane_from_edges(cage, edges);
    if (!found) return std::unexpected(SymmetryLineError::NoPlane);
    const auto& fitted = std::get<symmetry::Mirror>(*found);
    o = fitted.origin, normal = fitted.normal;
  }
  const Vec3 n = normalise_or_zero(normal);
  if (n == Vec3{0.0, 0.0, 0.0}) return std::unexpected(SymmetryLineError::NoPlane);
  // Both vertices of a pair are computed from the old positions, so the order of the map does not
  // matter. With the plane at x = 0, vertices at 3 and -5 become 4 and -4.
  const std::vector<Vec3> before = cage.vertices;
  for (const auto& [x, y] : *r) {
    if (x == y) cage.vertices[x] = before[x] - dot(before[x] - o, n) * n;
    else cage.vertices[x] = (before[x] + reflect(before[y], o, n)) / 2.0;
  }
  cage.symmetry = symmetry::Mirror{o, n};
  cage.isolated.clear();
  return {};
}

std::vector<Segment3> mesh_plane_section(const CageDisplayMesh& mesh, const Vec3& point, const Vec3& normal) {
  std::vector<Segment3> out;
  const Vec3 n = normalise_or_zero(normal);
  if (n == Vec3{0.0, 0.0, 0.0} || mesh.positions.empty()) return out;
  std::vector<Vec3> p(mesh.positions.size());
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = {mesh.positions[i][0], mesh.positions[i][1], mesh.positions[i][2]};
  std::vector<double> d(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) d[i] = dot(p[i] - point, n);
  const double tol = 1e-6 * std::max(bounding_diagonal(p), 1e-9);
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const std::uint32_t c[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
    // A vertex on the plane within the tolerance counts as not below. A side lying in the plane is
    // therefore reported by a triangle under it and not by one above it.
    const bool below[3] = {d[c[0]] < -tol, d[c[1]] < -tol, d[c[2]] < -tol};
    const int count = below[0] + below[1] + below[2];
    if (count == 0 || count == 3) continue;
    std::vector<Vec3> hits;
    for (int k = 0; k < 3; ++k) {
      const int l = (k + 1) % 3;
      if (below[k] == below[l]) continue;
      const double dv = d[c[k]], du = d[c[l]];
      // Distances -1 and 3 give 0.25. A vertex slightly under the plane but within the tolerance
      // can push the quotient outside 0 to 1, hence the clamp.
      const double s = std::abs(dv - du) < 1e-300 ? 0.5 : std::clamp(dv / (dv - du), 0.0, 1.0);
      hits.push_back(p[c[k]] + s * (p[c[l]] - p[c[k]]));
    }
    // Drops the point-sized segment left by a triangle that touches the plane from below with one
    // corner.
    if (hits.size() == 2 && distance(hits[0], hits[1]) > 1e-12) out.emplace_back(hits[0], hits[1]);
  }
  return out;
}

}  // namespace vx::freeform
