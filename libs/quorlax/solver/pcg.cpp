/*
 * Solves A x = b by preconditioned conjugate gradients, on the parallel vector kernels defined
 * first. The kernels that also return sums do so over fixed chunks, so their bits do not depend on
 * the number of threads. Each kernel takes its length from one argument and checks no other, so
 * the spans passed together must be equally long. The matrix products go row by row and need both
 * triangles, which full_symmetric_matrix makes from the stored lower one.
 */
#include "quorlax/solver/pcg.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "quorlax/solver/parallel.hpp"

namespace vx::quorlax {

namespace kernels {

// Every row may read any entry of x while other threads write y, so the two must not overlap. With
// a grain of 1024 and four pieces per thread, up to 7168 rows run on the calling thread alone.
void mat_vec(const CsrMatrix& a, std::span<const double> x, std::span<double> y) {
  const double* xv = x.data();
  detail::parallel_ranges(a.n, [&](std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) y[i] = row_product(a, xv, i);
  }, 1024);
}

// The product and x . y in one pass: entry y[i] is summed while still at hand, and the solver
// saves a parallel step. 10000 rows make chunks of 4096, 4096 and 1808, whose sums are added in
// that order.
double mat_vec_dot(const CsrMatrix& a, std::span<const double> x, std::span<double> y) {
  const double* xv = x.data();
  return detail::chunked_sums<1>(a.n, [&](std::size_t b, std::size_t e) {
    double s = 0.0;
    for (std::size_t i = b; i < e; ++i) {
      y[i] = row_product(a, xv, i);
      s += x[i] * y[i];
    }
    return std::array<double, 1>{s};
  })[0];
}

// y may be b itself, since entry i reads b[i] alone, but not x, which other rows still read.
void matrix_residual(const CsrMatrix& a, std::span<const double> b, std::span<const double> x, std::span<double> y) {
  const double* xv = x.data();
  detail::parallel_ranges(a.n, [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) y[i] = b[i] - row_product(a, xv, i);
  }, 1024);
}

// Moves x and r along the step, keeps the previous residual in r_old and returns the new r . r, in
// one pass over the vectors.
double step_update(std::span<double> x, double alpha, std::span<const double> p, std::span<double> r,
                   std::span<double> r_old, std::span<const double> q) {
  return detail::chunked_sums<1>(x.size(), [&](std::size_t b, std::size_t e) {
    double s = 0.0;
    for (std::size_t i = b; i < e; ++i) {
      x[i] += alpha * p[i];
      // Saved before the next line overwrites r[i]; preconditioned_dots needs the difference of
      // the two.
      r_old[i] = r[i];
      r[i] -= alpha * q[i];
      s += r[i] * r[i];
    }
    return std::array<double, 1>{s};
  })[0];
}

// Returns r . z and (r - r_old) . z, the two products from which the solver forms beta.
std::array<double, 2> preconditioned_dots(std::span<const double> r, std::span<const double> r_old,
                                          std::span<const double> z) {
  return detail::chunked_sums<2>(r.size(), [&](std::size_t b, std::size_t e) {
    double rz = 0.0, drz = 0.0;
    for (std::size_t i = b; i < e; ++i) {
      rz += r[i] * z[i];
      drz += (r[i] - r_old[i]) * z[i];
    }
    return std::array<double, 2>{rz, drz};
  });
}

// An entry costs far less here than a matrix row, hence the grain of 8192: up to 57344 entries
// stay on the calling thread.
void residual(std::span<const double> b, std::span<const double> v, std::span<double> y) {
  detail::parallel_ranges(y.size(), [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) y[i] = b[i] - v[i];
  }, 8192);
}

double dot(std::span<const double> x, std::span<const double> y) {
  return detail::chunked_sum(x.size(), [&](std::size_t i) { return x[i] * y[i]; });
}

double difference_dot(std::span<const double> r, std::span<const double> s, std::span<const double> z) {
  return detail::chunked_sum(r.size(), [&](std::size_t i) { return (r[i] - s[i]) * z[i]; });
}

void scaled_add(std::span<double> x, double a, std::span<const double> y) {
  detail::parallel_ranges(x.size(), [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) x[i] += a * y[i];
  }, 8192);
}

void scaled_subtract(std::span<double> r, double a, std::span<const double> q) {
  detail::parallel_ranges(r.size(), [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) r[i] -= a * q[i];
  }, 8192);
}

// With beta 0 and a finite p this restarts the search from z alone.
void direction_update(std::span<double> p, double beta, std::span<const double> z) {
  detail::parallel_ranges(p.size(), [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) p[i] = beta * p[i] + z[i];
  }, 8192);
}

void add(std::span<double> x, std::span<const double> y) {
  detail::parallel_ranges(x.size(), [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) x[i] += y[i];
  }, 8192);
}

void subtract(std::span<double> x, std::span<const double> y) {
  detail::parallel_ranges(x.size(), [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) x[i] -= y[i];
  }, 8192);
}

void multiply(std::span<double> x, std::span<const double> y) {
  detail::parallel_ranges(x.size(), [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) x[i] *= y[i];
  }, 8192);
}

void divide(std::span<double> x, double c) {
  detail::parallel_ranges(x.size(), [&](std::size_t s, std::size_t e) {
    for (std::size_t i = s; i < e; ++i) x[i] /= c;
  }, 8192);
}

}  // namespace kernels

CsrMatrix full_symmetric_matrix(SparseMatrix k) {
  // Row i: the lower triangle's row i (columns j < i), then its column i (the diagonal first), columns
  // ascending. The rows' own parts are copied in place and the transposed ones placed through per-row
  // cursors from many threads, then each transposed part is sorted by column: the arrays are those of
  // one pass in column order whatever the threads. (Made in one pass, this matrix took a third of the
  // PCG's set-up at 0.42 M equations.)
  const std::uint64_t n = k.n;
  CsrMatrix a;
  a.n = n;
  // Column j's length, which by symmetry is also the number of entries row j has from its diagonal
  // on.
  auto own = [&](std::uint64_t j) { return k.col_ptr[j + 1] - k.col_ptr[j]; };
  std::vector<std::uint64_t> transposed(n, 0);
  // Columns on different threads may meet in the same row i, so the counts are atomic.
  detail::parallel_ranges(n, [&](std::size_t b, std::size_t e) {
    for (std::size_t j = b; j < e; ++j)
      for (std::uint64_t p = k.col_ptr[j]; p < k.col_ptr[j + 1]; ++p)
        if (const std::uint64_t i = k.row_idx[p]; i != j)
          std::atomic_ref<std::uint64_t>(transposed[i]).fetch_add(1, std::memory_order_relaxed);
  }, 2048);
  a.row_ptr.resize(n + 1);
  a.row_ptr[0] = 0;
  // With columns {0, 1}, {1, 2} and {2}, the own counts are 2, 2, 1 and the transposed ones 0, 1,
  // 1, so row_ptr becomes 0, 2, 5, 7.
  for (std::uint64_t i = 0; i < n; ++i) a.row_ptr[i + 1] = a.row_ptr[i] + transposed[i] + own(i);
  std::vector<std::uint64_t>& cursor = transposed;  // the next free place of each row's transposed part
  for (std::uint64_t i = 0; i < n; ++i) cursor[i] = a.row_ptr[i];
  a.cols.resize(a.row_ptr[n]);  // unfilled: every entry is written below
  a.values.resize(a.row_ptr[n]);
  detail::parallel_ranges(n, [&](std::size_t b, std::size_t e) {
    for (std::size_t j = b; j < e; ++j) {
      // The own part fills the end of the row: in the example above row 1 spans places 2 to 4,
      // column 0 goes to 2 and its own entries start at 5 - 2 = 3.
      std::uint64_t at = a.row_ptr[j + 1] - own(j);
      for (std::uint64_t p = k.col_ptr[j]; p < k.col_ptr[j + 1]; ++p, ++at) {
        const std::uint64_t i = k.row_idx[p];
        const double v = k.values[p];
        a.cols[at] = static_cast<std::uint32_t>(i);
        a.values[at] = v;
        // The diagonal was not counted as transposed; mirroring it would run over the row's own
        // part.
        if (i == j) continue;
        // Each fetch_add hands out a different place, so no two threads write the same entry.
        // Relaxed order is enough, as the entries are read only after the loop has ended.
        const std::uint64_t c = std::atomic_ref<std::uint64_t>(cursor[i]).fetch_add(1, std::memory_order_relaxed);
        a.cols[c] = static_cast<std::uint32_t>(j);
        a.values[c] = v;
      }
    }
  }, 2048);
  detail::parallel_ranges(n, [&](std::size_t b, std::size_t e) {
    std::vector<std::pair<std::uint32_t, double>> row;
    for (std::size_t i = b; i < e; ++i) {
      const std::uint64_t first = a.row_ptr[i], last = a.row_ptr[i + 1] - own(i);
      // Rows filled in column order, as a single thread leaves them, need no sorting.
      if (std::is_sorted(a.cols.begin() + static_cast<std::ptrdiff_t>(first),
                         a.cols.begin() + static_cast<std::ptrdiff_t>(last)))
        continue;
      row.clear();
      for (std::uint64_t c = first; c < last; ++c) row.emplace_back(a.cols[c], a.values[c]);
      // A row holds each column once: the order is the columns' alone.
      std::sort(row.begin(), row.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      for (std::uint64_t c = first; c < last; ++c) std::tie(a.cols[c], a.values[c]) = row[c - first];
    }
  }, 2048);
  return a;
}

// Returns the solution with the iterations used, or the reason for stopping. The matrix must be
// positive definite.
std::expected<PcgResult, PcgError> pcg_solve(const CsrMatrix& a, Preconditioner& m, std::span<const double> b,
                                             std::optional<std::span<const double>> x0, double tolerance,
                                             std::uint64_t max_iterations, const PcgProgress& progress) {
  using namespace kernels;
  const std::size_t n = a.n;
  const double bb = dot(b, b);
  // A zero right-hand side has the zero solution whatever x0 is, and would make the relative
  // residual a division by zero.
  if (bb == 0.0) return PcgResult{std::vector<double>(n, 0.0), 0};
  std::vector<double> x(n, 0.0);
  // A start vector of another length is ignored and the solve begins from zero.
  if (x0 && x0->size() == n) x.assign(x0->begin(), x0->end());
  const double nb = std::sqrt(bb);
  // Already the residual for x = 0, so the product below is needed only for a non-zero start.
  std::vector<double> r(b.begin(), b.end());
  std::vector<double> q(n, 0.0);
  bool nonzero = false;
  for (double v : x)
    if (v != 0.0) {
      nonzero = true;
      break;
    }
  if (nonzero) {
    mat_vec(a, x, q);
    residual(b, q, r);
    if (tolerance * nb >= std::sqrt(dot(r, r))) return PcgResult{std::move(x), 0};
  }
  std::vector<double> z(n, 0.0);
  if (auto ok = m.apply(r, z); !ok) return std::unexpected(PcgError{PcgError::PreconditionerFailed{ok.error()}});
  std::vector<double> p = z;
  std::vector<double> r_old(n, 0.0);
  double rz = dot(r, z);
  double rel = 1.0;
  // Four parallel passes and the preconditioner per iteration: each pass waits for its slowest thread,
  // which on a loaded machine may be one waiting for its core.
  for (std::uint64_t k = 1; k <= max_iterations; ++k) {
    const double pq = mat_vec_dot(a, p, q);
    // Fails on a NaN or infinity, on a direction in which the matrix is not positive, and on a
    // zero direction.
    if (!(std::isfinite(pq) && pq > 0.0)) return std::unexpected(PcgError{PcgError::Breakdown{}});
    const double alpha = rz / pq;
    // The residual is the one updated step by step, not b - A x computed afresh. With |b| = 200
    // and a tolerance of 1e-6 the solve ends once |r| is at most 2e-4.
    rel = std::sqrt(step_update(x, alpha, p, r, r_old, q)) / nb;
    // Asked before the convergence test, so a cancellation wins even in the iteration that would
    // have converged.
    if (progress && !progress(k, rel)) return std::unexpected(PcgError{PcgError::Cancelled{}});
    if (tolerance >= rel) return PcgResult{std::move(x), k};
    if (auto ok = m.apply(r, z); !ok) return std::unexpected(PcgError{PcgError::PreconditionerFailed{ok.error()}});
    const auto [rz_new, drz] = preconditioned_dots(r, r_old, z);
    // The flexible (Polak-Ribiere) form: for a fixed symmetric preconditioner r_old . z vanishes
    // in exact arithmetic and this equals rz_new / rz, but it tolerates one that varies slightly
    // between calls.
    double beta = drz / rz;
    // Written as a negation so that a NaN becomes 0 too, not just a negative value.
    if (!(beta > 0.0)) beta = 0.0;
    direction_update(p, beta, z);
    if (k == max_iterations) return std::unexpected(PcgError{PcgError::NotConverged{max_iterations, rel}});
    rz = rz_new;
  }
  // Reached only when max_iterations is 0; otherwise the last iteration returns inside the loop.
  return std::unexpected(PcgError{PcgError::NotConverged{0, 1.0}});
}

}  // namespace vx::quorlax
