#pragma once
// The topology optimisation run: minimum compliance for a share of the design volume by the density
// method (SIMP stiffness with a floor, the density filter, a Heaviside projection whose sharpness is
// raised step by step, and the optimality-criteria or MMA update), one solve of the prepared structure
// per iteration. Also the characteristic element size of meshes and the elements kept near seed nodes.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/solver/structure.hpp"
#include "quorlax/solver/system.hpp"

namespace vx::quorlax {

struct TopologyProblem {
  StaticSolveOptions settings;
  std::vector<std::uint8_t> design;  // per element: 1 design, 0 kept; missing entries are design
  std::vector<SolveBody> bodies;
  std::vector<PrescribedValue> prescribed;
  std::vector<NodeConstraint> constraints;
  std::vector<LoadCase> cases;
  // What the run may still take for its density filter, in bytes; none: what the system leaves it.
  std::optional<std::uint64_t> memory_available;
};

struct TopologyOptions {
  double volume_fraction = 0.3;
  double penalty = 3.0;
  double filter_radius = 1.0;  // mm
  std::uint64_t max_iterations = 60;
  double tolerance = 0.01;
  double min_stiffness = 1e-6;
  double move_limit = 0.2;
  double max_sharpness = 8.0;
  bool use_mma = false;
  bool projection = true;
};

struct IterationRecord {
  std::uint64_t iteration = 0;
  double compliance = 0.0;  // N mm, summed over the load cases
  double volume_fraction = 0.0;
  double change = 0.0;
  double gray_fraction = 0.0;
  double sharpness = 0.0;
  double seconds = 0.0;
  std::uint64_t solver_iterations = 0;
  bool operator==(const IterationRecord&) const = default;
};

struct TopologyResult {
  std::vector<double> densities;
  std::vector<IterationRecord> history;
  SolveStatistics stats;
  bool converged = false;
};

struct TopologyError {
  struct Solver {
    SolverError error;
    bool operator==(const Solver&) const = default;
  };
  struct NothingToOptimize {
    bool operator==(const NothingToOptimize&) const = default;
  };
  // The density filter of this radius would not fit: refused before it is built.
  struct FilterTooLarge {
    std::uint64_t entries = 0;
    std::uint64_t need_bytes = 0;
    std::uint64_t available_bytes = 0;
    bool operator==(const FilterTooLarge&) const = default;
  };
  // A broken invariant of the run itself: a logic error, reported as a failed run.
  struct Internal {
    std::string what;
    bool operator==(const Internal&) const = default;
  };
  std::variant<Solver, NothingToOptimize, FilterTooLarge, Internal> value;
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  bool operator==(const TopologyError&) const = default;
};

// (record, densities analysed in that iteration) -> go on.
using TopologyProgress = std::function<bool(const IterationRecord&, std::span<const double>)>;

// Mean edge of the regular tetrahedra of the elements' volumes; 1 without elements.
double mean_element_size(std::span<const FemMesh* const> meshes);

// Per element (global numbering): touches a seed node, or (depth > 0) has one within depth of its
// corner centroid. Seeds past the node count are ignored.
std::vector<bool> kept_element_mask(std::span<const FemMesh* const> meshes, std::span<const std::uint32_t> seeds,
                                    double depth);

// `stopped` is asked while the analysis and each factorisation run, which look at no flag otherwise:
// true gives them up at once and the run ends with the solver's Cancelled.
std::expected<TopologyResult, TopologyError> optimize_topology(const TopologyProblem& problem, TopologyOptions options,
                                                               const TopologyProgress& progress,
                                                               const std::function<bool()>& stopped = {});

}  // namespace vx::quorlax
