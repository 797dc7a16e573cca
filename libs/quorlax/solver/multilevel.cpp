#include "quorlax/solver/multilevel.hpp"

#include <algorithm>
#include <cmath>

#include "quorlax/solver/parallel.hpp"

namespace vx::quorlax {
namespace {

constexpr std::uint64_t kFactorLimit = 40000;

// The lower triangle (column <= row, by columns, rows ascending) of a full symmetric matrix.
SparseMatrix lower_triangle(const CsrMatrix& a) {
  // Row i of the full matrix holds column i of the lower triangle once its columns >= i are kept.
  SparseMatrix k;
  k.n = a.n;
  k.col_ptr.assign(1, 0);
  k.col_ptr.reserve(a.n + 1);
  for (std::uint64_t i = 0; i < a.n; ++i) {
    for (std::uint64_t p = a.row_ptr[i]; p < a.row_ptr[i + 1]; ++p) {
      if (a.cols[p] < i) continue;
      k.row_idx.push_back(a.cols[p]);
      k.values.push_back(a.values[p]);
    }
    k.col_ptr.push_back(k.row_idx.size());
  }
  return k;
}

// z += P e over the fine rows, in parallel.
void prolongate_add(const Prolongation& p, std::span<const double> e, std::span<double> z) {
  detail::parallel_ranges(z.size(), [&](std::size_t b, std::size_t end) {
    for (std::size_t i = b; i < end; ++i) {
      double s = 0.0;
      for (std::uint64_t k = p.row_ptr[i]; k < p.row_ptr[i + 1]; ++k) s += p.values[k] * e[p.cols[k]];
      z[i] += s;
    }
  }, 2048);
}

// P^T res, scattered row by row in ascending fine order.
std::vector<double> restrict_residual(const Prolongation& p, std::span<const double> res) {
  std::vector<double> rc(p.n_coarse, 0.0);
  const std::size_t rows = p.row_ptr.size() - 1;
  for (std::size_t i = 0; i < rows; ++i)
    for (std::uint64_t k = p.row_ptr[i]; k < p.row_ptr[i + 1]; ++k) rc[p.cols[k]] += p.values[k] * res[i];
  return rc;
}

// Chebyshev smoothing of A x = b from x, or from zero when `from_zero` (x is then only written). One
// parallel pass per degree: the direction's product, the residual's update, the next direction and the
// solution's updates of a row go together, the next direction kept apart from the one being multiplied.
void smooth(const ChebyshevSmoother& s, const CsrMatrix& a, std::span<const double> b, std::span<double> x,
            SmootherScratch& scratch, bool from_zero) {
  const double theta = (s.lambda_max + s.lambda_min) / 2.0;
  const double delta = (s.lambda_max - s.lambda_min) / 2.0;
  const double sigma = theta / delta;
  double rho = 1.0 / sigma;
  std::span<double> r = scratch.residual, d = scratch.direction, next = scratch.product;
  const std::size_t n = x.size();
  const double* inv_diag = s.inv_diag.data();
  detail::parallel_ranges(n, [&](std::size_t lo, std::size_t hi) {
    if (from_zero) {
      // A 0 is +0 in every row, and b - +0 is b.
      for (std::size_t i = lo; i < hi; ++i) {
        r[i] = b[i];
        d[i] = inv_diag[i] * r[i] / theta;
        x[i] = 0.0;
      }
    } else {
      for (std::size_t i = lo; i < hi; ++i) {
        r[i] = b[i] - kernels::row_product(a, x.data(), i);
        d[i] = inv_diag[i] * r[i] / theta;
      }
    }
  }, 1024);
  if (s.degree == 0) return;
  if (s.degree == 1) return kernels::add(x, d);
  for (std::uint64_t k = 0; k + 1 < s.degree; ++k) {
    const double rho_new = 1.0 / (2.0 * sigma - rho);
    const double c1 = rho_new * rho, c2 = 2.0 * rho_new / delta;
    const bool last = k + 2 == s.degree;
    detail::parallel_ranges(n, [&](std::size_t lo, std::size_t hi) {
      for (std::size_t i = lo; i < hi; ++i) {
        x[i] += d[i];
        r[i] -= kernels::row_product(a, d.data(), i);
        next[i] = c1 * d[i] + c2 * (inv_diag[i] * r[i]);
        if (last) x[i] += next[i];
      }
    }, 1024);
    std::swap(d, next);
    rho = rho_new;
  }
}

// Pre-smoothing, coarse correction, post-smoothing, starting from z = 0.
void v_cycle(const CsrMatrix& a, const ChebyshevSmoother& s, const Prolongation& p, const CoarseLevel& coarse,
             std::span<const double> r, std::span<double> z, SmootherScratch& scratch) {
  smooth(s, a, r, z, scratch, true);
  std::span<double> res = scratch.residual;
  kernels::matrix_residual(a, r, z, res);
  const std::vector<double> rc = restrict_residual(p, res);
  const std::vector<double> ec = apply_level(coarse, rc);
  prolongate_add(p, ec, z);
  smooth(s, a, r, z, scratch, false);
}

}  // namespace

std::uint64_t PcgHierarchy::coarse_size() const {
  return std::holds_alternative<CoarseAbsent>(coarse) ? 0 : prolongation.n_coarse;
}

ChebyshevSmoother chebyshev_setup(const CsrMatrix& a) {
  ChebyshevSmoother s;
  const std::size_t n = a.n;
  s.inv_diag.assign(n, 0.0);
  detail::parallel_ranges(n, [&](std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
      double d = 0.0;
      for (std::uint64_t p = a.row_ptr[i]; p < a.row_ptr[i + 1]; ++p)
        if (a.cols[p] == i) {
          d = a.values[p];
          break;
        }
      s.inv_diag[i] = d > 0.0 ? 1.0 / d : 0.0;
    }
  }, 4096);
  std::vector<double> v(n), w(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>((i * 7919) % 13) / 13.0 + 1.0;
  double estimate = 0.0;
  // Two parallel passes a step: the scaling, then the product with its two sums (the estimate, and the
  // square of the next step's norm).
  double vv = kernels::dot(v, v);
  for (int it = 0; it < 30; ++it) {
    const double norm = std::max(std::sqrt(vv), 1e-300);
    kernels::divide(v, norm);
    const auto [vw, ww] = detail::chunked_sums<2>(n, [&](std::size_t lo, std::size_t hi) {
      double sv = 0.0, sw = 0.0;
      for (std::size_t i = lo; i < hi; ++i) {
        w[i] = kernels::row_product(a, v.data(), i) * s.inv_diag[i];
        sv += v[i] * w[i];
        sw += w[i] * w[i];
      }
      return std::array<double, 2>{sv, sw};
    });
    estimate = vw;
    vv = ww;
    std::swap(v, w);
  }
  s.lambda_max = 1.2 * std::max(estimate, 1e-12);
  s.lambda_min = s.lambda_max / 30.0;
  s.degree = 3;
  return s;
}

void chebyshev_smooth(const ChebyshevSmoother& s, const CsrMatrix& a, std::span<const double> b, std::span<double> x,
                      SmootherScratch& scratch) {
  smooth(s, a, b, x, scratch, false);
}

SparseMatrix galerkin_product(const CsrMatrix& a, const Prolongation& p) {
  const std::size_t nc = p.n_coarse;
  const std::size_t nf = p.row_ptr.size() - 1;
  // Transpose of P by counting.
  std::vector<std::uint64_t> t_ptr(nc + 1, 0);
  for (std::uint32_t c : p.cols) ++t_ptr[c + 1];
  for (std::size_t c = 0; c < nc; ++c) t_ptr[c + 1] += t_ptr[c];
  std::vector<std::uint32_t> t_row(p.cols.size());
  std::vector<double> t_val(p.cols.size());
  {
    std::vector<std::uint64_t> cur(t_ptr.begin(), t_ptr.end() - 1);
    for (std::size_t i = 0; i < nf; ++i)
      for (std::uint64_t k = p.row_ptr[i]; k < p.row_ptr[i + 1]; ++k) {
        const std::uint64_t at = cur[p.cols[k]]++;
        t_row[at] = static_cast<std::uint32_t>(i);
        t_val[at] = p.values[k];
      }
  }
  std::vector<std::vector<std::uint32_t>> row_cols(nc);
  std::vector<std::vector<double>> row_vals(nc);
  detail::parallel_ranges(nc, [&](std::size_t lo, std::size_t hi) {
    std::vector<double> acc(nc, 0.0);
    std::vector<std::uint8_t> mark(nc, 0);
    std::vector<std::uint32_t> touched;
    for (std::size_t ci = lo; ci < hi; ++ci) {
      touched.clear();
      for (std::uint64_t t = t_ptr[ci]; t < t_ptr[ci + 1]; ++t) {
        const std::uint32_t i = t_row[t];
        const double pi = t_val[t];
        for (std::uint64_t q = a.row_ptr[i]; q < a.row_ptr[i + 1]; ++q) {
          const std::uint32_t k = a.cols[q];
          const double aik = a.values[q];
          for (std::uint64_t r = p.row_ptr[k]; r < p.row_ptr[k + 1]; ++r) {
            const std::uint32_t j = p.cols[r];
            if (j < ci) continue;
            acc[j] += p.values[r] * aik * pi;
            if (!mark[j]) {
              mark[j] = 1;
              touched.push_back(j);
            }
          }
        }
      }
      std::sort(touched.begin(), touched.end());
      row_cols[ci] = touched;
      auto& vals = row_vals[ci];
      vals.reserve(touched.size());
      for (std::uint32_t j : touched) {
        vals.push_back(acc[j]);
        acc[j] = 0.0;
        mark[j] = 0;
      }
    }
  }, 64);
  SparseMatrix k;
  k.n = nc;
  k.col_ptr.assign(1, 0);
  for (std::size_t ci = 0; ci < nc; ++ci) {
    k.row_idx.insert(k.row_idx.end(), row_cols[ci].begin(), row_cols[ci].end());
    k.values.insert(k.values.end(), row_vals[ci].begin(), row_vals[ci].end());
    k.col_ptr.push_back(k.row_idx.size());
  }
  return k;
}

std::expected<CoarseLevel, FactorError> build_level(SparseMatrix k, std::optional<NodeData> data) {
  const std::uint64_t n = k.n;
  if (!data || n <= kFactorLimit) {
    auto f = cholesky(std::move(k));
    if (!f) return std::unexpected(f.error());
    return CoarseLevel{std::move(*f)};
  }
  CsrMatrix a = full_symmetric_matrix(std::move(k));
  Prolongation p = aggregate_nodes(a, *data);
  data.reset();
  const std::uint64_t nc = p.n_coarse;
  if (nc > 0 && 2 * nc < n) {
    SparseMatrix ac = galerkin_product(a, p);
    auto c = build_level(std::move(ac), std::nullopt);
    if (!c) return std::unexpected(c.error());
    auto level = std::make_unique<Level>();
    level->smoother = chebyshev_setup(a);
    level->matrix = std::move(a);
    level->prolongation = std::move(p);
    level->coarse = std::move(*c);
    return CoarseLevel{std::move(level)};
  }
  auto f = cholesky(lower_triangle(a));
  if (!f) return std::unexpected(f.error());
  return CoarseLevel{std::move(*f)};
}

NodeData fine_node_data(const SolverMesh& mesh, const DofMap& dofs) {
  NodeData d;
  d.equation_node.assign(dofs.equation_count, 0);
  d.equation_component.assign(dofs.equation_count, 0);
  for (std::uint64_t t = 0; t < dofs.entries.size(); ++t) {
    const DofEntry& e = dofs.entries[t];
    if (e.kind != DofKind::Free) continue;
    d.equation_node[e.index] = static_cast<std::uint32_t>(t / 3);
    d.equation_component[e.index] = static_cast<std::uint8_t>(t % 3);
  }
  d.node_coords = mesh.nodes;
  return d;
}

PcgHierarchy build_pcg_hierarchy(const SolverMesh& mesh, const DofMap& dofs, const CsrMatrix& a) {
  PcgHierarchy h;
  h.smoother = chebyshev_setup(a);
  const bool quadratic = std::any_of(mesh.body_quadratic.begin(), mesh.body_quadratic.end(),
                                     [](std::uint8_t q) { return q != 0; }) &&
                         mesh.element_count() > 0;
  std::optional<NodeData> kept;
  if (quadratic) {
    auto [p, data] = nodal_prolongation(mesh, dofs);
    h.prolongation = std::move(p);
    kept = std::move(data);
  } else {
    h.prolongation = aggregate_nodes(a, fine_node_data(mesh, dofs));
  }
  const std::uint64_t nc = h.prolongation.n_coarse;
  if (nc > 0 && 2 * nc < a.n) {
    auto c = build_level(galerkin_product(a, h.prolongation), std::move(kept));
    if (c) h.coarse = std::move(*c);
  }
  return h;
}

std::vector<double> apply_level(const CoarseLevel& level, std::span<const double> b) {
  if (const auto* f = std::get_if<CholeskyFactor>(&level)) {
    const std::vector<std::vector<double>> rhs{std::vector<double>(b.begin(), b.end())};
    return std::move(cholesky_solve(*f, rhs)[0]);
  }
  if (const auto* l = std::get_if<std::unique_ptr<Level>>(&level)) {
    const Level& lv = **l;
    std::vector<double> x(lv.matrix.n, 0.0);
    SmootherScratch scratch(lv.matrix.n);
    v_cycle(lv.matrix, lv.smoother, lv.prolongation, lv.coarse, b, x, scratch);
    return x;
  }
  return std::vector<double>(b.size(), 0.0);
}

CpuPreconditioner::CpuPreconditioner(const CsrMatrix& a, const PcgHierarchy& h) : scratch_(a.n), a_(a), h_(h) {}

std::expected<void, std::string> CpuPreconditioner::apply(std::span<const double> r, std::span<double> z) {
  if (std::holds_alternative<CoarseAbsent>(h_.coarse)) {
    smooth(h_.smoother, a_, r, z, scratch_, true);
    smooth(h_.smoother, a_, r, z, scratch_, false);
    return {};
  }
  v_cycle(a_, h_.smoother, h_.prolongation, h_.coarse, r, z, scratch_);
  return {};
}

std::unique_ptr<CpuPreconditioner> cpu_preconditioner(const CsrMatrix& a, const PcgHierarchy& h) {
  return std::make_unique<CpuPreconditioner>(a, h);
}

}  // namespace vx::quorlax
