#pragma once
// The merged mesh of a solve: every body's nodes and elements numbered one after the other.
#include <array>
#include <cstdint>
#include <vector>

#include "quorlax/solver/types.hpp"

namespace vx::quorlax {

struct SolverMesh {
  std::vector<Vec3> nodes;
  std::vector<std::uint32_t> connectivity;
  std::vector<std::uint64_t> element_offsets{0};  // element count + 1
  std::vector<std::uint32_t> element_body;
  std::vector<std::uint8_t> body_quadratic;
  std::vector<std::uint32_t> body_node_offsets{0};     // body count + 1
  std::vector<std::uint32_t> body_element_offsets{0};  // body count + 1

  std::size_t node_count() const { return nodes.size(); }
  std::size_t element_count() const { return element_body.size(); }
  bool element_quadratic(std::size_t e) const { return body_quadratic[element_body[e]] != 0; }
  std::size_t element_size(std::size_t e) const {
    return static_cast<std::size_t>(element_offsets[e + 1] - element_offsets[e]);
  }
  const std::uint32_t* element_nodes(std::size_t e) const { return connectivity.data() + element_offsets[e]; }
};

struct ElementCoords {
  std::array<Vec3, 10> points{};
  std::uint32_t count = 0;
};

ElementCoords element_node_coords(const SolverMesh& mesh, std::size_t e);

// One byte per node: 1 when some element lists it.
std::vector<std::uint8_t> node_used_flags(const SolverMesh& mesh);

// Appends one body given as its node positions and flat element node list (4 or 10 per element, local
// indices), as the merge of the bodies does.
void append_body(SolverMesh& mesh, const std::vector<Vec3>& nodes, const std::vector<std::uint32_t>& elements,
                 bool quadratic);

}  // namespace vx::quorlax
