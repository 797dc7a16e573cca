#include "quorlax/topopt/optimize.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "pennox/posix/memory.hpp"
#include "quorlax/mesher/geometry.hpp"
#include "quorlax/solver/parallel.hpp"
#include "quorlax/topopt/filter.hpp"
#include "quorlax/topopt/grid_key.hpp"
#include "quorlax/topopt/update.hpp"

namespace vx::quorlax {
namespace {

using Clock = std::chrono::steady_clock;

using geo::sub;

double det3(const Point& u, const Point& v, const Point& w) {
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

Point corner_centroid(const FemMesh& m, std::span<const std::uint32_t> e) {
  Point c{};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) c[j] += m.nodes[e[k]][j];
  for (double& v : c) v *= 0.25;
  return c;
}

// The working state of one run.
struct Run {
  explicit Run(const TopologyOptions& options) : o(options) {}
  const TopologyOptions& o;
  std::size_t n = 0;
  std::vector<double> volumes;
  std::vector<std::uint8_t> design;
  std::vector<std::uint32_t> design_list;
  double design_volume = 0.0;
  DensityFilter filter;
  double oc_multiplier = 0.0;  // the last OC step's, where the next one starts looking
  // Without projection the design fraction of the filtered field is linear in the design: the
  // filter's adjoint applied to the volume shares once, then each candidate costs a dot product.
  std::vector<double> fraction_weights;
  double fixed_fraction = 0.0;  // what the kept elements' full density adds through the filter

  std::vector<double> project_densities(std::span<const double> x, double beta) const {
    std::vector<double> xf = filter_field(filter, x);
    const double t = std::tanh(beta * 0.5);
    detail::parallel_for_each(
        n,
        [&](std::size_t i) {
          if (!design[i]) xf[i] = 1.0;
          else if (o.projection) xf[i] = (t + std::tanh(beta * (xf[i] - 0.5))) / (2.0 * t);
        },
        2048);
    return xf;
  }

  double design_fraction(std::span<const double> rho) const {
    return detail::chunked_sum(design_list.size(),
                               [&](std::size_t k) {
                                 const std::uint32_t i = design_list[k];
                                 return volumes[i] * rho[i];
                               }) /
           design_volume;
  }
};

}  // namespace

double mean_element_size(std::span<const FemMesh* const> meshes) {
  double sum = 0.0;
  std::uint64_t count = 0;
  for (const FemMesh* m : meshes) {
    const std::size_t ne = m->element_count();
    for (std::size_t e = 0; e < ne; ++e) {
      const auto el = m->element(e);
      const Point& a = m->nodes[el[0]];
      const double v = std::abs(det3(sub(m->nodes[el[1]], a), sub(m->nodes[el[2]], a), sub(m->nodes[el[3]], a))) / 6.0;
      sum += std::cbrt(v * 8.485281374238571);
      ++count;
    }
  }
  return count == 0 ? 1.0 : sum / static_cast<double>(count);
}

std::vector<bool> kept_element_mask(std::span<const FemMesh* const> meshes, std::span<const std::uint32_t> seeds,
                                    double depth) {
  std::vector<Point> nodes;
  for (const FemMesh* m : meshes) nodes.insert(nodes.end(), m->nodes.begin(), m->nodes.end());
  std::vector<std::uint8_t> marked(nodes.size(), 0);
  for (std::uint32_t s : seeds)
    if (s < nodes.size()) marked[s] = 1;
  const double h = std::max(depth, 1e-9);
  auto cell_of = [&](const Point& p) {
    return detail::Cell{detail::saturated_floor(p[0] / h), detail::saturated_floor(p[1] / h),
                        detail::saturated_floor(p[2] / h)};
  };
  std::unordered_map<detail::Cell, std::vector<std::uint32_t>, detail::CellHash> grid;
  if (depth > 0)
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
      if (marked[i]) grid[cell_of(nodes[i])].push_back(i);
  std::vector<bool> flags;
  std::uint32_t base = 0;
  for (const FemMesh* m : meshes) {
    const std::size_t ne = m->element_count();
    for (std::size_t e = 0; e < ne; ++e) {
      const auto el = m->element(e);
      bool kept = std::any_of(el.begin(), el.end(), [&](std::uint32_t v) { return marked[base + v] != 0; });
      if (!kept && depth > 0) {
        const Point c = corner_centroid(*m, el);
        const detail::Cell k = cell_of(c);
        for (std::int64_t dx = -1; dx <= 1 && !kept; ++dx)
          for (std::int64_t dy = -1; dy <= 1 && !kept; ++dy)
            for (std::int64_t dz = -1; dz <= 1 && !kept; ++dz) {
              auto it = grid.find({k[0] + dx, k[1] + dy, k[2] + dz});
              if (it == grid.end()) continue;
              for (std::uint32_t s : it->second) {
                const Point d = sub(nodes[s], c);
                if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= depth) {
                  kept = true;
                  break;
                }
              }
            }
      }
      flags.push_back(kept);
    }
    base += static_cast<std::uint32_t>(m->nodes.size());
  }
  return flags;
}

std::expected<TopologyResult, TopologyError> optimize_topology(const TopologyProblem& problem, TopologyOptions o,
                                                               const TopologyProgress& progress,
                                                               const std::function<bool()>& stopped) {
  o.volume_fraction = std::clamp(o.volume_fraction, 0.01, 1.0);
  o.penalty = std::max(o.penalty, 1.0);
  if (o.max_iterations == 0) o.max_iterations = 1;
  o.min_stiffness = std::clamp(o.min_stiffness, 1e-12, 0.5);
  o.max_sharpness = std::max(o.max_sharpness, 1.0);

  auto built = build_topology_structure(problem.bodies, problem.prescribed, problem.constraints, problem.cases,
                                        problem.settings, stopped ? FactorStop(stopped) : FactorStop());
  const ProgressFn solve_progress = stopped ? ProgressFn([&](std::uint8_t, float) { return !stopped(); }) : ProgressFn();
  if (!built) return std::unexpected(TopologyError{TopologyError::Solver{built.error()}});
  Structure& s = *built;

  Run run(o);
  run.n = s.mesh.element_count();
  const std::size_t n = run.n;
  run.volumes = s.element_volumes;
  if (run.volumes.size() != n)
    return std::unexpected(TopologyError{TopologyError::Internal{"element volumes do not match the elements"}});
  run.design.assign(n, 1);
  for (std::size_t i = 0; i < n && i < problem.design.size(); ++i) run.design[i] = problem.design[i] != 0;
  for (std::size_t i = 0; i < n; ++i)
    if (run.design[i]) {
      run.design_list.push_back(static_cast<std::uint32_t>(i));
      run.design_volume += run.volumes[i];
    }
  if (!(run.design_volume > 0)) return std::unexpected(TopologyError{TopologyError::NothingToOptimize{}});

  std::vector<Point> centroids(n);
  detail::parallel_for_each(
      n, [&](std::size_t e) { centroids[e] = element_centroid(s, e); }, 2048);
  std::vector<std::int32_t> body_of(n);
  for (std::size_t e = 0; e < n; ++e) body_of[e] = static_cast<std::int32_t>(s.mesh.element_body[e]);
  // A radius that covers much of the mesh makes the filter grow with the square of the elements.
  const FilterEstimate filter_size = estimate_density_filter(centroids, body_of, o.filter_radius);
  const std::optional<std::uint64_t> available =
      problem.memory_available ? problem.memory_available : posix::available_memory_bytes();
  if (available && filter_size.bytes > *available)
    return std::unexpected(
        TopologyError{TopologyError::FilterTooLarge{filter_size.entries, filter_size.bytes, *available}});
  run.filter = build_density_filter(centroids, run.volumes, body_of, o.filter_radius);

  const std::size_t nd = run.design_list.size();
  if (!o.projection) {
    std::vector<double> shares(n, 0.0);
    for (std::uint32_t i : run.design_list) shares[i] = run.volumes[i] / run.design_volume;
    run.fraction_weights = filter_gradient(run.filter, shares);
    run.fixed_fraction =
        detail::chunked_sum(n, [&](std::size_t j) { return run.design[j] ? 0.0 : run.fraction_weights[j]; });
  }
  std::vector<double> x(n, 1.0);
  for (std::uint32_t i : run.design_list) x[i] = o.volume_fraction;
  MmaState mma(nd, o.move_limit);
  double beta = 1.0;
  int steps_at_beta = 0;
  std::vector<double> rho = run.project_densities(x, beta);
  std::vector<double> weights;
  const double m_cases = static_cast<double>(std::max<std::size_t>(s.load_vectors.size(), 1));

  TopologyResult result;
  for (std::uint64_t j = 0;; ++j) {
    if (j >= o.max_iterations) {
      result.converged = false;
      break;
    }
    const auto start = Clock::now();
    std::vector<double> factors(n);
    detail::parallel_for_each(
        n, [&](std::size_t i) { factors[i] = o.min_stiffness + (1.0 - o.min_stiffness) * std::pow(rho[i], o.penalty); },
        4096);
    auto solved = solve_with_factors(s, factors, solve_progress);
    if (!solved) return std::unexpected(TopologyError{TopologyError::Solver{solved.error()}});
    const auto& u = *solved;
    if (u.size() != s.load_vectors.size())
      return std::unexpected(TopologyError{TopologyError::Internal{"one displacement per load case expected"}});

    double compliance = 0.0;
    std::vector<double> dc(n, 0.0);
    for (std::size_t k = 0; k < u.size(); ++k) {
      const auto& f = s.load_vectors[k];
      if (u[k].size() != f.size())
        return std::unexpected(TopologyError{TopologyError::Internal{"displacements and loads differ in size"}});
      const double ck = detail::chunked_sum(f.size(), [&](std::size_t d) { return f[d] * u[k][d]; });
      compliance += ck;
      if (j == 0) weights.push_back(ck == 0.0 || std::isnan(ck) ? 0.0 : 1.0 / std::abs(ck));
      const double w = weights[k];
      if (w == 0.0) continue;
      // An element's compliance takes a microsecond or two: a thread is given at least four pieces of
      // 2048 (about 10 ms), so that a small study's loop runs here alone. Two threads over a few thousand
      // elements saved a millisecond idle and, beside a busy process on every core, cost a time slice
      // each iteration waiting for the worker that had its core taken (the beam's 40 iterations 13-15 s
      // against 9-10 s on one thread).
      detail::parallel_for_each(
          nd,
          [&](std::size_t q) {
            const std::uint32_t i = run.design_list[q];
            const double e = element_compliance(s, u[k], i);
            dc[i] -= (w / m_cases) * o.penalty * std::pow(rho[i], o.penalty - 1.0) * (1.0 - o.min_stiffness) * e;
          },
          2048);
    }
    std::vector<double> dv(n, 0.0);
    for (std::uint32_t i : run.design_list) dv[i] = run.volumes[i] / run.design_volume;
    if (o.projection) {
      const std::vector<double> xf = filter_field(run.filter, x);
      const double t2 = 2.0 * std::tanh(beta * 0.5);
      detail::parallel_for_each(
          nd,
          [&](std::size_t q) {
            const std::uint32_t i = run.design_list[q];
            const double th = std::tanh(beta * (xf[i] - 0.5));
            const double slope = beta * (1.0 - th * th) / t2;
            dc[i] *= slope;
            dv[i] *= slope;
          },
          2048);
    }
    dc = filter_gradient(run.filter, dc);
    dv = filter_gradient(run.filter, dv);
    const double move = std::min(4.0 / beta, 1.0) * o.move_limit;

    std::vector<double> xd(nd), dcd(nd), dvd(nd);
    for (std::size_t q = 0; q < nd; ++q) {
      const std::uint32_t i = run.design_list[q];
      xd[q] = x[i];
      dcd[q] = dc[i];
      dvd[q] = dv[i];
    }
    std::vector<double> xnew_d;
    if (!o.use_mma) {
      for (double& v : dcd) v = std::min(v, 0.0);
      for (double& v : dvd) v = std::max(v, 1e-30);
      std::vector<double> trial;
      VolumeOf design_volume_fraction;
      if (o.projection) {
        trial = x;
        design_volume_fraction = [&](std::span<const double> cand) {
          for (std::size_t q = 0; q < nd; ++q) trial[run.design_list[q]] = cand[q];
          return run.design_fraction(run.project_densities(trial, beta));
        };
      } else {
        design_volume_fraction = [&](std::span<const double> cand) {
          return run.fixed_fraction + detail::chunked_sum(nd, [&](std::size_t q) {
                   return run.fraction_weights[run.design_list[q]] * cand[q];
                 });
        };
      }
      xnew_d = oc_update(xd, dcd, dvd, move, o.volume_fraction, design_volume_fraction, &run.oc_multiplier);
    } else {
      mma.move_limit = move;
      for (double& v : dvd) v /= o.volume_fraction;
      const double g = run.design_fraction(rho) / o.volume_fraction - 1.0;
      xnew_d = mma_update(mma, xd, dcd, g, dvd);
    }
    std::vector<double> xnew = x;
    double change = 0.0;
    for (std::size_t q = 0; q < nd; ++q) {
      const std::uint32_t i = run.design_list[q];
      xnew[i] = xnew_d[q];
      change = std::max(change, std::abs(xnew_d[q] - xd[q]));
    }
    std::uint64_t gray = 0;
    for (std::uint32_t i : run.design_list)
      if (rho[i] > 0.1 && rho[i] < 0.9) ++gray;
    IterationRecord rec;
    rec.iteration = j;
    rec.compliance = compliance;
    rec.volume_fraction = run.design_fraction(rho);
    rec.change = change;
    rec.gray_fraction = static_cast<double>(gray) / static_cast<double>(std::max<std::size_t>(nd, 1));
    rec.sharpness = o.projection ? beta : 0.0;
    rec.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rec.solver_iterations = s.statistics.pcg_iterations;
    result.history.push_back(rec);
    const bool go_on = !progress || progress(rec, rho);

    x = std::move(xnew);
    const bool at_max = beta >= o.max_sharpness || !o.projection;
    steps_at_beta += 1;
    if (!at_max && (steps_at_beta >= 25 || change < 2.0 * o.tolerance)) {
      beta = std::min(2.0 * beta, o.max_sharpness);
      steps_at_beta = 0;
    }
    rho = run.project_densities(x, beta);
    if (!go_on) {
      result.converged = false;
      break;
    }
    if (j >= 5 && at_max && change < o.tolerance) {
      result.converged = true;
      break;
    }
  }
  result.densities = std::move(rho);
  result.stats = s.statistics;
  return result;
}

}  // namespace vx::quorlax
