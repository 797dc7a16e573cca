#pragma once
// The Form cage and its topology: the adjacency of faces, edges and vertices derived from the cage on
// demand (never stored, so never stale), and the basic geometric and structural queries on it.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc-model/edits/cage_symmetry.hpp"
#include "doc-model/records/form_records.hpp"

namespace vx::freeform {

using doc::Cage;
using doc::Symmetry;
using doc::Vec3;
namespace symmetry = doc::symmetry;

using VertexPair = std::pair<std::uint32_t, std::uint32_t>;

// An unordered cage edge, lo <= hi; sorted lists are lexicographic.
struct EdgeKey {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  static constexpr EdgeKey of(std::uint32_t a, std::uint32_t b) { return a < b ? EdgeKey{a, b} : EdgeKey{b, a}; }
  constexpr std::uint64_t packed() const { return (std::uint64_t{lo} << 32) | hi; }
  auto operator<=>(const EdgeKey&) const = default;
};

struct EdgeKeyHash {
  std::size_t operator()(const EdgeKey& k) const noexcept {
    std::uint64_t x = k.packed() * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x ^ (x >> 29));
  }
};

struct CageTopology {
  std::vector<EdgeKey> edges;                            // in order of first appearance
  std::vector<std::vector<std::uint32_t>> edge_faces;    // per edge, ascending, one per occurrence
  std::vector<std::vector<std::uint32_t>> vertex_faces;  // per vertex, one per corner occurrence
  std::vector<std::vector<std::uint64_t>> vertex_edges;  // per vertex, in order of edge creation
  std::unordered_map<EdgeKey, std::size_t, EdgeKeyHash> edge_index;

  std::optional<std::size_t> find_edge(std::uint32_t a, std::uint32_t b) const {
    const auto it = edge_index.find(EdgeKey::of(a, b));
    if (it == edge_index.end()) return std::nullopt;
    return it->second;
  }
  // The other end of edge e seen from v (v itself for an edge from v to v).
  std::uint32_t far_end(std::size_t e, std::uint32_t v) const { return edges[e].lo == v ? edges[e].hi : edges[e].lo; }
};

struct VertexChain {
  std::vector<std::uint32_t> vertices;
  bool closed = false;
  bool operator==(const VertexChain&) const = default;
};

CageTopology build_cage_topology(const Cage& cage);

// Newell normal of the face's loop; none for an empty or degenerate face.
std::optional<Vec3> cage_face_normal(const Cage& cage, std::size_t face);
// Sum of the unit normals of each vertex's face corners, normalised; zero where undefined.
std::vector<Vec3> cage_vertex_normals(const Cage& cage, const CageTopology& topology);
// Reverses every loop when the face normals point into the body on the whole.
void orient_cage_outward(Cage& cage);
// At least one face and every edge shared by exactly two face corners.
bool cage_is_closed(const Cage& cage);
// The boundary edge ab as its one face's loop runs it; none for an interior or missing edge.
std::optional<VertexPair> boundary_edge_direction(const Cage& cage, const CageTopology& topology, std::uint32_t a,
                                                  std::uint32_t b);
// The chain through the start vertex of a set of edges (the smallest vertex with one neighbour).
VertexChain chain_edges(std::span<const VertexPair> pairs);
// Adds the other cage's vertices, faces, creases and frozen vertices; symmetry and isolated stay ours.
void append_cage(Cage& cage, const Cage& other);
// Drops the vertices no face uses and renumbers; creases kept only while their edge exists.
void compact_cage(Cage& cage);
Cage cage_from_polygon(std::span<const Vec3> points);

// Pairing and plane tolerances, where the symmetry pairing is: one rule for the pairing and the edits.
using doc::bounding_diagonal;
using doc::geometric_tolerance;
using doc::pair_tolerance;

}  // namespace vx::freeform
