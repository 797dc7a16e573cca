/*
 * Turns the reduced solutions of a static solve into full per-case results. build_case_results
 * expands each solution to one value per displacement component, has element_results recover the
 * elements in parallel, averages to the nodes, then derives reactions, work and extremes. The
 * elements around held nodes are found once, before the loop, as they depend on the mesh and the
 * numbering but not on the load. The mechanism test comes last, over the finished cases.
 * nodal_result_field then reads one scalar per node out of a finished case.
 */
#include "quorlax/solver/results.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include "quorlax/solver/assembly.hpp"
#include "quorlax/solver/parallel.hpp"

namespace vx::quorlax {
namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

std::expected<std::vector<ElementRecovery>, FailedElement> element_results(const SolverMesh& mesh,
                                                                           std::span<const ElasticityMatrix> materials,
                                                                           std::span<const double> u) {
  const std::size_t n = mesh.element_count();
  std::vector<ElementRecovery> out(n);
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> which{0};
  // Each index writes its own slot of out, so the ranges need no lock. A range stops at its first
  // degenerate element while the others may run on; with several failures the reported element is
  // whichever was stored last, not necessarily the lowest.
  detail::parallel_ranges(n, [&](std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
      auto r = recover_element(mesh, materials, u, i);
      if (!r) {
        which.store(i);
        failed.store(true);
        return;
      }
      out[i] = std::move(*r);
    }
  }, 256);
  if (failed.load()) return std::unexpected(FailedElement{which.load()});
  return out;
}

// The list comes out ascending and without duplicates; build_case_results relies on that order to
// walk it with a single cursor.
std::vector<std::uint64_t> elements_with_prescribed(const SolverMesh& mesh, const DofMap& dofs) {
  std::vector<std::uint64_t> out;
  for (std::size_t e = 0; e < mesh.element_count(); ++e) {
    const std::uint32_t* nodes = mesh.element_nodes(e);
    bool any = false;
    for (std::size_t k = 0; k < mesh.element_size(e) && !any; ++k)
      for (int c = 0; c < 3; ++c)
        if (dofs.entries[3ull * nodes[k] + c].kind == DofKind::Prescribed) any = true;
    if (any) out.push_back(e);
  }
  return out;
}

// Integer division drops one or two trailing values that do not fill a triple.
std::vector<Vec3> nodal_triples(std::span<const double> v) {
  std::vector<Vec3> out(v.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
  return out;
}

std::expected<StaticSolution, SolverError> build_case_results(
    const SolverMesh& mesh, std::span<const ElasticityMatrix> materials, const DofMap& dofs,
    std::span<const std::uint8_t> node_used, std::span<const std::vector<double>> loads,
    std::span<const std::string> names, std::span<const std::vector<double>> solutions, SolveStatistics statistics,
    const ProgressFn& progress) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t n_nodes = mesh.node_count();
  // Nodes held through relations (normal supports, contacts): a slave component, or a free component
  // that a relation names. Their reactions are reported with the supports', so that the reactions
  // balance the applied loads.
  std::vector<std::uint8_t> tied(n_nodes, 0);
  {
    std::vector<std::uint8_t> master_eq(dofs.equation_count, 0);
    for (const Relation& rel : dofs.relations)
      for (const RelationTerm& t : rel.terms) master_eq[t.equation] = 1;
    // Entries come three per node, so entry 7 is component 1 of node 2. A free entry's index is
    // its equation number, which is what master_eq is indexed by.
    for (std::size_t d = 0; d < dofs.entries.size(); ++d) {
      const DofEntry& e = dofs.entries[d];
      if (e.kind == DofKind::Slave || (e.kind == DofKind::Free && master_eq[e.index])) tied[d / 3] = 1;
    }
  }
  // Reactions need the internal forces at held nodes only, so element_forces runs on the elements
  // that touch one. Every element around such a node must be in this list: ku is complete there,
  // but only partial at the other nodes, where it must not be read.
  std::vector<std::uint64_t> held;
  {
    const std::vector<std::uint64_t> prescribed = elements_with_prescribed(mesh, dofs);
    std::size_t next = 0;
    for (std::size_t e = 0; e < mesh.element_count(); ++e) {
      bool take = next < prescribed.size() && prescribed[next] == e;
      if (take) ++next;
      const std::uint32_t* nodes = mesh.element_nodes(e);
      for (std::size_t k = 0; k < mesh.element_size(e) && !take; ++k) take = tied[nodes[k]] != 0;
      if (take) held.push_back(e);
    }
  }
  const std::size_t n_dofs = 3 * n_nodes;
  StaticSolution sol;
  const std::size_t cases = solutions.size();
  for (std::size_t i = 0; i < cases; ++i) {
    if (progress && !progress(4, static_cast<float>(i) / static_cast<float>(cases)))
      return std::unexpected(SolverError{SolverError::Cancelled{}});
    std::vector<double> u(n_dofs);
    for (std::size_t d = 0; d < n_dofs; ++d) u[d] = dof_value(dofs, d, solutions[i]);
    auto recs = element_results(mesh, materials, u);
    if (!recs) return std::unexpected(degenerate_element_error(mesh, recs.error().element));
    NodalStressStrain nodal = average_to_nodes(mesh, *recs);
    // Volumes do not depend on the load, so the first case supplies them for the whole solution.
    if (sol.element_volumes.empty()) {
      sol.element_volumes.reserve(recs->size());
      for (const auto& r : *recs) sol.element_volumes.push_back(r.volume);
    }
    std::vector<double> ku(n_dofs, 0.0);
    if (auto f = element_forces(mesh, materials, std::nullopt, held, u, ku); !f)
      return std::unexpected(degenerate_element_error(mesh, f.error().element));
    std::vector<double> f(n_dofs, 0.0);
    const std::vector<double>& given = loads[i];
    // A load vector shorter than the mesh's components counts as zero past its end.
    for (std::size_t d = 0; d < n_dofs && d < given.size(); ++d) f[d] = given[d];
    LoadCaseResult r;
    double work = 0.0;
    for (std::size_t node = 0; node < n_nodes; ++node) {
      bool any = false;
      Vec3 force{};
      for (int c = 0; c < 3; ++c) {
        const std::size_t d = 3 * node + c;
        work += f[d] * u[d];
        r.applied_total[c] += f[d];
      }
      // Nodes not flagged as used get no reaction, though their loads are already in the applied
      // total.
      if (node >= node_used.size() || node_used[node] == 0) continue;
      for (int c = 0; c < 3; ++c) {
        const std::size_t d = 3 * node + c;
        // A tied node reports all three components, even the free ones, while a node with only z
        // prescribed gives {0, 0, R}.
        if (dofs.entries[d].kind != DofKind::Prescribed && !tied[node]) continue;
        // What the elements pull minus what the load already supplies is the force the support
        // must add. With ku = 30 and f = 10 the reaction is 20.
        const double reaction = ku[d] - f[d];
        r.reaction_total[c] += reaction;
        work += u[d] * reaction;
        force[c] = reaction;
        any = true;
      }
      if (any) r.reactions.push_back({static_cast<std::uint32_t>(node), force});
    }
    r.displacements = nodal_triples(u);
    r.von_mises = nodal_von_mises(nodal.stress);
    r.principal = nodal_principal_stresses(nodal.stress);
    r.energy_density = nodal_energy_density(nodal.stress, nodal.strain);
    r.element_energies.reserve(recs->size());
    r.element_stresses.reserve(recs->size());
    // The Gauss stresses are moved out, so this must stay after average_to_nodes, and recs is not
    // to be read for them again.
    for (auto& e : *recs) {
      r.element_energies.push_back(e.strain_energy);
      r.strain_energy += e.strain_energy;
      r.element_stresses.push_back(std::move(e.gauss_stresses));
    }
    // Half, because in a linear solve the forces grow in proportion to the displacements. Work
    // done at moved supports is included through the reactions.
    r.external_work = 0.5 * work;
    for (std::size_t node = 0; node < n_nodes; ++node) {
      const Vec3& d = r.displacements[node];
      const double m = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // The strict test keeps the lowest node number when several share the maximum.
      if (m > r.max_displacement) {
        r.max_displacement = m;
        r.max_displacement_node = static_cast<std::uint32_t>(node);
      }
      // Only used nodes compete for the highest von Mises stress, whereas the displacement maximum
      // looks at all of them.
      if (node < node_used.size() && node_used[node] != 0 && r.von_mises[node] > r.max_von_mises) {
        r.max_von_mises = r.von_mises[node];
        r.max_von_mises_node = static_cast<std::uint32_t>(node);
      }
    }
    // NaN displacements never pass the strict test; they are caught by the mechanism test below.
    for (std::size_t node = 0; node < n_nodes; ++node) {
      const Vec3& d = r.displacements[node];
      if (std::isnan(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])) r.max_displacement = std::numeric_limits<double>::quiet_NaN();
    }
    // These moves empty nodal, so the von Mises, principal and energy fields have to be computed
    // before them.
    r.stress = std::move(nodal.stress);
    r.strain = std::move(nodal.strain);
    r.name = i < names.size() ? names[i] : std::string();
    r.loads = nodal_triples(f);
    sol.cases.push_back(std::move(r));
  }
  statistics.results_seconds = seconds_since(start);
  double diagonal = std::numeric_limits<double>::infinity();
  if (n_nodes > 0) {
    Vec3 lo = mesh.nodes[0], hi = mesh.nodes[0];
    for (const Vec3& p : mesh.nodes)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                         (hi[2] - lo[2]) * (hi[2] - lo[2]));
  }
  // The floor keeps the limit above zero when all nodes coincide. For a 3 by 4 by 0 box the
  // diagonal is 5, so a displacement above 5000 is taken as a mechanism, as is NaN.
  diagonal = std::max(diagonal, 1e-9);
  for (const LoadCaseResult& r : sol.cases)
    if (std::isnan(r.max_displacement) || r.max_displacement > 1000.0 * diagonal)
      return std::unexpected(SolverError{SolverError::Mechanism{}});
  if (progress && !progress(4, 1.0f)) return std::unexpected(SolverError{SolverError::Cancelled{}});
  sol.body_node_offsets = mesh.body_node_offsets;
  sol.body_element_offsets = mesh.body_element_offsets;
  sol.statistics = std::move(statistics);
  return sol;
}

// The result has one value per node. offsets are the body node offsets (body count + 1 entries)
// and yield has one strength per body; only Safety reads these two.
std::vector<double> nodal_result_field(const LoadCaseResult& c, ResultQuantity quantity,
                                       std::span<const std::uint32_t> offsets, std::span<const double> yield) {
  std::vector<double> out;
  switch (quantity) {
    case ResultQuantity::Displacement:
    case ResultQuantity::DisplacementX:
    case ResultQuantity::DisplacementY:
    case ResultQuantity::DisplacementZ:
      out.reserve(c.displacements.size());
      for (const Vec3& d : c.displacements) {
        // The enum values 1 to 3 minus one give the component, so DisplacementY (2) reads d[1].
        if (quantity == ResultQuantity::Displacement)
          out.push_back(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        else
          out.push_back(d[static_cast<int>(quantity) - 1]);
      }
      break;
    case ResultQuantity::VonMises:
      out = c.von_mises;
      break;
    case ResultQuantity::EnergyDensity:
      out = c.energy_density;
      break;
    case ResultQuantity::MaxPrincipal:
    case ResultQuantity::MinPrincipal:
    case ResultQuantity::Tresca:
      out.reserve(c.principal.size());
      // Relies on the principal stresses being in descending order: {100, 20, -50} gives a maximum
      // of 100, a minimum of -50 and a Tresca stress of 150.
      for (const auto& p : c.principal)
        out.push_back(quantity == ResultQuantity::MaxPrincipal   ? p[0]
                      : quantity == ResultQuantity::MinPrincipal ? p[2]
                                                                 : p[0] - p[2]);
      break;
    case ResultQuantity::Safety: {
      // Nodes with almost no stress, or outside every body's range, keep an infinite factor.
      // Elsewhere a yield of 250 over a stress of 125 gives 2; a body without a listed yield gets
      // 0.
      out.assign(c.von_mises.size(), std::numeric_limits<double>::infinity());
      for (std::size_t b = 0; b + 1 < offsets.size(); ++b) {
        const double y = b < yield.size() ? yield[b] : 0.0;
        for (std::size_t k = offsets[b]; k < offsets[b + 1] && k < out.size(); ++k)
          if (c.von_mises[k] > 1e-12) out[k] = y / c.von_mises[k];
      }
      break;
    }
    case ResultQuantity::ContactPressure:
      // A case without contact pressures still yields one zero per node, so callers get a field of
      // the usual length.
      out = c.contact_pressure.empty() ? std::vector<double>(c.displacements.size(), 0.0) : c.contact_pressure;
      break;
  }
  return out;
}

}  // namespace vx::quorlax
