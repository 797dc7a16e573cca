#pragma once
// Restores a missing skin triangle whose three edges are mesh edges, by removing one after the other
// the mesh edges that pierce it: the tetrahedra around an edge are replaced by the triangulation of
// their ring that maximises the worst quality. Never inserts points.
#include <array>
#include <cstdint>
#include <vector>

#include "quorlax/mesher/delaunay.hpp"

namespace vx::quorlax {

struct RingPair {
  bool valid = false;
  std::array<std::uint32_t, 4> tet_a{};
  std::array<std::uint32_t, 4> tet_b{};
  double quality = 0;
};

// True when the triangle (mesh numbering) is a face of the mesh on return.
bool recover_face(DelaunayMesh& mesh, std::array<std::uint32_t, 3> triangle, const FaceKeySet& protect);
// True when the edge was removed; false leaves the mesh unchanged.
bool remove_edge(DelaunayMesh& mesh, std::uint32_t a, std::uint32_t b, const FaceKeySet& protect);
RingPair ring_pair(const std::vector<Point>& points, std::array<std::uint32_t, 3> t, std::uint32_t a, std::uint32_t b);
void retain_tets_with(std::vector<std::uint32_t>& tets, const DelaunayMesh& mesh, std::uint32_t v);

}  // namespace vx::quorlax
