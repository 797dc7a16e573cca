#include "quorlax/solver/unilateral.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <set>

#include "quorlax/solver/assembly.hpp"

namespace vx::quorlax {
namespace {

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

std::vector<std::uint32_t> slave_side_nodes(const std::vector<const ContactNode*>& nodes) {
  std::vector<std::uint32_t> out;
  for (const ContactNode* n : nodes)
    for (const NodeWeight& w : n->slave) out.push_back(w.node);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

double model_size(std::span<const SolveBody> bodies) {
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  bool any = false;
  for (const SolveBody& b : bodies)
    for (const Vec3& p : b.mesh->nodes) {
      any = true;
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    }
  double l = 0.0;
  if (any) l = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) + (hi[2] - lo[2]) * (hi[2] - lo[2]));
  return std::max(l, 1.0);
}

}  // namespace

double node_pressure(const ContactNode& node, std::span<const Vec3> forces) {
  if (!(node.area > 0.0)) return 0.0;
  double s = 0.0;
  for (const NodeWeight& w : node.slave) s += w.weight * dot(node.normal, forces[w.node]);
  return s / node.area;
}

double current_gap(const ContactNode& node, std::span<const Vec3> u) {
  double g = node.gap + dot(node.normal, u[node.node]);
  for (const NodeWeight& m : node.master) g -= m.weight * dot(node.normal, u[m.node]);
  return g;
}

std::expected<std::vector<Vec3>, SolverError> contact_node_forces(std::span<const SolveBody> bodies,
                                                                  std::span<const Vec3> displacements,
                                                                  std::span<const Vec3> loads,
                                                                  std::span<const std::uint32_t> nodes) {
  const SolverMesh mesh = build_solver_mesh(bodies);
  const std::vector<ElasticityMatrix> d = elasticity_matrices(bodies);
  const std::size_t n = mesh.node_count();
  std::vector<std::uint8_t> marked(n, 0);
  for (std::uint32_t v : nodes)
    if (v < n) marked[v] = 1;
  std::vector<std::uint64_t> elements;
  for (std::size_t e = 0; e < mesh.element_count(); ++e) {
    const std::uint32_t* en = mesh.element_nodes(e);
    for (std::size_t k = 0; k < mesh.element_size(e); ++k)
      if (marked[en[k]]) {
        elements.push_back(e);
        break;
      }
  }
  std::vector<double> u(3 * n, 0.0), ku(3 * n, 0.0);
  for (std::size_t i = 0; i < n && i < displacements.size(); ++i)
    for (int k = 0; k < 3; ++k) u[3 * i + k] = displacements[i][k];
  if (auto f = element_forces(mesh, d, std::nullopt, elements, u, ku); !f)
    return fail_degenerate(mesh, f.error().element);
  std::vector<Vec3> out(n, Vec3{});
  for (std::size_t i = 0; i < n; ++i) {
    if (!marked[i]) continue;
    for (int k = 0; k < 3; ++k) out[i][k] = ku[3 * i + k] - (i < loads.size() ? loads[i][k] : 0.0);
  }
  return out;
}

std::expected<StaticSolution, SolverError> solve_static(std::span<const SolveBody> bodies,
                                                        std::span<const PrescribedValue> prescribed,
                                                        std::span<const NodeConstraint> constraints,
                                                        std::span<const PreparedContact> contacts,
                                                        std::span<const LoadCase> cases,
                                                        const StaticSolveOptions& options, const ProgressFn& progress) {
  std::vector<const ContactNode*> u_nodes;
  for (const PreparedContact& c : contacts)
    if (c.kind == ContactType::Unilateral)
      for (const ContactNode& n : c.pairing.nodes) u_nodes.push_back(&n);
  StaticSolution solution;
  if (u_nodes.empty()) {
    auto s = solve_linear_static(bodies, prescribed, constraints, cases, options, progress);
    if (!s) return std::unexpected(s.error());
    solution = std::move(*s);
  } else {
    if (cases.empty()) return std::unexpected(SolverError{SolverError::NoElement{}});
    const double l = model_size(bodies);
    const std::vector<std::uint32_t> slaves = slave_side_nodes(u_nodes);
    bool first = true;
    for (const LoadCase& lc : cases) {
      double gmin = 1e300;
      for (const ContactNode* n : u_nodes) gmin = std::min(gmin, std::max(n->gap, 0.0));
      std::vector<std::uint8_t> closed(u_nodes.size());
      for (std::size_t i = 0; i < u_nodes.size(); ++i) closed[i] = std::max(u_nodes[i]->gap, 0.0) <= gmin + 1e-9 * l;
      std::set<std::vector<std::uint8_t>> tried;
      bool cycling = false;
      bool settled = false;
      for (std::uint64_t k = 1; k <= 60; ++k) {
        std::vector<NodeConstraint> cons(constraints.begin(), constraints.end());
        for (std::size_t i = 0; i < u_nodes.size(); ++i)
          if (closed[i]) cons.push_back(normal_constraint(*u_nodes[i], std::max(u_nodes[i]->gap, 0.0)));
        auto s = solve_linear_static(bodies, prescribed, cons, std::span(&lc, 1), options, progress);
        if (!s) {
          if (k > 1 && s.error().is<SolverError::Mechanism>())
            return std::unexpected(SolverError{SolverError::PartsSeparate{}});
          return std::unexpected(s.error());
        }
        const LoadCaseResult& r = s->cases[0];
        const double umax = r.max_displacement;
        auto f = contact_node_forces(bodies, r.displacements, lc.forces, slaves);
        if (!f) return std::unexpected(f.error());
        std::vector<double> p(u_nodes.size());
        double pmax = 0.0;
        for (std::size_t i = 0; i < u_nodes.size(); ++i) {
          p[i] = node_pressure(*u_nodes[i], *f);
          if (closed[i]) pmax = std::max(pmax, std::fabs(p[i]));
        }
        struct Change {
          std::size_t index;
          double score;
        };
        std::vector<Change> changes;
        for (std::size_t i = 0; i < u_nodes.size(); ++i) {
          if (closed[i]) {
            if (p[i] < -1e-6 * pmax) changes.push_back({i, -p[i] / std::max(pmax, 1e-300)});
          } else {
            const double g = current_gap(*u_nodes[i], r.displacements);
            if (g < -(1e-6 * umax + 1e-9 * l)) changes.push_back({i, -g / std::max(umax, 1e-300)});
          }
        }
        if (changes.empty()) {
          if (first) {
            solution = std::move(*s);
            solution.statistics.contact_iterations = k;
            first = false;
          } else {
            SolveStatistics& t = solution.statistics;
            const SolveStatistics& o = s->statistics;
            t.contact_iterations = std::max(t.contact_iterations, k);
            t.pcg_iterations += o.pcg_iterations;
            t.assembly_seconds += o.assembly_seconds;
            t.factor_seconds += o.factor_seconds;
            t.solve_seconds += o.solve_seconds;
            t.results_seconds += o.results_seconds;
            solution.cases.push_back(std::move(s->cases[0]));
          }
          settled = true;
          break;
        }
        if (!tried.insert(closed).second) cycling = true;
        if (!cycling) {
          for (const Change& c : changes) closed[c.index] = !closed[c.index];
        } else {
          std::size_t best = 0;
          for (std::size_t j = 1; j < changes.size(); ++j)
            if (std::strong_order(changes[j].score, changes[best].score) >= 0) best = j;
          closed[changes[best].index] = !closed[changes[best].index];
        }
      }
      if (!settled) return std::unexpected(SolverError{SolverError::UnilateralNotSettled{60}});
    }
  }
  std::vector<std::pair<const PreparedContact*, const ContactNode*>> all;
  std::vector<const ContactNode*> all_nodes;
  for (const PreparedContact& c : contacts)
    for (const ContactNode& n : c.pairing.nodes) {
      all.push_back({&c, &n});
      all_nodes.push_back(&n);
    }
  if (all.empty()) return solution;
  const std::vector<std::uint32_t> slaves = slave_side_nodes(all_nodes);
  for (LoadCaseResult& r : solution.cases) {
    auto f = contact_node_forces(bodies, r.displacements, r.loads, slaves);
    if (!f) return std::unexpected(f.error());
    r.contact_pressure.assign(r.displacements.size(), 0.0);
    for (const auto& [c, n] : all) {
      double p = node_pressure(*n, *f);
      if (c->kind == ContactType::Unilateral && current_gap(*n, r.displacements) > 1e-9 * r.max_displacement + 1e-12)
        p = 0.0;
      if (n->node < r.contact_pressure.size()) r.contact_pressure[n->node] = p;
    }
  }
  return solution;
}

}  // namespace vx::quorlax
