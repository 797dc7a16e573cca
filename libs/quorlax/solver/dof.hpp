#pragma once
// Degree-of-freedom numbering: every node component becomes a free equation, a prescribed value or a
// slave relation over free equations. DOF 3n + k is component k of node n.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "quorlax/solver/types.hpp"

namespace vx::quorlax {

enum class DofKind : std::uint8_t { Free = 0, Prescribed = 1, Slave = 2 };

struct DofEntry {
  DofKind kind = DofKind::Free;
  std::uint64_t index = 0;  // equation (Free) or relation (Slave)
  double value = 0.0;       // Prescribed
  bool operator==(const DofEntry&) const = default;
};

struct RelationTerm {
  std::uint64_t equation = 0;
  double coefficient = 0.0;
  bool operator==(const RelationTerm&) const = default;
};

// Slave displacement = constant + sum of coefficient * x[equation]; terms sorted, distinct, non-zero.
struct Relation {
  std::vector<RelationTerm> terms;
  double constant = 0.0;
  bool operator==(const Relation&) const = default;
};

struct DofMap {
  std::vector<DofEntry> entries;
  std::vector<Relation> relations;
  std::uint64_t equation_count = 0;
  std::uint64_t orphan_nodes = 0;
  std::uint64_t conflicting_values = 0;
  std::uint64_t skipped_constraints = 0;
};

// The slave dependencies form a cycle; node of the DOF where it closed.
struct DofCycle {
  std::uint32_t node = 0;
};

std::expected<DofMap, DofCycle> number_dofs(std::span<const std::uint8_t> node_used, std::uint32_t node_count,
                                            std::span<const PrescribedValue> prescribed,
                                            std::span<const NodeConstraint> constraints);

double dof_value(const DofMap& dofs, std::uint64_t dof, std::span<const double> x);

// A DOF as terms plus a constant; a slave's terms are read in place.
class DofExpansion {
 public:
  DofExpansion() = default;
  DofExpansion(std::span<const RelationTerm> terms, double constant) : borrowed_(terms), constant_(constant) {}
  DofExpansion(RelationTerm single) : own_(single), single_(true) {}
  std::span<const RelationTerm> terms() const { return single_ ? std::span<const RelationTerm>(&own_, 1) : borrowed_; }
  double constant() const { return constant_; }

 private:
  std::span<const RelationTerm> borrowed_;
  RelationTerm own_{};
  double constant_ = 0.0;
  bool single_ = false;
};

DofExpansion dof_expansion(const DofMap& dofs, std::uint64_t dof);

// Constant part of each DOF of [first, end).
std::vector<double> dof_constants(const DofMap& dofs, std::uint64_t first, std::uint64_t end);

// For each listed node and its components x, y, z, the free equations.
std::vector<std::uint64_t> node_free_equations(const DofMap& dofs, std::span<const std::uint32_t> nodes);

}  // namespace vx::quorlax
