#pragma once
// Selections derived from the cage's connectivity: connected bodies, inversions, open and non-manifold
// edges, one step of loop and ring growth, and the falloff region of a soft move.
#include <cstdint>
#include <span>
#include <vector>

#include "freeform/cage.hpp"

namespace vx::freeform {

struct FalloffVertex {
  std::uint32_t vertex = 0;
  std::uint32_t seed = 0;
  double distance = 0.0;
  bool operator==(const FalloffVertex&) const = default;
};

// Faces joined to the face through shared edges, ascending; empty for a face that does not exist.
std::vector<std::uint32_t> connected_cage_faces(const Cage& cage, std::uint32_t face);
std::vector<std::uint32_t> invert_vertex_selection(const Cage& cage, std::span<const std::uint32_t> vertices);
std::vector<EdgeKey> invert_edge_selection(const Cage& cage, std::span<const VertexPair> edges);
std::vector<std::uint32_t> invert_face_selection(const Cage& cage, std::span<const std::uint32_t> faces);
std::vector<EdgeKey> select_boundary_edges(const Cage& cage);
std::vector<EdgeKey> select_non_manifold_edges(const Cage& cage);
std::vector<EdgeKey> grow_edge_loops(const Cage& cage, std::span<const VertexPair> edges);
std::vector<EdgeKey> grow_edge_rings(const Cage& cage, std::span<const VertexPair> edges);
// Vertices strictly within `radius` along the cage edges of the nearest selected vertex, by vertex.
std::vector<FalloffVertex> falloff_vertices(const Cage& cage, std::span<const std::uint32_t> vertices, double radius);

}  // namespace vx::freeform
