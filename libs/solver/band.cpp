#include "solver/band.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vx::solver {

bool band_lu_solve(BandMatrix& a, std::vector<double>& b) {
  const std::size_t n = a.n, kl = a.kl, ku = a.kl + a.ku, stride = a.stride();
  double* data = a.data.data();
  // Entry (i, j) is data[at(j) + i].
  auto at = [&](std::size_t j) { return j * stride + a.kl + a.ku - j; };
  // Mirrors lu_solve step by step: rows below the band and columns right of the filled band are zero
  // there too, and lu_solve's swaps of finished multipliers are never read again.
  // Per row, the last column that may hold a nonzero: past it every entry is an exact zero, whose
  // column step lu_solve passes over too. A row that a step changes reaches as far as the pivot row.
  std::vector<std::size_t> row_end(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t r = std::min(n - 1, i + a.ku);
    while (r > i && data[at(r) + i] == 0.0) --r;
    row_end[i] = r;
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t bottom = std::min(n - 1, k + kl), right = std::min(n - 1, k + ku);
    double* colk = data + at(k);
    std::size_t last = k;
    for (std::size_t i = bottom; i > k; --i)
      if (colk[i] != 0.0 || std::isnan(colk[i])) {
        last = i;
        break;
      }
    std::size_t p = k;
    double best = std::abs(colk[k]);
    for (std::size_t i = k + 1; i <= last; ++i) {
      double v = std::abs(colk[i]);
      if (v > best) {
        best = v;
        p = i;
      }
    }
    if (colk[p] == 0.0) return false;
    if (p != k) {
      for (std::size_t j = k; j <= right; ++j) std::swap(data[at(j) + k], data[at(j) + p]);
      std::swap(b[k], b[p]);
      std::swap(row_end[k], row_end[p]);
    }
    double pivot = colk[k];
    for (std::size_t i = k + 1; i <= last; ++i) colk[i] /= pivot;
    // Columns do not overlap, and each entry takes the one update it takes in lu_solve.
    const double* __restrict below = colk + k + 1;
    const std::size_t count = last - k;
    const std::size_t reach = row_end[k];
    for (std::size_t j = k + 1; j <= reach; ++j) {
      double* colj = data + at(j);
      double f = colj[k];
      if (f == 0.0) continue;
      double* __restrict target = colj + k + 1;
      for (std::size_t i = 0; i < count; ++i) target[i] -= below[i] * f;
    }
    for (std::size_t i = k + 1; i <= last; ++i) row_end[i] = std::max(row_end[i], reach);
    double bk = b[k];
    for (std::size_t i = k + 1; i <= last; ++i) b[i] -= colk[i] * bk;
  }
  // The fill room right of the band, and most of the band, holds exact zeros. Subtracting their
  // products changes no bit while s is not zero and the solved values are finite, so those terms are
  // passed over then; the chain of dependent subtractions is what the solve waits on.
  bool finite = true;
  for (std::size_t k = n; k-- > 0;) {
    double s = b[k];
    std::size_t right = std::min(n - 1, k + ku);
    for (std::size_t j = k + 1; j <= row_end[k]; ++j) {
      const double u = data[at(j) + k];
      if (u == 0.0 && finite && s != 0.0) continue;
      s -= u * b[j];
    }
    if (!finite || s == 0.0)
      for (std::size_t j = row_end[k] + 1; j <= right; ++j) s -= data[at(j) + k] * b[j];
    b[k] = s / data[at(k) + k];
    finite = finite && std::isfinite(b[k]);
  }
  return true;
}

bool band_cholesky_positive(const BandMatrix& a, double shift) {
  const std::size_t n = a.n, kd = a.kl, w = kd + 1;
  // Lower band, column j holding rows j .. j + kd.
  std::vector<double> l(n * w, 0.0);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = j; i <= std::min(n - 1, j + kd); ++i) l[j * w + (i - j)] = a(i, j);
  for (std::size_t j = 0; j < n; ++j) {
    double d = l[j * w] - shift;
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    d = std::sqrt(d);
    std::size_t bottom = std::min(n - 1, j + kd);
    for (std::size_t i = j + 1; i <= bottom; ++i) l[j * w + (i - j)] /= d;
    for (std::size_t k = j + 1; k <= bottom; ++k) {
      double lk = l[j * w + (k - j)];
      if (lk == 0.0) continue;
      for (std::size_t i = k; i <= bottom; ++i) l[k * w + (i - k)] -= l[j * w + (i - j)] * lk;
    }
  }
  return true;
}

double cholesky_rounding_bound(std::size_t kd, double max_diagonal) {
  // |dA| <= gamma_{kd+2} |R^T||R| for dot products of at most kd + 1 terms; every entry of |R^T||R| is
  // at most the largest diagonal entry and a row holds 2 kd + 1 of them. Twice that, for safety, plus
  // the rounding of the shifted diagonal.
  const double eps = std::numeric_limits<double>::epsilon();
  double k = double(kd);
  return (2.0 * (k + 2.0) * (2.0 * k + 1.0) + 1.0) * eps * max_diagonal;
}

}  // namespace vx::solver
