/*
 * Resolves stored face and edge references against a body, makes references from indices, and
 * groups or compares faces. A reference carries names plus a hint point that tells equal names
 * apart: the centroid for a face, the mid-point for an edge. Making and resolving must use the
 * same point, or a fresh reference could lead to another face or edge. edge_names serves both
 * directions for edges, so an edge that can be given a reference is also one that can be found.
 * Signatures work without names and recognise a surface by its geometry.
 */
#include "features/topology.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "doc-model/records/record_lookups.hpp"
#include "features/ref_lists.hpp"
#include "features/vec.hpp"

namespace vx::features {

// The cast relies on the enumerators standing in the order of the record's codes, so that 1
// becomes Cylinder.
SurfaceKind surface_kind(const TopologyFace& face) {
  return face.kind <= 4 ? static_cast<SurfaceKind>(face.kind) : SurfaceKind::Other;
}

SharedBody share(BodyData body) { return std::make_shared<const BodyData>(std::move(body)); }

// The two centroids are copied into a local pair, hence the indices 0 and 1 in the comparison. A
// result of greater means that b is nearer; an index outside the faces throws from at().
std::strong_ordering nearest_face_order(const BodyTopology& topology, Point3 point, std::size_t a, std::size_t b) {
  const auto vec = [](Point3 p) { return doc::Vec3{p.x, p.y, p.z}; };
  const std::array<doc::Vec3, 2> centres{vec(topology.faces.at(a).centroid), vec(topology.faces.at(b).centroid)};
  return doc::compare_face_distance(centres, vec(point), 0, 1);
}

// The caller must pass a first that already bears the name, as this is not checked here. A tie
// keeps the earlier face: with bearers 2, 5 and 7 at distances 4, 1 and 1, the answer is 5.
std::size_t nearest_face_with_name(const BodyTopology& topology, std::size_t first, const doc::FaceRef& ref) {
  const Point3 hint{ref.hint[0], ref.hint[1], ref.hint[2]};
  const std::size_t n = std::min(topology.names.size(), topology.faces.size());
  std::size_t best = first;
  for (std::size_t i = first + 1; i < n; ++i) {
    if (topology.names[i] != ref.name) continue;
    if (nearest_face_order(topology, hint, best, i) == std::strong_ordering::greater) best = i;
  }
  return best;
}

std::optional<std::size_t> find_face(const BodyTopology& topology, const doc::FaceRef& ref) {
  // The names are cut to the shorter of the two lists because the callback uses a name's index to
  // read the faces.
  const std::size_t n = std::min(topology.names.size(), topology.faces.size());
  return doc::find_named_face(std::span(topology.names).first(n), ref, [&](std::size_t i) {
    const Point3 c = topology.faces[i].centroid;
    return doc::Vec3{c.x, c.y, c.z};
  });
}

std::pair<std::string, std::string> edge_key(std::string_view a, std::string_view b) {
  if (b < a) return {std::string(b), std::string(a)};
  return {std::string(a), std::string(b)};
}

namespace {

// The key of an edge's face names, or none when the edge takes part in no reference.
std::optional<std::pair<std::string_view, std::string_view>> edge_names(const BodyTopology& topology,
                                                                         const TopologyEdge& edge) {
  // The returned views point into the topology's names and last only as long as those stay
  // unchanged; edge_ref_of copies them into strings.
  const std::size_t n = topology.names.size();
  if (edge.degenerate || !edge.face_a || *edge.face_a >= n) return std::nullopt;
  const std::string_view first = topology.names[*edge.face_a];
  // An edge with one face carries that face's name twice, whereas a second face without a name
  // leaves the edge unnamed.
  if (!edge.face_b) return std::pair{first, first};
  if (*edge.face_b >= n) return std::nullopt;
  const std::string_view second = topology.names[*edge.face_b];
  // Sorting the pair makes the key independent of which side the kernel calls face_a.
  return second < first ? std::pair{second, first} : std::pair{first, second};
}

}  // namespace

std::optional<std::size_t> find_edge(const BodyTopology& topology, const doc::EdgeRef& ref) {
  return doc::find_named_edge(
      topology.edges.size(), ref, [&](std::size_t i) { return edge_names(topology, topology.edges[i]); },
      [&](std::size_t i) {
        const Point3 m = topology.edges[i].mid_point;
        return doc::Vec3{m.x, m.y, m.z};
      });
}

std::optional<doc::FaceRef> face_ref_of(const BodyTopology& topology, std::size_t face) {
  if (face >= topology.names.size() || face >= topology.faces.size()) return std::nullopt;
  const Point3 c = topology.faces[face].centroid;
  return doc::FaceRef{topology.names[face], {c.x, c.y, c.z}};
}

std::optional<doc::EdgeRef> edge_ref_of(const BodyTopology& topology, std::size_t edge) {
  if (edge >= topology.edges.size()) return std::nullopt;
  const auto names = edge_names(topology, topology.edges[edge]);
  if (!names) return std::nullopt;
  const Point3 m = topology.edges[edge].mid_point;
  return doc::EdgeRef{{std::string(names->first), std::string(names->second)}, {m.x, m.y, m.z}};
}

// Merges faces with a union-find over the edges. Degenerate edges join faces here too, although
// they take part in no reference, and a face without a shared edge forms a group of its own.
std::vector<std::vector<std::size_t>> connected_face_sets(const BodyTopology& topology) {
  const std::size_t n = topology.names.size();
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) {
      // Halves the path on the way up, which keeps later searches short.
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  };
  for (const TopologyEdge& edge : topology.edges) {
    if (!edge.face_a || !edge.face_b || *edge.face_a >= n || *edge.face_b >= n) continue;
    const std::size_t a = root(*edge.face_a);
    const std::size_t b = root(*edge.face_b);
    // The smaller index becomes the root, so a root is the smallest face of its group. Edges 2-3
    // and then 1-2 leave 1 as the root of all three.
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
  std::vector<std::vector<std::size_t>> sets;
  // The value n means that the root has no group yet; real group numbers stay below it.
  std::vector<std::size_t> set_of_root(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = root(i);
    if (set_of_root[r] == n) {
      set_of_root[r] = sets.size();
      sets.emplace_back();
    }
    sets[set_of_root[r]].push_back(i);
  }
  return sets;
}

Outcome<std::vector<std::size_t>> connected_faces_of(const BodyTopology& topology,
                                                     const std::vector<doc::FaceRef>& refs) {
  if (refs.empty()) return std::vector<std::size_t>{};
  auto found = resolve_face_refs(topology, refs);
  if (!found) return std::unexpected(std::move(found.error()));
  const std::vector<std::size_t>& resolved = *found;
  std::vector<std::size_t> result;
  for (const auto& set : connected_face_sets(topology)) {
    const bool touched = std::any_of(set.begin(), set.end(), [&](std::size_t f) {
      return std::find(resolved.begin(), resolved.end(), f) != resolved.end();
    });
    if (touched) result.insert(result.end(), set.begin(), set.end());
  }
  // The groups are disjoint but can interleave, such as {0, 3} and {1, 2}, so joining them needs a
  // sort but no removal of duplicates.
  std::sort(result.begin(), result.end());
  return result;
}

std::optional<FaceSignature> face_signature(const TopologyFace& face) {
  switch (surface_kind(face)) {
    case SurfaceKind::Plane:
      return FaceSignature{FaceSignature::Kind::Plane, face.mid_point, normalize_or_zero(face.normal), 0.0, 1};
    case SurfaceKind::Cylinder: {
      // The negated comparison also turns away a radius that is not a number.
      if (!face.axis || !(face.axis->radius > 0.0)) return std::nullopt;
      const Point3 d = normalize_or_zero(face.axis->direction);
      if (is_zero(d)) return std::nullopt;
      const Point3 o = face.axis->point;
      // The foot is the mid-point projected on the axis. For the z axis, a mid-point (2, 0, 5) has
      // its foot at (0, 0, 5), and a normal (-1, 0, 0) gives side -2 and orientation -1, as on the
      // wall of a hole.
      const Point3 foot = o + d * dot(face.mid_point - o, d);
      const double side = dot(face.mid_point - foot, face.normal);
      return FaceSignature{FaceSignature::Kind::Cylinder, o, d, face.axis->radius, std::signbit(side) ? -1 : 1};
    }
    default:
      return std::nullopt;
  }
}

bool same_face_signature(const FaceSignature& a, const FaceSignature& b, double tolerance) {
  if (a.kind != b.kind) return false;
  if (a.kind == FaceSignature::Kind::Cylinder) {
    // An axis may be stored pointing either way, so the sign is ignored; for planes, below, it
    // counts.
    if (!(std::abs(dot(a.direction, b.direction)) > 0.999999999)) return false;
    if (a.orientation != b.orientation || !(std::abs(a.radius - b.radius) < tolerance)) return false;
    const Point3 h = b.point - a.point;
    // Removing the part along the axis leaves the distance between the axes, so origins at
    // different heights on one axis still match.
    return length(h - a.direction * dot(h, a.direction)) < tolerance;
  }
  // A plane whose normal is zero gives a dot product of 0 and matches nothing, not even itself.
  return dot(a.direction, b.direction) > 0.999999999 && std::abs(dot(b.point - a.point, a.direction)) < tolerance;
}

}  // namespace vx::features
