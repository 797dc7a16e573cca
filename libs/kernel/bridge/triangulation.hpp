#pragma once
// Meshing a shape with the kernel's incremental mesher and copying the face triangulations into one
// application-side triangle mesh. Meshing stores the triangulations on the shape's faces, so every handle
// sharing that topology sees them.
#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "kernel/bridge/shape.hpp"

namespace vx::kernel::bridge {

// All lists grow face by face in face exploration order; the nodes of one face are one contiguous range.
struct ShapeMesh {
  std::vector<double> vertices;         // three per node, the face location applied
  std::vector<double> uvs;              // two per node, normalised per face to 0..1
  std::vector<double> normals;          // three per node, unit, negated on faces not oriented forward
  std::vector<std::uint64_t> indices;   // three per triangle, into the nodes
  std::vector<std::uint64_t> face_ids;  // one per triangle, the face's exploration index
};

struct MeshedShapeData;
struct MeshedShapeDeleter {
  void operator()(MeshedShapeData* data) const noexcept;
};
using MeshedShapeHandle = Owned<std::unique_ptr<MeshedShapeData, MeshedShapeDeleter>, bound::MeshedShape>;

// Linear deflection absolute, angular deflection 0.5, parallel meshing on. TriangulationFailed when the
// mesher does not finish.
std::expected<MeshedShapeHandle, BindingError> mesh_shape_kernel(const ShapeHandle& shape, double deflection);

// Consumes the meshed shape. UntriangulatedFace when a face has no triangulation.
std::expected<ShapeMesh, BindingError> shape_mesh_from(MeshedShapeHandle&& meshed);

}  // namespace vx::kernel::bridge
