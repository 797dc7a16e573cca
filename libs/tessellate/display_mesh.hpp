#pragma once
// Viewport meshes of kernel shapes: triangles, normals, sharp-edge lines and silhouette candidates,
// with the vertices, triangles, edges and silhouettes of each face kept together in face order.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_display.hpp"
#include "kernel/traits/curves.hpp"

namespace vx::tessellate {

using kernel::adapter::BindingError;
using kernel::traits::Point3;

struct DisplayMesh {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
  // Three per triangle, wound so that (p1 - p0) x (p2 - p0) points out of the face.
  std::vector<std::uint32_t> triangles;
  std::vector<std::uint32_t> triangle_faces;
  std::vector<std::array<std::uint32_t, 2>> edges;
  // (a, b, c, d): a side a-b shared by two triangles of a curved face, c opposite it in the triangle
  // where it runs a to b, d opposite it in the other.
  std::vector<std::array<std::uint32_t, 4>> silhouettes;
  std::vector<std::array<float, 4>> colors;  // empty, or one per vertex
  bool operator==(const DisplayMesh&) const = default;
};

// Finished meshes are never changed; threads hand them over by reference count.
using SharedDisplayMesh = std::shared_ptr<const DisplayMesh>;

struct Bounds {
  Point3 min;
  Point3 max;
  bool operator==(const Bounds&) const = default;
};

// A thousandth of the box diagonal, clamped to 0.001 .. 50; 0.01 without a usable box.
double display_deflection(const std::optional<Bounds>& bounds);

// The kernel's box of the shape (existing triangulations included); none when it fails or is empty.
std::optional<Bounds> shape_bounds(const kernel::adapter::ShapeHandle& shape);

// Adopts the kernel's lists; normals are rebuilt from the triangles unless there is exactly one per
// vertex.
DisplayMesh display_mesh_from_arrays(kernel::adapter::MeshArrays arrays);

// `deflection` absolute, in model units.
std::expected<DisplayMesh, BindingError> mesh_shape(const kernel::adapter::ShapeHandle& shape, double deflection);
std::expected<DisplayMesh, BindingError> mesh_shape_auto(const kernel::adapter::ShapeHandle& shape);

// Appends `other` in place, its face numbers shifted by `face_offset`.
void append_display_mesh(DisplayMesh& target, const DisplayMesh& other, std::uint32_t face_offset);

// `base` with `overlay` after it in neutral grey, the overlay's faces numbered after the base's: a part
// edited in place shown among the other components.
DisplayMesh merge_display_mesh(const DisplayMesh& base, const DisplayMesh& overlay);

// The area of each face, by face number; triangles naming vertices that do not exist are skipped.
// Summed in fixed blocks, so that the figures do not depend on the number of threads.
std::vector<float> face_areas(const DisplayMesh& mesh);

// Area-weighted normals of the complete triangles, (0, 0, 1) where none is found.
std::vector<std::array<float, 3>> rebuild_normals(const std::vector<std::array<float, 3>>& positions,
                                                  const std::vector<std::uint32_t>& triangles);

}  // namespace vx::tessellate
