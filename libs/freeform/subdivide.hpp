#pragma once
// Catmull-Clark subdivision of a cage with sharp creases, open boundaries and fixed corners: the refined
// mesh moved onto its limit surface, one regular grid of limit points per patch, and the limit position
// of every cage vertex.
#include <array>
#include <cstdint>
#include <vector>

#include "freeform/cage.hpp"
#include "freeform/limits.hpp"

namespace vx::freeform {

// Levels of a Form feature's body (1..4) and of the Form workspace display (1..3) from its smoothness.
std::uint32_t body_subdivision_levels(std::uint32_t smoothness);
std::uint32_t display_subdivision_levels(std::uint32_t smoothness);

// Working state of one refinement. Faces are stored as one list of vertex indices with the start of
// each face (face f runs from face_start[f] to face_start[f + 1]).
struct SubdivisionMesh {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> face_start{0};
  std::vector<std::uint32_t> face_vertices;
  std::vector<EdgeKey> creases;        // sorted, no repeats
  std::vector<std::uint32_t> corners;  // sorted, no repeats: vertices that keep their position

  std::size_t face_count() const { return face_start.size() - 1; }
};

struct ParentRecord {
  std::uint64_t face = 0;
  std::uint64_t corner = 0;
  bool operator==(const ParentRecord&) const = default;
};

struct RefinedMesh {
  SubdivisionMesh mesh;
  std::vector<ParentRecord> parents;  // one per new face
};

using GridCorner = std::array<std::uint32_t, 2>;  // (u, v)

struct SmoothMesh {
  std::vector<Vec3> positions;
  std::vector<std::array<std::uint32_t, 4>> quads;
  std::vector<std::uint32_t> face_source;
  std::vector<std::uint32_t> patch;
  std::vector<std::array<GridCorner, 4>> patch_corners;
  std::vector<EdgeKey> creases;  // sorted, no repeats
  std::uint64_t patch_count = 0;
  std::uint32_t resolution = 0;
};

struct PatchGrid {
  std::vector<Vec3> points;  // row by row: (u, v) at v * columns + u
  std::uint64_t rows = 0;
  std::uint64_t columns = 0;
  bool operator==(const PatchGrid&) const = default;
};

// Vertices that never move: one face and several boundary edges, or more than two boundary plus
// stored-crease edges.
std::vector<std::uint32_t> cage_corner_vertices(const Cage& cage, const CageTopology& topology);
constexpr bool is_sharp_edge(std::size_t face_entries, bool creased) { return face_entries != 2 || creased; }
// The cage's vertices, faces, creases as stored and corner vertices.
SubdivisionMesh subdivision_mesh_of(const Cage& cage);
RefinedMesh subdivision_step(const SubdivisionMesh& mesh);
std::vector<Vec3> limit_positions(const SubdivisionMesh& mesh);

// Levels are raised to 1 and cut down to max_subdivision_levels (limits.hpp): a level read from a damaged
// document cannot ask for an unbounded refinement.
SmoothMesh subdivide_cage(const Cage& cage, std::uint32_t levels);
std::vector<Vec3> subdivide_cage_once(const Cage& cage);
std::vector<PatchGrid> subdivided_surface_points(const SmoothMesh& smooth);

}  // namespace vx::freeform
