#pragma once
// The GPU-side lists of a display mesh before upload: triangle chunks bounded by a buffer size limit,
// the thick-line instances of the model edges and the silhouette-edge candidates with their two normals.
#include <array>
#include <cstdint>
#include <vector>

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::render_gl {

// The largest buffer made: 64 MiB.
inline constexpr std::uint64_t kBufferLimit = 64ull * 1024 * 1024;

struct MeshVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
  std::array<float, 4> color{};  // alpha 0: the base colour
};
static_assert(sizeof(MeshVertex) == 40);

struct MeshChunkData {
  std::vector<MeshVertex> vertices;
  std::vector<std::int32_t> faces;  // per vertex, -1 for none
  std::vector<std::uint32_t> indices;
  std::uint32_t first_index = 0;  // 3 x the mesh index of the chunk's first triangle
};

struct ThickSegment {
  std::array<float, 3> a{};
  std::array<float, 3> b{};
  std::array<float, 3> color{};
  float width = 2.0f;  // pixels; negative: the section plane never cuts it
};
static_assert(sizeof(ThickSegment) == 40);

struct SilhouetteEdge {
  std::array<float, 3> a{};
  std::array<float, 3> b{};
  std::array<float, 3> n1{};
  std::array<float, 3> n2{};
};
static_assert(sizeof(SilhouetteEdge) == 48);

// Consecutive triangles per chunk, at most max(limit / 40, 3) vertices and (limit / 12) x 3 indices
// each. A triangle naming a vertex that does not exist is kept as a degenerate one, so that the index
// positions of the selection ranges still match.
std::vector<MeshChunkData> build_mesh_chunks(const tessellate::DisplayMesh& mesh, std::uint64_t limit);
// One 2-pixel segment per edge whose two ends exist.
std::vector<ThickSegment> edge_instances(const tessellate::DisplayMesh& mesh, std::array<float, 3> color);
// The candidates whose vertices exist and whose two triangles are not degenerate.
std::vector<SilhouetteEdge> silhouette_instances(const tessellate::DisplayMesh& mesh);

// The 84 vertices (position, colour) of the 100 x 100 grid of lines 5 apart on z = 0.
std::vector<std::array<float, 6>> grid_vertices();
// The three axes, 18 long, 2 pixels wide and never cut.
std::vector<ThickSegment> axes_instances();

}  // namespace vx::render_gl
