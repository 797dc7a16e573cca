#include "quorlax/solver/multilevel.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <tbb/parallel_invoke.h>

#include "quorlax/solver/parallel.hpp"

namespace vx::quorlax {
namespace {

constexpr std::uint64_t kFactorLimit = 40000;
constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;
// Two products a smoothing: at 0.42 M and 2.7 M DOF two more iterations than with three (26 and 27
// against 24 and 25) for a third fewer products in each.
constexpr std::uint64_t kChebyshevDegree = 2;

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

// Rows of a matrix taken a group at a time: one row of the double matrix, or the three rows of a node
// of the block matrix.
struct CsrRows {
  static constexpr std::size_t kGroup = 1;
  const CsrMatrix& a;
  std::size_t groups() const { return a.n; }
  void product(const double* x, std::size_t g, double* out) const { out[0] = kernels::row_product(a, x, g); }
};

struct BlockRows {
  static constexpr std::size_t kGroup = 3;
  const NodeBlockMatrix& a;
  std::size_t groups() const { return a.rows(); }
  void product(const double* x, std::size_t g, double* out) const {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0;
    const float* v = a.values.data() + 9 * a.row_ptr[g];
    for (std::uint64_t k = a.row_ptr[g]; k < a.row_ptr[g + 1]; ++k, v += 9) {
      const double* xc = x + 3 * std::size_t{a.cols[k]};
      const double x0 = xc[0], x1 = xc[1], x2 = xc[2];
      s0 += double{v[0]} * x0 + double{v[1]} * x1 + double{v[2]} * x2;
      s1 += double{v[3]} * x0 + double{v[4]} * x1 + double{v[5]} * x2;
      s2 += double{v[6]} * x0 + double{v[7]} * x1 + double{v[8]} * x2;
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
  }
};

// Equation i of a level's vectors: i itself, or its slot in the padded vectors of the block matrix.
struct SameIndex {
  std::size_t operator()(std::size_t i) const { return i; }
};
struct SlotIndex {
  const std::uint32_t* slot;
  std::size_t operator()(std::size_t i) const { return slot[i]; }
};

// z[at(i)] += (P e)_i over the fine rows, in parallel.
template <class At>
void prolongate_add(const Prolongation& p, std::span<const double> e, std::span<double> z, At at) {
  detail::parallel_ranges(p.row_ptr.size() - 1, [&](std::size_t b, std::size_t end) {
    for (std::size_t i = b; i < end; ++i) {
      double s = 0.0;
      for (std::uint64_t k = p.row_ptr[i]; k < p.row_ptr[i + 1]; ++k) s += p.values[k] * e[p.cols[k]];
      z[at(i)] += s;
    }
  }, 2048);
}

// P^T res (res_i at at(i)), each coarse entry summed over its fine rows in ascending order, the coarse
// entries in parallel: on one thread the whole fine level's pass held the pool's other threads idle
// (and let them fall asleep) at every V-cycle.
template <class At>
std::vector<double> restrict_residual(const Prolongation& p, std::span<const double> res, At at) {
  std::vector<double> rc(p.n_coarse);
  detail::parallel_ranges(p.n_coarse, [&](std::size_t b, std::size_t end) {
    for (std::size_t c = b; c < end; ++c) {
      double s = 0.0;
      for (std::uint64_t k = p.col_ptr[c]; k < p.col_ptr[c + 1]; ++k) s += p.col_values[k] * res[at(p.col_rows[k])];
      rc[c] = s;
    }
  }, 1024);
  return rc;
}

// y = b - A x.
template <class Rows>
void rows_residual(const Rows& a, std::span<const double> b, std::span<const double> x, std::span<double> y) {
  constexpr std::size_t G = Rows::kGroup;
  detail::parallel_ranges(a.groups(), [&](std::size_t lo, std::size_t hi) {
    for (std::size_t g = lo; g < hi; ++g) {
      double ax[G];
      a.product(x.data(), g, ax);
      for (std::size_t c = 0; c < G; ++c) y[G * g + c] = b[G * g + c] - ax[c];
    }
  }, 1024 / G);
}

// Chebyshev smoothing of A x = b from x, or from zero when `from_zero` (x is then only written). One
// parallel pass per degree: the direction's product, the residual's update, the next direction and the
// solution's updates of a row go together, the next direction kept apart from the one being multiplied.
template <class Rows>
void smooth_rows(const ChebyshevSmoother& s, const Rows& a, std::span<const double> b, std::span<double> x,
                 SmootherScratch& scratch, bool from_zero) {
  constexpr std::size_t G = Rows::kGroup;
  const double theta = (s.lambda_max + s.lambda_min) / 2.0;
  const double delta = (s.lambda_max - s.lambda_min) / 2.0;
  const double sigma = theta / delta;
  double rho = 1.0 / sigma;
  std::span<double> r = scratch.residual, d = scratch.direction, next = scratch.product;
  const double* inv_diag = s.inv_diag.data();
  const std::size_t groups = a.groups();
  detail::parallel_ranges(groups, [&](std::size_t lo, std::size_t hi) {
    if (from_zero) {
      // A 0 is +0 in every row, and b - +0 is b.
      for (std::size_t i = G * lo; i < G * hi; ++i) {
        r[i] = b[i];
        d[i] = inv_diag[i] * r[i] / theta;
        x[i] = 0.0;
      }
    } else {
      for (std::size_t g = lo; g < hi; ++g) {
        double ax[G];
        a.product(x.data(), g, ax);
        for (std::size_t c = 0; c < G; ++c) {
          const std::size_t i = G * g + c;
          r[i] = b[i] - ax[c];
          d[i] = inv_diag[i] * r[i] / theta;
        }
      }
    }
  }, 1024 / G);
  if (s.degree == 0) return;
  if (s.degree == 1) return kernels::add(x, d);
  for (std::uint64_t k = 0; k + 1 < s.degree; ++k) {
    const double rho_new = 1.0 / (2.0 * sigma - rho);
    const double c1 = rho_new * rho, c2 = 2.0 * rho_new / delta;
    const bool last = k + 2 == s.degree;
    detail::parallel_ranges(groups, [&](std::size_t lo, std::size_t hi) {
      for (std::size_t g = lo; g < hi; ++g) {
        double ad[G];
        a.product(d.data(), g, ad);
        for (std::size_t c = 0; c < G; ++c) {
          const std::size_t i = G * g + c;
          x[i] += d[i];
          r[i] -= ad[c];
          next[i] = c1 * d[i] + c2 * (inv_diag[i] * r[i]);
          if (last) x[i] += next[i];
        }
      }
    }, 1024 / G);
    std::swap(d, next);
    rho = rho_new;
  }
}

void smooth(const ChebyshevSmoother& s, const CsrMatrix& a, std::span<const double> b, std::span<double> x,
            SmootherScratch& scratch, bool from_zero) {
  smooth_rows(s, CsrRows{a}, b, x, scratch, from_zero);
}

// Pre-smoothing, coarse correction, post-smoothing, starting from z = 0. The level's vectors hold
// equation i at at(i).
template <class Rows, class At>
void v_cycle_rows(const Rows& a, const ChebyshevSmoother& s, const Prolongation& p, const CoarseLevel& coarse,
                  std::span<const double> r, std::span<double> z, SmootherScratch& scratch, At at) {
  smooth_rows(s, a, r, z, scratch, true);
  std::span<double> res = scratch.residual;
  rows_residual(a, r, z, res);
  const std::vector<double> rc = restrict_residual(p, res, at);
  const std::vector<double> ec = apply_level(coarse, rc);
  prolongate_add(p, ec, z, at);
  smooth_rows(s, a, r, z, scratch, false);
}

void v_cycle(const CsrMatrix& a, const ChebyshevSmoother& s, const Prolongation& p, const CoarseLevel& coarse,
             std::span<const double> r, std::span<double> z, SmootherScratch& scratch) {
  v_cycle_rows(CsrRows{a}, s, p, coarse, r, z, scratch, SameIndex{});
}

// K sums over the groups of a level's rows: chunk(first, last) returns those of groups [first, last).
// Chunks of whole groups, added in order: the same bits whatever the number of threads.
template <std::size_t K, class F>
std::array<double, K> group_sums(std::size_t groups, F&& chunk) {
  const std::size_t size = detail::kReduceChunk;
  const std::size_t chunks = (groups + size - 1) / size;
  std::vector<std::array<double, K>> partial(chunks);
  detail::parallel_ranges(chunks, [&](std::size_t first, std::size_t last) {
    for (std::size_t c = first; c != last; ++c) partial[c] = chunk(c * size, std::min(groups, (c + 1) * size));
  }, 1);
  std::array<double, K> total{};
  for (const auto& p : partial)
    for (std::size_t k = 0; k < K; ++k) total[k] += p[k];
  return total;
}

// The largest eigenvalue of the tridiagonal matrix of diagonal `alpha` and off-diagonal `beta`, by
// bisection on its Sturm counts between Gershgorin's bounds.
double largest_tridiagonal_eigenvalue(std::span<const double> alpha, std::span<const double> beta) {
  const std::size_t k = alpha.size();
  double lo = 0.0, hi = 0.0;
  for (std::size_t i = 0; i < k; ++i) {
    const double r = (i > 0 ? std::fabs(beta[i - 1]) : 0.0) + (i + 1 < k ? std::fabs(beta[i]) : 0.0);
    lo = i == 0 ? alpha[i] - r : std::min(lo, alpha[i] - r);
    hi = i == 0 ? alpha[i] + r : std::max(hi, alpha[i] + r);
  }
  // The eigenvalues below x.
  auto below = [&](double x) {
    std::size_t count = 0;
    double q = 1.0;
    for (std::size_t i = 0; i < k; ++i) {
      const double b2 = i > 0 ? beta[i - 1] * beta[i - 1] : 0.0;
      q = alpha[i] - x - (i > 0 ? b2 / q : 0.0);
      if (q == 0.0) q = -1e-300;
      if (q < 0.0) ++count;
    }
    return count;
  };
  for (int it = 0; it < 100 && hi - lo > 1e-12 * std::max(std::fabs(hi), std::fabs(lo)); ++it) {
    const double mid = 0.5 * (lo + hi);
    (below(mid) == k ? hi : lo) = mid;
  }
  return hi;
}

// The largest eigenvalue of D^-1 A by 12 Lanczos steps in the D inner product (in which D^-1 A is
// symmetric), where 30 steps of the power method gave a lower estimate: each step one pass with the
// product and one with the next vector. The start vector's entry of equation i, held at at(i), is the
// same whatever the storage; rows without a positive diagonal are left out.
template <class Rows, class At>
double largest_scaled_eigenvalue(const Rows& a, std::span<const double> inv_diag, std::size_t equations, At at) {
  constexpr std::size_t G = Rows::kGroup;
  constexpr int kSteps = 12;
  const std::size_t n = inv_diag.size();
  const std::size_t groups = a.groups();
  // u: the next Lanczos vector before its scaling by 1 / scale; v: the current one; previous: the one
  // before. A pass reads u and writes the others, so that no product reads an entry being written.
  std::vector<double> u(n, 0.0), v(n, 0.0), previous(n, 0.0), p(n, 0.0);
  for (std::size_t i = 0; i < equations; ++i)
    if (inv_diag[at(i)] > 0.0) u[at(i)] = static_cast<double>((i * 7919) % 13) / 13.0 + 1.0;
  auto d_norm = [&](const std::vector<double>& x) {
    return std::sqrt(group_sums<1>(groups, [&](std::size_t lo, std::size_t hi) {
      double s = 0.0;
      for (std::size_t i = G * lo; i < G * hi; ++i)
        if (inv_diag[i] > 0.0) s += x[i] * x[i] / inv_diag[i];
      return std::array<double, 1>{s};
    })[0]);
  };
  double scale = d_norm(u);
  if (!(scale > 0.0)) return 0.0;
  std::vector<double> alpha, beta;
  for (int step = 0; step < kSteps; ++step) {
    const double inv = 1.0 / scale;
    const double last_beta = beta.empty() ? 0.0 : beta.back();
    // v = u / scale, p = D^-1 A v, alpha = v . A v.
    const double al = group_sums<1>(groups, [&](std::size_t lo, std::size_t hi) {
      double s = 0.0;
      for (std::size_t g = lo; g < hi; ++g) {
        double au[G];
        a.product(u.data(), g, au);
        for (std::size_t k = 0; k < G; ++k) {
          const std::size_t i = G * g + k;
          v[i] = u[i] * inv;
          const double av = au[k] * inv;
          s += v[i] * av;
          p[i] = av * inv_diag[i];
        }
      }
      return std::array<double, 1>{s};
    })[0];
    alpha.push_back(al);
    if (step + 1 == kSteps) break;
    // u = p - alpha v - beta previous, and its D norm.
    const double bb = group_sums<1>(groups, [&](std::size_t lo, std::size_t hi) {
      double s = 0.0;
      for (std::size_t i = G * lo; i < G * hi; ++i) {
        u[i] = p[i] - al * v[i] - last_beta * previous[i];
        if (inv_diag[i] > 0.0) s += u[i] * u[i] / inv_diag[i];
      }
      return std::array<double, 1>{s};
    })[0];
    const double next = std::sqrt(bb);
    // An invariant subspace: its eigenvalues are exact.
    if (!(next > 1e-12 * std::fabs(al))) break;
    beta.push_back(next);
    std::swap(previous, v);
    scale = next;
  }
  beta.resize(alpha.size() > 0 ? alpha.size() - 1 : 0);
  return largest_tridiagonal_eigenvalue(alpha, beta);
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
  const double estimate = largest_scaled_eigenvalue(CsrRows{a}, s.inv_diag, n, SameIndex{});
  s.lambda_max = 1.2 * std::max(estimate, 1e-12);
  s.lambda_min = s.lambda_max / 30.0;
  s.degree = kChebyshevDegree;
  return s;
}

void chebyshev_smooth(const ChebyshevSmoother& s, const CsrMatrix& a, std::span<const double> b, std::span<double> x,
                      SmootherScratch& scratch) {
  smooth(s, a, b, x, scratch, false);
}

ChebyshevSmoother chebyshev_setup(const NodeBlockMatrix& a) {
  ChebyshevSmoother s;
  const std::size_t rows = a.rows();
  s.inv_diag.assign(a.padded_size(), 0.0);
  detail::parallel_ranges(rows, [&](std::size_t b, std::size_t e) {
    for (std::size_t g = b; g < e; ++g) {
      // The diagonal block is in every row that has an equation; a padded row has none and stays 0.
      const auto* end = a.cols.data() + a.row_ptr[g + 1];
      const auto* at = std::lower_bound(a.cols.data() + a.row_ptr[g], end, static_cast<std::uint32_t>(g));
      if (at == end || *at != g) continue;
      const float* v = a.values.data() + 9 * static_cast<std::size_t>(at - a.cols.data());
      for (std::size_t c = 0; c < 3; ++c) {
        const double d = v[4 * c];
        s.inv_diag[3 * g + c] = d > 0.0 ? 1.0 / d : 0.0;
      }
    }
  }, 1024);
  const double estimate = largest_scaled_eigenvalue(BlockRows{a}, s.inv_diag, a.slot.size(), SlotIndex{a.slot.data()});
  s.lambda_max = 1.2 * std::max(estimate, 1e-12);
  s.lambda_min = s.lambda_max / 30.0;
  s.degree = kChebyshevDegree;
  return s;
}

void chebyshev_smooth(const ChebyshevSmoother& s, const NodeBlockMatrix& a, std::span<const double> b,
                      std::span<double> x, SmootherScratch& scratch) {
  smooth_rows(s, BlockRows{a}, b, x, scratch, false);
}

void block_mat_vec(const NodeBlockMatrix& a, std::span<const double> x, std::span<double> y) {
  const BlockRows rows{a};
  detail::parallel_ranges(a.rows(), [&](std::size_t lo, std::size_t hi) {
    for (std::size_t g = lo; g < hi; ++g) rows.product(x.data(), g, y.data() + 3 * g);
  }, 342);
}

std::optional<NodeBlockMatrix> node_block_matrix(const CsrMatrix& a, const NodeData& data) {
  const std::size_t n = a.n;
  if (data.equation_node.size() != n || data.equation_component.size() != n) return std::nullopt;
  NodeBlockMatrix m;
  m.slot.resize(n);
  // Node rows in equation order; the equations of a node must follow one another, components ascending.
  std::vector<std::uint32_t> row_of_node(data.node_coords.size(), kNoRow);
  std::vector<std::uint64_t> first_equation;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t v = data.equation_node[i];
    const std::uint8_t c = data.equation_component[i];
    if (v >= row_of_node.size() || c > 2) return std::nullopt;
    if (row_of_node[v] == kNoRow) {
      row_of_node[v] = static_cast<std::uint32_t>(first_equation.size());
      first_equation.push_back(i);
    } else if (row_of_node[v] + 1 != first_equation.size() || data.equation_component[i - 1] >= c) {
      return std::nullopt;
    }
    m.slot[i] = 3 * row_of_node[v] + c;
  }
  const std::size_t rows = first_equation.size();
  if (3 * static_cast<std::uint64_t>(rows) > 0xFFFFFFFFull) return std::nullopt;
  first_equation.push_back(n);
  // The node columns of each node row, then their values.
  std::vector<std::vector<std::uint32_t>> row_cols(rows);
  // Node rows ascend with their equations, so each equation's row lists its node columns ascending;
  // a node's rows mostly list the same ones, merged when they do not.
  detail::parallel_ranges(rows, [&](std::size_t lo, std::size_t hi) {
    std::vector<std::uint32_t> one, merged;
    for (std::size_t g = lo; g < hi; ++g) {
      auto& cols = row_cols[g];
      for (std::uint64_t i = first_equation[g]; i < first_equation[g + 1]; ++i) {
        one.clear();
        for (std::uint64_t p = a.row_ptr[i]; p < a.row_ptr[i + 1]; ++p) {
          const std::uint32_t c = row_of_node[data.equation_node[a.cols[p]]];
          if (one.empty() || one.back() != c) one.push_back(c);
        }
        if (!std::is_sorted(one.begin(), one.end())) {
          std::sort(one.begin(), one.end());
          one.erase(std::unique(one.begin(), one.end()), one.end());
        }
        if (i == first_equation[g]) {
          cols = one;
        } else if (one != cols) {
          merged.clear();
          std::set_union(cols.begin(), cols.end(), one.begin(), one.end(), std::back_inserter(merged));
          cols = merged;
        }
      }
    }
  }, 256);
  m.row_ptr.resize(rows + 1);
  m.row_ptr[0] = 0;
  for (std::size_t g = 0; g < rows; ++g) m.row_ptr[g + 1] = m.row_ptr[g] + row_cols[g].size();
  m.cols.resize(m.row_ptr[rows]);
  m.values.resize(9 * m.row_ptr[rows]);  // unfilled: each row's blocks are zeroed by its thread
  detail::parallel_ranges(rows, [&](std::size_t lo, std::size_t hi) {
    for (std::size_t g = lo; g < hi; ++g) {
      const auto& cols = row_cols[g];
      std::fill(m.values.begin() + static_cast<std::ptrdiff_t>(9 * m.row_ptr[g]),
                m.values.begin() + static_cast<std::ptrdiff_t>(9 * m.row_ptr[g + 1]), 0.0f);
      std::copy(cols.begin(), cols.end(), m.cols.begin() + static_cast<std::ptrdiff_t>(m.row_ptr[g]));
      for (std::uint64_t i = first_equation[g]; i < first_equation[g + 1]; ++i) {
        const std::size_t ci = m.slot[i] % 3;
        auto at = cols.begin();
        for (std::uint64_t p = a.row_ptr[i]; p < a.row_ptr[i + 1]; ++p) {
          const std::uint32_t j = a.cols[p];
          const std::uint32_t c = row_of_node[data.equation_node[j]];
          if (at == cols.end() || *at != c) at = std::lower_bound(cols.begin(), cols.end(), c);
          const std::size_t block = m.row_ptr[g] + static_cast<std::size_t>(at - cols.begin());
          m.values[9 * block + 3 * ci + m.slot[j] % 3] = static_cast<float>(a.values[p]);
        }
      }
      std::vector<std::uint32_t>().swap(row_cols[g]);
    }
  }, 256);
  return m;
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
  // The rows laid end to end: the places counted here, the copies (and the rows' release) in parallel.
  SparseMatrix k;
  k.n = nc;
  k.col_ptr.assign(nc + 1, 0);
  for (std::size_t ci = 0; ci < nc; ++ci) k.col_ptr[ci + 1] = k.col_ptr[ci] + row_cols[ci].size();
  // Side by side where the loops have the whole pool; held narrower, on this thread, as another thread
  // would be one more to wait for.
  auto make_rows = [&] { k.row_idx.resize(k.col_ptr[nc]); };
  auto make_values = [&] { k.values.resize(k.col_ptr[nc]); };
  if (!detail::loops_held(detail::loop_cap())) {
    tbb::parallel_invoke(make_rows, make_values);
  } else {
    make_rows();
    make_values();
  }
  detail::parallel_ranges(nc, [&](std::size_t lo, std::size_t hi) {
    for (std::size_t ci = lo; ci < hi; ++ci) {
      std::copy(row_cols[ci].begin(), row_cols[ci].end(), k.row_idx.begin() + static_cast<std::ptrdiff_t>(k.col_ptr[ci]));
      std::copy(row_vals[ci].begin(), row_vals[ci].end(), k.values.begin() + static_cast<std::ptrdiff_t>(k.col_ptr[ci]));
      std::vector<std::uint32_t>().swap(row_cols[ci]);
      std::vector<double>().swap(row_vals[ci]);
    }
  }, 1024);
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
  std::optional<NodeBlockMatrix> blocks = node_block_matrix(a, *data);
  data.reset();
  const std::uint64_t nc = p.n_coarse;
  if (nc > 0 && 2 * nc < n) {
    SparseMatrix ac = galerkin_product(a, p);
    auto c = build_level(std::move(ac), std::nullopt);
    if (!c) return std::unexpected(c.error());
    auto level = std::make_unique<Level>();
    level->blocks = std::move(blocks);
    level->smoother = level->blocks ? chebyshev_setup(*level->blocks) : chebyshev_setup(a);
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
  h.blocks = node_block_matrix(a, fine_node_data(mesh, dofs));
  h.smoother = h.blocks ? chebyshev_setup(*h.blocks) : chebyshev_setup(a);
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
    if (!lv.blocks) {
      SmootherScratch scratch(lv.matrix.n);
      v_cycle(lv.matrix, lv.smoother, lv.prolongation, lv.coarse, b, x, scratch);
      return x;
    }
    const NodeBlockMatrix& m = *lv.blocks;
    std::vector<double> pb(m.padded_size(), 0.0), px(m.padded_size(), 0.0);
    SmootherScratch scratch(m.padded_size());
    const std::uint32_t* slot = m.slot.data();
    detail::parallel_ranges(b.size(), [&](std::size_t lo, std::size_t hi) {
      for (std::size_t i = lo; i < hi; ++i) pb[slot[i]] = b[i];
    }, 8192);
    v_cycle_rows(BlockRows{m}, lv.smoother, lv.prolongation, lv.coarse, pb, px, scratch, SlotIndex{slot});
    detail::parallel_ranges(x.size(), [&](std::size_t lo, std::size_t hi) {
      for (std::size_t i = lo; i < hi; ++i) x[i] = px[slot[i]];
    }, 8192);
    return x;
  }
  return std::vector<double>(b.size(), 0.0);
}

CpuPreconditioner::CpuPreconditioner(const CsrMatrix& a, const PcgHierarchy& h)
    : scratch_(h.blocks ? h.blocks->padded_size() : a.n), a_(a), h_(h) {
  if (h.blocks) {
    padded_r_.assign(h.blocks->padded_size(), 0.0);
    padded_z_.assign(h.blocks->padded_size(), 0.0);
  }
}

std::expected<void, std::string> CpuPreconditioner::apply(std::span<const double> r, std::span<double> z) {
  const bool coarse = !std::holds_alternative<CoarseAbsent>(h_.coarse);
  if (!h_.blocks) {
    if (coarse) {
      v_cycle(a_, h_.smoother, h_.prolongation, h_.coarse, r, z, scratch_);
    } else {
      smooth(h_.smoother, a_, r, z, scratch_, true);
      smooth(h_.smoother, a_, r, z, scratch_, false);
    }
    return {};
  }
  // The padded entries are never written: zero rows keep them zero through the smoothing.
  const NodeBlockMatrix& m = *h_.blocks;
  const std::uint32_t* slot = m.slot.data();
  detail::parallel_ranges(r.size(), [&](std::size_t lo, std::size_t hi) {
    for (std::size_t i = lo; i < hi; ++i) padded_r_[slot[i]] = r[i];
  }, 8192);
  const BlockRows rows{m};
  if (coarse) {
    v_cycle_rows(rows, h_.smoother, h_.prolongation, h_.coarse, padded_r_, padded_z_, scratch_, SlotIndex{slot});
  } else {
    smooth_rows(h_.smoother, rows, padded_r_, padded_z_, scratch_, true);
    smooth_rows(h_.smoother, rows, padded_r_, padded_z_, scratch_, false);
  }
  detail::parallel_ranges(z.size(), [&](std::size_t lo, std::size_t hi) {
    for (std::size_t i = lo; i < hi; ++i) z[i] = padded_z_[slot[i]];
  }, 8192);
  return {};
}

std::unique_ptr<CpuPreconditioner> cpu_preconditioner(const CsrMatrix& a, const PcgHierarchy& h) {
  return std::make_unique<CpuPreconditioner>(a, h);
}

}  // namespace vx::quorlax
