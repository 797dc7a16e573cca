// The 3D cantilever of the density method on n x n/3 x n/3 cells of six linear tetrahedra (1 mm cells,
// steel, clamped at x = 0, a line load at the free end's lower edge) with the engine's options: the
// time per optimisation iteration, and each iteration's solve replayed right after it on a second
// structure with the densities it analysed, so that the difference is the optimiser's own work
// (filter, projection, gradients, update, volume bisection).
// Three sizes, 18k, 144k and 1.15 M elements, all solved by the PCG: left to choose, the driver solves
// the two smaller systems directly and the largest by PCG, and the time per iteration then follows the
// method rather than the mesh. The per-iteration figures are medians, the overhead their difference.
// The smallest is also run by the direct method (third argument 1), as the app's optimisations of that
// size are: a numeric factorisation every iteration on one analysis.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "paired.hpp"
#include "quorlax/solver/structure.hpp"
#include "quorlax/solver/tests/tet_grid.hpp"
#include "quorlax/topopt/filter.hpp"
#include "quorlax/topopt/optimize.hpp"

namespace {

using namespace vx::quorlax;
using Clock = std::chrono::steady_clock;

struct Cantilever {
  FemMesh mesh;
  SimMaterial steel{"Acier S235", 210000, 0.3, 7.85e-9, 235};
  TopologyProblem problem;

  Cantilever(int nx, SolveMethod method) {
    problem.settings.method = method;
    const int ny = nx / 3, nz = nx / 3;
    const auto g = test::box_grid(nx, ny, nz, nx, ny, nz, false);
    mesh.nodes = g.nodes;
    mesh.elements = g.tets;
    problem.bodies = {{&mesh, &steel}};
    LoadCase c{"Cas 1", std::vector<Vec3>(mesh.nodes.size())};
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j) {
        const std::uint32_t clamped = g.corner(0, j, k);
        for (std::uint8_t d = 0; d < 3; ++d) problem.prescribed.push_back({0.0, clamped, d});
      }
    for (int j = 0; j <= ny; ++j) c.forces[g.corner(nx, j, 0)][2] = -1000.0 / (ny + 1);
    problem.cases = {c};
  }
};

void run(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0));
  const auto iterations = static_cast<std::uint64_t>(state.range(1));
  Cantilever c(nx, state.range(2) ? SolveMethod::Direct : SolveMethod::PcgCpu);
  TopologyOptions o;
  o.volume_fraction = 0.3;
  o.filter_radius = 2 * mean_element_size(std::vector<const FemMesh*>{&c.mesh});
  o.max_iterations = iterations;
  std::vector<double> optimiser, solver;
  // The replay structure is built before the run, and each iteration's solve is replayed right after
  // the iteration, so that both see the machine as it is at that moment.
  auto s = build_topology_structure(c.problem.bodies, c.problem.prescribed, {}, c.problem.cases, c.problem.settings);
  if (!s) {
    state.SkipWithError("structure failed");
    return;
  }
  SolveStatistics last;
  for (auto _ : state) {
    auto r = optimize_topology(c.problem, o, [&](const IterationRecord& rec, std::span<const double> rho) {
      std::vector<double> factors(rho.size());
      for (std::size_t i = 0; i < factors.size(); ++i)
        factors[i] = o.min_stiffness + (1 - o.min_stiffness) * std::pow(rho[i], o.penalty);
      const auto start = Clock::now();
      auto u = solve_with_factors(*s, factors, nullptr);
      benchmark::DoNotOptimize(u);
      solver.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      optimiser.push_back(rec.seconds);
      return true;
    });
    if (!r) {
      state.SkipWithError("optimisation failed");
      return;
    }
    last = r->stats;
  }
  // The first iteration of each run starts its PCG from zero, the others from the last solution: the
  // medians leave the first one aside once there are three or more.
  const auto median = [](std::vector<double> v) {
    if (v.size() >= 3) v.erase(v.begin());
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size();
    return m % 2 ? v[m / 2] : 0.5 * (v[m / 2 - 1] + v[m / 2]);
  };
  const double per_iteration = median(optimiser), per_solve = median(solver);
  state.counters["elements"] = static_cast<double>(c.mesh.element_count());
  state.counters["equations"] = static_cast<double>(last.equations);
  state.counters["direct"] = last.method == SolveMethod::Direct ? 1 : 0;
  state.counters["pcg_iterations"] = static_cast<double>(last.pcg_iterations);
  state.counters["s_per_iteration"] = per_iteration;
  state.counters["solver_s_per_iteration"] = per_solve;
  state.counters["us_per_element"] = 1e6 * per_iteration / static_cast<double>(c.mesh.element_count());
  state.counters["overhead_pct"] = 100.0 * (per_iteration - per_solve) / std::max(per_iteration, 1e-300);
}

BENCHMARK(run)
    ->Name("cantilever_iterations")
    ->Args({30, 5, 0})
    ->Args({60, 4, 0})
    ->Args({120, 3, 0})
    ->Args({30, 12, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Peak resident memory since the last reset, in bytes.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peak_bytes() { return vx::bench::detail::status_kib("VmHWM") * 1024.0; }

// A 100 x 10 x 10 mm bar of 1 mm cells (60,000 linear tetrahedra), clamped at one end and loaded at the
// other, optimised with a filter radius of 30 mm and of 1e6 mm: each row of the filter would hold tens of
// thousands of weights, so the run is refused before the filter is built, with its size and the memory the
// machine leaves; the time to the refusal (the solver structure built first) and the peak. A radius of
// 3 mm builds its filter: its peak beside the estimate the refusal compares.
void filter_radius(benchmark::State& state) {
  const double radius = static_cast<double>(state.range(0)) / 10.0;
  FemMesh mesh;
  const auto g = test::box_grid(100, 10, 10, 100, 10, 10, false);
  mesh.nodes = g.nodes;
  mesh.elements = g.tets;
  if (state.range(1)) {
    std::vector<Point> centroids(mesh.element_count());
    for (std::size_t e = 0; e < centroids.size(); ++e) {
      Point c{};
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j) c[j] += 0.25 * mesh.nodes[mesh.elements[4 * e + k]][j];
      centroids[e] = c;
    }
    const std::vector<double> volumes(centroids.size(), 1.0 / 6.0);
    const std::vector<std::int32_t> body(centroids.size(), 0);
    for (auto _ : state) {
      const FilterEstimate estimate = estimate_density_filter(centroids, body, radius);
      const double before = peak_bytes();
      reset_peak();
      const auto start = Clock::now();
      const DensityFilter f = build_density_filter(centroids, volumes, body, radius);
      state.counters["build_s"] = std::chrono::duration<double>(Clock::now() - start).count();
      state.counters["build_peak_MB"] = (peak_bytes() - std::min(before, peak_bytes())) / 1e6;
      state.counters["entries"] = static_cast<double>(f.entry_count());
      state.counters["estimated_entries"] = static_cast<double>(estimate.entries);
      state.counters["estimate_MB"] = static_cast<double>(estimate.bytes) / 1e6;
    }
    return;
  }
  SimMaterial steel{"Acier S235", 210000, 0.3, 7.85e-9, 235};
  TopologyProblem problem;
  problem.bodies = {{&mesh, &steel}};
  LoadCase c{"Cas 1", std::vector<Vec3>(mesh.nodes.size())};
  for (int k = 0; k <= 10; ++k)
    for (int j = 0; j <= 10; ++j) {
      for (std::uint8_t d = 0; d < 3; ++d) problem.prescribed.push_back({0.0, g.corner(0, j, k), d});
      c.forces[g.corner(100, j, k)][2] = -1000.0 / 121;
    }
  problem.cases = {c};
  TopologyOptions o;
  o.filter_radius = radius;
  o.max_iterations = 1;
  for (auto _ : state) {
    reset_peak();
    const auto start = Clock::now();
    auto r = optimize_topology(problem, o, nullptr);
    state.counters["seconds"] = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["peak_MB"] = peak_bytes() / 1e6;
    const auto* refused = r ? nullptr : std::get_if<TopologyError::FilterTooLarge>(&r.error().value);
    if (!refused) {
      state.SkipWithError(r ? "built the filter" : "failed otherwise");
      return;
    }
    state.counters["entries"] = static_cast<double>(refused->entries);
    state.counters["need_MB"] = static_cast<double>(refused->need_bytes) / 1e6;
    state.counters["available_MB"] = static_cast<double>(refused->available_bytes) / 1e6;
  }
}

BENCHMARK(filter_radius)
    ->Name("filter_radius")
    ->Args({300, 0})
    ->Args({10000000, 0})
    ->Args({30, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
