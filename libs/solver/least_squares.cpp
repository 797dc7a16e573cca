#include "solver/least_squares.hpp"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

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
// residuals anyway, so they count as zero here.
Eigen::MatrixXd finite_copy(const Matrix& j) {
  Eigen::MatrixXd m = MapMatrix(j.data.data(), Eigen::Index(j.rows), Eigen::Index(j.cols));
  if (!m.allFinite()) m = m.unaryExpr([](double v) { return std::isfinite(v) ? v : 0.0; });
  return m;
}

std::uint64_t numeric_rank(const Matrix& j, double tolerance) {
  if (j.rows == 0 || j.cols == 0) return 0;
  Eigen::MatrixXd m = finite_copy(j);
  Eigen::BDCSVD<Eigen::MatrixXd> svd(m);
  const auto& s = svd.singularValues();
  double smax = s.size() > 0 ? s.maxCoeff() : 0.0;
  double threshold = tolerance * std::max(1.0, smax);
  std::uint64_t rank = 0;
  for (Eigen::Index i = 0; i < s.size(); ++i)
    if (s[i] > threshold) ++rank;
  return rank;
}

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
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    double best = std::abs(at(k, k));
    for (std::size_t i = k + 1; i < n; ++i) {
      double v = std::abs(at(i, k));
      if (v > best) {
        best = v;
        p = i;
      }
    }
    if (at(p, k) == 0.0) return false;
    if (p != k) {
      for (std::size_t j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
      std::swap(b[k], b[p]);
    }
    double pivot = at(k, k);
    double* colk = &a[k * n];
    for (std::size_t i = k + 1; i < n; ++i) colk[i] /= pivot;
    for (std::size_t j = k + 1; j < n; ++j) {
      double* colj = &a[j * n];
      double f = colj[k];
      if (f == 0.0) continue;
      for (std::size_t i = k + 1; i < n; ++i) colj[i] -= colk[i] * f;
    }
    double bk = b[k];
    for (std::size_t i = k + 1; i < n; ++i) b[i] -= colk[i] * bk;
  }
  for (std::size_t k = n; k-- > 0;) {
    double s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= at(k, j) * b[j];
    b[k] = s / at(k, k);
  }
  return true;
}

std::vector<bool> dependent_rows(const Matrix& jacobian, double tolerance) {
  std::size_t m = jacobian.rows, n = jacobian.cols;
  std::vector<bool> dependent(m, false);
  if (m == 0) return dependent;
  Eigen::MatrixXd j = finite_copy(jacobian);
  double scale = 1.0;
  for (std::size_t i = 0; i < m; ++i) scale = std::max(scale, j.row(Eigen::Index(i)).norm());
  double threshold = tolerance * scale;
  // Basis vectors are the columns of `basis`, so that each projection reads contiguous memory.
  Eigen::MatrixXd basis(Eigen::Index(n), Eigen::Index(std::min(m, n)));
  Eigen::Index count = 0;
  Eigen::VectorXd v(static_cast<Eigen::Index>(n));
  for (std::size_t i = 0; i < m; ++i) {
    v = j.row(Eigen::Index(i)).transpose();
    for (int pass = 0; pass < 2; ++pass)
      for (Eigen::Index k = 0; k < count; ++k) v -= basis.col(k).dot(v) * basis.col(k);
    double norm = v.norm();
    if (!(norm > threshold)) {
      dependent[i] = true;
    } else {
      basis.col(count++) = v / norm;
    }
  }
  return dependent;
}

std::vector<bool> free_variables(const Matrix& jacobian, double tolerance) {
  std::size_t n = jacobian.cols;
  if (n == 0) return {};
  if (jacobian.rows == 0) return std::vector<bool>(n, true);
  Eigen::MatrixXd j = finite_copy(jacobian);
  Eigen::MatrixXd normal = j.transpose() * j;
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
      MapMatrix j(jac.data.data(), Eigen::Index(m), Eigen::Index(n));
      normal.noalias() = j.transpose() * j;
      g.noalias() = j.transpose() * MapVector(r.data(), Eigen::Index(m));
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
    result.rank = n > 0 ? numeric_rank(jac, options.rank_tolerance) : 0;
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
