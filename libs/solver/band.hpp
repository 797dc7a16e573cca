#pragma once
// Square band matrices for the normal equations of sparse Jacobians: LU with row pivoting that does
// exactly the arithmetic of the dense lu_solve on the nonzeros, and a Cholesky test of definiteness.
#include <cstddef>
#include <vector>

namespace vx::solver {

// n x n with kl sub-diagonals and ku super-diagonals, plus kl more super-diagonals of room for the
// fill that row pivoting brings. Column-major; entry (i, j) is stored for j - kl - ku <= i <= j + kl.
struct BandMatrix {
  std::size_t n = 0;
  std::size_t kl = 0;
  std::size_t ku = 0;
  std::vector<double> data;

  BandMatrix() = default;
  BandMatrix(std::size_t size, std::size_t lower, std::size_t upper)
      : n(size), kl(lower), ku(upper), data(size * (2 * lower + upper + 1), 0.0) {}
  std::size_t stride() const { return 2 * kl + ku + 1; }
  double& operator()(std::size_t i, std::size_t j) { return data[j * stride() + kl + ku + i - j]; }
  double operator()(std::size_t i, std::size_t j) const { return data[j * stride() + kl + ku + i - j]; }
};

// Solves A x = b in place; false when a pivot is exactly zero. The same pivots, operations and
// results as lu_solve on the dense form of A, but for the sign of a zero: a solved value that is an
// exact zero may come out -0 where the dense solve, subtracting the exact zero terms right of the band,
// gives +0 (the dense solve's own sparse form, from 64 equations, leaves them out too). The solvers
// only add the solution to their variables: x + (-0) is x to the bit, and x + (+0) differs from it only
// for a variable that was -0 already, which compares equal to 0.
// A is overwritten by its factors; b becomes x.
bool band_lu_solve(BandMatrix& a, std::vector<double>& b);

// True when the Cholesky factorisation of the symmetric band matrix A - shift I (kl = ku, the lower
// band is read) runs to the end with every pivot positive: A - shift I is then positive definite up to
// the rounding of the factorisation, which the caller bounds with cholesky_rounding_bound.
bool band_cholesky_positive(const BandMatrix& a, double shift);

// A bound on the 2-norm of the backward error of that factorisation for half-bandwidth kd, given the
// largest diagonal entry of A (which also bounds the rounding of the shifted diagonal).
double cholesky_rounding_bound(std::size_t kd, double max_diagonal);

}  // namespace vx::solver
