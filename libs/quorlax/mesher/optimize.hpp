#pragma once
// Raises the quality of the worst tetrahedra of the volume mesh in passes: 2-to-3 face flips,
// removal of interior edges with up to seven tetrahedra around them (3-to-2 and 4-to-4 flips among
// them), removal of flat tetrahedra lying against the skin, and vertex smoothing that keeps skin
// vertices on their B-rep curve or face, interior vertices of bad tetrahedra also climbing the
// gradient of their worst quality. A change is kept only when it improves the worst quality it
// touches.
#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quorlax/mesher/volume.hpp"

namespace vx::quorlax {

struct OptimizerState {
  std::vector<std::array<std::uint32_t, 4>> tets;
  std::vector<std::uint8_t> alive;
  // The vertices' lists come from one arena, let go of at once: a quarter of a million small blocks
  // each allocated and freed on its own cost more than the passes' work on some meshes. Declared
  // first, so that it outlives the lists.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> list_arena = std::make_unique<std::pmr::monotonic_buffer_resource>();
  std::pmr::vector<std::pmr::vector<std::uint32_t>> vertex_tets{list_arena.get()};
  // One past the largest vertex of a skin triangle: a face with a vertex at or beyond it is not on the
  // skin, which most faces of the tetrahedra show without a look into the set.
  std::uint32_t skin_vertex_end = ~std::uint32_t{0};
  // The skin's triangles by their vertices, to their position in the skin's list: also the set that
  // tells a face on the skin.
  std::unordered_map<FaceKey, std::size_t, FaceKeyHash> skin_index;
  std::unordered_set<EdgeKey, EdgeKeyHash> curve_edge_set;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> curve_neighbours;
  std::vector<std::vector<std::uint32_t>> skin_neighbours;
  std::vector<PointKind> locations;
};

void optimize_mesh(VolumeMesh& mesh, const SkinProjector& geometry, int max_passes, const CancelFn& cancel);

// The acceptance test and the change: same volume, every new tetrahedron non-flat (re-oriented
// when negative), and a worst quality more than one per cent better.
bool try_replace_tets(OptimizerState& state, const std::vector<Point>& points, std::span<const std::uint32_t> old,
                      std::vector<std::array<std::uint32_t, 4>> fresh);
void remove_tet(OptimizerState& state, std::uint32_t slot);
// Splits the interior edge (a, b) at a new vertex placed by a climb from the edge's middle; kept
// when the worst of the new tetrahedra beats that of the old ones. Grows points and vertex lists.
bool split_edge(OptimizerState& state, std::vector<Point>& points, std::uint32_t a, std::uint32_t b);
std::array<std::uint32_t, 3> orient_skin_triangle(const std::vector<Point>& points, std::uint32_t a, std::uint32_t b,
                                                  std::uint32_t c, std::uint32_t toward);

}  // namespace vx::quorlax
