#include "solver/least_squares.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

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

}  // namespace
}  // namespace vx::solver
