#pragma once
// Consistent nodal forces of one body's loads: tractions and pressures over B-rep faces, line loads
// over B-rep edges and self-weight over the whole body, integrated on the mesh's own (curved) shape.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/solver/types.hpp"

namespace vx::quorlax {

// One force (N) per node of the body, in local node order.
using NodeForces = std::vector<Vec3>;

double face_area(const FemMesh& mesh, std::span<const std::uint32_t> face_ids);
double edge_length(const FemMesh& mesh, std::span<const std::uint32_t> edge_ids);

NodeForces traction_nodal_forces(const FemMesh& mesh, std::span<const std::uint32_t> face_ids, const Vec3& t);
// A positive pressure pushes into the faces (against their outward surface vector).
NodeForces pressure_nodal_forces(const FemMesh& mesh, std::span<const std::uint32_t> face_ids, double p);
NodeForces line_load_nodal_forces(const FemMesh& mesh, std::span<const std::uint32_t> edge_ids, const Vec3& q);
// g: density times acceleration, N/mm^3.
NodeForces gravity_nodal_forces(const FemMesh& mesh, const Vec3& g);

struct SurfacePoint {
  std::array<double, 6> shape{};
  Vec3 s{};  // dX/dxi x dX/deta
};

SurfacePoint surface_point(std::span<const Vec3> nodes, bool quadratic, double xi, double eta);

std::vector<Vec3> node_points(const FemMesh& mesh, std::span<const std::uint32_t> nodes);

}  // namespace vx::quorlax
