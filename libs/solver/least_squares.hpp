#pragma once
// Generic nonlinear least-squares solver (Levenberg-Marquardt) with rank analysis.
//
// Problems present themselves through LeastSquaresProblem; the solver knows nothing of geometry.
// The 2D sketch, the 3D sketch and the assembly mates implement it. Vectors are plain lists of doubles
// and matrices a small column-major type, so that callers need no linear algebra headers. Internally
// the Jacobian is kept as its nonzeros: sketch groups of hundreds of variables have a few per row.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::solver {

using Vector = std::vector<double>;

// Dense matrix stored column by column.
struct Matrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> data;

  Matrix() = default;
  Matrix(std::size_t r, std::size_t c) : rows(r), cols(c), data(r * c, 0.0) {}
  double& operator()(std::size_t i, std::size_t j) { return data[j * rows + i]; }
  double operator()(std::size_t i, std::size_t j) const { return data[j * rows + i]; }
  bool operator==(const Matrix&) const = default;
};

// The nonzeros of a matrix row by row (compressed rows), columns ascending within a row. Sketch
// Jacobians hold a few entries per row, so the solver works on this form.
struct SparseMatrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<std::size_t> row_start;  // rows + 1 offsets into columns and values
  std::vector<std::size_t> columns;
  std::vector<double> values;
  bool operator==(const SparseMatrix&) const = default;
};

// The entries of m that are not exactly zero (a NaN is kept).
SparseMatrix sparse_rows(const Matrix& m);

struct SolveOptions {
  std::uint64_t max_iterations = 200;
  double residual_tolerance = 1e-8;
  double gradient_tolerance = 1e-12;
  double rank_tolerance = 1e-7;
  // Set from another thread when the solve is no longer wanted (the job running it was cancelled): the
  // iterations, the rank analysis and the free-variable search read it between their steps and return.
  const std::atomic<bool>* stop = nullptr;
  bool operator==(const SolveOptions&) const = default;
};

// Whether the options' stop flag has been raised.
inline bool stop_asked(const SolveOptions& options) {
  return options.stop != nullptr && options.stop->load(std::memory_order_relaxed);
}

enum class SolveStatus : std::uint8_t { Solved = 0, UnderConstrained = 1, Redundant = 2, OverConstrained = 3 };

struct SolveResult {
  Vector x;
  std::vector<bool> dependent_residuals;
  std::vector<bool> unsatisfied_residuals;
  std::uint64_t degrees_of_freedom = 0;
  std::uint64_t rank = 0;
  double max_residual = 0.0;
  std::uint64_t iterations = 0;
  SolveStatus status = SolveStatus::Solved;
  // The stop flag ended the solve: x and the rest are unfinished and mean nothing.
  bool stopped = false;
  bool operator==(const SolveResult&) const = default;
};

class LeastSquaresProblem {
 public:
  virtual ~LeastSquaresProblem() = default;
  virtual std::size_t variable_count() const = 0;
  virtual std::size_t residual_count() const = 0;
  virtual Vector initial_point() const = 0;
  // Exactly residual_count() values.
  virtual Vector residuals(const Vector& x) const = 0;
  // m x n; the default is numeric_jacobian.
  virtual Matrix jacobian(const Vector& x) const;
  // The same matrix without its exact zeros; the default is sparse_rows(jacobian(x)). A problem that
  // knows which variables each residual reads overrides it to skip the dense form.
  virtual SparseMatrix sparse_jacobian(const Vector& x) const;
  // One flag per residual, true for those affine in the variables (their Jacobian rows never change);
  // empty when unknown, the default. The solve meets those first by the least change of the start
  // point, then all of them.
  virtual std::vector<bool> affine_residuals() const;
};

// Central differences: h = 1e-6 * max(|x_j|, 1), column j = (r(x + h e_j) - r(x - h e_j)) / 2h.
Matrix numeric_jacobian(const LeastSquaresProblem& problem, const Vector& x);

SolveResult solve_least_squares(const LeastSquaresProblem& problem, const SolveOptions& options);

// One flag per column of J: true for a variable that the equations leave free to move.
std::vector<bool> free_variables(const Matrix& jacobian, double tolerance);
std::vector<bool> free_variables(const SparseMatrix& jacobian, double tolerance);
// The same with the rank of J already counted, as solve_least_squares reports it for the Jacobian at
// the point it returns (SolveResult::rank): a large group's rank costs as much as the rest of the
// analysis, and this spares counting it twice.
// A raised `stop` ends the search early with flags that mean nothing.
std::vector<bool> free_variables(const SparseMatrix& jacobian, double tolerance, std::uint64_t rank,
                                 const std::atomic<bool>* stop = nullptr);

// Number of singular values of J above tolerance * max(1, largest singular value).
std::uint64_t jacobian_rank(const Matrix& jacobian, double tolerance);

// Rows of J that are, within tolerance, combinations of the rows before them: the distance of each row
// from the span of the earlier independent rows against tolerance * max(1, largest row norm). A zero
// row is always dependent. Computed by Givens rotations on the rows' nonzeros.
std::vector<bool> dependent_rows(const Matrix& jacobian, double tolerance);

// Solves A x = b in place by LU with partial pivoting; false when a pivot is exactly zero.
// A is n x n column-major and is overwritten by its factors; b becomes x. Zero entries cost nothing:
// the elimination follows the nonzeros and their fill.
bool lu_solve(std::vector<double>& a, std::size_t n, std::vector<double>& b);

}  // namespace vx::solver
