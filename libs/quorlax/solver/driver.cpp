/*
 * Solves the linear static problem for all load cases against a single stiffness matrix, directly
 * by sparse Cholesky or iteratively by conjugate gradients. The mesh is numbered into equations,
 * the pattern is sized and checked against memory, the matrix is assembled, the method is chosen
 * and each case's reduced load is solved before the results are built. The small functions for
 * budgets and method choice hold the thresholds which the main solve combines, so they have to
 * agree with each other. The progress callback is also the cancel signal: a false return ends the
 * solve with Cancelled. Large objects are handed on or released as soon as the next step allows,
 * because the memory estimates count on it.
 */
#include "quorlax/solver/driver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "pennox/i18n/text.hpp"
#include "pennox/posix/memory.hpp"
#include "quorlax/solver/linsys.hpp"
#include "quorlax/solver/multilevel.hpp"

namespace vx::quorlax {
namespace {

using Clock = std::chrono::steady_clock;

// A steady clock keeps the measured durations unaffected by changes to the system time.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

SolverError cancelled() { return SolverError{SolverError::Cancelled{}}; }

// An empty callback counts as "go on"; false comes only from a callback that asks to stop.
bool report(const ProgressFn& progress, std::uint8_t stage, float fraction) {
  return !progress || progress(stage, fraction);
}

}  // namespace

// The open bounds on nu keep isotropic_elasticity finite: 1 - 2 nu would be zero at 0.5 and 1 + nu
// would be zero at -1.
bool valid_material(const ElasticConstants& m) { return m.e > 0.0 && m.nu > -1.0 && m.nu < 0.5 && m.density >= 0.0; }

std::uint64_t direct_memory_budget(const StaticSolveOptions& options) {
  if (options.memory_budget) return *options.memory_budget;
  // Half of what the process may have: the physical memory, or its control group's or its own limit.
  if (auto limit = posix::memory_limit_bytes()) return *limit / 2;
  if (auto total = total_physical_memory()) return *total / 2;
  return 8589934592ull;
}

// Unlike direct_memory_budget, nothing is halved here and the answer may be empty, which the
// callers take as no known limit.
std::optional<std::uint64_t> solve_memory_available(const StaticSolveOptions& options) {
  if (options.memory_budget) return options.memory_budget;
  return posix::available_memory_bytes();
}

// Peak bytes, summed from the three groups below. All entries are doubled in the full copy,
// diagonal ones too, so the estimate errs slightly high.
std::uint64_t pcg_memory_need(std::uint64_t entries, std::uint64_t n) {
  // The lower triangle (16 bytes an entry) beside its full copy (12 bytes an entry, off-diagonal ones
  // twice) while the copy is made; after it the copy, the hierarchy (smaller than the triangle let go)
  // and the iteration's and the preconditioner's vectors.
  const std::uint64_t lower = 16 * entries + 8 * n, full = 12 * (2 * entries) + 8 * n;
  // With 1,000,000 entries and n = 100,000: 16.8 MB for the triangle, 24.8 MB for the full copy
  // and 8 MB for ten vectors, 49.6 MB in all.
  return lower + full + 10 * 8 * n;
}

// Works from counts alone, so it can run before build_pattern allocates anything. The iterative
// need is tested first as it is the larger of the two.
std::optional<SolverError> assembly_memory_refusal(const StaticSolveOptions& options, std::uint64_t n,
                                                  std::uint64_t entries, std::optional<std::uint64_t> available) {
  if (!available) return std::nullopt;
  // The 600000 bound has to match the one in choose_method, where Auto takes the iterations from
  // that size on without an analysis. Below it the direct method is still possible, so only the
  // assembled matrix is required to fit here.
  const bool iterative_only = options.method == SolveMethod::PcgCpu || options.method == SolveMethod::PcgGpu ||
                              (options.method == SolveMethod::Auto && n >= 600000);
  const std::uint64_t pcg_need = pcg_memory_need(entries, n);
  if (iterative_only && pcg_need > *available) return SolverError{SolverError::OutOfMemory{pcg_need, *available}};
  const std::uint64_t assembled = 16 * entries + 8 * n;
  if (assembled > *available) return SolverError{SolverError::OutOfMemory{assembled, *available}};
  return std::nullopt;
}

std::vector<double> full_load_vector(const LoadCase& c, std::size_t node_count) {
  std::vector<double> f(3 * node_count, 0.0);
  // A force list shorter than the mesh leaves zeros at the end, and a longer one is cut, so
  // neither side is read or written out of bounds.
  const std::size_t n = std::min(node_count, c.forces.size());
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) f[3 * i + k] = c.forces[i][k];
  return f;
}

namespace {

// The method choice; `analyse()` gives the analysis of the matrix when the choice needs one, or why
// there is none (Stopped: the caller gave it up).
template <class Analyse>
std::expected<SolveMethod, SolverError> choose_method(const StaticSolveOptions& options, const SparseMatrix& matrix,
                                                      std::uint64_t n, SolveStatistics& statistics, Analyse analyse) {
  // An explicit choice is returned untouched, without running the analysis; whether it fits in
  // memory is for the caller to check.
  if (options.method != SolveMethod::Auto) return options.method;
  // Up to 150000 equations Auto takes the direct method without looking at memory;
  // solve_linear_merged compares the need with the budget later and may still change to the
  // iterations.
  if (n < 150001) return SolveMethod::Direct;
  const SolveMethod iterative = options.gpu ? SolveMethod::PcgGpu : SolveMethod::PcgCpu;
  if (n >= 600000) return iterative;
  // Reached only for 150001 to 599999 equations, where the fill of the factor decides. This is the
  // only path that runs the analysis and records factor_nonzeros.
  std::expected<std::shared_ptr<const SymbolicCholesky>, FactorError> symbolic = analyse();
  // A stop requested by the user must stay distinct from a failed analysis, which is reported as
  // lack of memory.
  if (!symbolic && symbolic.error() == FactorError::Stopped) return std::unexpected(cancelled());
  if (!symbolic) return std::unexpected(SolverError{SolverError::OutOfMemory{}});
  statistics.factor_nonzeros = (*symbolic)->factor_nonzeros();
  // The factorisation's workspace counts as well as the matrix and the factor.
  const std::uint64_t need = direct_memory_need(matrix, **symbolic);
  // A need exactly equal to the budget still goes to the direct method, as in the later test of
  // the main solve.
  return need > direct_memory_budget(options) ? iterative : SolveMethod::Direct;
}

}  // namespace

// This overload cannot be stopped and drops its analysis after the choice, so a caller that goes
// on to factorise has to analyse again.
std::expected<SolveMethod, SolverError> choose_solve_method(const StaticSolveOptions& options,
                                                            const SparseMatrix& matrix, std::uint64_t n,
                                                            SolveStatistics& statistics) {
  return choose_method(options, matrix, n, statistics,
                       [&]() -> std::expected<std::shared_ptr<const SymbolicCholesky>, FactorError> {
                         auto symbolic = symbolic_cholesky(matrix);
                         if (!symbolic) return std::unexpected(FactorError::OutOfMemory);
                         return std::move(*symbolic);
                       });
}

std::expected<SolveMethod, SolverError> choose_solve_method(const StaticSolveOptions& options,
                                                            std::shared_ptr<const SparseMatrix> matrix,
                                                            std::uint64_t n, SolveStatistics& statistics,
                                                            const FactorStop& stop,
                                                            std::shared_ptr<const SymbolicCholesky>& analysis) {
  return choose_method(options, *matrix, n, statistics, [&] {
    auto symbolic = symbolic_cholesky(matrix, stop);
    // Written only on success; when the choice needs no analysis the caller's pointer keeps what
    // it held, so it should start out null.
    if (symbolic) analysis = *symbolic;
    return symbolic;
  });
}

std::expected<StaticSolution, SolverError> solve_linear_merged(const SolverMesh& mesh,
                                                               std::span<const ElasticConstants> materials,
                                                               std::span<const PrescribedValue> prescribed,
                                                               std::span<const NodeConstraint> constraints,
                                                               std::span<const LoadCase> cases,
                                                               const StaticSolveOptions& options,
                                                               const ProgressFn& progress) {
  if (!report(progress, 0, 0.0f)) return std::unexpected(cancelled());
  if (mesh.element_count() == 0) return std::unexpected(SolverError{SolverError::NoElement{}});
  // The index of the first bad material is reported. Checking before the elasticity matrices are
  // built keeps zero divisors out of them.
  for (std::size_t b = 0; b < materials.size(); ++b)
    if (!valid_material(materials[b])) return std::unexpected(SolverError{SolverError::InvalidMaterial{b}});
  // One matrix per material, in the same order, since the element routines receive the whole list.
  std::vector<ElasticityMatrix> d;
  d.reserve(materials.size());
  for (const auto& m : materials) d.push_back(isotropic_elasticity(m.e, m.nu));
  const std::vector<std::uint8_t> used = node_used_flags(mesh);
  const std::size_t n_nodes = mesh.node_count();
  // The numbering fails only on a cycle of slave relations, which is reported with the node where
  // it closed.
  auto numbered = number_dofs(used, static_cast<std::uint32_t>(n_nodes), prescribed, constraints);
  if (!numbered) return std::unexpected(SolverError{SolverError::ContactLoop{numbered.error().node}});
  const DofMap& dofs = *numbered;
  SolveStatistics stats;
  stats.nodes = n_nodes;
  stats.elements = mesh.element_count();
  stats.equations = dofs.equation_count;
  stats.orphan_nodes = dofs.orphan_nodes;
  stats.conflicting_values = dofs.conflicting_values;
  stats.skipped_constraints = dofs.skipped_constraints;
  stats.relations = dofs.relations.size();

  if (!report(progress, 1, 0.0f)) return std::unexpected(cancelled());
  const auto assembly_start = Clock::now();
  const CoupledElements coupled = couple_elements(mesh, dofs);
  // Refused from the size of the pattern, before the matrix that would not fit is allocated.
  const std::uint64_t n = dofs.equation_count;
  const std::uint64_t entries = pattern_entries(mesh, coupled, dofs);
  const std::optional<std::uint64_t> available = solve_memory_available(options);
  const std::uint64_t pcg_need = pcg_memory_need(entries, n);
  // Unknown available memory counts as fitting, so pcg_fits is false only when a limit is known.
  const bool pcg_fits = !available || pcg_need <= *available;
  if (auto refused = assembly_memory_refusal(options, n, entries, available)) return std::unexpected(*refused);
  SparseMatrix k = build_pattern(mesh, coupled, dofs);
  stats.matrix_nonzeros = k.row_idx.size();
  if (auto a = assemble_stiffness(mesh, coupled, dofs, d, std::nullopt, k); !a)
    return std::unexpected(degenerate_element_error(mesh, a.error().element));
  // The constant part of each DOF forms a displacement field u0 that is the same for all cases, so
  // its element forces f0 are computed once, over the listed elements only, and shared by every
  // right-hand side.
  const std::vector<double> u0 = dof_constants(dofs, 0, dofs.entries.size());
  std::vector<double> f0(u0.size(), 0.0);
  const std::vector<std::uint64_t> lifted = elements_with_constants(mesh, u0);
  if (auto f = element_forces(mesh, d, std::nullopt, lifted, u0, f0); !f)
    return std::unexpected(degenerate_element_error(mesh, f.error().element));
  std::vector<std::vector<double>> loads;
  std::vector<std::string> names;
  loads.reserve(cases.size());
  for (const LoadCase& c : cases) {
    loads.push_back(full_load_vector(c, n_nodes));
    names.push_back(c.name);
  }
  // The full loads are kept beside the reduced ones because build_case_results takes them at the
  // end.
  std::vector<std::vector<double>> rhs = reduced_loads(loads, f0, dofs);
  stats.assembly_seconds = seconds_since(assembly_start);
  if (!report(progress, 2, 0.0f)) return std::unexpected(cancelled());
  const auto factor_start = Clock::now();
  // The analysis and the factorisation look at no flag: a cancel gives them up at once. The analysis
  // that chooses the method of a large system is the factorisation's.
  const FactorStop stop = progress ? FactorStop([&] { return !progress(2, 0.0f); }) : FactorStop();
  // The matrix becomes shared because the analysis holds on to it while running; k is moved from
  // here on and must not be read again.
  auto matrix = std::make_shared<SparseMatrix>(std::move(k));
  std::shared_ptr<const SymbolicCholesky> analysis;
  auto method = choose_method(options, *matrix, n, stats, [&] {
    auto symbolic = symbolic_cholesky(matrix, stop);
    if (symbolic) analysis = *symbolic;
    return symbolic;
  });
  if (!method) return std::unexpected(method.error());
  if (n > 0 && *method == SolveMethod::Direct) {
    // The analysis is still missing when the method was given explicitly or the system was small
    // enough to skip it; otherwise the one made for the choice is reused.
    if (!analysis) {
      auto symbolic = symbolic_cholesky(matrix, stop);
      if (!symbolic && symbolic.error() == FactorError::Stopped) return std::unexpected(cancelled());
      if (!symbolic) return std::unexpected(SolverError{SolverError::OutOfMemory{}});
      analysis = std::move(*symbolic);
    }
    // Refused before any numeric work when the factorisation would not fit, unless the iterations do.
    const std::uint64_t need = direct_memory_need(*matrix, *analysis);
    const std::uint64_t budget = direct_memory_budget(options);
    if (need > budget) {
      // Only Auto may change to the iterations, and only if they fit. An explicit request for the
      // direct method is refused instead of being replaced.
      if (options.method != SolveMethod::Auto || !pcg_fits)
        return std::unexpected(SolverError{SolverError::OutOfMemory{need, budget}});
      method = options.gpu ? SolveMethod::PcgGpu : SolveMethod::PcgCpu;
    } else {
      stats.direct_memory_estimate = need;
    }
  }
  // Also catches an iterative choice made by Auto in the middle range, which
  // assembly_memory_refusal let through. Reading available is valid because pcg_fits is false only
  // when it holds a value.
  if (*method != SolveMethod::Direct && !pcg_fits)
    return std::unexpected(SolverError{SolverError::OutOfMemory{pcg_need, *available}});
  stats.method = *method;

  std::vector<std::vector<double>> solutions;
  // Without a free equation there is nothing to factorise, but each case still gets an empty
  // vector so that solutions lines up with loads and names.
  if (n == 0) {
    solutions.assign(cases.size(), {});
  } else if (*method == SolveMethod::Direct) {
    // Read before the analysis is moved into the factorisation; the pointer is null afterwards.
    const std::uint64_t analysis_bytes = analysis->held_bytes();
    auto factor = numeric_cholesky(std::move(analysis), matrix, stop);
    if (!factor) {
      if (factor.error() == FactorError::Stopped) return std::unexpected(cancelled());
      // A stiffness matrix that is not positive definite means that the structure can move without
      // strain, so it is reported as a mechanism.
      if (factor.error() == FactorError::NotPositiveDefinite)
        return std::unexpected(SolverError{SolverError::Mechanism{}});
      return std::unexpected(SolverError{SolverError::OutOfMemory{}});
    }
    // Takes the matrix size, so it has to come before the reset below.
    stats.direct_memory_used =
        16 * static_cast<std::uint64_t>(matrix->row_idx.size()) + analysis_bytes + factor->peak_bytes();
    matrix.reset();
    stats.factor_seconds = seconds_since(factor_start);
    if (!report(progress, 3, 0.0f)) return std::unexpected(cancelled());
    const auto solve_start = Clock::now();
    // One factor serves all right-hand sides, so a further load case costs only its substitutions.
    solutions = cholesky_solve(*factor, rhs);
    stats.solve_seconds = seconds_since(solve_start);
  } else {
    // An analysis that chose this method has ended and let go of the matrix; its structure is not
    // needed by the iterations.
    analysis.reset();
    // The triangle is given up to the conversion, and everything after this reads the full copy
    // only.
    const CsrMatrix a = full_symmetric_matrix(std::move(*matrix));
    matrix.reset();
    const PcgHierarchy h = build_pcg_hierarchy(mesh, dofs, a);
    stats.coarse_size = h.coarse_size();
    std::unique_ptr<Preconditioner> gpu;
    if (*method == SolveMethod::PcgGpu) {
      // A missing or failing graphics card is not an error: the solve goes on with the CPU, and
      // the statistics record the reason and the method really used.
      if (!options.gpu) {
        stats.gpu_note = std::string(i18n::model("aucune carte graphique utilisable", "no usable graphics card"));
        stats.method = SolveMethod::PcgCpu;
      } else if (auto prepared = options.gpu->prepare_preconditioner(a, h)) {
        gpu = std::move(*prepared);
        stats.gpu_device = options.gpu->device_name();
      } else {
        stats.gpu_note = prepared.error();
        stats.method = SolveMethod::PcgCpu;
      }
    }
    // Built even when the GPU is in use, so that a GPU failure in the middle of a case has a
    // replacement ready.
    auto cpu = cpu_preconditioner(a, h);
    stats.factor_seconds = seconds_since(factor_start);
    const auto solve_start = Clock::now();
    const double log_tol = std::log10(options.tolerance);
    const std::size_t count = rhs.size();
    for (std::size_t i = 0; i < count; ++i) {
      const PcgProgress step = [&](std::uint64_t, double r) {
        // Convergence is roughly geometric, so progress is measured on logarithms: with a
        // tolerance of 1e-8, a residual of 1e-4 gives 0.5. The floor avoids the logarithm of zero.
        double c = std::log10(std::max(r, 1e-300)) / log_tol;
        c = std::clamp(c, 0.0, 1.0);
        // Cases share the bar equally: the second of four cases at half its way gives (1 + 0.5) /
        // 4 = 0.375.
        const float fraction = (static_cast<float>(i) + static_cast<float>(c)) / static_cast<float>(count);
        return report(progress, 3, fraction);
      };
      // Repeats a case only after the GPU preconditioner failed, hence at most once, since gpu is
      // null from then on.
      for (;;) {
        Preconditioner& m = gpu ? *gpu : static_cast<Preconditioner&>(*cpu);
        auto r = pcg_solve(a, m, rhs[i], std::nullopt, options.tolerance, options.max_iterations, step);
        if (r) {
          // Iterations of an attempt that failed on the GPU are not counted.
          stats.pcg_iterations += r->iterations;
          solutions.push_back(std::move(r->x));
          break;
        }
        auto& e = r.error().value;
        // A breakdown of the iterations gets the same meaning as a failed Cholesky pivot.
        if (std::holds_alternative<PcgError::Breakdown>(e)) return std::unexpected(SolverError{SolverError::Mechanism{}});
        if (std::holds_alternative<PcgError::Cancelled>(e)) return std::unexpected(cancelled());
        if (auto* nc = std::get_if<PcgError::NotConverged>(&e))
          return std::unexpected(SolverError{SolverError::NotConverged{nc->iterations, nc->residual}});
        // The last alternative is taken unchecked: a new kind of PcgError needs its own branch
        // above, or std::get throws here.
        auto& failed = std::get<PcgError::PreconditionerFailed>(e);
        if (!gpu) return std::unexpected(SolverError{SolverError::GpuFailure{failed.message}});
        // Dropping the GPU also moves the remaining cases to the CPU; those already solved are
        // kept.
        gpu.reset();
        stats.gpu_note = failed.message;
        stats.gpu_device.reset();
        stats.method = SolveMethod::PcgCpu;
      }
    }
    stats.solve_seconds = seconds_since(solve_start);
  }
  // Loads, names and solutions share the case index, so all three must have been filled in the
  // order of cases.
  return build_case_results(mesh, d, dofs, used, loads, names, solutions, std::move(stats), progress);
}

}  // namespace vx::quorlax
