#pragma once
// Records shared by the solver's stages: held displacement components and linear node constraints.
#include <array>
#include <cstdint>
#include <vector>

namespace vx::quorlax {

using Vec3 = std::array<double, 3>;

// All bits set: no node.
inline constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

// One held displacement component (mm); component 0 x, 1 y, 2 z.
struct PrescribedValue {
  double value = 0.0;
  std::uint32_t node = 0;
  std::uint8_t component = 0;
  bool operator==(const PrescribedValue&) const = default;
};

struct ConstraintTerm {
  std::uint32_t node = 0;
  std::uint8_t component = 0;
  double coefficient = 0.0;
  bool operator==(const ConstraintTerm&) const = default;
};

// a_x u_x(node) + a_y u_y(node) + a_z u_z(node) = rhs + sum of coefficient * u(term node, term component).
struct NodeConstraint {
  std::vector<ConstraintTerm> terms;
  double a_x = 0.0;
  double a_y = 0.0;
  double a_z = 0.0;
  double rhs = 0.0;
  std::uint32_t node = 0;
  bool operator==(const NodeConstraint&) const = default;
};

}  // namespace vx::quorlax
