/*
 * Prepares a structure once and solves it repeatedly for changing element factors.
 * build_structure_merged does what does not depend on the factors: materials, numbering, matrix
 * pattern, choice of method, load vectors. solve_with_factors then assembles, solves directly or
 * by PCG, and expands the result to every displacement component. Between calls the Structure
 * keeps the element stiffnesses, the symbolic analysis, the last factor and the last solutions, so
 * a later call starts from them. element_compliance, element_volume and element_centroid give
 * per-element values on the same mesh.
 */
#include "quorlax/solver/structure.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include "quorlax/solver/multilevel.hpp"
#include "quorlax/solver/parallel.hpp"

namespace vx::quorlax {
namespace {

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The most the kept element stiffnesses may take (about 24,000 ten-node elements): beyond it the PCG's
// iterations outweigh the assembly by far, and the memory is the solve's.
constexpr std::uint64_t kScatterBudget = std::uint64_t{256} << 20;

// Solves the cases one after the other with one matrix and one hierarchy. s.method stays as chosen
// even when the graphics card is given up; only the statistics record the fallback, so the next
// call tries the card again.
std::expected<std::vector<std::vector<double>>, SolverError> pcg_solve_cases(Structure& s, const SparseMatrix& k,
                                                                             const std::vector<std::vector<double>>& rhs,
                                                                             Clock::time_point start,
                                                                             const ProgressFn& progress) {
  SolveStatistics& st = s.statistics;
  const CsrMatrix a = full_symmetric_matrix(k);
  const PcgHierarchy h = build_pcg_hierarchy(s.mesh, s.dofs, a);
  st.coarse_size = h.coarse_size();
  st.method = s.method;
  std::unique_ptr<Preconditioner> gpu;
  if (s.method == SolveMethod::PcgGpu) {
    if (s.options.gpu) {
      if (auto p = s.options.gpu->prepare_preconditioner(a, h)) {
        gpu = std::move(*p);
        st.gpu_device = s.options.gpu->device_name();
      } else {
        st.gpu_note = p.error();
        st.method = SolveMethod::PcgCpu;
      }
    } else {
      st.method = SolveMethod::PcgCpu;
    }
  }
  // Built even when the graphics card has its own, so that a failure midway can switch over
  // without preparing anything.
  auto cpu = cpu_preconditioner(a, h);
  st.factor_seconds = seconds_since(start);
  const auto solve_start = Clock::now();
  std::vector<std::vector<double>> out;
  const double log_tol = std::log10(s.options.tolerance);
  for (std::size_t i = 0; i < rhs.size(); ++i) {
    std::optional<std::span<const double>> x0;
    // The last call's solution of the same case is the starting guess; on the first call there is
    // none.
    if (i < s.previous_solutions.size()) x0 = std::span<const double>(s.previous_solutions[i]);
    const PcgProgress step = [&](std::uint64_t, double r) {
      // Progress follows the residual's logarithm. With a tolerance of 1e-8 and a residual of
      // 1e-4, c is -4 / -8 = 0.5, and in the second of two cases the bar shows (1 + 0.5) / 2 =
      // 0.75. The floor of 1e-300 keeps the logarithm finite for a zero residual.
      const double c = std::clamp(std::log10(std::max(r, 1e-300)) / log_tol, 0.0, 1.0);
      return !progress || progress(3, static_cast<float>((static_cast<double>(i) + c) / static_cast<double>(rhs.size())));
    };
    // Runs once per case, or twice when the graphics card's preconditioner fails: the same case
    // then starts over from x0 on the processor.
    for (;;) {
      Preconditioner& m = gpu ? *gpu : static_cast<Preconditioner&>(*cpu);
      auto r = pcg_solve(a, m, rhs[i], x0, s.options.tolerance, s.options.max_iterations, step);
      if (r) {
        st.pcg_iterations += r->iterations;
        out.push_back(std::move(r->x));
        break;
      }
      auto& e = r.error().value;
      // A breakdown of the iteration is reported as a mechanism, like a matrix that is not
      // positive definite in the direct solve.
      if (std::holds_alternative<PcgError::Breakdown>(e)) return std::unexpected(SolverError{SolverError::Mechanism{}});
      if (std::holds_alternative<PcgError::Cancelled>(e)) return std::unexpected(SolverError{SolverError::Cancelled{}});
      if (auto* nc = std::get_if<PcgError::NotConverged>(&e))
        return std::unexpected(SolverError{SolverError::NotConverged{nc->iterations, nc->residual}});
      auto& failed = std::get<PcgError::PreconditionerFailed>(e);
      if (!gpu) return std::unexpected(SolverError{SolverError::GpuFailure{failed.message}});
      // Once dropped, the card stays out for the remaining cases of this call as well.
      gpu.reset();
      st.gpu_note = failed.message;
      st.gpu_device.reset();
      st.method = SolveMethod::PcgCpu;
    }
  }
  st.solve_seconds = seconds_since(solve_start);
  return out;
}

}  // namespace

// Sums weight times Jacobian determinant over the quadrature points. A point without valid
// gradients adds nothing, so a degenerate element gives a smaller volume here and no error.
double element_volume(const SolverMesh& mesh, std::size_t e) {
  const bool quad = mesh.element_quadratic(e);
  const ElementCoords c = element_node_coords(mesh, e);
  double v = 0.0;
  for (const QuadraturePoint& q : quadrature_rule(quad)) {
    auto g = tet_gradients(quad, c.points.data(), c.count, {q.xi, q.eta, q.zeta});
    if (g) v += q.weight * g->det_j;
  }
  return v;
}

// materials holds one entry per body, in body order: InvalidMaterial reports the index as the
// body, and element_body later indexes the matrices without a check. The mesh is taken over by the
// structure.
std::expected<Structure, SolverError> build_structure_merged(SolverMesh mesh,
                                                             std::span<const ElasticConstants> materials,
                                                             std::span<const PrescribedValue> prescribed,
                                                             std::span<const NodeConstraint> constraints,
                                                             std::span<const LoadCase> cases,
                                                             const StaticSolveOptions& options,
                                                             const FactorStop& stop) {
  Structure s;
  s.options = options;
  if (mesh.element_count() == 0) return std::unexpected(SolverError{SolverError::NoElement{}});
  for (std::size_t b = 0; b < materials.size(); ++b)
    if (!valid_material(materials[b])) return std::unexpected(SolverError{SolverError::InvalidMaterial{b}});
  for (const auto& m : materials) s.materials.push_back(isotropic_elasticity(m.e, m.nu));
  s.mesh = std::move(mesh);
  const std::vector<std::uint8_t> used = node_used_flags(s.mesh);
  const std::size_t n_nodes = s.mesh.node_count();
  auto dofs = number_dofs(used, static_cast<std::uint32_t>(n_nodes), prescribed, constraints);
  if (!dofs) return std::unexpected(SolverError{SolverError::ContactLoop{dofs.error().node}});
  s.dofs = std::move(*dofs);
  s.coupled = couple_elements(s.mesh, s.dofs);
  // The size is checked from a count of entries before the pattern is built, so a model too large
  // for memory is refused before that allocation.
  if (auto refused = assembly_memory_refusal(options, s.dofs.equation_count, pattern_entries(s.mesh, s.coupled, s.dofs),
                                             solve_memory_available(options)))
    return std::unexpected(*refused);
  s.pattern = build_pattern(s.mesh, s.coupled, s.dofs);
  SolveStatistics& st = s.statistics;
  st.nodes = n_nodes;
  st.elements = s.mesh.element_count();
  st.equations = s.dofs.equation_count;
  // Has to be read here, since the pattern is moved away a few lines below.
  st.matrix_nonzeros = s.pattern.row_idx.size();
  st.orphan_nodes = s.dofs.orphan_nodes;
  st.conflicting_values = s.dofs.conflicting_values;
  st.skipped_constraints = s.dofs.skipped_constraints;
  st.relations = s.dofs.relations.size();
  auto pattern = std::make_shared<SparseMatrix>(std::move(s.pattern));
  std::shared_ptr<const SymbolicCholesky> analysis;
  auto method = choose_solve_method(options, pattern, s.dofs.equation_count, st, stop, analysis);
  if (!method) return std::unexpected(method.error());
  // An analysis that ended has let go of its share of the pattern.
  s.pattern = pattern.use_count() == 1 ? std::move(*pattern) : *pattern;
  pattern.reset();
  s.method = *method;
  // Only the direct method uses the analysis; for PCG it is released when this function ends.
  if (s.method == SolveMethod::Direct) s.symbolic = std::move(analysis);
  st.method = s.method;
  for (const LoadCase& c : cases) s.load_vectors.push_back(full_load_vector(c, n_nodes));
  // The constant parts of the displacements and the elements they touch depend on the numbering
  // alone, so they are worked out once and serve every later solve.
  s.constants = dof_constants(s.dofs, 0, s.dofs.entries.size());
  s.constant_elements = elements_with_constants(s.mesh, s.constants);
  s.element_volumes =
      detail::parallel_map<double>(s.mesh.element_count(), [&](std::size_t e) { return element_volume(s.mesh, e); });
  return s;
}

std::expected<Structure, SolverError> build_topology_structure(std::span<const SolveBody> bodies,
                                                               std::span<const PrescribedValue> prescribed,
                                                               std::span<const NodeConstraint> constraints,
                                                               std::span<const LoadCase> cases,
                                                               const StaticSolveOptions& options,
                                                               const FactorStop& stop) {
  return build_structure_merged(build_solver_mesh(bodies), elastic_constants(bodies), prescribed, constraints, cases,
                                options, stop);
}

// Needs a structure from build_structure_merged and changes it, so two calls must not run on the
// same one at once. The result has one vector per load case, with three values per mesh node.
std::expected<std::vector<std::vector<double>>, SolverError> solve_with_factors(Structure& s,
                                                                                std::span<const double> factors,
                                                                                const ProgressFn& progress) {
  if (progress && !progress(1, 0.0f)) return std::unexpected(SolverError{SolverError::Cancelled{}});
  const auto start = Clock::now();
  // Takes only the structure of the pattern; the assembly fills in the values. s.pattern stays
  // intact for the next call.
  SparseMatrix k;
  k.n = s.pattern.n;
  k.col_ptr = s.pattern.col_ptr;
  k.row_idx = s.pattern.row_idx;
  // Tried once per structure. If the element stiffnesses do not fit the budget, scatter stays
  // empty, and the flag keeps later calls from trying again; they assemble from the elements each
  // time.
  if (!s.scatter_tried) {
    auto made = assembly_scatter(s.mesh, s.coupled, s.dofs, s.materials, s.pattern, kScatterBudget);
    if (!made) return fail_degenerate(s.mesh, made.error().element);
    s.scatter = std::move(*made);
    s.scatter_tried = true;
  }
  if (s.scatter) {
    assemble_scattered(*s.scatter, factors, k);
  } else if (auto a = assemble_stiffness(s.mesh, s.coupled, s.dofs, s.materials, factors, k); !a) {
    return fail_degenerate(s.mesh, a.error().element);
  }
  // f0 holds the forces that the constant displacements cause in the elements. It uses the same
  // factors as the matrix; with others, the right-hand sides would not belong to the stiffness
  // being solved.
  std::vector<double> f0(s.constants.size(), 0.0);
  if (auto f = element_forces(s.mesh, s.materials, factors, s.constant_elements, s.constants, f0); !f)
    return fail_degenerate(s.mesh, f.error().element);
  const auto rhs = reduced_loads(s.load_vectors, f0, s.dofs);
  SolveStatistics& st = s.statistics;
  st.assembly_seconds = seconds_since(start);
  // The iteration count adds up over the cases, and the times of the last solve must not linger
  // when this one leaves early.
  st.pcg_iterations = 0;
  st.factor_seconds = st.solve_seconds = st.results_seconds = 0.0;
  if (progress && !progress(2, 0.0f)) return std::unexpected(SolverError{SolverError::Cancelled{}});
  const auto factor_start = Clock::now();
  std::vector<std::vector<double>> reduced;
  const std::uint64_t n = s.dofs.equation_count;
  // With every component prescribed there is nothing to solve. Each case still gets an empty
  // vector, so the expansion below returns its prescribed displacements.
  if (n == 0) {
    reduced.assign(rhs.size(), {});
  } else if (s.method == SolveMethod::Direct) {
    // The analysis and the factorisation look at no flag: a cancel gives them up at once.
    const FactorStop stop = progress ? FactorStop([&] { return !progress(2, 0.0f); }) : FactorStop();
    auto matrix = std::make_shared<const SparseMatrix>(std::move(k));
    // Normally kept from the structure's set-up or an earlier call. It depends on the pattern and
    // not on the values, so new factors do not invalidate it.
    if (!s.symbolic) {
      auto sym = symbolic_cholesky(matrix, stop);
      if (!sym && sym.error() == FactorError::Stopped) return std::unexpected(SolverError{SolverError::Cancelled{}});
      if (!sym) return std::unexpected(SolverError{SolverError::OutOfMemory{}});
      s.symbolic = std::move(*sym);
    }
    // The old factor leaves the structure before it is reused. If the work is stopped or fails,
    // s.factor stays empty, and the next call makes a fresh factor from the symbolic analysis
    // instead of updating a half-changed one.
    std::optional<CholeskyFactor> last = std::exchange(s.factor, std::nullopt);
    auto factor = last ? refactor_cholesky(std::move(*last), std::move(matrix), stop)
                       : numeric_cholesky(s.symbolic, std::move(matrix), stop);
    if (!factor && factor.error() == FactorError::Stopped) return std::unexpected(SolverError{SolverError::Cancelled{}});
    // A matrix that is not positive definite means that some motion meets no stiffness.
    if (!factor && factor.error() == FactorError::NotPositiveDefinite)
      return std::unexpected(SolverError{SolverError::Mechanism{}});
    if (!factor) return std::unexpected(SolverError{SolverError::OutOfMemory{}});
    st.factor_seconds = seconds_since(factor_start);
    if (progress && !progress(3, 0.0f)) return std::unexpected(SolverError{SolverError::Cancelled{}});
    const auto solve_start = Clock::now();
    reduced = cholesky_solve(*factor, rhs);
    st.solve_seconds = seconds_since(solve_start);
    s.factor = std::move(*factor);
  } else {
    auto r = pcg_solve_cases(s, k, rhs, factor_start, progress);
    if (!r) return std::unexpected(r.error());
    reduced = std::move(*r);
  }
  // Kept in reduced form, one value per equation, as the PCG's next starting guess.
  s.previous_solutions = reduced;
  std::vector<std::vector<double>> out;
  out.reserve(reduced.size());
  for (const auto& x : reduced) {
    const std::size_t nd = s.dofs.entries.size();
    out.push_back(detail::parallel_map<double>(nd, [&](std::size_t d) { return dof_value(s.dofs, d, x); }, 4096));
  }
  return out;
}

// Integrates strain times stress over the element, without the one half of an energy. It uses the
// body's full material: no factor enters, so a caller that scales elements has to apply its own.
double element_compliance(const Structure& s, std::span<const double> u, std::size_t e) {
  const bool quad = s.mesh.element_quadratic(e);
  const ElementCoords c = element_node_coords(s.mesh, e);
  const std::uint32_t* nodes = s.mesh.element_nodes(e);
  double ue[30];
  // Gathers the element's displacements node by node: i = 7 reads component 1 of its third node.
  // Ten nodes with three components fill the 30 places.
  for (std::size_t i = 0; i < 3 * c.count; ++i) ue[i] = u[3ull * nodes[i / 3] + i % 3];
  const ElasticityMatrix& d = s.materials[s.mesh.element_body[e]];
  double sum = 0.0;
  for (const QuadraturePoint& q : quadrature_rule(quad)) {
    auto g = tet_gradients(quad, c.points.data(), c.count, {q.xi, q.eta, q.zeta});
    if (!g) continue;
    const auto eps = strain_at(*g, c.count, ue);
    const auto sig = stress_from_strain(d, eps);
    double es = 0.0;
    for (int k = 0; k < 6; ++k) es += eps[k] * sig[k];
    sum += q.weight * g->det_j * es;
  }
  return sum;
}

// The mean of the first four nodes in the element's list; the other six of a ten-node element do
// not count. Corner coordinates of 0, 0, 0 and 4 along one axis give 1.
Vec3 element_centroid(const Structure& s, std::size_t e) {
  const std::uint32_t* nodes = s.mesh.element_nodes(e);
  Vec3 c{};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) c[j] += s.mesh.nodes[nodes[k]][j];
  for (double& x : c) x *= 0.25;
  return c;
}

}  // namespace vx::quorlax
