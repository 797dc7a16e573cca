#pragma once
// The sketch solve: one least-squares problem per independent group of constraints, the solution
// written back, and a report of redundant and conflicting constraints and remaining freedom.
#include <cstdint>
#include <span>
#include <vector>

#include "sketch/solve/residuals.hpp"
#include "sketch/records/sketch_records.hpp"
#include "solver/least_squares.hpp"

namespace vx::sketch {

using solver::SolveOptions;
using solver::SolveStatus;

struct GroupReport {
  std::vector<std::size_t> variables;    // ascending
  std::vector<std::size_t> constraints;  // ascending indices into `constraints`
  std::vector<bool> free;                // one per group variable
  std::vector<std::size_t> redundant;
  std::vector<std::size_t> conflicting;
  std::uint64_t dof = 0;
  double max_residual = 0.0;
  std::uint64_t iterations = 0;
  SolveStatus status = SolveStatus::Solved;
  bool operator==(const GroupReport&) const = default;
};

struct SolveReport {
  std::vector<bool> free;  // one per variable of the layout
  std::vector<std::size_t> redundant;
  std::vector<std::size_t> conflicting;
  std::vector<GroupReport> groups;
  std::uint64_t dof = 0;
  double max_residual = 0.0;
  std::uint64_t iterations = 0;
  SolveStatus status = SolveStatus::Solved;
  // The options' stop flag ended the solve: the sketch was left as it was and the rest means nothing.
  bool stopped = false;
  bool operator==(const SolveReport&) const = default;
};

// While dragging: the dragged points and the previous report of the same sketch. Groups that hold
// none of the dragged points keep their previous report and geometry.
struct SolveHint {
  std::vector<PointId> dragged;
  SolveReport previous;
};

// The usual options of every caller.
inline constexpr SolveOptions default_solve_options{200, 1e-8, 1e-12, 1e-7};

SolveReport solve_sketch(Sketch& s, const SolveOptions& options = default_solve_options,
                         const SolveHint* hint = nullptr);

// Ascending, without repeats: the variables whose values the constraint's residuals read.
std::vector<std::size_t> constraint_variables(const Sketch& s, const Constraint& c,
                                              const VariableLayout& layout);

struct EntityFreedom {
  std::vector<bool> points;
  std::vector<bool> circles;
  std::vector<bool> arcs;
  std::vector<bool> ellipses;
  bool operator==(const EntityFreedom&) const = default;
};
EntityFreedom entity_freedom(const Sketch& s, const std::vector<bool>& free);

// One group of a sketch as a least-squares problem; the variables outside the group stay constant.
class SketchProblem : public solver::LeastSquaresProblem {
 public:
  // constraint_vars, when given: constraint_variables of every constraint of the sketch.
  SketchProblem(const Sketch& s, const VariableLayout& layout, const std::vector<double>& values,
                std::vector<std::size_t> variables, std::vector<std::size_t> constraints,
                const std::vector<std::vector<std::size_t>>* constraint_vars = nullptr);
  std::size_t variable_count() const override { return variables_.size(); }
  std::size_t residual_count() const override { return equations_; }
  solver::Vector initial_point() const override;
  solver::Vector residuals(const solver::Vector& x) const override;
  // Central differences like numeric_jacobian, evaluating for each variable only the constraints that
  // read it: the other rows of a column are exactly zero either way.
  solver::Matrix jacobian(const solver::Vector& x) const override;
  // The same entries without the dense form. Each variable is moved once for all the constraints that
  // read it, so that those reading one spline share its fit.
  solver::SparseMatrix sparse_jacobian(const solver::Vector& x) const override;
  std::vector<bool> affine_residuals() const override;

 private:
  void load(const solver::Vector& x) const;

  const Sketch& sketch_;
  const VariableLayout& variable_map_;
  const std::vector<double>& values_;
  std::vector<std::size_t> variables_;
  std::vector<std::size_t> constraints_;
  std::size_t equations_ = 0;
  std::vector<std::size_t> offsets_;                   // first residual row of each constraint
  // Lists of indices held in one array, a segment each.
  struct Lists {
    std::vector<std::size_t> start{0}, items;
    std::span<const std::size_t> operator[](std::size_t i) const {
      return {items.data() + start[i], start[i + 1] - start[i]};
    }
  };
  Lists readers_;      // per group variable: positions in constraints_
  Lists read_;         // per constraint: group variables it reads, ascending
  Lists reader_slot_;  // per group variable: its position in each reader's read_
  std::vector<bool> moves_spline_;                     // per group variable: a spline's fit reads it
  mutable SplineMemo memo_;
  mutable std::vector<double> work_;                   // values_ with the group's variables patched, then the
                                                       // fixed coordinates the simple kinds read
  std::vector<DirectResiduals> direct_;                // per constraint: Form::None unless a simple kind
  std::vector<char> generic_reader_;                   // per group variable: read by another kind
  mutable std::vector<double> steps_;                  // per group variable: its difference step
  std::vector<std::size_t> block_at_;                  // per constraint and one past: its block in blocks_
  mutable std::vector<double> blocks_;                 // per constraint, its rows by read_ (row-major)
};

}  // namespace vx::sketch
