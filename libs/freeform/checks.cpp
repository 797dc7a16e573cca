/*
 * Checks a cage record, a caller's selection or a requested count, and words any refusal in French
 * and English. Each check stops at the first fault it meets and changes nothing; an empty expected
 * means it found none. check_cage looks inside the record, while the other index checks only
 * compare a selection with the sizes and edges of a cage whose own lists are taken as valid. What
 * the two numbers of a CageFault stand for depends on its kind, so a check and its case in text()
 * must change together.
 */
#include "freeform/checks.hpp"

#include <string>
#include <variant>

#include "freeform/limits.hpp"

namespace vx::freeform {

// For FaceVertex, EmptyFace and CreaseVertex, i is a position in the record's list; for
// CountTooLarge it is the refused count, and for the other kinds a vertex or face number.
i18n::TextPair CageFault::text() const {
  const std::string i = std::to_string(index), n = std::to_string(limit);
  switch (kind) {
    case CageFaultKind::FaceVertex:
      return {"la face " + i + " de la cage designe un sommet absent (" + n + " sommets)",
              "cage face " + i + " names a missing vertex (" + n + " vertices)"};
    case CageFaultKind::EmptyFace:
      return {"la face " + i + " de la cage n'a aucun sommet", "cage face " + i + " has no vertex"};
    case CageFaultKind::CreaseVertex:
      return {"le pli " + i + " de la cage designe un sommet absent (" + n + " sommets)",
              "cage crease " + i + " names a missing vertex (" + n + " vertices)"};
    case CageFaultKind::FrozenVertex:
      return {"le sommet fige " + i + " n'existe pas (" + n + " sommets)",
              "frozen vertex " + i + " does not exist (" + n + " vertices)"};
    case CageFaultKind::IsolatedVertex:
      return {"le sommet isole " + i + " n'existe pas (" + n + " sommets)",
              "isolated vertex " + i + " does not exist (" + n + " vertices)"};
    case CageFaultKind::Vertex:
      return {"le sommet " + i + " n'existe pas (" + n + " sommets)",
              "vertex " + i + " does not exist (" + n + " vertices)"};
    case CageFaultKind::Face:
      return {"la face " + i + " n'existe pas (" + n + " faces)", "face " + i + " does not exist (" + n + " faces)"};
    case CageFaultKind::NotAnEdge:
      return {"les sommets " + i + " et " + n + " ne forment pas une arete de la cage",
              "vertices " + i + " and " + n + " are not an edge of the cage"};
    case CageFaultKind::CountTooLarge:
      return {"le nombre " + i + " depasse la limite de " + n, "the count " + i + " exceeds the limit of " + n};
  }
  // The switch has no default, so this is reached only by a kind outside the enumerators.
  return i18n::TextPair::same(i);
}

// The fault names the face, not the vertex it holds: with 8 vertices, a face 2 that uses vertex 8
// gives FaceVertex with index 2 and limit 8.
std::expected<void, CageFault> check_cage(const Cage& cage) {
  const std::uint64_t n = cage.vertices.size();
  for (std::size_t f = 0; f < cage.faces.size(); ++f) {
    if (cage.faces[f].empty()) return std::unexpected(CageFault{CageFaultKind::EmptyFace, f, n});
    for (std::uint32_t v : cage.faces[f])
      if (v >= n) return std::unexpected(CageFault{CageFaultKind::FaceVertex, f, n});
  }
  for (std::size_t c = 0; c < cage.creases.size(); ++c)
    if (cage.creases[c][0] >= n || cage.creases[c][1] >= n)
      return std::unexpected(CageFault{CageFaultKind::CreaseVertex, c, n});
  // Frozen and isolated entries are themselves vertex numbers, so the fault carries the value and
  // not its position in the list.
  for (std::uint32_t v : cage.frozen)
    if (v >= n) return std::unexpected(CageFault{CageFaultKind::FrozenVertex, v, n});
  for (std::uint32_t v : cage.isolated)
    if (v >= n) return std::unexpected(CageFault{CageFaultKind::IsolatedVertex, v, n});
  return {};
}

std::expected<void, CageFault> check_vertex_indices(const Cage& cage, std::span<const std::uint32_t> vertices) {
  for (std::uint32_t v : vertices)
    if (v >= cage.vertices.size()) return std::unexpected(CageFault{CageFaultKind::Vertex, v, cage.vertices.size()});
  return {};
}

std::expected<void, CageFault> check_face_indices(const Cage& cage, std::span<const std::uint32_t> faces) {
  for (std::uint32_t f : faces)
    if (f >= cage.faces.size()) return std::unexpected(CageFault{CageFaultKind::Face, f, cage.faces.size()});
  return {};
}

// The topology is built once for all pairs, even for an empty list. The order of a pair does not
// matter, since find_edge sorts its ends.
std::expected<void, CageFault> check_edge_pairs(const Cage& cage, std::span<const VertexPair> edges) {
  const CageTopology t = build_cage_topology(cage);
  for (const auto& [a, b] : edges) {
    // Range comes before the edge lookup: a vertex past the list belongs to no edge, and would
    // otherwise be reported as NotAnEdge.
    if (a >= cage.vertices.size()) return std::unexpected(CageFault{CageFaultKind::Vertex, a, cage.vertices.size()});
    if (b >= cage.vertices.size()) return std::unexpected(CageFault{CageFaultKind::Vertex, b, cage.vertices.size()});
    if (!t.find_edge(a, b)) return std::unexpected(CageFault{CageFaultKind::NotAnEdge, a, b});
  }
  return {};
}

// Unlike an index, a count may equal its limit. It is taken as 64 bits so that a large value is
// compared before any narrowing.
std::expected<void, CageFault> check_count(std::uint64_t count, std::uint32_t limit) {
  if (count > limit) return std::unexpected(CageFault{CageFaultKind::CountTooLarge, count, limit});
  return {};
}

std::expected<void, CageFault> check_primitive(const CagePrimitive& primitive) {
  // The variant holds one alternative, so at most one of the tests below fills this list; a
  // primitive that none of them names leaves it empty and passes.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counts;  // (count, limit)
  if (const auto* b = std::get_if<primitive::Box>(&primitive))
    for (std::uint32_t n : b->faces) counts.emplace_back(n, max_grid_faces);
  if (const auto* p = std::get_if<primitive::Plane>(&primitive))
    for (std::uint32_t n : p->faces) counts.emplace_back(n, max_grid_faces);
  if (const auto* c = std::get_if<primitive::Cylinder>(&primitive))
    counts = {{c->around, max_ring_faces}, {c->along, max_ring_faces}};
  if (const auto* s = std::get_if<primitive::Sphere>(&primitive))
    counts = {{s->around, max_ring_faces}, {s->rings, max_ring_faces}};
  if (const auto* t = std::get_if<primitive::Torus>(&primitive))
    counts = {{t->around, max_ring_faces}, {t->section, max_ring_faces}};
  if (const auto* q = std::get_if<primitive::Quadball>(&primitive)) counts = {{q->faces, max_quadball_faces}};
  // The first excess in list order is reported. Only upper limits are tested, so a count of 0
  // passes here.
  for (const auto& [n, limit] : counts)
    if (auto r = check_count(n, limit); !r) return r;
  return {};
}

}  // namespace vx::freeform
