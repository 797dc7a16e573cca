#pragma once
// Walks of a cage's connectivity: growing and shrinking face and vertex selections, and the edge loop
// and edge ring through an edge. Each query builds the topology of the cage as it is.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "freeform/cage.hpp"

namespace vx::freeform {

struct EdgeRingStep {
  enum class Kind : std::uint8_t { Start, Across };
  Kind kind = Kind::Start;
  std::uint32_t face = 0;  // 0 for Start
  VertexPair entry{};
  VertexPair exit{};
  bool operator==(const EdgeRingStep&) const = default;
};

std::vector<std::uint32_t> grow_face_selection(const Cage& cage, std::span<const std::uint32_t> faces);
std::vector<std::uint32_t> shrink_face_selection(const Cage& cage, std::span<const std::uint32_t> faces);
std::vector<std::uint32_t> grow_vertex_selection(const Cage& cage, std::span<const std::uint32_t> vertices);
// The given edge, then the loop beyond b, then beyond a; empty when ab is no edge.
std::vector<EdgeKey> edge_loop_edges(const Cage& cage, std::uint32_t a, std::uint32_t b);
std::vector<EdgeRingStep> walk_edge_ring(const Cage& cage, std::uint32_t a, std::uint32_t b);
// The distinct edges of the ring, sorted.
std::vector<EdgeKey> edge_ring_edges(const Cage& cage, std::uint32_t a, std::uint32_t b);

// One loop step standing at t having come from u: the edge of t's four that shares no face with (u, t).
std::optional<std::size_t> edge_loop_step(const CageTopology& topology, std::uint32_t u, std::uint32_t t);

}  // namespace vx::freeform
