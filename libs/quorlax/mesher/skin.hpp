#pragma once
// The welded skin of a solid: the kernel meshes each face on its own, so the points along a shared
// edge occur once per face. Only points on face edges are welded; interior points are kept as they
// are, so two faces that touch only inside stay apart.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"
#include "tessellate/discrete_brep.hpp"

namespace vx::quorlax {

struct Skin {
  std::vector<Point> points;
  std::vector<std::array<std::uint32_t, 3>> triangles;  // solid behind them
  std::vector<std::uint32_t> triangle_faces;            // B-rep face of each triangle
  // One entry per B-rep edge: its points in order; empty for a degenerated, one-point or unused edge.
  std::vector<std::vector<std::uint32_t>> edges;
  std::vector<std::uint32_t> corners;  // B-rep vertex points, ascending
  std::vector<double> curvature;       // one per point, or empty when a face came without values
  std::size_t face_count = 0;
  bool operator==(const Skin&) const = default;
};

// Reads per face only its nodes, triangles, edge polylines and curvatures. Never fails.
Skin build_skin(std::span<const tessellate::DiscreteFace> faces, std::span<const bool> degenerated,
                std::size_t edge_count);

// Directed edges not matched by exactly one opposite edge; 0 for a closed, manifold and consistently
// oriented surface.
std::size_t skin_open_edge_count(std::span<const std::array<std::uint32_t, 3>> triangles);

}  // namespace vx::quorlax
