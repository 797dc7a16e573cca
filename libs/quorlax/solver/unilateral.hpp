#pragma once
// The static solve entry: linear when no contact is unilateral, else an active-set iteration per load
// case that closes penetrating nodes and opens pulling ones; then the contact pressures.
#include <span>
#include <vector>

#include "quorlax/solver/contact.hpp"
#include "quorlax/solver/prepare.hpp"
#include "quorlax/solver/system.hpp"

namespace vx::quorlax {

std::expected<StaticSolution, SolverError> solve_static(std::span<const SolveBody> bodies,
                                                        std::span<const PrescribedValue> prescribed,
                                                        std::span<const NodeConstraint> constraints,
                                                        std::span<const PreparedContact> contacts,
                                                        std::span<const LoadCase> cases,
                                                        const StaticSolveOptions& options, const ProgressFn& progress);

// (K u) - load at the listed nodes, 0 elsewhere; one vector per mesh node.
std::expected<std::vector<Vec3>, SolverError> contact_node_forces(std::span<const SolveBody> bodies,
                                                                  std::span<const Vec3> displacements,
                                                                  std::span<const Vec3> loads,
                                                                  std::span<const std::uint32_t> nodes);

// Positive in compression.
double node_pressure(const ContactNode& node, std::span<const Vec3> forces);

double current_gap(const ContactNode& node, std::span<const Vec3> displacements);

}  // namespace vx::quorlax
