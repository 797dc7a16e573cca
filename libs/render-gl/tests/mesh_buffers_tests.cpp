#include "render-gl/mesh_buffers.hpp"

#include <gtest/gtest.h>

#include <set>

#include "tessellate/display_mesh.hpp"

namespace vx::render_gl {
namespace {

// A strip of `n` triangles over n + 2 vertices, plus `tail` loose indices.
tessellate::DisplayMesh strip(std::uint32_t n, std::size_t tail = 0) {
  tessellate::DisplayMesh m;
  for (std::uint32_t i = 0; i < n + 2; ++i) m.positions.push_back({float(i), float(i % 2), 0});
  for (std::uint32_t t = 0; t < n; ++t) {
    m.triangles.insert(m.triangles.end(), {t, t + 1, t + 2});
    m.triangle_faces.push_back(t / 2);
  }
  for (std::size_t i = 0; i < tail; ++i) m.triangles.push_back(0);
  return m;
}

TEST(MeshBuffers, ASmallMeshIsOneChunkWithDefaultsForMissingLists) {
  tessellate::DisplayMesh m = strip(4, 2);
  m.normals.resize(2, {1, 0, 0});
  m.triangle_faces.resize(3);
  const auto chunks = build_mesh_chunks(m, kBufferLimit);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].first_index, 0u);
  EXPECT_EQ(chunks[0].indices.size(), 12u);  // the loose tail is ignored
  EXPECT_EQ(chunks[0].vertices.size(), 6u);
  EXPECT_EQ(chunks[0].vertices[0].normal, (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(chunks[0].vertices[5].normal, (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(chunks[0].vertices[3].color[3], 0.0f);
  EXPECT_EQ(chunks[0].faces.back(), -1);  // the fourth triangle has no face id
}

TEST(MeshBuffers, ATinyLimitGivesThreeVertexChunksThatDrawEveryTriangleOnce) {
  const tessellate::DisplayMesh m = strip(7);
  const auto chunks = build_mesh_chunks(m, 120);
  std::size_t drawn = 0;
  for (const auto& c : chunks) {
    EXPECT_LE(c.vertices.size(), 3u);
    EXPECT_EQ(c.first_index % 3, 0u);
    for (std::size_t i = 0; i < c.indices.size(); ++i) {
      // The chunk's vertex at each index is the mesh's vertex at that global index position.
      const std::uint32_t mesh_vertex = m.triangles[c.first_index + i];
      EXPECT_EQ(c.vertices[c.indices[i]].position, m.positions[mesh_vertex]);
    }
    drawn += c.indices.size() / 3;
  }
  EXPECT_EQ(drawn, 7u);
  EXPECT_EQ(chunks.size(), 7u);
}

TEST(MeshBuffers, TrianglesEdgesAndSilhouettesPastThePositionsAreSkipped) {
  tessellate::DisplayMesh m = strip(2);
  m.triangles[3] = 100;  // the second triangle names a vertex that does not exist
  const auto chunks = build_mesh_chunks(m, kBufferLimit);
  ASSERT_EQ(chunks.size(), 1u);
  ASSERT_EQ(chunks[0].indices.size(), 6u);  // still three index positions, drawn as nothing
  EXPECT_EQ(chunks[0].indices[3], chunks[0].indices[4]);
  EXPECT_EQ(chunks[0].indices[4], chunks[0].indices[5]);

  m.edges = {{0, 1}, {1, 77}};
  const auto edges = edge_instances(m, {0.1f, 0.2f, 0.3f});
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].width, 2.0f);
  EXPECT_EQ(edges[0].color[2], 0.3f);

  tessellate::DisplayMesh s;
  s.positions = {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -1, 0.5f}, {2, 0, 0}};
  s.silhouettes = {{0, 1, 2, 3}, {0, 1, 2, 4}, {0, 1, 2, 99}};  // the second's neighbour is flat
  const auto sil = silhouette_instances(s);
  ASSERT_EQ(sil.size(), 1u);
  EXPECT_EQ(sil[0].n1, (std::array<float, 3>{0, 0, 1}));
}

TEST(MeshBuffers, GridAndAxes) {
  const auto grid = grid_vertices();
  ASSERT_EQ(grid.size(), 84u);
  std::set<float> xs;
  for (const auto& v : grid) xs.insert(v[0]);
  EXPECT_EQ(*xs.begin(), -50.0f);
  EXPECT_EQ(*xs.rbegin(), 50.0f);
  const auto axes = axes_instances();
  ASSERT_EQ(axes.size(), 3u);
  EXPECT_EQ(axes[2].b, (std::array<float, 3>{0, 0, 18}));
  EXPECT_LT(axes[0].width, 0.0f);
}

}  // namespace
}  // namespace vx::render_gl
