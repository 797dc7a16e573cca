#include "solver/least_squares.hpp"
#include "solver/minimise.hpp"

#include <Eigen/Dense>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <functional>
#include <queue>

#include "solver/band.hpp"

namespace vx::solver {

namespace {

bool raised(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// Largest absolute entry; entries that are not numbers are passed over.
double amax(const Vector& v) {
  double m = 0.0;
  for (double e : v) {
    if (std::isnan(e)) continue;
    m = std::max(m, std::abs(e));
  }
  return m;
}

double cost(const Vector& r) {
  double s = 0.0;
  for (double e : r) s += e * e;
  return 0.5 * s;
}

// The finite nonzeros of J: the rank analysis cannot work on other entries, and a problem that has
// them is reported failed by its residuals anyway, so they count as zero there.
SparseMatrix finite_part(const SparseMatrix& j) {
  SparseMatrix f;
  f.rows = j.rows;
  f.cols = j.cols;
  f.row_start.assign(j.rows + 1, 0);
  f.columns.reserve(j.columns.size());
  f.values.reserve(j.values.size());
  for (std::size_t i = 0; i < j.rows; ++i) {
    for (std::size_t e = j.row_start[i]; e < j.row_start[i + 1]; ++e)
      if (std::isfinite(j.values[e]) && j.values[e] != 0.0) {
        f.columns.push_back(j.columns[e]);
        f.values.push_back(j.values[e]);
      }
    f.row_start[i + 1] = f.columns.size();
  }
  return f;
}

// Half-bandwidth of J^T J: the widest column span of a row of J.
std::size_t normal_bandwidth(const SparseMatrix& j) {
  std::size_t kd = 0;
  for (std::size_t i = 0; i < j.rows; ++i)
    if (j.row_start[i + 1] > j.row_start[i])
      kd = std::max(kd, j.columns[j.row_start[i + 1] - 1] - j.columns[j.row_start[i]]);
  return kd;
}

// J^T J and J^T r from the nonzeros of J, row by row; every entry sums its terms in row order, so the
// dense and the band forms hold the same values.
template <class At>
void accumulate_normal(const SparseMatrix& j, const double* r, At&& at, std::vector<double>* g) {
  if (g) g->assign(j.cols, 0.0);
  for (std::size_t i = 0; i < j.rows; ++i) {
    for (std::size_t x = j.row_start[i]; x < j.row_start[i + 1]; ++x) {
      std::size_t a = j.columns[x];
      double va = j.values[x];
      for (std::size_t y = j.row_start[i]; y < j.row_start[i + 1]; ++y) at(a, j.columns[y]) += va * j.values[y];
      if (g) (*g)[a] += va * r[i];
    }
  }
}

void normal_equations(const SparseMatrix& j, const double* r, Eigen::MatrixXd& normal, std::vector<double>* g) {
  normal.setZero(Eigen::Index(j.cols), Eigen::Index(j.cols));
  accumulate_normal(j, r, [&](std::size_t a, std::size_t b) -> double& { return normal(Eigen::Index(a), Eigen::Index(b)); }, g);
}

// The same into band storage of at least the half-bandwidth of J^T J (its shape is kept).
void band_normal_equations(const SparseMatrix& j, const double* r, BandMatrix& normal, std::vector<double>* g) {
  std::fill(normal.data.begin(), normal.data.end(), 0.0);
  accumulate_normal(j, r, [&](std::size_t a, std::size_t b) -> double& { return normal(a, b); }, g);
}

// Large normal matrices that no order narrows to a band but that hold few nonzeros (every segment of a
// long chain made equal to the first: each row meets the first segment's variables) are factored in
// sparse form, in a fill-reducing order: a dense n x n form of 10,000 variables takes 800 MB a copy and
// hours of elimination. Small ones keep the dense arithmetic.
bool sparse_enough(const SparseMatrix& j) {
  if (j.cols < 256) return false;
  std::size_t work = 0;
  for (std::size_t i = 0; i < j.rows; ++i) {
    const std::size_t k = j.row_start[i + 1] - j.row_start[i];
    work += k * k;
  }
  return work <= j.cols * j.cols / 8;
}

using SparseNormal = Eigen::SparseMatrix<double>;

// J^T J in sparse form, with every diagonal entry held (a shift is added there).
void sparse_normal_equations(const SparseMatrix& j, SparseNormal& normal) {
  std::vector<Eigen::Triplet<double>> terms;
  terms.reserve(j.cols);
  for (std::size_t i = 0; i < j.cols; ++i) terms.emplace_back(int(i), int(i), 0.0);
  for (std::size_t i = 0; i < j.rows; ++i)
    for (std::size_t x = j.row_start[i]; x < j.row_start[i + 1]; ++x)
      for (std::size_t y = j.row_start[i]; y < j.row_start[i + 1]; ++y)
        terms.emplace_back(int(j.columns[x]), int(j.columns[y]), j.values[x] * j.values[y]);
  normal.resize(Eigen::Index(j.cols), Eigen::Index(j.cols));
  normal.setFromTriplets(terms.begin(), terms.end());
}

// A variable order that keeps coupled variables close (reverse Cuthill-McKee on the graph of the
// variables that share a residual), for Jacobians whose natural order couples far variables, like a
// closed sketch profile whose last point meets the first. order[new position] = variable.
std::vector<std::size_t> narrow_order(const SparseMatrix& j) {
  const std::size_t n = j.cols;
  // The neighbour lists in one array, a segment per variable: a list of its own per variable made
  // most of the cost in allocations.
  std::vector<std::size_t> start(n + 1, 0);
  for (std::size_t i = 0; i < j.rows; ++i) {
    const std::size_t k = j.row_start[i + 1] - j.row_start[i];
    for (std::size_t x = j.row_start[i]; x < j.row_start[i + 1]; ++x) start[j.columns[x] + 1] += k - 1;
  }
  for (std::size_t v = 0; v < n; ++v) start[v + 1] += start[v];
  std::vector<std::size_t> adjacent(start[n]);
  {
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < j.rows; ++i)
      for (std::size_t x = j.row_start[i]; x < j.row_start[i + 1]; ++x)
        for (std::size_t y = j.row_start[i]; y < j.row_start[i + 1]; ++y)
          if (x != y) adjacent[fill[j.columns[x]]++] = j.columns[y];
  }
  // Each neighbour once: a variable's segment keeps its first `degree` entries. The order within a
  // segment is of no consequence, since the neighbours found from one variable are sorted below.
  std::vector<std::size_t> degree(n, 0), marked(n, n);
  for (std::size_t v = 0; v < n; ++v) {
    std::size_t count = start[v];
    for (std::size_t e = start[v]; e < start[v + 1]; ++e)
      if (const std::size_t w = adjacent[e]; marked[w] != v) {
        marked[w] = v;
        adjacent[count++] = w;
      }
    degree[v] = count - start[v];
  }
  auto lighter = [&](std::size_t a, std::size_t b) { return degree[a] != degree[b] ? degree[a] < degree[b] : a < b; };
  // By degree, then index: a counting sort.
  std::vector<std::size_t> by_degree(n), first_of(n + 2, 0);
  for (std::size_t v = 0; v < n; ++v) ++first_of[degree[v] + 1];
  for (std::size_t d = 0; d + 1 < first_of.size(); ++d) first_of[d + 1] += first_of[d];
  for (std::size_t v = 0; v < n; ++v) by_degree[first_of[degree[v]]++] = v;
  std::vector<std::size_t> order;
  order.reserve(n);
  std::vector<char> seen(n, 0);
  std::vector<std::size_t> next;
  for (std::size_t start_vertex : by_degree) {
    if (seen[start_vertex]) continue;
    seen[start_vertex] = 1;
    order.push_back(start_vertex);
    for (std::size_t head = order.size() - 1; head < order.size(); ++head) {
      next.clear();
      const std::size_t v = order[head];
      for (std::size_t e = start[v]; e < start[v] + degree[v]; ++e)
        if (std::size_t w = adjacent[e]; !seen[w]) {
          seen[w] = 1;
          next.push_back(w);
        }
      // A few at a time: sorted by insertion, in the same order.
      for (std::size_t a = 1; a < next.size(); ++a)
        for (std::size_t b = a; b > 0 && lighter(next[b], next[b - 1]); --b) std::swap(next[b], next[b - 1]);
      for (std::size_t w : next) order.push_back(w);
    }
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// The narrowing orders of the Jacobian patterns one solve meets. Exact zeros come and go from pass to
// pass (a length's derivative across a line that has become exactly vertical), and the same few
// patterns come back in the reweighted solve and the rank check.
class OrderCache {
 public:
  std::vector<std::size_t> order_of(const SparseMatrix& j) {
    for (const Entry& e : entries_)
      if (e.row_start == j.row_start && e.columns == j.columns) return e.order;
    if (entries_.size() == 8) entries_.erase(entries_.begin());
    entries_.push_back({j.row_start, j.columns, narrow_order(j)});
    return entries_.back().order;
  }

 private:
  struct Entry {
    std::vector<std::size_t> row_start, columns, order;
  };
  std::vector<Entry> entries_;
};

std::vector<std::size_t> order_for(const SparseMatrix& j, OrderCache* cache) {
  return cache ? cache->order_of(j) : narrow_order(j);
}

// J with its columns in the given order; with `destination`, where each entry of J went.
SparseMatrix permute_columns(const SparseMatrix& j, const std::vector<std::size_t>& order,
                             std::vector<std::size_t>* destination = nullptr) {
  std::vector<std::size_t> position(j.cols);
  for (std::size_t k = 0; k < order.size(); ++k) position[order[k]] = k;
  SparseMatrix p;
  p.rows = j.rows;
  p.cols = j.cols;
  p.row_start = j.row_start;
  p.columns.resize(j.columns.size());
  p.values.resize(j.values.size());
  // Rows hold a few entries: sorted in place by insertion (columns within a row are distinct).
  std::vector<std::size_t> source(destination ? j.columns.size() : 0);
  for (std::size_t i = 0; i < j.rows; ++i) {
    const std::size_t first = j.row_start[i];
    for (std::size_t e = first; e < j.row_start[i + 1]; ++e) {
      const std::size_t c = position[j.columns[e]];
      const double v = j.values[e];
      std::size_t at = e;
      for (; at > first && p.columns[at - 1] > c; --at) {
        p.columns[at] = p.columns[at - 1];
        p.values[at] = p.values[at - 1];
        if (destination) source[at] = source[at - 1];
      }
      p.columns[at] = c;
      p.values[at] = v;
      if (destination) source[at] = e;
    }
  }
  if (destination) {
    destination->resize(source.size());
    for (std::size_t e = 0; e < source.size(); ++e) (*destination)[source[e]] = e;
  }
  return p;
}

// Band storage pays when 3 kd + 1 < n.
bool narrow(std::size_t kd, std::size_t n) { return 3 * kd + 1 < n; }

// Whether a narrowing order is worth looking for: the graph costs the sum of the squared row lengths,
// and a row of k entries keeps the band at least k - 1 wide in any order.
bool worth_reordering(const SparseMatrix& j) {
  if (j.cols < 64) return false;
  std::size_t work = 0, widest = 0;
  for (std::size_t i = 0; i < j.rows; ++i) {
    std::size_t k = j.row_start[i + 1] - j.row_start[i];
    work += k * k;
    widest = std::max(widest, k);
  }
  return work <= 4 * j.cols * j.cols && narrow(widest > 0 ? widest - 1 : 0, j.cols);
}

// Small systems: plain elimination, each column only down to its last nonzero, which partial pivoting
// never moves below the last nonzero of the columns seen.
bool lu_solve_small(std::vector<double>& a, std::size_t n, std::vector<double>& b) {
  auto at = [&](std::size_t i, std::size_t j) -> double& { return a[j * n + i]; };
  for (std::size_t k = 0; k < n; ++k) {
    double* colk = &a[k * n];
    std::size_t last = k;
    for (std::size_t i = n; i-- > k + 1;)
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
      for (std::size_t j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
      std::swap(b[k], b[p]);
    }
    double pivot = colk[k];
    for (std::size_t i = k + 1; i <= last; ++i) colk[i] /= pivot;
    for (std::size_t j = k + 1; j < n; ++j) {
      double* colj = &a[j * n];
      double f = colj[k];
      if (f == 0.0) continue;
      for (std::size_t i = k + 1; i <= last; ++i) colj[i] -= colk[i] * f;
    }
    double bk = b[k];
    for (std::size_t i = k + 1; i <= last; ++i) b[i] -= colk[i] * bk;
  }
  for (std::size_t k = n; k-- > 0;) {
    double s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= at(k, j) * b[j];
    b[k] = s / at(k, k);
  }
  return true;
}

// Reduces a symmetric band matrix (half-bandwidth kd, n x n) to tridiagonal form by Givens rotations
// with bulge chasing; every rotation touches only the band, so the cost is O(n^2 kd). a(i, j) gives
// the entry: every entry it writes, and every nonzero it reads, lies within kd + 3 of the diagonal,
// so band storage of that width does the very arithmetic of the dense form. A raised `stop` ends it
// between columns, the matrix then half reduced.
template <class At>
void band_to_tridiagonal(At&& a, Eigen::Index n, Eigen::Index kd, const std::atomic<bool>* stop = nullptr) {
  auto rotate = [&](Eigen::Index p, Eigen::Index q, double c, double s) {
    Eigen::Index lo = std::max<Eigen::Index>(0, p - kd - 2), hi = std::min<Eigen::Index>(n - 1, q + kd + 2);
    for (Eigen::Index k = lo; k <= hi; ++k) {
      double x = a(p, k), y = a(q, k);
      a(p, k) = c * x + s * y;
      a(q, k) = -s * x + c * y;
    }
    for (Eigen::Index k = lo; k <= hi; ++k) {
      double x = a(k, p), y = a(k, q);
      a(k, p) = c * x + s * y;
      a(k, q) = -s * x + c * y;
    }
  };
  // Zeroes a(row, col) against a(row - 1, col) by a rotation of rows and columns row - 1, row.
  auto eliminate = [&](Eigen::Index row, Eigen::Index col) {
    double x = a(row - 1, col), y = a(row, col);
    if (y == 0.0) return false;
    double r = std::hypot(x, y);
    rotate(row - 1, row, x / r, y / r);
    a(row, col) = a(col, row) = 0.0;
    return true;
  };
  for (Eigen::Index j = 0; j + 2 < n && !raised(stop); ++j) {
    for (Eigen::Index d = std::min(kd, n - 1 - j); d >= 2; --d) {
      Eigen::Index i = j + d;
      if (!eliminate(i, j)) continue;
      // The rotation leaves a bulge one band further down; chase it off the end.
      for (Eigen::Index k = i; k + kd < n; k += kd)
        if (!eliminate(k + kd, k - 1)) break;
    }
  }
}

// Number of eigenvalues of the symmetric tridiagonal matrix (diagonal d, off-diagonal e) below x,
// from the signs of the pivots of T - x I (Sylvester's law of inertia).
Eigen::Index count_below(const Eigen::VectorXd& d, const Eigen::VectorXd& e, double x) {
  Eigen::Index count = 0;
  double q = 1.0;
  for (Eigen::Index i = 0; i < d.size(); ++i) {
    double off = i > 0 ? e[i - 1] * e[i - 1] : 0.0;
    q = d[i] - x - (i > 0 ? off / q : 0.0);
    if (q == 0.0) q = -std::numeric_limits<double>::min();
    if (q < 0.0) ++count;
  }
  return count;
}

// The number of eigenvalues of the tridiagonal matrix (diagonal d, off-diagonal e) above
// tolerance^2 * max(1, largest).
std::uint64_t tridiagonal_rank(const Eigen::VectorXd& d, const Eigen::VectorXd& e, double tolerance) {
  const Eigen::Index n = d.size();
  // Largest eigenvalue by bisection inside the Gershgorin bound.
  double hi = 0.0;
  for (Eigen::Index i = 0; i < n; ++i)
    hi = std::max(hi, d[i] + (i > 0 ? std::abs(e[i - 1]) : 0.0) + (i + 1 < n ? std::abs(e[i]) : 0.0));
  double lo = 0.0;
  for (int it = 0; it < 200 && hi - lo > 1e-15 * hi; ++it) {
    double mid = 0.5 * (lo + hi);
    if (count_below(d, e, mid) == n)
      hi = mid;
    else
      lo = mid;
  }
  double threshold = tolerance * tolerance * std::max(1.0, hi);
  return std::uint64_t(n - count_below(d, e, threshold));
}

// The rank test of J's singular values, sigma > tol * max(1, sigma_max), is the test
// lambda > tol^2 * max(1, lambda_max) on the eigenvalues of J^T J. Sketch Jacobians give banded normal
// matrices, which are reduced to tridiagonal form and counted by inertia instead of being decomposed.
std::uint64_t normal_rank(Eigen::MatrixXd normal, double tolerance) {
  const Eigen::Index n = normal.rows();
  Eigen::Index kd = 0;
  for (Eigen::Index j = 0; j < n; ++j)
    for (Eigen::Index i = 0; i < j - kd; ++i)
      if (normal(i, j) != 0.0) {
        kd = j - i;
        break;
      }
  auto count_above = [&](const Eigen::VectorXd& values) {
    double lmax = 0.0;
    for (Eigen::Index i = 0; i < values.size(); ++i) lmax = std::max(lmax, values[i]);
    double threshold = tolerance * tolerance * std::max(1.0, lmax);
    std::uint64_t rank = 0;
    for (Eigen::Index i = 0; i < values.size(); ++i)
      if (values[i] > threshold) ++rank;
    return rank;
  };
  if (n < 48 || 8 * kd > n) {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(normal, Eigen::EigenvaluesOnly);
    return count_above(eig.eigenvalues());
  }
  band_to_tridiagonal([&](Eigen::Index i, Eigen::Index j) -> double& { return normal(i, j); }, n, kd);
  Eigen::VectorXd d = normal.diagonal();
  Eigen::VectorXd e(n - 1);
  for (Eigen::Index i = 0; i + 1 < n; ++i) e[i] = normal(i + 1, i);
  return tridiagonal_rank(d, e, tolerance);
}

// The same count for a J whose J^T J has half-bandwidth kd (its nonzero pattern) with n >= 48 and
// 8 kd <= n, in band storage: the same sums, the same bandwidth of the entries that are not zero, the
// same rotations, so the same bits as normal_rank on the dense form, without its n^2 memory (32 MB
// zeroed and filled at every solve of a 2,000-variable group) and its rows strided across it.
std::uint64_t band_normal_rank(const SparseMatrix& j, std::size_t kd, double tolerance, const std::atomic<bool>* stop) {
  const std::size_t n = j.cols;
  BandMatrix normal(n, kd + 3, 0);
  band_normal_equations(j, nullptr, normal, nullptr);
  std::size_t kd_nonzero = 0;
  for (std::size_t c = 0; c < n; ++c)
    for (std::size_t i = c > kd ? c - kd : 0; i + kd_nonzero < c; ++i)
      if (normal(i, c) != 0.0) {
        kd_nonzero = c - i;
        break;
      }
  band_to_tridiagonal(
      [&](Eigen::Index r, Eigen::Index c) -> double& { return normal(std::size_t(r), std::size_t(c)); },
      Eigen::Index(n), Eigen::Index(kd_nonzero), stop);
  if (raised(stop)) return 0;
  Eigen::VectorXd d(static_cast<Eigen::Index>(n)), e(static_cast<Eigen::Index>(n - 1));
  for (std::size_t i = 0; i < n; ++i) d[Eigen::Index(i)] = normal(i, i);
  for (std::size_t i = 0; i + 1 < n; ++i) e[Eigen::Index(i)] = normal(i + 1, i);
  return tridiagonal_rank(d, e, tolerance);
}

// Every eigenvalue of J^T J above tolerance^2 * max(1, largest) means full column rank. A Cholesky
// factorisation of J^T J shifted by more than that threshold (taken with the Gershgorin bound of the
// largest eigenvalue) plus its own rounding proves it in O(n kd^2); otherwise the eigenvalues are
// counted.
bool certainly_full_rank(const SparseMatrix& natural, double tolerance, OrderCache* cache) {
  if (natural.rows < natural.cols) return false;
  const std::size_t n = natural.cols;
  // The eigenvalues do not depend on the order of the variables.
  SparseMatrix reordered;
  if (!narrow(normal_bandwidth(natural), n) && worth_reordering(natural))
    reordered = permute_columns(natural, order_for(natural, cache));
  const SparseMatrix& j = reordered.cols ? reordered : natural;
  std::size_t kd = std::min(normal_bandwidth(j), n - 1);
  auto shift_for = [&](auto&& at, std::size_t width) {
    double gershgorin = 0.0, diagonal = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      double row = 0.0;
      std::size_t lo = i > width ? i - width : 0, hi = std::min(n - 1, i + width);
      for (std::size_t c = lo; c <= hi; ++c) row += std::abs(at(i, c));
      gershgorin = std::max(gershgorin, row);
      diagonal = std::max(diagonal, at(i, i));
    }
    return tolerance * tolerance * std::max(1.0, gershgorin) + cholesky_rounding_bound(width, diagonal);
  };
  if (!narrow(kd, n) && sparse_enough(j)) {
    SparseNormal normal;
    sparse_normal_equations(j, normal);
    double gershgorin = 0.0, diagonal = 0.0;
    Eigen::VectorXd rows = Eigen::VectorXd::Zero(normal.rows());
    for (Eigen::Index c = 0; c < normal.outerSize(); ++c)
      for (SparseNormal::InnerIterator it(normal, c); it; ++it) {
        rows[it.row()] += std::abs(it.value());
        if (it.row() == it.col()) diagonal = std::max(diagonal, it.value());
      }
    gershgorin = rows.size() ? rows.maxCoeff() : 0.0;
    const double shift =
        tolerance * tolerance * std::max(1.0, gershgorin) + cholesky_rounding_bound(std::min(normal_bandwidth(j), n - 1), diagonal);
    for (Eigen::Index i = 0; i < normal.rows(); ++i) normal.coeffRef(i, i) -= shift;
    Eigen::SimplicialLLT<SparseNormal, Eigen::Lower, Eigen::AMDOrdering<int>> llt(normal);
    return llt.info() == Eigen::Success;
  }
  if (!narrow(kd, n)) {
    Eigen::MatrixXd normal;
    normal_equations(j, nullptr, normal, nullptr);
    double shift = shift_for([&](std::size_t a, std::size_t b) { return normal(Eigen::Index(a), Eigen::Index(b)); }, n - 1);
    normal.diagonal().array() -= shift;
    Eigen::LLT<Eigen::MatrixXd> llt(normal);
    return llt.info() == Eigen::Success;
  }
  // The upper band fits in the room kept for LU fill.
  BandMatrix normal(n, kd, 0);
  band_normal_equations(j, nullptr, normal, nullptr);
  double shift = shift_for([&](std::size_t a, std::size_t b) { return normal(a, b); }, kd);
  return band_cholesky_positive(normal, shift);
}

// independent_rows: the rows that are no combination of earlier ones, when counted already; a large
// sparse J that no order narrows takes its rank from them, its eigenvalues being out of reach.
std::uint64_t rank_of(const SparseMatrix& finite, double tolerance, OrderCache* cache = nullptr,
                      std::optional<std::uint64_t> independent_rows = std::nullopt,
                      const std::atomic<bool>* stop = nullptr) {
  if (finite.rows == 0 || finite.cols == 0) return 0;
  if (certainly_full_rank(finite, tolerance, cache)) return finite.cols;
  const std::size_t n = finite.cols, kd = normal_bandwidth(finite);
  std::uint64_t rank;
  if (n >= 48 && 8 * kd <= n) {
    rank = band_normal_rank(finite, kd, tolerance, stop);
  } else if (independent_rows && sparse_enough(finite) &&
             !narrow(normal_bandwidth(permute_columns(finite, order_for(finite, cache))), n)) {
    rank = *independent_rows;
  } else {
    Eigen::MatrixXd normal;
    normal_equations(finite, nullptr, normal, nullptr);
    rank = normal_rank(std::move(normal), tolerance);
  }
  return std::min<std::uint64_t>(rank, std::min(finite.rows, finite.cols));
}

// Whole-row orthogonalisation, twice, with each basis vector's range of nonzeros: for Jacobians whose
// rows fill in too much for the rotations to pay.
std::vector<bool> dependent_rows_dense(const SparseMatrix& sparse, double tolerance) {
  const std::size_t m = sparse.rows, n = sparse.cols;
  std::vector<bool> dependent(m, false);
  Eigen::MatrixXd j = Eigen::MatrixXd::Zero(Eigen::Index(m), Eigen::Index(n));
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t e = sparse.row_start[i]; e < sparse.row_start[i + 1]; ++e)
      j(Eigen::Index(i), Eigen::Index(sparse.columns[e])) = sparse.values[e];
  double scale = 1.0;
  for (std::size_t i = 0; i < m; ++i) scale = std::max(scale, j.row(Eigen::Index(i)).norm());
  const double threshold = tolerance * scale;
  Eigen::MatrixXd basis(Eigen::Index(n), Eigen::Index(std::min(m, n)));
  std::vector<std::pair<std::size_t, std::size_t>> range;
  Eigen::VectorXd v(static_cast<Eigen::Index>(n));
  for (std::size_t i = 0; i < m; ++i) {
    v = j.row(Eigen::Index(i)).transpose();
    std::size_t lo = n, hi = 0;
    for (std::size_t c = 0; c < n; ++c)
      if (v[Eigen::Index(c)] != 0.0) {
        lo = std::min(lo, c);
        hi = c + 1;
      }
    for (int pass = 0; pass < 2 && lo < hi; ++pass)
      for (std::size_t k = 0; k < range.size(); ++k) {
        auto [blo, bhi] = range[k];
        std::size_t a = std::max(lo, blo), b = std::min(hi, bhi);
        if (a >= b) continue;
        auto col = basis.col(Eigen::Index(k));
        double d = col.segment(Eigen::Index(a), Eigen::Index(b - a)).dot(v.segment(Eigen::Index(a), Eigen::Index(b - a)));
        if (d == 0.0) continue;
        v.segment(Eigen::Index(blo), Eigen::Index(bhi - blo)) -= d * col.segment(Eigen::Index(blo), Eigen::Index(bhi - blo));
        lo = std::min(lo, blo);
        hi = std::max(hi, bhi);
      }
    double norm = lo < hi ? v.segment(Eigen::Index(lo), Eigen::Index(hi - lo)).norm() : 0.0;
    if (!(norm > threshold)) {
      dependent[i] = true;
    } else {
      basis.col(Eigen::Index(range.size())).setZero();
      basis.col(Eigen::Index(range.size())).segment(Eigen::Index(lo), Eigen::Index(hi - lo)) =
          v.segment(Eigen::Index(lo), Eigen::Index(hi - lo)) / norm;
      range.emplace_back(lo, hi);
    }
  }
  return dependent;
}

// An orthonormal basis of the span of rows, kept as Givens rotations: the accepted rows are rotated,
// one after the other, onto coordinate axes (their pivots). A vector goes through the rotations made
// so far; its part off the pivots is its distance from the span, and an accepted row has that part
// rotated onto one new pivot. A vector's support only grows by the rotations that touch it, so a
// banded Jacobian stays cheap, and the arithmetic is as stable as orthogonalising twice.
class RowSpan {
 public:
  // budget: rotation steps allowed over the whole life; past it every call reports failure.
  RowSpan(std::size_t n, std::size_t budget) : touching_(n), pivot_(n, 0), held_(n, 0), next_(n, 0), w_(n, 0.0), budget_(budget) {}

  // Distance of the vector (entries at ascending columns) from the span; nullopt when over budget.
  // With accept_above, a vector farther than that joins the span.
  std::optional<double> distance(const std::size_t* columns, const double* values, std::size_t count,
                                 std::optional<double> accept_above) {
    if (!transform(columns, values, count)) return std::nullopt;
    double off = 0.0;
    std::size_t target = w_.size();
    for (std::size_t pos : support_)
      if (!pivot_[pos] && w_[pos] != 0.0) {
        off += w_[pos] * w_[pos];
        target = std::min(target, pos);
      }
    double d = std::sqrt(off);
    if (accept_above && d > *accept_above) {
      for (std::size_t pos : support_) {
        if (pivot_[pos] || pos == target || w_[pos] == 0.0) continue;
        double wt = w_[target], wp = w_[pos];
        // hypot is slow; the plain form is exact enough unless the squares would overflow.
        double r = std::max(std::abs(wt), std::abs(wp)) < 1e150 ? std::sqrt(wt * wt + wp * wp) : std::hypot(wt, wp);
        touching_[target].push_back(rotations_.size());
        touching_[pos].push_back(rotations_.size());
        rotations_.push_back({target, pos, wt / r, wp / r});
        w_[target] = r;
        w_[pos] = 0.0;
      }
      pivot_[target] = 1;
      ++rank_;
    }
    for (std::size_t pos : support_) {
      w_[pos] = 0.0;
      held_[pos] = 0;
    }
    return d;
  }

  std::size_t rank() const { return rank_; }
  void renew_budget(std::size_t budget) {
    budget_ = budget;
    steps_ = 0;
  }

 private:
  struct Rotation {
    std::size_t p, q;
    double c, s;
  };

  // w = the rotations made so far applied, in order, to the vector; each only when it touches the
  // vector's support.
  bool transform(const std::size_t* columns, const double* values, std::size_t count) {
    support_.clear();
    for (std::size_t e = 0; e < count; ++e) {
      std::size_t c = columns[e];
      w_[c] = values[e];
      held_[c] = 1;
      next_[c] = 0;
      support_.push_back(c);
      if (!touching_[c].empty()) queue_.push(touching_[c][0]);
    }
    std::size_t done = std::size_t(-1);
    while (!queue_.empty()) {
      std::size_t k = queue_.top();
      queue_.pop();
      if (k == done) continue;
      done = k;
      if (++steps_ > budget_) {
        for (std::size_t pos : support_) {
          w_[pos] = 0.0;
          held_[pos] = 0;
        }
        queue_ = {};
        return false;
      }
      const Rotation& g = rotations_[k];
      double wp = w_[g.p], wq = w_[g.q];
      w_[g.p] = g.c * wp + g.s * wq;
      w_[g.q] = -g.s * wp + g.c * wq;
      for (std::size_t pos : {g.p, g.q}) {
        const std::vector<std::size_t>& t = touching_[pos];
        if (!held_[pos]) {
          held_[pos] = 1;
          support_.push_back(pos);
          next_[pos] = std::size_t(std::upper_bound(t.begin(), t.end(), k) - t.begin());
        } else {
          ++next_[pos];
        }
        if (next_[pos] < t.size()) queue_.push(t[next_[pos]]);
      }
    }
    return true;
  }

  std::vector<Rotation> rotations_;
  std::vector<std::vector<std::size_t>> touching_;  // rotation indices per position, ascending
  std::vector<char> pivot_, held_;
  std::vector<std::size_t> next_;  // per held position: its first rotation not yet passed
  std::vector<double> w_;
  std::vector<std::size_t> support_;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> queue_;
  std::size_t budget_, steps_ = 0, rank_ = 0;
};

// Rows that overlap much fill in; past this many rotation steps the whole-row form is cheaper.
std::size_t rotation_budget(const SparseMatrix& j) { return std::max<std::size_t>(4096, j.rows * j.cols / 4); }

double largest_row_norm(const SparseMatrix& j) {
  double scale = 1.0;
  for (std::size_t i = 0; i < j.rows; ++i) {
    double s = 0.0;
    for (std::size_t e = j.row_start[i]; e < j.row_start[i + 1]; ++e) s += j.values[e] * j.values[e];
    scale = std::max(scale, std::sqrt(s));
  }
  return scale;
}

// The rows merged one by one into a triangular factor R by Givens rotations on its rows (each row of R
// kept with its nonzeros), the columns taken with the least used first: a row's part left once its
// entries under R's pivots are rotated away is its measure off the span of the rows before it. Rows that
// all meet a few variables keep R's rows short, these variables coming last, where rotations kept as a
// sequence make every new row pass all those before it.
std::vector<bool> dependent_rows_merged(const SparseMatrix& j, double tolerance, const std::atomic<bool>* stop) {
  const std::size_t m = j.rows, n = j.cols;
  std::vector<bool> dependent(m, false);
  std::vector<std::size_t> uses(n, 0), order(n), position(n);
  for (std::size_t c : j.columns) ++uses[c];
  for (std::size_t c = 0; c < n; ++c) order[c] = c;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return uses[a] < uses[b]; });
  for (std::size_t k = 0; k < n; ++k) position[order[k]] = k;
  const double threshold = tolerance * largest_row_norm(j);
  using Row = std::vector<std::pair<std::size_t, double>>;  // (position, value), positions ascending
  std::vector<Row> r(n);
  std::vector<double> w(n, 0.0);
  std::vector<char> held(n, 0);
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> next;
  std::vector<std::size_t> support;
  Row merged;
  for (std::size_t i = 0; i < m && !raised(stop); ++i) {
    support.clear();
    const auto hold = [&](std::size_t p) {
      if (!held[p]) held[p] = 1, support.push_back(p), next.push(p);
    };
    for (std::size_t e = j.row_start[i]; e < j.row_start[i + 1]; ++e) {
      const std::size_t p = position[j.columns[e]];
      w[p] = j.values[e];
      hold(p);
    }
    bool accepted = false;
    while (!next.empty()) {
      const std::size_t p = next.top();
      next.pop();
      if (w[p] == 0.0) continue;
      if (r[p].empty()) {
        // No row of R has its pivot here: what is left of the row stands off their span.
        double left = 0.0;
        for (std::size_t q : support) left += w[q] * w[q];
        if (std::sqrt(left) > threshold) {
          Row row;
          for (std::size_t q : support)
            if (q >= p && w[q] != 0.0) row.emplace_back(q, w[q]);
          std::sort(row.begin(), row.end());
          r[p] = std::move(row);
          accepted = true;
        }
        break;
      }
      Row& pivot = r[p];
      const double a = pivot.front().second, b = w[p], h = std::hypot(a, b), c = a / h, sn = b / h;
      merged.clear();
      for (const auto& [q, x] : pivot) {
        const double y = w[q];
        merged.emplace_back(q, c * x + sn * y);
        w[q] = -sn * x + c * y;
        hold(q);
      }
      for (std::size_t q : support)
        if (q > p && w[q] != 0.0 && !std::binary_search(pivot.begin(), pivot.end(), std::pair{q, -HUGE_VAL},
                                                        [](const auto& u, const auto& v) { return u.first < v.first; }))
          merged.emplace_back(q, sn * w[q]), w[q] = c * w[q];
      w[p] = 0.0;
      std::sort(merged.begin(), merged.end());
      pivot.swap(merged);
    }
    dependent[i] = !accepted;
    next = {};
    for (std::size_t q : support) w[q] = 0.0, held[q] = 0;
  }
  return dependent;
}

// Distance of each row from the span of the earlier accepted rows.
std::vector<bool> dependent_rows_of(const SparseMatrix& j, double tolerance, const std::atomic<bool>* stop = nullptr) {
  const std::size_t m = j.rows;
  std::vector<bool> dependent(m, false);
  if (m == 0) return dependent;
  const double threshold = tolerance * largest_row_norm(j);
  RowSpan span(j.cols, rotation_budget(j));
  for (std::size_t i = 0; i < m && !raised(stop); ++i) {
    std::size_t at = j.row_start[i], count = j.row_start[i + 1] - at;
    std::optional<double> d = span.distance(j.columns.data() + at, j.values.data() + at, count, threshold);
    if (!d)
      return sparse_enough(j) ? dependent_rows_merged(j, tolerance, stop) : dependent_rows_dense(j, tolerance);
    if (!(*d > threshold)) dependent[i] = true;
  }
  return dependent;
}

void check(bool ok) {
  // A problem that breaks its own size contract is a programming error.
  if (!ok) std::abort();
}

void check_shape(const SparseMatrix& j, std::size_t m, std::size_t n) {
  check(j.rows == m && j.cols == n && j.row_start.size() == m + 1 && j.columns.size() == j.values.size() &&
        j.row_start.back() == j.columns.size());
  for (std::size_t e = 0; e < j.columns.size(); ++e) check(j.columns[e] < n);
  for (std::size_t i = 0; i < m; ++i) {
    check(j.row_start[i] <= j.row_start[i + 1]);
    for (std::size_t e = j.row_start[i] + 1; e < j.row_start[i + 1]; ++e) check(j.columns[e - 1] < j.columns[e]);
  }
}

}  // namespace

SparseMatrix sparse_rows(const Matrix& m) {
  SparseMatrix s;
  s.rows = m.rows;
  s.cols = m.cols;
  s.row_start.assign(m.rows + 1, 0);
  for (std::size_t i = 0; i < m.rows; ++i) {
    for (std::size_t c = 0; c < m.cols; ++c)
      if (m(i, c) != 0.0) {
        s.columns.push_back(c);
        s.values.push_back(m(i, c));
      }
    s.row_start[i + 1] = s.columns.size();
  }
  return s;
}

std::uint64_t jacobian_rank(const Matrix& jac, double tolerance) {
  return rank_of(finite_part(sparse_rows(jac)), tolerance);
}

std::vector<bool> dependent_rows(const Matrix& jacobian, double tolerance) {
  return dependent_rows_of(finite_part(sparse_rows(jacobian)), tolerance);
}

Matrix LeastSquaresProblem::jacobian(const Vector& x) const { return numeric_jacobian(*this, x); }

Matrix numeric_jacobian(const LeastSquaresProblem& problem, const Vector& x) {
  std::size_t n = problem.variable_count();
  std::size_t m = problem.residual_count();
  Matrix j(m, n);
  if (n == 0 || m == 0) return j;
  Vector xp = x, xm = x;
  for (std::size_t c = 0; c < n; ++c) {
    double h = std::isnan(x[c]) ? 1e-6 : 1e-6 * std::max(std::abs(x[c]), 1.0);
    xp[c] = x[c] + h;
    xm[c] = x[c] - h;
    Vector rp = problem.residuals(xp);
    Vector rm = problem.residuals(xm);
    check(rp.size() == m && rm.size() == m);
    xp[c] = x[c];
    xm[c] = x[c];
    for (std::size_t i = 0; i < m; ++i) j(i, c) = (rp[i] - rm[i]) / (h + h);
  }
  return j;
}

SparseMatrix LeastSquaresProblem::sparse_jacobian(const Vector& x) const { return sparse_rows(jacobian(x)); }

bool lu_solve(std::vector<double>& a, std::size_t n, std::vector<double>& b) {
  if (n < 64 || std::size_t(std::count_if(a.begin(), a.end(), [](double v) { return v != 0.0; })) > n * n / 4)
    return lu_solve_small(a, n, b);
  auto at = [&](std::size_t i, std::size_t j) -> double& { return a[j * n + i]; };
  // Elimination that visits only the entries that are or have become nonzero: the rows below the
  // diagonal of the pivot column, the columns right of it in the pivot row. Every other product of
  // dense elimination has a zero factor and changes nothing, so the results are those of the dense
  // algorithm (pivot: the first largest magnitude, top down).
  std::vector<char> held(n * n, 0);  // (i, j) in the pattern at [j * n + i]
  std::vector<std::vector<std::size_t>> col_rows(n), row_cols(n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i)
      if (a[j * n + i] != 0.0) {
        held[j * n + i] = 1;
        col_rows[j].push_back(i);
        row_cols[i].push_back(j);
      }
  auto hold = [&](std::size_t i, std::size_t j) {
    if (held[j * n + i]) return;
    held[j * n + i] = 1;
    col_rows[j].push_back(i);
    row_cols[i].push_back(j);
  };
  std::vector<std::size_t> below;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    double best = std::abs(at(k, k));
    for (std::size_t i : col_rows[k]) {
      if (i <= k) continue;
      double v = std::abs(at(i, k));
      if (v > best || (v == best && i < p && p != k)) {
        best = v;
        p = i;
      }
    }
    if (at(p, k) == 0.0) return false;
    if (p != k) {
      // Columns left of k hold finished multipliers, never read again; only the rest is swapped.
      for (std::size_t r : {k, p})
        for (std::size_t j : row_cols[r]) {
          if (j < k) continue;
          bool hk = held[j * n + k], hp = held[j * n + p];
          if (r == p && hk) continue;  // swapped from row k's side already
          std::swap(at(k, j), at(p, j));
          if (hk != hp) {
            std::size_t from = hk ? k : p, to = hk ? p : k;
            held[j * n + from] = 0;
            held[j * n + to] = 1;
            std::replace(col_rows[j].begin(), col_rows[j].end(), from, to);
          }
        }
      std::swap(row_cols[k], row_cols[p]);
      std::swap(b[k], b[p]);
    }
    below.clear();
    for (std::size_t i : col_rows[k])
      if (i > k) below.push_back(i);
    double pivot = at(k, k);
    for (std::size_t i : below) at(i, k) /= pivot;
    for (std::size_t j : row_cols[k]) {
      if (j <= k) continue;
      double f = at(k, j);
      if (f == 0.0) continue;
      for (std::size_t i : below) {
        at(i, j) -= at(i, k) * f;
        hold(i, j);
      }
    }
    double bk = b[k];
    for (std::size_t i : below) b[i] -= at(i, k) * bk;
  }
  for (std::size_t k = n; k-- > 0;) {
    std::vector<std::size_t>& cols = row_cols[k];
    std::sort(cols.begin(), cols.end());
    double s = b[k];
    for (std::size_t j : cols)
      if (j > k) s -= at(k, j) * b[j];
    b[k] = s / at(k, k);
  }
  return true;
}

namespace {

std::vector<bool> free_variables_dense(const SparseMatrix& finite, double tolerance) {
  const std::size_t n = finite.cols;
  Eigen::MatrixXd normal;
  normal_equations(finite, nullptr, normal, nullptr);
  // The normal matrix is symmetric positive semi-definite: its eigen decomposition is its SVD.
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(normal);
  const auto& values = eig.eigenvalues();
  const auto& vectors = eig.eigenvectors();
  double smax = 0.0;
  for (Eigen::Index k = 0; k < values.size(); ++k) smax = std::max(smax, std::abs(values[k]));
  double threshold = tolerance * tolerance * std::max(1.0, smax);
  std::vector<bool> free(n, false);
  for (Eigen::Index k = 0; k < values.size(); ++k) {
    if (std::abs(values[k]) > threshold) continue;
    for (std::size_t c = 0; c < n; ++c)
      if (std::abs(vectors(Eigen::Index(c), k)) > 1e-9) free[c] = true;
  }
  return free;
}

// A variable is free when it has a part off the span of the rows: the eigenvectors of the vanishing
// eigenvalues span the rest. Large groups take that part from the rotations of the rows' span, when
// the span has the dimension of the rank and every part is clearly zero or clearly not; otherwise,
// and for small groups, the eigenvectors are taken.
// The same parts from a sparse factorisation of J^T J + mu I, mu the rank threshold t on its eigenvalues:
// a variable's squared part off the span of the rows is mu times its diagonal entry of the inverse, about
// its squared part in the directions of eigenvalues below t, where the others give at most t over their
// eigenvalue. For a large group whose rows all meet a few variables, which no rotations reach cheaply.
// None unless every part is clearly zero or clearly not.
std::optional<std::vector<bool>> free_variables_sparse(const SparseMatrix& finite, double tolerance,
                                                       const std::atomic<bool>* stop) {
  const std::size_t n = finite.cols;
  SparseNormal normal;
  sparse_normal_equations(finite, normal);
  Eigen::VectorXd rows = Eigen::VectorXd::Zero(normal.rows());
  for (Eigen::Index c = 0; c < normal.outerSize(); ++c)
    for (SparseNormal::InnerIterator it(normal, c); it; ++it) rows[it.row()] += std::abs(it.value());
  const double mu = tolerance * tolerance * std::max(1.0, rows.size() ? rows.maxCoeff() : 0.0);
  for (Eigen::Index i = 0; i < normal.rows(); ++i) normal.coeffRef(i, i) += mu;
  Eigen::SimplicialLDLT<SparseNormal, Eigen::Lower, Eigen::AMDOrdering<int>> ldlt(normal);
  if (ldlt.info() != Eigen::Success) return std::nullopt;
  std::vector<bool> free(n, false);
  Eigen::VectorXd unit = Eigen::VectorXd::Zero(Eigen::Index(n));
  for (std::size_t c = 0; c < n && !raised(stop); ++c) {
    unit[Eigen::Index(c)] = 1.0;
    const double part = mu * ldlt.solve(unit)[Eigen::Index(c)];
    unit[Eigen::Index(c)] = 0.0;
    if (!std::isfinite(part) || (part > 1e-6 && part < 1e-2)) return std::nullopt;
    free[c] = part >= 1e-2;
  }
  return free;
}

std::vector<bool> free_variables_of(const SparseMatrix& finite, double tolerance,
                                    std::optional<std::uint64_t> known_rank, const std::atomic<bool>* stop = nullptr) {
  const std::size_t n = finite.cols;
  if (n == 0) return {};
  if (finite.rows == 0) return std::vector<bool>(n, true);
  if (n >= 64) {
    const std::uint64_t rank = known_rank ? *known_rank : rank_of(finite, tolerance, nullptr, std::nullopt, stop);
    if (rank == n) return std::vector<bool>(n, false);
    const double threshold = tolerance * largest_row_norm(finite);
    RowSpan span(n, rotation_budget(finite));
    bool ok = true;
    for (std::size_t i = 0; i < finite.rows && ok; ++i) {
      if (raised(stop)) return std::vector<bool>(n, false);
      std::size_t at = finite.row_start[i], count = finite.row_start[i + 1] - at;
      ok = span.distance(finite.columns.data() + at, finite.values.data() + at, count, threshold).has_value();
    }
    if (ok && span.rank() == rank) {
      // A unit vector can pass through a long run of the rotations (a chain's every segment): the
      // columns are allowed what the dense decomposition would cost, n^3 / 64 steps.
      span.renew_budget(std::max(rotation_budget(finite), n * n / 64 * n));
      std::vector<bool> free(n, false);
      const double one = 1.0;
      for (std::size_t c = 0; c < n && ok; ++c) {
        if (raised(stop)) return free;
        std::optional<double> part = span.distance(&c, &one, 1, std::nullopt);
        ok = part && (*part <= 1e-11 || *part >= 1e-6);
        if (ok) free[c] = *part >= 1e-6;
      }
      if (ok) return free;
    }
  }
  if (raised(stop)) return std::vector<bool>(n, false);
  if (sparse_enough(finite))
    if (auto free = free_variables_sparse(finite, tolerance, stop)) return *free;
  if (raised(stop)) return std::vector<bool>(n, false);
  return free_variables_dense(finite, tolerance);
}

}  // namespace

std::vector<bool> free_variables(const SparseMatrix& jacobian, double tolerance) {
  return free_variables_of(finite_part(jacobian), tolerance, std::nullopt);
}

std::vector<bool> free_variables(const SparseMatrix& jacobian, double tolerance, std::uint64_t rank,
                                 const std::atomic<bool>* stop) {
  return free_variables_of(finite_part(jacobian), tolerance, rank, stop);
}

std::vector<bool> free_variables(const Matrix& jacobian, double tolerance) {
  return free_variables_of(finite_part(sparse_rows(jacobian)), tolerance, std::nullopt);
}

namespace {

// The normal equations J^T J + lambda I of one Jacobian and its gradient J^T r. Narrow ones are held
// in band storage, in the variables' own order or in a narrowing one (a closed profile, whose last
// point meets the first, is wide in its own order but a ring is narrow in another); wide ones densely.
// Both forms do the same arithmetic on the same nonzeros.
class NormalEquations {
 public:
  NormalEquations(std::size_t n, OrderCache* cache) : n_(n), cache_(cache), g_(n), rhs_(n) {}

  void assemble(const SparseMatrix& jac, const double* r) {
    // The pattern seldom changes from pass to pass; its band, order and permuted pattern are kept
    // while it holds, and only the values are moved to their permuted places.
    if (!held_ || jac.row_start != pattern_.row_start || jac.columns != pattern_.columns) {
      held_ = true;
      pattern_.row_start = jac.row_start;
      pattern_.columns = jac.columns;
      kd_ = normal_bandwidth(jac);
      order_.clear();
      factored_ = false;
      if (!narrow(kd_, n_) && worth_reordering(jac)) {
        std::vector<std::size_t> order = order_for(jac, cache_);
        reordered_ = permute_columns(jac, order, &destination_);
        std::size_t kd2 = normal_bandwidth(reordered_);
        if (narrow(kd2, n_)) {
          kd_ = kd2;
          order_ = std::move(order);
        }
      }
      sparse_ = !narrow(kd_, n_) && sparse_enough(jac);
    } else if (!order_.empty()) {
      for (std::size_t e = 0; e < jac.values.size(); ++e) reordered_.values[destination_[e]] = jac.values[e];
    }
    const std::size_t kd = kd_;
    const SparseMatrix& js = order_.empty() ? jac : reordered_;
    banded_ = narrow(kd, n_);
    if (banded_) {
      if (band_.n != n_ || band_.kl != kd) band_ = BandMatrix(n_, kd, kd);
      band_normal_equations(js, r, band_, &permuted_g_);
    } else if (sparse_) {
      sparse_normal_equations(js, sparse_normal_);
      permuted_g_.assign(n_, 0.0);
      for (std::size_t i = 0; i < js.rows; ++i)
        for (std::size_t x = js.row_start[i]; x < js.row_start[i + 1]; ++x) permuted_g_[js.columns[x]] += js.values[x] * r[i];
    } else {
      normal_equations(js, r, dense_, &permuted_g_);
    }
    for (std::size_t i = 0; i < n_; ++i) g_[order_.empty() ? i : order_[i]] = permuted_g_[i];
  }

  // J^T r, in the variables' order.
  const Vector& gradient() const { return g_; }

  // Solves (J^T J + lambda I) d = rhs, both in the variables' order; false on an exactly zero pivot.
  bool solve(double lambda, const Vector& rhs, Vector& d, const Vector* weights = nullptr) {
    for (std::size_t i = 0; i < n_; ++i) rhs_[i] = rhs[order_.empty() ? i : order_[i]];
    auto shift = [&](std::size_t i) { return weights ? lambda * (*weights)[order_.empty() ? i : order_[i]] : lambda; };
    bool solved;
    if (banded_) {
      work_ = band_;
      for (std::size_t i = 0; i < n_; ++i) work_(i, i) += shift(i);
      solved = band_lu_solve(work_, rhs_);
    } else if (sparse_) {
      // J^T J + a positive shift is positive definite: LDL^T needs no pivoting.
      shifted_ = sparse_normal_;
      for (std::size_t i = 0; i < n_; ++i) shifted_.coeffRef(Eigen::Index(i), Eigen::Index(i)) += shift(i);
      if (!factored_) ldlt_.analyzePattern(shifted_);
      factored_ = true;
      ldlt_.factorize(shifted_);
      solved = ldlt_.info() == Eigen::Success;
      if (solved) {
        const Eigen::VectorXd x = ldlt_.solve(Eigen::Map<const Eigen::VectorXd>(rhs_.data(), Eigen::Index(n_)));
        solved = x.allFinite();
        for (std::size_t i = 0; i < n_ && solved; ++i) rhs_[i] = x[Eigen::Index(i)];
      }
    } else {
      a_.assign(dense_.data(), dense_.data() + n_ * n_);
      for (std::size_t i = 0; i < n_; ++i) a_[i * n_ + i] += shift(i);
      solved = lu_solve(a_, n_, rhs_);
    }
    if (!solved) return false;
    d.resize(n_);
    for (std::size_t i = 0; i < n_; ++i) d[order_.empty() ? i : order_[i]] = rhs_[i];
    return true;
  }

  double largest_diagonal() const {
    double m = 0.0;
    for (std::size_t i = 0; i < n_; ++i)
      m = std::max(m, banded_   ? band_(i, i)
                      : sparse_ ? sparse_normal_.coeff(Eigen::Index(i), Eigen::Index(i))
                                : dense_(Eigen::Index(i), Eigen::Index(i)));
    return m;
  }

 private:
  std::size_t n_;
  OrderCache* cache_;
  bool banded_ = false, sparse_ = false, factored_ = false;
  BandMatrix band_, work_;
  SparseNormal sparse_normal_, shifted_;
  Eigen::SimplicialLDLT<SparseNormal, Eigen::Lower, Eigen::AMDOrdering<int>> ldlt_;
  Eigen::MatrixXd dense_;
  std::vector<double> a_, permuted_g_;
  Vector g_, rhs_;
  bool held_ = false;
  std::size_t kd_ = 0;
  SparseMatrix pattern_, reordered_;
  std::vector<std::size_t> order_, destination_;
};

// Levenberg-Marquardt passes from x, which is left at the point reached. Returns the passes made:
// each tests the residuals at the current point, and all but the last take a step.
std::uint64_t minimise(const LeastSquaresProblem& problem, Vector& x, const SolveOptions& options, OrderCache& orders) {
  const std::size_t n = problem.variable_count();
  const std::size_t m = problem.residual_count();
  std::uint64_t passes = 0, step_passes = 0;
  double lambda = 1e-3;
  Vector r = problem.residuals(x);
  check(r.size() == m);
  double c = cost(r);
  NormalEquations normal(n, &orders);
  Vector delta(n), rhs(n), trial(n), rt;
  while (step_passes < options.max_iterations && !stop_asked(options)) {
    ++passes;
    if (options.residual_tolerance >= amax(r)) break;
    SparseMatrix jac = problem.sparse_jacobian(x);
    check_shape(jac, m, n);
    normal.assemble(jac, r.data());
    const Vector& g = normal.gradient();
    if (options.gradient_tolerance >= amax(g)) break;
    ++step_passes;
    for (std::size_t i = 0; i < n; ++i) rhs[i] = -g[i];
    bool accepted = false;
    for (int attempt = 0; attempt < 32 && !accepted && !stop_asked(options); ++attempt) {
      if (normal.solve(lambda, rhs, delta)) {
        for (std::size_t i = 0; i < n; ++i) trial[i] = x[i] + delta[i];
        rt = problem.residuals(trial);
        check(rt.size() == m);
        double ct = cost(rt);
        if (c > ct) {
          std::swap(x, trial);
          std::swap(r, rt);
          c = ct;
          lambda = std::max(lambda / 3.0, 1e-12);
          accepted = true;
          continue;
        }
      }
      lambda *= 4.0;
    }
    if (!accepted) break;
  }
  return passes;
}

// The sum of the variables' moves from x0.
double total_move(const Vector& x, const Vector& x0) {
  double s = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) s += std::abs(x[i] - x0[i]);
  return s;
}

// The rows of J that the flags select.
SparseMatrix select_rows(const SparseMatrix& j, const std::vector<std::size_t>& rows) {
  SparseMatrix out;
  out.rows = rows.size();
  out.cols = j.cols;
  out.row_start.assign(1, 0);
  for (std::size_t i : rows) {
    out.columns.insert(out.columns.end(), j.columns.begin() + std::ptrdiff_t(j.row_start[i]),
                       j.columns.begin() + std::ptrdiff_t(j.row_start[i + 1]));
    out.values.insert(out.values.end(), j.values.begin() + std::ptrdiff_t(j.row_start[i]),
                      j.values.begin() + std::ptrdiff_t(j.row_start[i + 1]));
    out.row_start.push_back(out.columns.size());
  }
  return out;
}

// The least change of the start point that meets the affine residuals (the rows flagged), or comes
// closest to it in least squares when they conflict. Steps (J^T J + mu W) d = -J^T r on their
// constant Jacobian are, for a tiny mu, the moves of least sum of w_i d_i^2 (W = diag(w), the
// identity without weights), so their sum is the shortest move in that measure. mu keeps the solve
// defined where rows are dependent; a few steps remove what it leaves. The Jacobian and the normal
// equations are made once, for every weighting.
class AffineStart {
 public:
  AffineStart(const LeastSquaresProblem& problem, const std::vector<bool>& affine, const Vector& x0,
              const SolveOptions& options, OrderCache& orders)
      : problem_(problem), options_(options), x0_(x0), normal_(problem.variable_count(), &orders) {
    const std::size_t m = problem.residual_count();
    for (std::size_t i = 0; i < m; ++i)
      if (affine[i]) rows_.push_back(i);
    r0_ = affine_part(problem.residuals(x0));
    if (!(amax(r0_) > options.residual_tolerance) || options.max_iterations == 0) return;
    SparseMatrix all = problem.sparse_jacobian(x0);
    check_shape(all, m, problem.variable_count());
    // Non-finite entries would spread over every variable; such a problem fails in the full solve.
    j_ = finite_part(select_rows(all, rows_));
    normal_.assemble(j_, r0_.data());
    mu_ = 1e-10 * std::max(1.0, normal_.largest_diagonal());
    needed_ = true;
  }

  // Whether the start misses the affine residuals.
  bool needed() const { return needed_; }

  // x: the moved start. Weights, when given, lie in [1e-6, 1]; mu grows by the inverse of the least
  // one, so that no direction of the span's complement is left with less than the unweighted mu,
  // where rounding in J^T r would be amplified. Returns the passes made.
  std::uint64_t run(Vector& x, const Vector* weights) {
    x = x0_;
    if (!needed_) return 0;
    const std::size_t n = x.size();
    const double mu = weights ? mu_ / *std::min_element(weights->begin(), weights->end()) : mu_;
    Vector r = r0_, g = normal_.gradient(), rhs(n), delta(n), trial(n);
    double before = cost(r);
    std::uint64_t passes = 0;
    for (int step = 0; step < 4 && !stop_asked(options_); ++step) {
      for (std::size_t i = 0; i < n; ++i) rhs[i] = -g[i];
      if (!normal_.solve(mu, rhs, delta, weights)) break;
      for (std::size_t i = 0; i < n; ++i) trial[i] = x[i] + delta[i];
      Vector rt = affine_part(problem_.residuals(trial));
      ++passes;
      const double after = cost(rt);
      if (!(after < before)) break;  // not a number, or nothing left to gain
      std::swap(x, trial);
      r = std::move(rt);
      before = after;
      if (!(amax(r) > 0.01 * options_.residual_tolerance)) break;
      std::fill(g.begin(), g.end(), 0.0);
      for (std::size_t i = 0; i < j_.rows; ++i)
        for (std::size_t e = j_.row_start[i]; e < j_.row_start[i + 1]; ++e) g[j_.columns[e]] += j_.values[e] * r[i];
    }
    return passes;
  }

 private:
  Vector affine_part(const Vector& all) const {
    check(all.size() == problem_.residual_count());
    Vector out;
    out.reserve(rows_.size());
    for (std::size_t i : rows_) out.push_back(all[i]);
    return out;
  }

  const LeastSquaresProblem& problem_;
  const SolveOptions& options_;
  Vector x0_, r0_;
  std::vector<std::size_t> rows_;
  SparseMatrix j_;
  NormalEquations normal_;
  double mu_ = 0.0;
  bool needed_ = false;
};

}  // namespace

std::vector<bool> LeastSquaresProblem::affine_residuals() const { return {}; }

namespace {

// The minimisation from the problem's start point; the analysis of the point reached is left to the
// caller when it asks for one.
SolveResult run_solve(const LeastSquaresProblem& problem, const SolveOptions& options, bool analyse) {
  const std::size_t n = problem.variable_count();
  const std::size_t m = problem.residual_count();
  SolveResult result;
  Vector x = problem.initial_point();
  check(x.size() == n);
  std::uint64_t passes = 0;
  OrderCache orders;
  if (n > 0 && m > 0) {
    // The affine equations are met first, alone, by the least change of the start point; the rest
    // then starts from shapes that already hold their coincidences and directions as near to the
    // drawing as those allow. A first step linearised at the drawing itself can flip a segment drawn
    // almost across its final direction, and move everything behind it.
    const std::vector<bool> affine = problem.affine_residuals();
    check(affine.empty() || affine.size() == m);
    const std::size_t count = std::size_t(std::count(affine.begin(), affine.end(), true));
    if (count > 0 && count < m) {
      const Vector x0 = x;
      AffineStart start(problem, affine, x0, options, orders);
      passes += start.run(x, nullptr);
      passes += minimise(problem, x, options, orders);
      // The shortest move onto the affine equations spreads a gap over every variable it touches,
      // where the solution often moves only some of them: the end of one segment onto the start of
      // the next, which the rest of the drawing holds in place. A second solve weighs each
      // variable's move by the inverse of its move in the first (one reweighting towards the least
      // total move) and is kept when it solves the problem with a smaller total move.
      if (start.needed() && !stop_asked(options) && !(amax(problem.residuals(x)) > options.residual_tolerance)) {
        double top = 1.0;
        for (double v : x0) top = std::max(top, std::abs(v));
        const double least = 1e-6 * top;
        Vector weights(n);
        for (std::size_t i = 0; i < n; ++i) weights[i] = std::max(least / std::max(std::abs(x[i] - x0[i]), least), 1e-6);
        Vector y;
        passes += start.run(y, &weights);
        passes += minimise(problem, y, options, orders);
        if (!(amax(problem.residuals(y)) > options.residual_tolerance) && total_move(y, x0) < total_move(x, x0))
          x = std::move(y);
      }
    } else {
      passes += minimise(problem, x, options, orders);
    }
  }

  result.iterations = passes;
  // A stopped solve describes nothing: no point, no analysis.
  const auto stopped = [&] {
    SolveResult ended;
    ended.iterations = passes;
    ended.stopped = true;
    ended.status = SolveStatus::OverConstrained;
    return ended;
  };
  if (stop_asked(options)) return stopped();
  bool non_finite = false;
  if (m > 0) {
    Vector r = problem.residuals(x);
    check(r.size() == m);
    result.max_residual = amax(r);
    result.unsatisfied_residuals.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
      // A residual that is not a number (a degenerate shape) cannot be met: it is flagged and fails
      // the problem instead of passing unseen.
      bool bad = !std::isfinite(r[i]);
      non_finite = non_finite || bad;
      result.unsatisfied_residuals[i] = bad || std::abs(r[i]) > options.residual_tolerance;
    }
  }
  if (!analyse) {
    result.status = non_finite || result.max_residual > options.residual_tolerance ? SolveStatus::OverConstrained
                                                                                   : SolveStatus::Solved;
    result.x = std::move(x);
    return result;
  }
  if (m > 0) {
    SparseMatrix jac = problem.sparse_jacobian(x);
    check_shape(jac, m, n);
    SparseMatrix finite = finite_part(jac);
    result.dependent_residuals = dependent_rows_of(finite, options.rank_tolerance, options.stop);
    if (stop_asked(options)) return stopped();
    const auto independent = std::uint64_t(std::count(result.dependent_residuals.begin(), result.dependent_residuals.end(), false));
    result.rank = n > 0 ? rank_of(finite, options.rank_tolerance, &orders, independent, options.stop) : 0;
    if (stop_asked(options)) return stopped();
  }
  result.degrees_of_freedom = result.rank > n ? 0 : n - result.rank;
  bool any_dependent =
      std::find(result.dependent_residuals.begin(), result.dependent_residuals.end(), true) !=
      result.dependent_residuals.end();
  if (non_finite || result.max_residual > options.residual_tolerance)
    result.status = SolveStatus::OverConstrained;
  else if (any_dependent)
    result.status = SolveStatus::Redundant;
  else if (result.rank < n)
    result.status = SolveStatus::UnderConstrained;
  else
    result.status = SolveStatus::Solved;
  result.x = std::move(x);
  return result;
}

}  // namespace

SolveResult solve_least_squares(const LeastSquaresProblem& problem, const SolveOptions& options) {
  return run_solve(problem, options, true);
}

SolveResult minimise_least_squares(const LeastSquaresProblem& problem, const SolveOptions& options) {
  return run_solve(problem, options, false);
}

}  // namespace vx::solver
