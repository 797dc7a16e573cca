#pragma once
// The placements of an assembly's components from its mates. Every component that is not grounded
// is a rigid body with six unknowns (a translation increment, then a rotation vector applied after
// its start rotation about assembly axes); every active mate contributes residuals between two
// element frames. The system is split into groups of bodies that mates tie together (grounded bodies
// and the assembly origin tie nothing) and each group is solved by the generic least-squares solver:
// by sliding its bodies alone first, the smallest motion, then, when the mates need a turn, with all six
// unknowns and restarts from turned start orientations when it does not converge. The solver knows nothing of
// parts: the frames come from a caller's resolver.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "assembly/frame.hpp"
#include "assembly/joints.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "solver/least_squares.hpp"

namespace vx::assembly {

// The frame of one mate element: for a reference with a path, in the coordinates of the top-level
// component its first id names; for an empty path, in assembly coordinates. Nothing when it does not
// resolve.
using ElementResolver = std::function<std::optional<ElementFrame>(const doc::MateRef&)>;

struct MateBody {
  bool free = false;
  std::size_t offset = 0;  // index of the first unknown
  Quat rotation = identity_rotation;
  Vec3 translation{};
  bool operator==(const MateBody&) const = default;
};

struct MateEquation {
  std::size_t body_a = 0;
  ElementFrame frame_a;
  std::size_t body_b = 0;
  ElementFrame frame_b;
  doc::MateKind kind;
  double value = 0.0;
  std::size_t residual_count = 0;
  std::uint32_t mate = 0;
};

class MateProblem : public solver::LeastSquaresProblem {
 public:
  MateProblem(std::vector<MateBody> bodies, std::vector<MateEquation> equations);
  std::size_t variable_count() const override { return variables_; }
  std::size_t residual_count() const override { return residuals_; }
  solver::Vector initial_point() const override { return solver::Vector(variables_, 0.0); }
  solver::Vector residuals(const solver::Vector& x) const override;
  // Central differences, column by column as numeric_jacobian takes them; an equation only reads
  // the unknowns of its two bodies, so only those columns are differenced.
  solver::Matrix jacobian(const solver::Vector& x) const override;
  solver::SparseMatrix sparse_jacobian(const solver::Vector& x) const override;

  const std::vector<MateBody>& bodies() const { return bodies_; }
  const std::vector<MateEquation>& equations() const { return equations_; }

 private:
  // Rows of one equation's residual block at x, with the columns it reads, in ascending order.
  void equation_columns(const solver::Vector& x, std::size_t e, std::vector<std::size_t>& cols,
                        std::vector<std::vector<double>>& values) const;
  std::vector<MateBody> bodies_;
  std::vector<MateEquation> equations_;
  std::vector<std::size_t> first_residual_;
  std::size_t variables_ = 0;
  std::size_t residuals_ = 0;
};

// Pose of a body at the unknowns x: the start pose for a body that is not free.
std::pair<Quat, Vec3> body_pose(const std::vector<MateBody>& bodies, const solver::Vector& x, std::size_t body);

// Appends the residuals of one mate between two frames in assembly coordinates.
void mate_residuals(const doc::MateKind& kind, double value, const ElementFrame& a, const ElementFrame& b,
                    std::vector<double>& out);

enum class MateSolveStatus : std::uint8_t { Unsolved, UnderConstrained, FullyConstrained };

struct MateSolveReport {
  std::vector<std::pair<doc::ComponentId, doc::Transform>> placements;
  std::vector<std::pair<doc::ComponentId, JointKind>> joints;
  std::vector<std::pair<std::uint32_t, std::string>> errors;  // refused at set-up, in mate order
  std::vector<std::uint32_t> conflicting;                     // unsatisfied at the end, in mate order
  std::vector<std::uint32_t> redundant;                       // every residual depends on earlier mates
  std::uint64_t dof = 0;
  double max_residual = 0.0;
  std::uint64_t iterations = 0;
  MateSolveStatus status = MateSolveStatus::FullyConstrained;
};

// The options of every assembly solve of the application.
solver::SolveOptions assembly_solve_options();

// Never fails as a whole: mates that cannot be set up are skipped and listed in `errors`.
MateSolveReport solve_assembly(const doc::Assembly& assembly, const ElementResolver& resolver,
                               const solver::SolveOptions& options);

// The value a mate's equations use: the length of Distance, the angle of Angle, 0 otherwise.
double mate_value(const doc::MateKind& kind);

}  // namespace vx::assembly
