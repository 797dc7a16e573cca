#include "solver/least_squares.hpp"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

#include "solver/band.hpp"

namespace vx::solver {
namespace {

// A problem given by a residual function.
class FnProblem : public LeastSquaresProblem {
 public:
  FnProblem(std::size_t n, std::size_t m, Vector x0, std::function<Vector(const Vector&)> f)
      : n_(n), m_(m), x0_(std::move(x0)), f_(std::move(f)) {}
  std::size_t variable_count() const override { return n_; }
  std::size_t residual_count() const override { return m_; }
  Vector initial_point() const override { return x0_; }
  Vector residuals(const Vector& x) const override { return f_(x); }

 private:
  std::size_t n_, m_;
  Vector x0_;
  std::function<Vector(const Vector&)> f_;
};

struct Case {
  const char* name;
  FnProblem problem;
  SolveStatus status;
  std::uint64_t rank;
  std::uint64_t dof;
  std::vector<bool> dependent;
  std::vector<bool> unsatisfied;
};

TEST(LeastSquares, EdgeCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Case> cases = {
      {"start already solved", FnProblem(1, 1, {2.0}, [](const Vector& x) { return Vector{x[0] - 2.0}; }),
       SolveStatus::Solved, 1, 0, {false}, {false}},
      {"no residuals", FnProblem(2, 0, {1.0, 2.0}, [](const Vector&) { return Vector{}; }),
       SolveStatus::UnderConstrained, 0, 2, {}, {}},
      {"no variables, met", FnProblem(0, 2, {}, [](const Vector&) { return Vector{0.0, 1e-9}; }),
       SolveStatus::Redundant, 0, 0, {true, true}, {false, false}},
      {"no variables, unmet", FnProblem(0, 1, {}, [](const Vector&) { return Vector{1.0}; }),
       SolveStatus::OverConstrained, 0, 0, {true}, {true}},
      {"same equation twice", FnProblem(1, 2, {5.0}, [](const Vector& x) { return Vector{x[0] - 1, x[0] - 1}; }),
       SolveStatus::Redundant, 1, 0, {false, true}, {false, false}},
      {"contradiction", FnProblem(1, 2, {3.0}, [](const Vector& x) { return Vector{x[0], x[0] - 1}; }),
       SolveStatus::OverConstrained, 1, 0, {false, true}, {true, true}},
      {"free variable", FnProblem(2, 1, {0.0, 0.0}, [](const Vector& x) { return Vector{x[0] - 3}; }),
       SolveStatus::UnderConstrained, 1, 1, {false}, {false}},
      {"NaN residual fails", FnProblem(1, 1, {0.0}, [nan](const Vector&) { return Vector{nan}; }),
       SolveStatus::OverConstrained, 0, 1, {true}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolveResult r = solve_least_squares(c.problem, SolveOptions{});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.rank, c.rank);
    EXPECT_EQ(r.degrees_of_freedom, c.dof);
    EXPECT_EQ(r.dependent_residuals, c.dependent);
    EXPECT_EQ(r.unsatisfied_residuals, c.unsatisfied);
  }
}

TEST(LeastSquares, IterationCounts) {
  auto line = [](const Vector& x) { return Vector{x[0] - 1.0, x[1] + 2.0}; };
  // Already met: one pass, the residual test stops it.
  EXPECT_EQ(solve_least_squares(FnProblem(2, 2, {1.0, -2.0}, line), {}).iterations, 1u);
  // No pass at all without iterations allowed; the start point is described.
  SolveResult zero = solve_least_squares(FnProblem(2, 2, {0.0, 0.0}, line), SolveOptions{0, 1e-8, 1e-12, 1e-7});
  EXPECT_EQ(zero.iterations, 0u);
  EXPECT_EQ(zero.x, (Vector{0.0, 0.0}));
  EXPECT_EQ(zero.status, SolveStatus::OverConstrained);
  // The limit counts passes that take a step.
  SolveResult limited = solve_least_squares(FnProblem(2, 2, {50.0, 50.0}, line), SolveOptions{1, 1e-8, 1e-12, 1e-7});
  EXPECT_EQ(limited.iterations, 1u);
  // A linear problem converges in a few passes: k passes take k - 1 steps.
  SolveResult full = solve_least_squares(FnProblem(2, 2, {50.0, 50.0}, line), {});
  EXPECT_EQ(full.status, SolveStatus::Solved);
  EXPECT_GE(full.iterations, 2u);
  EXPECT_LE(full.iterations, 6u);
  EXPECT_NEAR(full.x[0], 1.0, 1e-8);
  EXPECT_NEAR(full.x[1], -2.0, 1e-8);
}

// A raised stop flag ends the solve where it is heard: before the first pass, among the passes of a
// slow minimisation, or once the point is met and only its analysis is left. The result says it stopped
// and no analysis is made of a point it never finished.
TEST(LeastSquares, AStopFlagEndsTheSolve) {
  struct Case {
    const char* name;
    int raise_at_residuals;  // the residual evaluation that raises the flag; 0: raised before the solve
    bool raise_at_analysis;  // raised by the Jacobian asked at the met point
    std::uint64_t most_iterations;
  };
  const Case cases[] = {
      {"raised before", 0, false, 0},
      {"raised among the passes", 3, false, 3},
      {"raised at the analysis", -1, true, 1000},
  };
  // Rosenbrock's valley: many passes from the usual start.
  class Valley : public LeastSquaresProblem {
   public:
    Valley(std::atomic<bool>& stop, int raise_at, bool at_analysis)
        : stop_(stop), raise_at_(raise_at), at_analysis_(at_analysis) {}
    std::size_t variable_count() const override { return 2; }
    std::size_t residual_count() const override { return 2; }
    Vector initial_point() const override { return {-1.2, 1.0}; }
    Vector residuals(const Vector& x) const override {
      if (++calls_ == raise_at_) stop_ = true;
      return {10.0 * (x[1] - x[0] * x[0]), 1.0 - x[0]};
    }
    SparseMatrix sparse_jacobian(const Vector& x) const override {
      // The passes ask for no Jacobian where the residuals are met: only the analysis does.
      if (at_analysis_ && std::abs(10.0 * (x[1] - x[0] * x[0])) <= 1e-8 && std::abs(1.0 - x[0]) <= 1e-8) stop_ = true;
      return LeastSquaresProblem::sparse_jacobian(x);
    }

   private:
    std::atomic<bool>& stop_;
    int raise_at_;
    bool at_analysis_;
    mutable int calls_ = 0;
  };
  std::atomic<bool> unraised{false};
  const SolveResult whole = solve_least_squares(Valley(unraised, -1, false), {});
  ASSERT_FALSE(whole.stopped);
  ASSERT_EQ(whole.status, SolveStatus::Solved);
  ASSERT_GT(whole.iterations, 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> stop{c.raise_at_residuals == 0};
    SolveOptions options;
    options.stop = &stop;
    const SolveResult r = solve_least_squares(Valley(stop, c.raise_at_residuals, c.raise_at_analysis), options);
    EXPECT_TRUE(r.stopped);
    EXPECT_LE(r.iterations, c.most_iterations);
    EXPECT_TRUE(r.dependent_residuals.empty());
    EXPECT_EQ(r.rank, 0u);
  }
}

// A residual function whose problem flags the residuals it knows to be affine.
class FlaggedProblem : public FnProblem {
 public:
  FlaggedProblem(std::size_t n, Vector x0, std::vector<bool> affine, std::function<Vector(const Vector&)> f)
      : FnProblem(n, affine.size(), std::move(x0), std::move(f)), affine_(std::move(affine)) {}
  std::vector<bool> affine_residuals() const override { return affine_; }

 private:
  std::vector<bool> affine_;
};

TEST(LeastSquares, AffineResidualsAreMetFirstByTheLeastChange) {
  struct Case {
    const char* name;
    FlaggedProblem problem;
    Vector expected;
    SolveStatus status;
    std::vector<bool> unsatisfied;
  };
  const std::vector<Case> cases = {
      // Linearised at the start, p^2 = 1 sends p to +1, and q with it (2.2 away); met first, p = q
      // brings both to -0.2, and the nearest root (-1, -1) is 1.2 away.
      {"root nearest the start", FlaggedProblem(2, {0.1, -0.5}, {true, false}, [](const Vector& x) {
         return Vector{x[0] - x[1], x[0] * x[0] - 1.0};
       }),
       {-1.0, -1.0}, SolveStatus::Solved, {false, false}},
      // x + y + z = 3 from the origin: the shortest move is to (1, 1, 1), which the second equation
      // holds; one freedom is left.
      {"shortest move onto a plane", FlaggedProblem(3, {0.0, 0.0, 0.0}, {true, false}, [](const Vector& x) {
         return Vector{x[0] + x[1] + x[2] - 3.0, x[2] * x[2] + x[0] - 2.0};
       }),
       {1.0, 1.0, 1.0}, SolveStatus::UnderConstrained, {false, false}},
      // Conflicting affine rows settle between their values; the rest is still met.
      {"conflicting affine rows", FlaggedProblem(2, {0.0, 1.0}, {true, true, false}, [](const Vector& x) {
         return Vector{x[0] - 1.0, x[0] - 3.0, x[1] * x[1] - 4.0};
       }),
       {2.0, 2.0}, SolveStatus::OverConstrained, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolveResult r = solve_least_squares(c.problem, {});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.unsatisfied_residuals, c.unsatisfied);
    ASSERT_EQ(r.x.size(), c.expected.size());
    for (std::size_t i = 0; i < r.x.size(); ++i) EXPECT_NEAR(r.x[i], c.expected[i], 1e-7) << i;
  }
}

TEST(LeastSquares, ContradictionSettlesBetween) {
  SolveResult r = solve_least_squares(FnProblem(1, 2, {3.0}, [](const Vector& x) { return Vector{x[0], x[0] - 1}; }), {});
  EXPECT_NEAR(r.x[0], 0.5, 1e-9);
  EXPECT_NEAR(r.max_residual, 0.5, 1e-9);
}

TEST(LeastSquares, NumericJacobianAndFreeVariables) {
  FnProblem p(2, 2, {1.0, 2.0}, [](const Vector& x) { return Vector{x[0] * x[1], x[0] + 0.0 * x[1]}; });
  Matrix j = numeric_jacobian(p, {1.0, 2.0});
  EXPECT_NEAR(j(0, 0), 2.0, 1e-8);
  EXPECT_NEAR(j(0, 1), 1.0, 1e-8);
  EXPECT_NEAR(j(1, 0), 1.0, 1e-8);
  EXPECT_EQ(j(1, 1), 0.0);
  Matrix one(1, 3);
  one(0, 0) = 1.0;
  EXPECT_EQ(free_variables(one, 1e-7), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(free_variables(Matrix(0, 2), 1e-7), (std::vector<bool>{true, true}));
  // Equal columns: only their sum is fixed, so both can move.
  Matrix tied(1, 2);
  tied(0, 0) = 1.0;
  tied(0, 1) = 1.0;
  EXPECT_EQ(free_variables(tied, 1e-7), (std::vector<bool>{true, true}));
}

TEST(LeastSquares, RankOfBandedJacobians) {
  // Large banded Jacobians take the band reduction; the count must match the singular values.
  struct Case {
    std::size_t rows, cols, band;
    std::vector<std::size_t> zero_columns;
    std::uint64_t rank;
  };
  std::vector<Case> cases = {{300, 200, 2, {}, 200}, {300, 200, 2, {17, 140}, 198}, {200, 200, 1, {0}, 199},
                             {150, 210, 2, {}, 150}, {90, 60, 3, {5}, 59}, {10, 8, 2, {3}, 7}};
  unsigned seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) % 2001) / 1000.0 - 1.0;
  };
  for (const Case& c : cases) {
    Matrix j(c.rows, c.cols);
    for (std::size_t i = 0; i < c.rows; ++i) {
      std::size_t centre = i * c.cols / c.rows;
      for (std::size_t k = centre >= c.band ? centre - c.band : 0; k <= centre + c.band && k < c.cols; ++k)
        j(i, k) = next();
    }
    for (std::size_t z : c.zero_columns)
      for (std::size_t i = 0; i < c.rows; ++i) j(i, z) = 0.0;
    EXPECT_EQ(jacobian_rank(j, 1e-7), c.rank) << c.rows << "x" << c.cols;
  }
}

TEST(LeastSquares, LuReportsExactZeroPivot) {
  std::vector<double> singular{1.0, 2.0, 2.0, 4.0};  // columns (1, 2) and (2, 4)
  std::vector<double> b{1.0, 1.0};
  EXPECT_FALSE(lu_solve(singular, 2, b));
  std::vector<double> a{0.0, 1.0, 1.0, 0.0};  // needs a row swap
  std::vector<double> rhs{3.0, 5.0};
  ASSERT_TRUE(lu_solve(a, 2, rhs));
  EXPECT_DOUBLE_EQ(rhs[0], 5.0);
  EXPECT_DOUBLE_EQ(rhs[1], 3.0);
  // A system whose pivots come from below and whose columns end at different rows.
  std::vector<double> m{1, 4, 0, 0, /**/ 2, 1, 3, 0, /**/ 0, 5, 1, 2, /**/ 0, 0, 6, 1};
  std::vector<double> x{1, 2, 3, 4}, y(4, 0.0);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) y[std::size_t(i)] += m[std::size_t(j * 4 + i)] * x[std::size_t(j)];
  ASSERT_TRUE(lu_solve(m, 4, y));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(y[std::size_t(i)], x[std::size_t(i)], 1e-12);
}

// Small deterministic generator for test matrices.
struct Noise {
  unsigned seed;
  double next() {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) % 2001) / 1000.0 - 1.0;
  }
};

// Rows of width 2 * band + 1 around the diagonal, scaled to the column count.
Matrix banded(std::size_t rows, std::size_t cols, std::size_t band, Noise& noise) {
  Matrix j(rows, cols);
  for (std::size_t i = 0; i < rows; ++i) {
    std::size_t centre = i * cols / rows;
    for (std::size_t k = centre >= band ? centre - band : 0; k <= centre + band && k < cols; ++k) j(i, k) = noise.next();
  }
  return j;
}

// Plain twice-repeated Gram-Schmidt over whole rows, as the dependency test is defined.
std::vector<bool> reference_dependent_rows(const Matrix& j, double tolerance) {
  Eigen::MatrixXd a(Eigen::Index(j.rows), Eigen::Index(j.cols));
  for (std::size_t i = 0; i < j.rows; ++i)
    for (std::size_t c = 0; c < j.cols; ++c) a(Eigen::Index(i), Eigen::Index(c)) = std::isfinite(j(i, c)) ? j(i, c) : 0.0;
  double scale = 1.0;
  for (Eigen::Index i = 0; i < a.rows(); ++i) scale = std::max(scale, a.row(i).norm());
  std::vector<Eigen::VectorXd> basis;
  std::vector<bool> dependent;
  for (Eigen::Index i = 0; i < a.rows(); ++i) {
    Eigen::VectorXd v = a.row(i).transpose();
    for (int pass = 0; pass < 2; ++pass)
      for (const Eigen::VectorXd& b : basis) v -= b.dot(v) * b;
    double norm = v.norm();
    dependent.push_back(!(norm > tolerance * scale));
    if (!dependent.back()) basis.push_back(v / norm);
  }
  return dependent;
}

std::uint64_t reference_rank(const Matrix& j, double tolerance) {
  Eigen::MatrixXd a = Eigen::Map<const Eigen::MatrixXd>(j.data.data(), Eigen::Index(j.rows), Eigen::Index(j.cols));
  Eigen::VectorXd sigma = Eigen::JacobiSVD<Eigen::MatrixXd>(a).singularValues();
  double top = sigma.size() > 0 ? sigma.maxCoeff() : 0.0;
  std::uint64_t rank = 0;
  for (Eigen::Index k = 0; k < sigma.size(); ++k)
    if (sigma[k] > tolerance * std::max(1.0, top)) ++rank;
  return rank;
}

TEST(LeastSquares, DependentRowsMatchPlainOrthogonalisation) {
  // Each case builds a Jacobian; the flags must be those of whole-row Gram-Schmidt.
  struct Case {
    const char* name;
    std::function<Matrix(Noise&)> build;
    std::size_t expected_dependent;
  };
  auto combine = [](Matrix& j, std::size_t row, std::vector<std::pair<std::size_t, double>> terms) {
    for (std::size_t c = 0; c < j.cols; ++c) {
      double v = 0.0;
      for (auto [r, f] : terms) v += f * j(r, c);
      j(row, c) = v;
    }
  };
  std::vector<Case> cases = {
      {"independent band", [](Noise& n) { return banded(120, 150, 2, n); }, 0},
      {"row repeated further down",
       [&](Noise& n) {
         Matrix j = banded(120, 150, 2, n);
         combine(j, 70, {{12, 1.0}});
         return j;
       },
       1},
      {"last row ties the first to the middle",
       [&](Noise& n) {
         Matrix j = banded(120, 150, 2, n);
         combine(j, 119, {{0, 2.0}, {60, -0.5}, {61, 1.0}});
         return j;
       },
       1},
      {"more rows than columns", [](Noise& n) { return banded(200, 80, 3, n); }, 120},
      {"zero rows and a NaN",
       [](Noise& n) {
         Matrix j = banded(60, 60, 1, n);
         for (std::size_t c = 0; c < 60; ++c) j(5, c) = j(40, c) = 0.0;
         j(20, 20) = std::numeric_limits<double>::quiet_NaN();
         return j;
       },
       2},
      {"nearly repeated rows on both sides of the threshold",
       [&](Noise& n) {
         Matrix j = banded(100, 100, 2, n);
         combine(j, 30, {{29, 1.0}});
         j(30, 31) += 5e-7;  // far enough from row 29 to count
         combine(j, 60, {{59, 1.0}});
         j(60, 61) += 2e-8;  // within tolerance of row 59
         return j;
       },
       1},
      {"dense rows, which fill in completely",
       [&](Noise& n) {
         Matrix j = banded(80, 100, 100, n);
         combine(j, 50, {{3, 1.0}, {40, -1.5}});
         return j;
       },
       1},
      {"dependence through a long chain of rows",
       [&](Noise& n) {
         Matrix j = banded(90, 120, 1, n);
         std::vector<std::pair<std::size_t, double>> all;
         for (std::size_t r = 0; r < 89; r += 2) all.push_back({r, 1.0});
         combine(j, 89, all);
         return j;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Noise noise{99};
    Matrix j = c.build(noise);
    std::vector<bool> flags = dependent_rows(j, 1e-7);
    EXPECT_EQ(flags, reference_dependent_rows(j, 1e-7));
    EXPECT_EQ(std::size_t(std::count(flags.begin(), flags.end(), true)), c.expected_dependent);
  }
}

TEST(LeastSquares, RankAgreesWithSingularValuesNearTheThreshold) {
  // The smallest singular value is put just above and just below tolerance * max(1, largest); the
  // scale moves the largest above 1 so that the relative test matters.
  struct Case {
    double smallest;
    double scale;
    std::uint64_t rank;
  };
  std::vector<Case> cases = {{2e-7, 1, 60},    {1.05e-7, 1, 60},   {0.95e-7, 1, 59},  {1e-9, 1, 59},
                             {1.05e-4, 1e3, 60}, {0.95e-4, 1e3, 59}, {1.05e-7, 1e-3, 60}, {0.95e-7, 1e-3, 59}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.smallest);
    Matrix diagonal(60, 60);
    for (std::size_t i = 0; i < 60; ++i) diagonal(i, i) = c.scale;
    diagonal(59, 59) = c.smallest;
    EXPECT_EQ(jacobian_rank(diagonal, 1e-7), c.rank);
    // The same singular values behind a banded mixing: two Givens rotations per neighbouring pair.
    Matrix mixed = diagonal;
    for (std::size_t k = 0; k + 1 < 60; k += 2) {
      double cs = std::cos(0.3 + 0.01 * double(k)), sn = std::sin(0.3 + 0.01 * double(k));
      for (std::size_t col = 0; col < 60; ++col) {
        double a = mixed(k, col), b = mixed(k + 1, col);
        mixed(k, col) = cs * a - sn * b;
        mixed(k + 1, col) = sn * a + cs * b;
      }
    }
    EXPECT_EQ(jacobian_rank(mixed, 1e-7), reference_rank(mixed, 1e-7));
  }
  // Wide band and rank-deficient random Jacobians against the singular values.
  Noise noise{4242};
  for (std::size_t band : {1u, 3u, 12u}) {
    Matrix j = banded(90, 70, band, noise);
    EXPECT_EQ(jacobian_rank(j, 1e-7), reference_rank(j, 1e-7)) << band;
    for (std::size_t i = 0; i < 90; ++i) j(i, 33) = 1e-9 * j(i, 32);
    EXPECT_EQ(jacobian_rank(j, 1e-7), 69u) << band;
  }
}

TEST(LeastSquares, BandLuDoesTheDenseArithmetic) {
  // Systems whose small diagonal forces row swaps; the band solve must give the dense solve's bits.
  // With holes, the band holds exact zeros (some negative) inside it, as normal matrices do, and the
  // right-hand side zeros; the band solve passes over zero terms only where that changes no value.
  Noise noise{7};
  for (bool holes : {false, true})
    for (std::size_t kd : {0u, 1u, 2u, 5u, 9u}) {
      const std::size_t n = 40;
      BandMatrix band(n, kd, kd);
      std::vector<double> dense(n * n, 0.0), b(n);
      for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = j >= kd ? j - kd : 0; i <= std::min(n - 1, j + kd); ++i) {
          double v = i == j ? 1e-3 * noise.next() : noise.next();
          if (holes && i != j && v < 0.3) v = v < -0.6 ? -0.0 : 0.0;
          band(i, j) = v;
          dense[j * n + i] = v;
        }
      for (double& v : b) {
        v = noise.next();
        if (holes && v < -0.5) v = v < -0.75 ? -0.0 : 0.0;
      }
      std::vector<double> xb = b, xd = b;
      ASSERT_TRUE(band_lu_solve(band, xb));
      ASSERT_TRUE(lu_solve(dense, n, xd));
      // (The band solve leaves out the dense solve's zero terms right of its band, which can only
      // change the sign of a zero.)
      EXPECT_EQ(xb, xd) << kd << " " << holes;
    }
  // Both report an exactly zero pivot.
  BandMatrix singular(3, 1, 1);
  singular(0, 0) = 1;
  singular(1, 0) = 2;
  singular(0, 1) = 2;
  singular(1, 1) = 4;
  singular(2, 2) = 1;
  std::vector<double> rhs{1, 1, 1};
  EXPECT_FALSE(band_lu_solve(singular, rhs));
}

// A chain of nonlinear residuals, whose Jacobian is banded; the second form lists explicit zeros across
// its first row, which couples every variable in the structure so that no order narrows it and the
// normal equations are solved densely.
class ChainProblem : public LeastSquaresProblem {
 public:
  ChainProblem(std::size_t n, bool wide) : n_(n), wide_(wide) {}
  std::size_t variable_count() const override { return n_; }
  std::size_t residual_count() const override { return n_; }
  Vector initial_point() const override {
    Vector x(n_);
    for (std::size_t i = 0; i < n_; ++i) x[i] = 0.5 + 0.01 * double(i % 7);
    return x;
  }
  Vector residuals(const Vector& x) const override {
    Vector r(n_);
    for (std::size_t i = 0; i < n_; ++i)
      r[i] = x[i] * x[i] + (i + 1 < n_ ? x[i + 1] : 0.0) - (i > 0 ? 0.5 * x[i - 1] : 0.0) - 1.0 - 0.1 * double(i % 3);
    return r;
  }
  SparseMatrix sparse_jacobian(const Vector& x) const override {
    SparseMatrix j = LeastSquaresProblem::sparse_jacobian(x);
    if (!wide_) return j;
    SparseMatrix w = j;
    std::vector<double> first(n_, 0.0);
    for (std::size_t e = j.row_start[0]; e < j.row_start[1]; ++e) first[j.columns[e]] = j.values[e];
    std::size_t extra = n_ - (j.row_start[1] - j.row_start[0]);
    w.columns.erase(w.columns.begin(), w.columns.begin() + std::ptrdiff_t(j.row_start[1]));
    w.values.erase(w.values.begin(), w.values.begin() + std::ptrdiff_t(j.row_start[1]));
    for (std::size_t c = n_; c-- > 0;) {
      w.columns.insert(w.columns.begin(), c);
      w.values.insert(w.values.begin(), first[c]);
    }
    for (std::size_t i = 1; i < w.row_start.size(); ++i) w.row_start[i] += extra;
    return w;
  }

 private:
  std::size_t n_;
  bool wide_;
};

TEST(LeastSquares, BandAndDenseSolvesAgreeBitForBit) {
  SolveResult band = solve_least_squares(ChainProblem(80, false), {});
  SolveResult dense = solve_least_squares(ChainProblem(80, true), {});
  EXPECT_EQ(band.status, SolveStatus::Solved);
  EXPECT_GE(band.iterations, 3u);
  EXPECT_EQ(band, dense);
}

// Residual i couples variable v(i) with v(i + 1) around a ring, with its Jacobian given directly.
class RingProblem : public LeastSquaresProblem {
 public:
  RingProblem(std::size_t n, bool shuffle) : n_(n), shuffle_(shuffle) {}
  std::size_t variable_count() const override { return n_; }
  std::size_t residual_count() const override { return n_; }
  Vector initial_point() const override { return Vector(n_, 0.7); }
  Vector residuals(const Vector& x) const override {
    Vector r(n_);
    for (std::size_t i = 0; i < n_; ++i) r[i] = x[v(i)] * x[v(i)] + 0.5 * x[v(i + 1)] - 1.0 - 0.01 * double(i % 5);
    return r;
  }
  SparseMatrix sparse_jacobian(const Vector& x) const override {
    SparseMatrix j;
    j.rows = j.cols = n_;
    j.row_start.push_back(0);
    for (std::size_t i = 0; i < n_; ++i) {
      std::size_t a = v(i), b = v(i + 1);
      std::pair<std::size_t, double> e[2] = {{a, 2.0 * x[a]}, {b, 0.5}};
      if (b < a) std::swap(e[0], e[1]);
      for (auto [c, value] : e) {
        j.columns.push_back(c);
        j.values.push_back(value);
      }
      j.row_start.push_back(j.columns.size());
    }
    return j;
  }

 private:
  std::size_t v(std::size_t i) const { return shuffle_ ? (i * 37) % n_ : i % n_; }
  std::size_t n_;
  bool shuffle_;
};

TEST(LeastSquares, RingSolvesInAnyNumbering) {
  // Numbered in order, the last residual couples the first and last variables; shuffled, every
  // residual couples far variables. Small rings are eliminated in their own order, large ones in a
  // narrowing order whose step must come back to the right variables.
  for (std::size_t n : {90u, 1200u})
    for (bool shuffle : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (shuffle ? " shuffled" : " in order"));
      RingProblem ring(n, shuffle);
      SolveResult result = solve_least_squares(ring, {});
      EXPECT_EQ(result.status, SolveStatus::Solved);
      EXPECT_LE(result.iterations, 12u);
      EXPECT_LE(result.max_residual, 1e-8);
      EXPECT_EQ(result.rank, n);
    }
}

// Dense LU with partial pivoting over every entry, zeros included.
bool reference_lu(std::vector<double> a, std::size_t n, std::vector<double>& b) {
  auto at = [&](std::size_t i, std::size_t j) -> double& { return a[j * n + i]; };
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::abs(at(i, k)) > std::abs(at(p, k))) p = i;
    if (at(p, k) == 0.0) return false;
    for (std::size_t j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
    std::swap(b[k], b[p]);
    for (std::size_t i = k + 1; i < n; ++i) at(i, k) /= at(k, k);
    for (std::size_t j = k + 1; j < n; ++j)
      for (std::size_t i = k + 1; i < n; ++i) at(i, j) -= at(i, k) * at(k, j);
    for (std::size_t i = k + 1; i < n; ++i) b[i] -= at(i, k) * b[k];
  }
  for (std::size_t k = n; k-- > 0;) {
    double s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= at(k, j) * b[j];
    b[k] = s / at(k, k);
  }
  return true;
}

TEST(LeastSquares, SparseLuGivesTheDenseResults) {
  // Patterns that fill in under pivoting: a band closed into a ring (a closed sketch profile), an
  // arrow, scattered entries, repeated magnitudes that test the pivot order; and a singular ring.
  struct Case {
    const char* name;
    std::function<bool(std::size_t, std::size_t)> entry;
    bool solvable;
  };
  const std::size_t n = 80;
  std::vector<Case> cases = {
      {"ring", [](std::size_t i, std::size_t j) { return (i + n - j) % n <= 2 || (j + n - i) % n <= 2; }, true},
      {"arrow", [](std::size_t i, std::size_t j) { return i == j || i == n - 1 || j == n - 1 || i == 0; }, true},
      {"scattered", [](std::size_t i, std::size_t j) { return i == j || (i * 7 + j * 13) % 11 == 0; }, true},
      {"two equal columns", [](std::size_t i, std::size_t j) { return (i + n - j) % n <= 1 || j == 20; }, false},
  };
  Noise noise{31};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a(n * n, 0.0), b(n);
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t i = 0; i < n; ++i)
        if (c.entry(i, j)) a[j * n + i] = i == j ? 1e-2 * noise.next() : std::round(4 * noise.next()) / 4;
    if (!c.solvable)
      for (std::size_t i = 0; i < n; ++i) a[21 * n + i] = a[20 * n + i];
    for (double& v : b) v = noise.next();
    std::vector<double> x = b, y = b;
    EXPECT_EQ(reference_lu(a, n, y), c.solvable);
    EXPECT_EQ(lu_solve(a, n, x), c.solvable);
    if (c.solvable) {
      EXPECT_EQ(x, y);
    }
  }
}

// Free variables from the singular vectors: a variable is free when it has a part in the null space.
std::vector<bool> reference_free(const Matrix& j, double tolerance) {
  Eigen::MatrixXd a = Eigen::Map<const Eigen::MatrixXd>(j.data.data(), Eigen::Index(j.rows), Eigen::Index(j.cols));
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeFullV);
  Eigen::VectorXd sigma = svd.singularValues();
  double top = sigma.size() > 0 ? sigma.maxCoeff() : 0.0;
  Eigen::Index rank = 0;
  for (Eigen::Index k = 0; k < sigma.size(); ++k)
    if (sigma[k] > tolerance * std::max(1.0, top)) ++rank;
  Eigen::MatrixXd null = svd.matrixV().rightCols(a.cols() - rank);
  std::vector<bool> free;
  for (Eigen::Index c = 0; c < a.cols(); ++c) free.push_back(null.row(c).norm() > 1e-9);
  return free;
}

TEST(LeastSquares, FreeVariablesOfLargeGroups) {
  struct Case {
    const char* name;
    std::function<Matrix(Noise&)> build;
    std::size_t free;
  };
  std::vector<Case> cases = {
      {"fewer rows than columns", [](Noise& n) { return banded(90, 120, 2, n); }, 120},
      {"untouched columns and repeated rows",
       [](Noise& n) {
         Matrix j = banded(120, 100, 2, n);
         for (std::size_t i = 0; i < 120; ++i) j(i, 10) = j(i, 77) = 0.0;
         for (std::size_t c = 0; c < 100; ++c) j(60, c) = j(59, c);
         return j;
       },
       2},
      {"fixed variables and pairs that move together",
       [](Noise&) {
         Matrix j(100, 100);
         for (std::size_t i = 0; i < 60; ++i) j(i, i) = 1.0;
         for (std::size_t i = 60; i < 100; i += 2) {
           j(i, i) = 1.0;
           j(i, i + 1) = -1.0;
           j(i + 1, i) = 2.0;  // the same relation again
           j(i + 1, i + 1) = -2.0;
         }
         return j;
       },
       40},
      {"fixed variables faintly tied to free ones",
       [](Noise&) {
         Matrix j(80, 100);
         for (std::size_t i = 0; i < 80; ++i) {
           j(i, i) = 1.0;
           j(i, 80 + i % 20) = 1e-8;
         }
         return j;
       },
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Noise noise{5};
    Matrix j = c.build(noise);
    std::vector<bool> free = free_variables(j, 1e-7);
    EXPECT_EQ(free, reference_free(j, 1e-7));
    EXPECT_EQ(std::size_t(std::count(free.begin(), free.end(), true)), c.free);
    EXPECT_EQ(free_variables(sparse_rows(j), 1e-7), free);
    EXPECT_EQ(free_variables(sparse_rows(j), 1e-7, jacobian_rank(j, 1e-7)), free);
  }
}

}  // namespace
}  // namespace vx::solver
