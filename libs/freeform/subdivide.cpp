/*
 * Refines a polygon cage by Catmull-Clark steps and moves the result onto its limit surface. The
 * cage becomes a flat working mesh, `derive` builds its edge adjacency, and a step then yields a
 * finer quad mesh plus the adjacency for the next step, so the two must advance as a pair. Vertex
 * numbering ties the parts together: a step keeps old vertices at their indices, then appends one
 * point per edge, then one per face. Patch coordinates carried through the levels later let the
 * limit points be laid out as regular grids.
 */
#include "freeform/subdivide.hpp"

#include <algorithm>
#include <limits>

#include "freeform/edge_table.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

// The adjacency of a working mesh, derived as the cage topology is (edges in order of first
// appearance), in flat lists: the subdivision and limit passes read nothing else.
struct Adjacency {
  std::vector<EdgeKey> edges;
  std::vector<std::uint32_t> corner_edge;              // per face corner k: the edge (f[k], f[k + 1])
  // Counts entries, not distinct faces: a face that runs over the same edge twice adds two.
  std::vector<std::uint32_t> face_count;               // per edge, its face entries
  std::vector<std::uint32_t> first_face, second_face;  // the first two entries (none when missing)
  std::vector<std::uint32_t> vertex_edge_start;        // per vertex, into vertex_edge_list (creation order)
  std::vector<std::uint32_t> vertex_edge_list;
  std::vector<std::uint8_t> creased;  // per edge: its key is in the crease set
  // Set when the edge is creased or has a number of face entries other than two, so open and
  // non-manifold edges follow the crease rules too.
  std::vector<std::uint8_t> sharp;    // per edge
};

// Edges per vertex in edge order, and the sharp flags, once edges, counts and creased flags are known.
void finish(Adjacency& a, std::size_t nv) {
  // Counts go one slot to the right so that the running sum turns them into start offsets: 2, 3
  // and 1 edges at three vertices give 0, 2, 5, 6.
  a.vertex_edge_start.assign(nv + 1, 0);
  for (const EdgeKey& k : a.edges) ++a.vertex_edge_start[k.lo + 1], ++a.vertex_edge_start[k.hi + 1];
  for (std::size_t v = 0; v < nv; ++v) a.vertex_edge_start[v + 1] += a.vertex_edge_start[v];
  a.vertex_edge_list.resize(a.vertex_edge_start[nv]);
  std::vector<std::uint32_t> fill(a.vertex_edge_start.begin(), a.vertex_edge_start.end() - 1);
  for (std::uint32_t e = 0; e < a.edges.size(); ++e) {
    a.vertex_edge_list[fill[a.edges[e].lo]++] = e;
    a.vertex_edge_list[fill[a.edges[e].hi]++] = e;
  }
  a.sharp.resize(a.edges.size());
  for (std::size_t e = 0; e < a.edges.size(); ++e) a.sharp[e] = is_sharp_edge(a.face_count[e], a.creased[e]) ? 1 : 0;
}

// Walks the corners face by face and gives each new edge the next free number. `child_adjacency`
// has to reproduce exactly this order. The crease flags come from a binary search, which needs
// m.creases sorted.
Adjacency derive(const SubdivisionMesh& m) {
  Adjacency a;
  const std::size_t corners = m.face_vertices.size();
  EdgeTable table(corners / 2 + 4);
  a.corner_edge.resize(corners);
  a.edges.reserve(corners / 2 + 4);
  for (std::size_t f = 0; f < m.face_count(); ++f) {
    const std::uint32_t s = m.face_start[f], e = m.face_start[f + 1], n = e - s;
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t v = m.face_vertices[s + k], w = m.face_vertices[s + (k + 1) % n];
      bool inserted = false;
      const std::uint32_t id =
          table.find_or_insert(EdgeKey::of(v, w), static_cast<std::uint32_t>(a.edges.size()), inserted);
      if (inserted) {
        a.edges.push_back(EdgeKey::of(v, w));
        a.face_count.push_back(0);
        a.first_face.push_back(none);
        a.second_face.push_back(none);
      }
      a.corner_edge[s + k] = id;
      // From the third entry on only the count grows; the smooth edge rule, which reads the two
      // faces, does not apply to such an edge.
      const std::uint32_t c = a.face_count[id]++;
      if (c == 0) a.first_face[id] = static_cast<std::uint32_t>(f);
      if (c == 1) a.second_face[id] = static_cast<std::uint32_t>(f);
    }
  }
  a.creased.resize(a.edges.size());
  if (!m.creases.empty())
    for (std::size_t e = 0; e < a.edges.size(); ++e)
      a.creased[e] = std::binary_search(m.creases.begin(), m.creases.end(), a.edges[e]) ? 1 : 0;
  finish(a, m.vertices.size());
  return a;
}

// Whether the refined mesh's adjacency can be read off the parent's: no face runs over one edge twice
// and no edge joins a vertex to itself (then every child edge is one half of a parent edge or one
// inner edge of a parent face, and nothing needs looking up).
bool plain_faces(const SubdivisionMesh& m, const Adjacency& a) {
  // Remembers the face that last used each edge, so meeting the current face number again means a
  // repeat within one face.
  std::vector<std::uint32_t> last(a.edges.size(), none);
  for (std::size_t f = 0; f < m.face_count(); ++f) {
    const std::uint32_t s = m.face_start[f], e = m.face_start[f + 1];
    if (e - s < 3) return false;
    for (std::uint32_t k = s; k < e; ++k) {
      const std::uint32_t edge = a.corner_edge[k];
      if (a.edges[edge].lo == a.edges[edge].hi || last[edge] == f) return false;
      last[edge] = static_cast<std::uint32_t>(f);
    }
  }
  return true;
}

// The adjacency of the refined mesh from the parent's, edges numbered in the same order of first
// appearance as `derive` numbers them.
Adjacency child_adjacency(const SubdivisionMesh& m, const Adjacency& a) {
  const std::size_t nv = m.vertices.size(), ne = a.edges.size();
  Adjacency c;
  const std::size_t corners = m.face_vertices.size();
  c.corner_edge.resize(4 * corners);
  // Two halves per parent edge plus one inner edge per parent corner: a cube with 12 edges and 24
  // corners gives 2 * 12 + 24 = 48.
  c.edges.reserve(2 * ne + corners);
  c.face_count.reserve(2 * ne + corners);
  c.first_face.reserve(2 * ne + corners);
  c.second_face.reserve(2 * ne + corners);
  c.creased.reserve(2 * ne + corners);
  // The halves are kept for the whole walk because neighbouring faces share them; inner edges
  // belong to one face, so that list is reset per face.
  std::vector<std::uint32_t> lo_half(ne, none), hi_half(ne, none), inner;
  const auto add = [&](EdgeKey key, std::uint8_t creased) {
    c.edges.push_back(key);
    c.face_count.push_back(0);
    c.first_face.push_back(none);
    c.second_face.push_back(none);
    c.creased.push_back(creased);
    return static_cast<std::uint32_t>(c.edges.size() - 1);
  };
  for (std::size_t f = 0; f < m.face_count(); ++f) {
    const std::uint32_t s = m.face_start[f], n = m.face_start[f + 1] - s;
    inner.assign(n, none);
    const auto fp = static_cast<std::uint32_t>(nv + ne + f);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t q = s + i, v = m.face_vertices[s + i];
      const std::uint32_t here = a.corner_edge[s + i], before = a.corner_edge[s + (i + n - 1) % n];
      // Finds or creates the half of parent edge pe that touches v. It runs from v to the edge
      // point nv + pe and inherits the crease flag, as the refined crease list holds both halves.
      const auto half = [&](std::uint32_t pe) -> std::uint32_t {
        std::uint32_t& id = a.edges[pe].lo == v ? lo_half[pe] : hi_half[pe];
        if (id == none) id = add(EdgeKey::of(v, static_cast<std::uint32_t>(nv + pe)), a.creased[pe]);
        return id;
      };
      // Finds or creates the edge between the point on the face's side k and the face point. Two
      // quads of the face ask for it, and it is not creased.
      const auto across = [&](std::uint32_t k, std::uint32_t pe) -> std::uint32_t {
        if (inner[k] == none) inner[k] = add(EdgeKey::of(static_cast<std::uint32_t>(nv + pe), fp), 0);
        return inner[k];
      };
      // The ids follow the quad's sides from v around to v. A braced list is evaluated left to
      // right, so new edges are numbered in the order `derive` would meet them.
      const std::uint32_t sides[4] = {half(here), across(i, here), across((i + n - 1) % n, before), half(before)};
      for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t id = sides[k];
        c.corner_edge[4 * q + k] = id;
        const std::uint32_t seen = c.face_count[id]++;
        if (seen == 0) c.first_face[id] = q;
        if (seen == 1) c.second_face[id] = q;
      }
    }
  }
  finish(c, nv + ne + m.face_count());
  return c;
}

std::uint32_t far_end(const EdgeKey& k, std::uint32_t v) { return k.lo == v ? k.hi : k.lo; }

std::vector<std::uint8_t> corner_flags(const SubdivisionMesh& m) {
  std::vector<std::uint8_t> flags(m.vertices.size(), 0);
  for (std::uint32_t c : m.corners)
    if (c < flags.size()) flags[c] = 1;
  return flags;
}

}  // namespace

std::uint32_t body_subdivision_levels(std::uint32_t smoothness) { return std::clamp<std::uint32_t>(smoothness, 1, 4); }
std::uint32_t display_subdivision_levels(std::uint32_t smoothness) {
  return std::clamp<std::uint32_t>(smoothness, 1, 3);
}

// Tallies boundary and creased edges at each vertex. The two counts are added, so an edge that is
// both counts twice: two boundary edges of which one is creased make 3 and fix the vertex. Walking
// v upwards yields the list already sorted.
std::vector<std::uint32_t> cage_corner_vertices(const Cage& cage, const CageTopology& topology) {
  std::vector<EdgeKey> stored;
  for (const auto& c : cage.creases) stored.push_back(EdgeKey{c[0], c[1]});
  std::sort(stored.begin(), stored.end());
  std::vector<std::uint32_t> out;
  for (std::uint32_t v = 0; v < topology.vertex_edges.size(); ++v) {
    const auto& edges = topology.vertex_edges[v];
    if (edges.empty()) continue;
    std::size_t boundary = 0, creased = 0;
    for (std::uint64_t e : edges) {
      if (topology.edge_faces[e].size() == 1) ++boundary;
      if (std::binary_search(stored.begin(), stored.end(), topology.edges[e])) ++creased;
    }
    // The first test catches the tip of an open sheet: all four vertices of a lone quad have one
    // face and two boundary edges, so they stay put.
    if ((topology.vertex_faces[v].size() == 1 && boundary > 1) || boundary + creased > 2) out.push_back(v);
  }
  return out;
}

SubdivisionMesh subdivision_mesh_of(const Cage& cage) {
  SubdivisionMesh m;
  m.vertices = cage.vertices;
  m.face_start.reserve(cage.faces.size() + 1);
  for (const auto& f : cage.faces) {
    m.face_vertices.insert(m.face_vertices.end(), f.begin(), f.end());
    m.face_start.push_back(static_cast<std::uint32_t>(m.face_vertices.size()));
  }
  // As stored: a pair written larger index first never matches an edge, as readers compare (lo, hi).
  for (const auto& c : cage.creases) m.creases.push_back(EdgeKey{c[0], c[1]});
  // The crease lookups in `derive` and in the step are binary searches and need this order.
  std::sort(m.creases.begin(), m.creases.end());
  m.creases.erase(std::unique(m.creases.begin(), m.creases.end()), m.creases.end());
  m.corners = cage_corner_vertices(cage, build_cage_topology(cage));
  return m;
}

namespace {

// One refinement on the parent's adjacency; the refined mesh's adjacency goes to `child` when asked.
RefinedMesh subdivision_step(const SubdivisionMesh& m, const Adjacency& a, Adjacency* child) {
  const std::size_t nv = m.vertices.size(), ne = a.edges.size(), nf = m.face_count();
  RefinedMesh out;
  SubdivisionMesh& r = out.mesh;
  // For a cube with 8 vertices, 12 edges and 6 faces, old vertices are 0 to 7, edge points 8 to 19
  // and face points 20 to 25. The pointers below address these ranges in one buffer, so the vector
  // must keep its size from here on.
  r.vertices.resize(nv + ne + nf);
  Vec3* vertex_points = r.vertices.data();
  Vec3* edge_points = vertex_points + nv;
  Vec3* face_points = edge_points + ne;

  // Face points, and per vertex the sum of the face points of its corners.
  std::vector<Vec3> face_sum(nv, Vec3{0.0, 0.0, 0.0});
  std::vector<std::uint32_t> face_entries(nv, 0);
  for (std::size_t f = 0; f < nf; ++f) {
    const std::uint32_t s = m.face_start[f], e = m.face_start[f + 1];
    Vec3 c{0.0, 0.0, 0.0};
    for (std::uint32_t k = s; k < e; ++k) c += m.vertices[m.face_vertices[k]];
    if (e > s) c = c / static_cast<double>(e - s);
    face_points[f] = c;
    for (std::uint32_t k = s; k < e; ++k) {
      face_sum[m.face_vertices[k]] += c;
      ++face_entries[m.face_vertices[k]];
    }
  }
  for (std::size_t e = 0; e < ne; ++e) {
    const Vec3& p = m.vertices[a.edges[e].lo];
    const Vec3& q = m.vertices[a.edges[e].hi];
    // Two entries guarantee that both face indices are set; any other edge gets its plain
    // midpoint.
    const bool smooth = a.face_count[e] == 2 && !a.sharp[e];
    edge_points[e] =
        smooth ? (p + q + face_points[a.first_face[e]] + face_points[a.second_face[e]]) / 4.0 : (p + q) / 2.0;
  }
  const std::vector<std::uint8_t> corner = corner_flags(m);
  for (std::uint32_t v = 0; v < nv; ++v) {
    const Vec3& p = m.vertices[v];
    const std::uint32_t s = a.vertex_edge_start[v], e = a.vertex_edge_start[v + 1], n = e - s;
    if (n == 0 || corner[v]) {
      vertex_points[v] = p;
      continue;
    }
    std::uint32_t sharp = 0;
    Vec3 ends{0.0, 0.0, 0.0}, mid{0.0, 0.0, 0.0};
    for (std::uint32_t k = s; k < e; ++k) {
      const std::uint32_t edge = a.vertex_edge_list[k];
      const Vec3& q = m.vertices[far_end(a.edges[edge], v)];
      mid += (p + q) / 2.0;
      if (a.sharp[edge]) ++sharp, ends += q;
    }
    // On a crease or border the vertex follows its two sharp neighbours with weights 1, 6, 1 over
    // 8: at 0 with neighbours at 8 and 0 it moves to 1. A single sharp edge makes no crease curve
    // and falls through to the tests below.
    if (sharp == 2) {
      vertex_points[v] = (6.0 * p + ends) / 8.0;
    } else if (sharp > 2 || face_entries[v] != n) {
      // With three or more sharp edges, or differing counts of edges and face entries, there is no
      // regular neighbourhood to average, so the vertex stays.
      vertex_points[v] = p;
    } else {
      const double dn = n;
      // Here rr is the mean edge midpoint and qq the mean face point. With n = 4 the result is (p
      // + 2 rr + qq) / 4; the weights n - 3, 2 and 1 add up to n.
      const Vec3 rr = mid / dn, qq = face_sum[v] / dn;
      vertex_points[v] = (p * (dn - 3.0) + 2.0 * rr + qq) / dn;
    }
  }

  // Quads [v, edge (v, v+), face, edge (v-, v)] for each corner in loop order.
  r.face_vertices.resize(4 * m.face_vertices.size());
  r.face_start.resize(m.face_vertices.size() + 1);
  out.parents.resize(m.face_vertices.size());
  std::size_t q = 0;
  for (std::size_t f = 0; f < nf; ++f) {
    const std::uint32_t s = m.face_start[f], e = m.face_start[f + 1], n = e - s;
    for (std::uint32_t i = 0; i < n; ++i, ++q) {
      std::uint32_t* quad = &r.face_vertices[4 * q];
      quad[0] = m.face_vertices[s + i];
      quad[1] = static_cast<std::uint32_t>(nv + a.corner_edge[s + i]);
      quad[2] = static_cast<std::uint32_t>(nv + ne + f);
      quad[3] = static_cast<std::uint32_t>(nv + a.corner_edge[s + (i + n - 1) % n]);
      r.face_start[q + 1] = static_cast<std::uint32_t>(4 * (q + 1));
      out.parents[q] = ParentRecord{f, i};
    }
  }
  if (!m.creases.empty())
    for (std::size_t e = 0; e < ne; ++e)
      if (std::binary_search(m.creases.begin(), m.creases.end(), a.edges[e])) {
        // Both halves of a crease stay creases. An entry that matches no edge is not carried to
        // the next level.
        const auto p = static_cast<std::uint32_t>(nv + e);
        r.creases.push_back(EdgeKey::of(a.edges[e].lo, p));
        r.creases.push_back(EdgeKey::of(a.edges[e].hi, p));
      }
  std::sort(r.creases.begin(), r.creases.end());
  r.creases.erase(std::unique(r.creases.begin(), r.creases.end()), r.creases.end());
  r.corners = m.corners;
  // Reading the adjacency off the parent saves the edge lookups but relies on the sides of a face
  // being different, proper edges. Other meshes go through `derive`, with the same numbering.
  if (child) *child = plain_faces(m, a) ? child_adjacency(m, a) : derive(r);
  return out;
}

// Computes where each vertex would end up after endless refinement, from its direct neighbourhood
// in this mesh. The cases mirror those of the step, but the smooth rule holds only among quads, so
// a smooth vertex touching another kind of face stays where it is.
std::vector<Vec3> limit_positions(const SubdivisionMesh& m, const Adjacency& a) {
  const std::size_t nv = m.vertices.size();
  std::vector<std::uint32_t> face_entries(nv, 0);
  std::vector<std::uint8_t> all_quads(nv, 1);
  std::vector<Vec3> opposite(nv, Vec3{0.0, 0.0, 0.0});
  for (std::size_t f = 0; f < m.face_count(); ++f) {
    const std::uint32_t s = m.face_start[f], n = m.face_start[f + 1] - s;
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t v = m.face_vertices[s + k];
      ++face_entries[v];
      if (n == 4) opposite[v] += m.vertices[m.face_vertices[s + (k + 2) % 4]];
      else all_quads[v] = 0;
    }
  }
  const std::vector<std::uint8_t> corner = corner_flags(m);
  std::vector<Vec3> out(nv);
  for (std::uint32_t v = 0; v < nv; ++v) {
    const Vec3& p = m.vertices[v];
    const std::uint32_t s = a.vertex_edge_start[v], e = a.vertex_edge_start[v + 1], n = e - s;
    if (n == 0 || corner[v]) {
      out[v] = p;
      continue;
    }
    std::uint32_t sharp = 0;
    Vec3 ends{0.0, 0.0, 0.0}, sharp_ends{0.0, 0.0, 0.0};
    for (std::uint32_t k = s; k < e; ++k) {
      const std::uint32_t edge = a.vertex_edge_list[k];
      const Vec3& q = m.vertices[far_end(a.edges[edge], v)];
      ends += q;
      if (a.sharp[edge]) ++sharp, sharp_ends += q;
    }
    if (sharp == 2) {
      out[v] = (4.0 * p + sharp_ends) / 6.0;
    } else if (sharp > 2 || !all_quads[v] || face_entries[v] != n) {
      out[v] = p;
    } else {
      const double dn = n;
      // The weights n * n, 4 for each of n edge neighbours and 1 for each of n opposite corners
      // add up to n * (n + 5): for n = 4, 16 + 16 + 4 = 36.
      out[v] = (dn * dn * p + 4.0 * ends + opposite[v]) / (dn * (dn + 5.0));
    }
  }
  return out;
}

}  // namespace

RefinedMesh subdivision_step(const SubdivisionMesh& mesh) { return subdivision_step(mesh, derive(mesh), nullptr); }

std::vector<Vec3> limit_positions(const SubdivisionMesh& mesh) { return limit_positions(mesh, derive(mesh)); }

SmoothMesh subdivide_cage(const Cage& cage, std::uint32_t levels) {
  std::uint32_t remaining = std::clamp<std::uint32_t>(levels, 1, max_subdivision_levels);
  SubdivisionMesh mesh = subdivision_mesh_of(cage);
  Adjacency adjacency = derive(mesh);
  std::vector<std::uint32_t> face_source, patch;
  const bool all_quads = std::all_of(cage.faces.begin(), cage.faces.end(), [](const auto& f) { return f.size() == 4; });
  // Patches must be four-sided, so a cage with any other face spends its first level on turning
  // all faces into quads, each its own patch. A triangle gives three patches, and with one level
  // the resolution stays 1.
  if (!all_quads) {
    Adjacency next;
    RefinedMesh step = subdivision_step(mesh, adjacency, &next);
    adjacency = std::move(next);
    face_source.resize(step.parents.size());
    patch.resize(step.parents.size());
    for (std::size_t q = 0; q < step.parents.size(); ++q) {
      face_source[q] = static_cast<std::uint32_t>(step.parents[q].face);
      patch[q] = static_cast<std::uint32_t>(q);
    }
    mesh = std::move(step.mesh);
    --remaining;
  } else {
    face_source.resize(cage.faces.size());
    for (std::size_t f = 0; f < face_source.size(); ++f) face_source[f] = static_cast<std::uint32_t>(f);
    patch = face_source;
  }
  SmoothMesh out;
  // Patch numbers run from 0 without gaps, so the largest plus one is their count; an empty cage
  // has none.
  out.patch_count = patch.empty() ? 0 : *std::max_element(patch.begin(), patch.end()) + std::uint64_t{1};
  std::vector<std::array<GridCorner, 4>> corners(
      patch.size(), std::array<GridCorner, 4>{GridCorner{0, 0}, GridCorner{1, 0}, GridCorner{1, 1}, GridCorner{0, 1}});
  out.resolution = 1;
  for (; remaining > 0; --remaining) {
    Adjacency next;
    RefinedMesh step = subdivision_step(mesh, adjacency, &next);
    adjacency = std::move(next);
    std::vector<std::uint32_t> fs(step.parents.size()), pt(step.parents.size());
    std::vector<std::array<GridCorner, 4>> pc(step.parents.size());
    for (std::size_t q = 0; q < step.parents.size(); ++q) {
      const auto p = static_cast<std::size_t>(step.parents[q].face);
      const auto i = static_cast<std::size_t>(step.parents[q].corner);
      const auto& c = corners[p];
      const auto at = [&](std::size_t k) { return c[k % 4]; };
      const GridCorner ci = at(i), cn = at(i + 1), cp = at(i + 3);
      // Grid coordinates double per level: a parent corner becomes twice itself, an edge midpoint
      // the sum of its ends, the centre half the sum of all four. The unit cell with i = 2 gives
      // (2, 2), (1, 2), (1, 1), (2, 1), matching the vertex order of the child quad.
      pc[q] = {GridCorner{2 * ci[0], 2 * ci[1]}, GridCorner{ci[0] + cn[0], ci[1] + cn[1]},
               GridCorner{(c[0][0] + c[1][0] + c[2][0] + c[3][0]) / 2, (c[0][1] + c[1][1] + c[2][1] + c[3][1]) / 2},
               GridCorner{cp[0] + ci[0], cp[1] + ci[1]}};
      fs[q] = face_source[p];
      pt[q] = patch[p];
    }
    face_source = std::move(fs);
    patch = std::move(pt);
    corners = std::move(pc);
    mesh = std::move(step.mesh);
    out.resolution *= 2;
  }
  // Done once, after the last level; earlier it would feed shifted points into the next
  // refinement.
  out.positions = limit_positions(mesh, adjacency);
  out.quads.resize(mesh.face_count());
  for (std::size_t q = 0; q < out.quads.size(); ++q)
    for (std::size_t k = 0; k < 4; ++k) out.quads[q][k] = mesh.face_vertices[mesh.face_start[q] + k];
  out.face_source = std::move(face_source);
  out.patch = std::move(patch);
  out.patch_corners = std::move(corners);
  out.creases = std::move(mesh.creases);
  return out;
}

// One step suffices because it leaves only quads, as the smooth limit rule needs. Cage vertices
// come first in the refined mesh, so cutting the list to their count drops the edge and face
// points.
std::vector<Vec3> subdivide_cage_once(const Cage& cage) {
  const SubdivisionMesh mesh = subdivision_mesh_of(cage);
  Adjacency next;
  const RefinedMesh step = subdivision_step(mesh, derive(mesh), &next);
  std::vector<Vec3> limit = limit_positions(step.mesh, next);
  limit.resize(cage.vertices.size());
  return limit;
}

std::vector<PatchGrid> subdivided_surface_points(const SmoothMesh& smooth) {
  const std::uint64_t r = std::uint64_t{smooth.resolution} + 1;
  std::vector<PatchGrid> grids(smooth.patch_count, PatchGrid{std::vector<Vec3>(r * r, Vec3{0.0, 0.0, 0.0}), r, r});
  for (std::size_t q = 0; q < smooth.quads.size(); ++q) {
    auto& grid = grids[smooth.patch[q]];
    for (std::size_t k = 0; k < 4; ++k) {
      const auto [u, v] = smooth.patch_corners[q][k];
      // Quads that meet inside a patch write their shared point again, from the same vertex. At
      // resolution 2 a row has 3 points, so (1, 2) lands at 2 * 3 + 1 = 7.
      grid.points[v * r + u] = smooth.positions[smooth.quads[q][k]];
    }
  }
  return grids;
}

}  // namespace vx::freeform
