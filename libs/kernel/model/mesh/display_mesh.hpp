#pragma once
// Display meshing: triangles, normals, drawn edges and adjacency of a kernel shape, face by face.
#include "kernel/model/base/model_common.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace vx::kernel::model {

// Flat buffers of one meshed shape; vertex indices address the whole vertex list.
struct MeshBuffers {
  std::vector<float> positions;             // x, y, z per vertex, model space
  std::vector<float> normals;               // x, y, z per vertex
  std::vector<std::int32_t> triangles;      // 3 vertex indices per triangle
  std::vector<std::int32_t> triangle_faces; // face number per triangle
  std::vector<std::int32_t> edge_segments;  // 2 vertex indices per segment of a drawn edge
  std::vector<std::int32_t> adjacency_quads;// edge ends, then the opposite vertex in each triangle
  std::vector<std::int32_t> face_counts;    // per face: vertices, triangles, segments, quads

  bool operator==(const MeshBuffers&) const = default;
};

using MeshBuffersPtr = std::unique_ptr<MeshBuffers>;

// Triangulations live on the kernel's faces, which shapes share. Display meshing holds this mutex
// exclusively for its whole run; code that reads stored triangulations of shared shapes on another
// thread takes it shared.
std::shared_mutex& triangulation_mutex();
// Takes triangulation_mutex() exclusively, as every writer of triangulations does, and counts the write
// in triangulation_epoch(): what was read from triangulations under the shared lock stays true while
// the count is unchanged.
std::unique_lock<std::shared_mutex> lock_triangulations_for_writing();
std::uint64_t triangulation_epoch();

// Meshes the shape for display with linear deflection `deflection` (model units), reusing faces whose
// stored triangulation is fine enough; face numbers count every face occurrence in explorer order.
// Always returns a record; its content is meaningless when `ok` is false.
MeshBuffersPtr triangulate_for_display(const Shape& shape, double deflection, bool& ok);

}  // namespace vx::kernel::model
