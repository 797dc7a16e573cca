#pragma once
// Display meshes and mesh refiners on the application side: meshing a shape, building refiners from a
// shape or from other refiners, refining through them, and copying the unit's mesh lists out.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/bridge/binding_error.hpp"
#include "kernel/bridge/owned.hpp"
#include "kernel/bridge/shape.hpp"
#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/mesh/mesh_refiner.hpp"

namespace vx::kernel::adapter {

using kernel::bridge::BindingError;

namespace bound {
struct VextrelRefiner { static constexpr std::string_view value = "VextrelRefiner"; };
struct MeshRecord { static constexpr std::string_view value = "MeshRecord"; };
}  // namespace bound

// Only refiners whose building succeeded are ever handed out.
using RefinerHandle = kernel::bridge::Owned<kernel::model::Refiner, bound::VextrelRefiner>;
using MeshRecordHandle = kernel::bridge::Owned<kernel::model::MeshBuffersPtr, bound::MeshRecord>;

struct MeshArrays {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;  // empty when the mesh carries none
  std::vector<std::uint32_t> triangles;       // three node indices per triangle
  std::vector<std::uint32_t> triangle_faces;  // one face number per triangle
  std::vector<std::array<std::uint32_t, 2>> pairs;
  std::vector<std::array<std::uint32_t, 4>> quads;
  bool operator==(const MeshArrays&) const = default;
};

struct RefinedArrays {
  MeshArrays mesh;
  std::vector<std::array<std::uint32_t, 4>> face_records;
  bool operator==(const RefinedArrays&) const = default;
};

// The six main lists grouped; trailing remainders of a group are dropped.
MeshArrays mesh_arrays(const kernel::model::MeshBuffers& record);

std::expected<RefinerHandle, BindingError> new_refiner(const kernel::bridge::ShapeHandle& shape);
// The first `count` faces of `refiner`, then every face of `second` when it is given and full.
std::expected<RefinerHandle, BindingError> new_refiner_with(const RefinerHandle& refiner, std::uint64_t count,
                                                            const RefinerHandle* second);

std::expected<MeshArrays, BindingError> shape_mesh_arrays(const kernel::bridge::ShapeHandle& shape,
                                                          double deflection);
// `faces`: the refiner's face numbers to mesh; `deflection` in model units, `angle` in radians.
std::expected<RefinedArrays, BindingError> refine_mesh(const RefinerHandle& refiner,
                                                       std::span<const std::int32_t> faces, double deflection,
                                                       double angle);

// The number of faces the refiner numbers; 0 for an empty handle.
std::uint64_t refiner_face_count(const RefinerHandle& refiner);

// The discrete B-rep stream of a meshed copy of the shape (layout in kernel/model/mesh/discrete_brep.hpp);
// `deflection` in model units, `angle` in radians.
std::expected<std::vector<double>, BindingError> discretise_shape(const kernel::bridge::ShapeHandle& shape,
                                                                  double deflection, double angle);

void delete_refiner(RefinerHandle& refiner);
void delete_mesh_record(MeshRecordHandle& record);

}  // namespace vx::kernel::adapter
