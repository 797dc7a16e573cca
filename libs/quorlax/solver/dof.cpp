/*
 * Sorts every degree of freedom into prescribed, slave or free, and writes each slave as a
 * constant plus a combination of free equations. number_dofs first records held values, then turns
 * each constraint into a raw relation for one component, numbers the free entries, and finally
 * resolves relations that refer to other slaves. The functions after it read the finished DofMap
 * to recover values, expansions, constants or equation numbers. A degree of freedom is 3 * node +
 * component throughout.
 */
#include "quorlax/solver/dof.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vx::quorlax {
namespace {

struct RawTerm {
  std::uint64_t dof;
  double coefficient;
};

struct RawRelation {
  std::vector<RawTerm> terms;
  double constant = 0.0;
};

// Zeroes rounding residue relative to the largest entry, so a component that should have cancelled
// is not picked as a slave and divided by: {1, 1e-12, 0} becomes {1, 0, 0}.
void clean_up(double (&a)[3]) {
  const double t = 1e-10 * std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2])});
  for (double& v : a)
    if (std::fabs(v) <= t) v = 0.0;
}

enum class State : std::uint8_t { Unvisited, InProgress, Done };

}  // namespace

std::expected<DofMap, DofCycle> number_dofs(std::span<const std::uint8_t> node_used, std::uint32_t node_count,
                                            std::span<const PrescribedValue> prescribed,
                                            std::span<const NodeConstraint> constraints) {
  const std::uint64_t dof_count = 3ull * node_count;
  DofMap map;
  std::vector<std::optional<double>> held(dof_count);
  for (const PrescribedValue& p : prescribed) {
    if (p.component > 2) continue;
    const std::uint64_t d = 3ull * p.node + p.component;
    if (d >= dof_count) continue;
    // A repeated prescription overwrites the earlier one, and only a real difference is counted as
    // a conflict.
    if (held[d] && std::fabs(*held[d] - p.value) > 1e-12 * (std::fabs(*held[d]) + 1.0)) ++map.conflicting_values;
    held[d] = p.value;
  }
  for (std::uint32_t n = 0; n < node_count; ++n) {
    // Nodes beyond the end of node_used count as unused. Holding them at zero, even over a
    // prescribed value, keeps them out of the equation system.
    if (n < node_used.size() && node_used[n] != 0) continue;
    for (int k = 0; k < 3; ++k) held[3ull * n + k] = 0.0;
    ++map.orphan_nodes;
  }

  // At most one relation per degree of freedom, giving it in terms of others that may be held or
  // slaves themselves.
  std::vector<std::optional<RawRelation>> raw(dof_count);
  for (const NodeConstraint& c : constraints) {
    const std::uint64_t base = 3ull * c.node;
    if (base + 2 >= dof_count) {
      ++map.skipped_constraints;
      continue;
    }
    std::vector<RawTerm> right;
    right.reserve(c.terms.size());
    for (const ConstraintTerm& t : c.terms) {
      if (t.component > 2) continue;
      const std::uint64_t d = 3ull * t.node + t.component;
      if (d < dof_count) right.push_back({d, t.coefficient});
    }
    double a[3] = {c.a_x, c.a_y, c.a_z};
    double r = c.rhs;
    clean_up(a);
    // Replaces components of this node that earlier constraints already eliminated. If x = 2 + y
    // is known and the new constraint is x + y = 5, then r becomes 3 and the y coefficient 2,
    // giving y = 1.5. Own-node terms go back into a, the others change sign and move to the right.
    for (int round = 0; round < 3; ++round) {
      int k = -1;
      for (int i = 0; i < 3; ++i) {
        if (a[i] != 0.0 && raw[base + i]) {
          k = i;
          break;
        }
      }
      if (k < 0) break;
      const double ak = a[k];
      a[k] = 0.0;
      const RawRelation& rel = *raw[base + k];
      r -= ak * rel.constant;
      for (const RawTerm& t : rel.terms) {
        if (t.dof >= base && t.dof < base + 3)
          a[t.dof - base] += ak * t.coefficient;
        else
          right.push_back({t.dof, -ak * t.coefficient});
      }
      clean_up(a);
    }
    int slave = -1;
    for (int i = 0; i < 3; ++i) {
      // A held or already eliminated component cannot become a slave. The largest remaining
      // coefficient is taken to keep the division well scaled, and ties go to the later axis. If
      // none is left, the constraint is counted as skipped.
      if (a[i] == 0.0 || held[base + i] || raw[base + i]) continue;
      if (slave < 0 || std::fabs(a[i]) >= std::fabs(a[slave])) slave = i;
    }
    if (slave < 0) {
      ++map.skipped_constraints;
      continue;
    }
    const double p = a[slave];
    RawRelation rel;
    rel.terms.reserve(right.size() + 2);
    for (const RawTerm& t : right) rel.terms.push_back({t.dof, t.coefficient / p});
    for (int i = 0; i < 3; ++i)
      if (i != slave && a[i] != 0.0) rel.terms.push_back({base + i, -a[i] / p});
    rel.constant = r / p;
    raw[base + slave] = std::move(rel);
  }

  map.entries.resize(dof_count);
  std::uint64_t counter = 0;
  // Free entries get consecutive equation numbers in ascending order. A slave's index stays 0
  // until the end, because its relation has no position yet.
  for (std::uint64_t d = 0; d < dof_count; ++d) {
    if (held[d])
      map.entries[d] = {DofKind::Prescribed, 0, *held[d]};
    else if (raw[d])
      map.entries[d] = {DofKind::Slave, 0, 0.0};
    else
      map.entries[d] = {DofKind::Free, counter++, 0.0};
  }
  map.equation_count = counter;

  // Depth-first resolution with an explicit stack; a frame re-examines a slave term until the slave
  // it names is done.
  std::vector<State> state(dof_count, State::Unvisited);
  // Position in map.relations of each finished slave, meaningful only once its state is Done.
  std::vector<std::uint64_t> resolved(dof_count, 0);
  struct Frame {
    std::uint64_t dof;
    std::size_t next = 0;
    std::vector<RelationTerm> terms;
    double constant = 0.0;
  };
  std::vector<Frame> stack;
  for (std::uint64_t start = 0; start < dof_count; ++start) {
    if (!raw[start] || state[start] != State::Unvisited) continue;
    state[start] = State::InProgress;
    stack.push_back({start, 0, {}, raw[start]->constant});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const RawRelation& rel = *raw[f.dof];
      // Terms are substituted one at a time: with a = 2b + 1 and b = 3c + 4, where c is free, a
      // ends as 6c + 9.
      if (f.next < rel.terms.size()) {
        const RawTerm& t = rel.terms[f.next];
        const DofEntry& e = map.entries[t.dof];
        if (e.kind == DofKind::Prescribed) {
          f.constant += t.coefficient * e.value;
          ++f.next;
        } else if (e.kind == DofKind::Free) {
          f.terms.push_back({e.index, t.coefficient});
          ++f.next;
        } else if (state[t.dof] == State::Done) {
          const Relation& sub = map.relations[resolved[t.dof]];
          for (const RelationTerm& s : sub.terms) f.terms.push_back({s.equation, t.coefficient * s.coefficient});
          f.constant += t.coefficient * sub.constant;
          ++f.next;
        } else if (state[t.dof] == State::InProgress) {
          // Meeting a slave that is still being resolved means it depends on itself. The error
          // carries the node it belongs to.
          return std::unexpected(DofCycle{static_cast<std::uint32_t>(t.dof / 3)});
        } else {
          state[t.dof] = State::InProgress;
          const double c0 = raw[t.dof]->constant;
          // The push may move the stack's storage and leave f dangling, so nothing may use f
          // between here and the next pass. f.next was not advanced, so the same term is looked up
          // again once this slave is done.
          stack.push_back({t.dof, 0, {}, c0});
        }
        continue;
      }
      std::vector<RelationTerm> terms = std::move(f.terms);
      // Sorting puts repeated equations side by side for merging, and stability keeps the order in
      // which equal ones are added. Each stored relation thus has ascending, unique equations and
      // no exact zeros.
      std::stable_sort(terms.begin(), terms.end(),
                       [](const RelationTerm& x, const RelationTerm& y) { return x.equation < y.equation; });
      std::vector<RelationTerm> merged;
      merged.reserve(terms.size());
      for (const RelationTerm& t : terms) {
        if (!merged.empty() && merged.back().equation == t.equation)
          merged.back().coefficient += t.coefficient;
        else
          merged.push_back(t);
      }
      std::erase_if(merged, [](const RelationTerm& t) { return t.coefficient == 0.0; });
      resolved[f.dof] = map.relations.size();
      state[f.dof] = State::Done;
      map.relations.push_back({std::move(merged), f.constant});
      stack.pop_back();
    }
  }
  // Only now can index point into map.relations, since relations are stored in the order they were
  // finished.
  for (std::uint64_t d = 0; d < dof_count; ++d)
    if (map.entries[d].kind == DofKind::Slave) map.entries[d].index = resolved[d];
  return map;
}

// Recovers the full value from a solution x that has one entry per free equation.
double dof_value(const DofMap& dofs, std::uint64_t dof, std::span<const double> x) {
  const DofEntry& e = dofs.entries[dof];
  switch (e.kind) {
    case DofKind::Free:
      return x[e.index];
    case DofKind::Prescribed:
      return e.value;
    case DofKind::Slave: {
      const Relation& r = dofs.relations[e.index];
      double s = 0.0;
      for (const RelationTerm& t : r.terms) s += t.coefficient * x[t.equation];
      return r.constant + s;
    }
  }
  return 0.0;
}

// Expresses any degree of freedom as terms plus a constant, so callers need not branch on its
// kind: a free one is its own equation with coefficient 1, a prescribed one has no terms.
DofExpansion dof_expansion(const DofMap& dofs, std::uint64_t dof) {
  const DofEntry& e = dofs.entries[dof];
  switch (e.kind) {
    case DofKind::Free:
      return DofExpansion(RelationTerm{e.index, 1.0});
    case DofKind::Prescribed:
      return DofExpansion(std::span<const RelationTerm>{}, e.value);
    case DofKind::Slave: {
      const Relation& r = dofs.relations[e.index];
      return DofExpansion(r.terms, r.constant);
    }
  }
  return DofExpansion(std::span<const RelationTerm>{}, 0.0);
}

// Gives the part of each value that does not depend on the solution, for the half-open range from
// first to end.
std::vector<double> dof_constants(const DofMap& dofs, std::uint64_t first, std::uint64_t end) {
  std::vector<double> out;
  // The comparison avoids unsigned wrap-around when end is not above first; the result is then
  // empty.
  out.reserve(end > first ? end - first : 0);
  for (std::uint64_t d = first; d < end; ++d) {
    const DofEntry& e = dofs.entries[d];
    if (e.kind == DofKind::Prescribed)
      out.push_back(e.value);
    else if (e.kind == DofKind::Slave)
      out.push_back(dofs.relations[e.index].constant);
    else
      out.push_back(0.0);
  }
  return out;
}

// Prescribed and slave components are left out, so a node yields between zero and three equations
// and positions in the result do not map back to components.
std::vector<std::uint64_t> node_free_equations(const DofMap& dofs, std::span<const std::uint32_t> nodes) {
  std::vector<std::uint64_t> out;
  out.reserve(nodes.size() * 3);
  for (std::uint32_t n : nodes) {
    for (int k = 0; k < 3; ++k) {
      const DofEntry& e = dofs.entries[3ull * n + k];
      if (e.kind == DofKind::Free) out.push_back(e.index);
    }
  }
  return out;
}

}  // namespace vx::quorlax
