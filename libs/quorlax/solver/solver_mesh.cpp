/*
 * Builds the merged mesh body by body and answers small questions about it. append_body keeps all
 * offset arrays in step, and the two readers depend on that.
 */
#include "quorlax/solver/solver_mesh.hpp"

namespace vx::quorlax {

ElementCoords element_node_coords(const SolverMesh& mesh, std::size_t e) {
  ElementCoords c;
  const std::size_t n = mesh.element_size(e);
  const std::uint32_t* nodes = mesh.element_nodes(e);
  c.count = static_cast<std::uint32_t>(n);
  // points has room for ten nodes, so the copy stops there.
  for (std::size_t k = 0; k < n && k < 10; ++k) c.points[k] = mesh.nodes[nodes[k]];
  return c;
}

std::vector<std::uint8_t> node_used_flags(const SolverMesh& mesh) {
  std::vector<std::uint8_t> used(mesh.nodes.size(), 0);
  for (std::uint32_t n : mesh.connectivity)
    if (n < used.size()) used[n] = 1;
  return used;
}

void append_body(SolverMesh& mesh, const std::vector<Vec3>& nodes, const std::vector<std::uint32_t>& elements,
                 bool quadratic) {
  const std::size_t k = quadratic ? 10 : 4;
  // Both numbers must be read before the arrays grow. With 5 nodes present, local element {0, 1,
  // 2, 3} becomes {5, 6, 7, 8}.
  const auto offset = static_cast<std::uint32_t>(mesh.nodes.size());
  const auto body = static_cast<std::uint32_t>(mesh.body_quadratic.size());
  mesh.nodes.insert(mesh.nodes.end(), nodes.begin(), nodes.end());
  // Trailing indices that do not fill an element are dropped.
  const std::size_t count = elements.size() / k;
  for (std::size_t i = 0; i < count * k; ++i) mesh.connectivity.push_back(elements[i] + offset);
  for (std::size_t e = 0; e < count; ++e) {
    mesh.element_offsets.push_back(mesh.element_offsets.back() + k);
    mesh.element_body.push_back(body);
  }
  mesh.body_quadratic.push_back(quadratic ? 1 : 0);
  mesh.body_node_offsets.push_back(static_cast<std::uint32_t>(mesh.nodes.size()));
  mesh.body_element_offsets.push_back(static_cast<std::uint32_t>(mesh.element_body.size()));
}

}  // namespace vx::quorlax
