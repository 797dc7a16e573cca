#include "solver/least_squares.hpp"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vx::solver {

namespace {

using MapMatrix = Eigen::Map<const Eigen::MatrixXd>;
using MapVector = Eigen::Map<const Eigen::VectorXd>;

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

// The rank analysis cannot work on non-finite entries; such a problem is reported failed by its
// residuals anyway, so they count as zero here. Finite matrices are used in place.
class FiniteView {
 public:
  explicit FiniteView(const Matrix& j) {
    bool finite = std::all_of(j.data.begin(), j.data.end(), [](double v) { return std::isfinite(v); });
    const double* data = j.data.data();
    if (!finite) {
      copy_ = j.data;
      for (double& v : copy_)
        if (!std::isfinite(v)) v = 0.0;
      data = copy_.data();
    }
    map_.emplace(data, Eigen::Index(j.rows), Eigen::Index(j.cols));
  }
  const MapMatrix& operator*() const { return *map_; }

 private:
  std::vector<double> copy_;
  std::optional<MapMatrix> map_;
};

// J^T J and J^T r from the nonzeros of J, row by row: a sketch's Jacobian has a few entries per row.
void normal_equations(const MapMatrix& j, const double* r, Eigen::MatrixXd& normal, Eigen::VectorXd* g) {
  const Eigen::Index m = j.rows(), n = j.cols();
  normal.setZero(n, n);
  if (g) g->setZero(n);
  // The nonzeros of J row by row, in one flat list.
  std::vector<Eigen::Index> start(std::size_t(m) + 1, 0);
  for (Eigen::Index c = 0; c < n; ++c)
    for (Eigen::Index i = 0; i < m; ++i)
      if (j(i, c) != 0.0 || std::isnan(j(i, c))) ++start[std::size_t(i) + 1];
  for (std::size_t i = 0; i < std::size_t(m); ++i) start[i + 1] += start[i];
  std::vector<std::pair<Eigen::Index, double>> entries(std::size_t(start.back()));
  std::vector<Eigen::Index> fill(start.begin(), start.end() - 1);
  for (Eigen::Index c = 0; c < n; ++c)
    for (Eigen::Index i = 0; i < m; ++i) {
      double v = j(i, c);
      if (v != 0.0 || std::isnan(v)) entries[std::size_t(fill[std::size_t(i)]++)] = {c, v};
    }
  for (Eigen::Index i = 0; i < m; ++i) {
    for (Eigen::Index x = start[std::size_t(i)]; x < start[std::size_t(i) + 1]; ++x) {
      auto [a, va] = entries[std::size_t(x)];
      for (Eigen::Index y = start[std::size_t(i)]; y < start[std::size_t(i) + 1]; ++y)
        normal(a, entries[std::size_t(y)].first) += va * entries[std::size_t(y)].second;
      if (g) (*g)[a] += va * r[i];
    }
  }
}

// Reduces a symmetric band matrix (half-bandwidth kd, stored dense) to tridiagonal form by Givens
// rotations with bulge chasing; every rotation touches only the band, so the cost is O(n^2 kd).
void band_to_tridiagonal(Eigen::MatrixXd& a, Eigen::Index kd) {
  const Eigen::Index n = a.rows();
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
  for (Eigen::Index j = 0; j + 2 < n; ++j) {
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
  band_to_tridiagonal(normal, kd);
  Eigen::VectorXd d = normal.diagonal();
  Eigen::VectorXd e(n - 1);
  for (Eigen::Index i = 0; i + 1 < n; ++i) e[i] = normal(i + 1, i);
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

}  // namespace

std::uint64_t jacobian_rank(const Matrix& jac, double tolerance) {
  if (jac.rows == 0 || jac.cols == 0) return 0;
  FiniteView j(jac);
  Eigen::MatrixXd normal;
  normal_equations(*j, nullptr, normal, nullptr);
  return std::min<std::uint64_t>(normal_rank(std::move(normal), tolerance), std::min(jac.rows, jac.cols));
}

namespace {

void check(bool ok) {
  // A problem that breaks its own size contract is a programming error.
  if (!ok) std::abort();
}

}  // namespace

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

bool lu_solve(std::vector<double>& a, std::size_t n, std::vector<double>& b) {
  auto at = [&](std::size_t i, std::size_t j) -> double& { return a[j * n + i]; };
  // Sparse systems keep most entries below the diagonal zero: each column is eliminated only down to
  // its last nonzero, which partial pivoting never moves below the last nonzero of the columns seen.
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

std::vector<bool> dependent_rows(const Matrix& jacobian, double tolerance) {
  const std::size_t m = jacobian.rows, n = jacobian.cols;
  std::vector<bool> dependent(m, false);
  if (m == 0) return dependent;
  FiniteView view(jacobian);
  const MapMatrix& j = *view;
  double scale = 1.0;
  for (std::size_t i = 0; i < m; ++i) scale = std::max(scale, j.row(Eigen::Index(i)).norm());
  const double threshold = tolerance * scale;
  // Basis vectors are the columns of `basis`. Each keeps the range of its nonzero entries, so that
  // projections onto vectors that do not overlap the row (exactly zero) are skipped.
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

std::vector<bool> free_variables(const Matrix& jacobian, double tolerance) {
  std::size_t n = jacobian.cols;
  if (n == 0) return {};
  if (jacobian.rows == 0) return std::vector<bool>(n, true);
  FiniteView j(jacobian);
  Eigen::MatrixXd normal;
  normal_equations(*j, nullptr, normal, nullptr);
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

SolveResult solve_least_squares(const LeastSquaresProblem& problem, const SolveOptions& options) {
  const std::size_t n = problem.variable_count();
  const std::size_t m = problem.residual_count();
  SolveResult result;
  Vector x = problem.initial_point();
  check(x.size() == n);
  std::uint64_t passes = 0;

  if (n > 0 && m > 0) {
    double lambda = 1e-3;
    Vector r0 = problem.residuals(x);
    check(r0.size() == m);
    double c = cost(r0);
    std::uint64_t step_passes = 0;
    std::vector<double> a(n * n), delta(n);
    Eigen::MatrixXd normal(static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(n));
    Eigen::VectorXd g(static_cast<Eigen::Index>(n));
    Vector trial(n);
    while (true) {
      if (step_passes >= options.max_iterations) break;
      Vector r = problem.residuals(x);
      check(r.size() == m);
      ++passes;
      if (options.residual_tolerance >= amax(r)) break;
      Matrix jac = problem.jacobian(x);
      check(jac.rows == m && jac.cols == n);
      normal_equations(MapMatrix(jac.data.data(), Eigen::Index(m), Eigen::Index(n)), r.data(), normal, &g);
      double gmax = 0.0;
      for (Eigen::Index i = 0; i < g.size(); ++i)
        if (!std::isnan(g[i])) gmax = std::max(gmax, std::abs(g[i]));
      if (options.gradient_tolerance >= gmax) break;
      ++step_passes;
      bool accepted = false;
      for (int attempt = 0; attempt < 32; ++attempt) {
        std::copy(normal.data(), normal.data() + n * n, a.begin());
        for (std::size_t i = 0; i < n; ++i) {
          a[i * n + i] += lambda;
          delta[i] = -g[Eigen::Index(i)];
        }
        if (lu_solve(a, n, delta)) {
          for (std::size_t i = 0; i < n; ++i) trial[i] = x[i] + delta[i];
          Vector rt = problem.residuals(trial);
          check(rt.size() == m);
          double ct = cost(rt);
          if (c > ct) {
            x = trial;
            c = ct;
            lambda = std::max(lambda / 3.0, 1e-12);
            accepted = true;
            break;
          }
        }
        lambda *= 4.0;
      }
      if (!accepted) break;
    }
  }

  result.iterations = passes;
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
    Matrix jac = problem.jacobian(x);
    check(jac.rows == m && jac.cols == n);
    result.rank = n > 0 ? jacobian_rank(jac, options.rank_tolerance) : 0;
    result.dependent_residuals = dependent_rows(jac, options.rank_tolerance);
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

}  // namespace vx::solver
