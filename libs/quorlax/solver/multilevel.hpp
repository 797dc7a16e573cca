#pragma once
// The processor preconditioner of the conjugate gradients: one V-cycle over at most three levels,
// Chebyshev smoothing on the Jacobi-scaled matrix, Galerkin coarse matrices and an exactly factorised
// coarsest level. Without a usable coarse level it is Chebyshev smoothing alone.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "quorlax/solver/dof.hpp"
#include "quorlax/solver/linsys.hpp"
#include "quorlax/solver/pcg.hpp"
#include "quorlax/solver/solver_mesh.hpp"

namespace vx::quorlax {

struct ChebyshevSmoother {
  std::vector<double> inv_diag;
  double lambda_min = 0.0;
  double lambda_max = 0.0;
  std::uint64_t degree = 2;
};

// n_fine rows by n_coarse columns, compressed rows, non-zero weights only.
struct Prolongation {
  std::vector<std::uint64_t> row_ptr{0};
  std::vector<std::uint32_t> cols;
  std::vector<double> values;
  std::uint64_t n_coarse = 0;
  // The same weights by coarse column, fine rows ascending in each (P^T in compressed rows): the
  // restriction runs over the coarse entries in parallel, each summed in the fine rows' order.
  std::vector<std::uint64_t> col_ptr{0};
  std::vector<std::uint32_t> col_rows;
  std::vector<double> col_values;
};

// What a level knows of its equations: node and component of each, and the mesh's node positions.
struct NodeData {
  std::vector<std::uint32_t> equation_node;
  std::vector<std::uint8_t> equation_component;
  std::vector<Vec3> node_coords;
};

// A matrix in single precision in 3 x 3 blocks over the nodes that have an equation, a node's missing
// components zero rows and columns. Vectors on it are padded: equation i is entry slot[i], the others
// stay zero. A product reads about a third of the bytes of the double matrix's, which is what the
// smoothing costs; the outer iteration keeps the double matrix.
struct NodeBlockMatrix {
  std::vector<std::uint64_t> row_ptr{0};  // per node row
  std::vector<std::uint32_t> cols;         // node columns, ascending in every row
  UnfilledVector<float> values;            // 9 per block, row by row
  std::vector<std::uint32_t> slot;         // equation -> 3 * node row + component
  std::uint64_t rows() const { return row_ptr.size() - 1; }
  std::uint64_t padded_size() const { return 3 * rows(); }
};

// The blocks of a, whose equations are numbered in ascending node and component order (data); none
// when they are not.
std::optional<NodeBlockMatrix> node_block_matrix(const CsrMatrix& a, const NodeData& data);

struct Level;
struct CoarseAbsent {};
using CoarseLevel = std::variant<std::unique_ptr<Level>, CholeskyFactor, CoarseAbsent>;

// Its smoothing runs on `blocks` when there are, as the finest level's.
struct Level {
  CsrMatrix matrix;
  std::optional<NodeBlockMatrix> blocks;
  ChebyshevSmoother smoother;
  Prolongation prolongation;
  CoarseLevel coarse{CoarseAbsent{}};
};

struct PcgHierarchy {
  // The finest level's smoothing runs on `blocks` when there are (the smoother then padded as they
  // are), else on the double matrix.
  std::optional<NodeBlockMatrix> blocks;
  ChebyshevSmoother smoother;
  Prolongation prolongation;
  CoarseLevel coarse{CoarseAbsent{}};
  // Size of the first coarse level, 0 without one.
  std::uint64_t coarse_size() const;
};

PcgHierarchy build_pcg_hierarchy(const SolverMesh& mesh, const DofMap& dofs, const CsrMatrix& a);

std::expected<CoarseLevel, FactorError> build_level(SparseMatrix k, std::optional<NodeData> data);

ChebyshevSmoother chebyshev_setup(const CsrMatrix& a);
ChebyshevSmoother chebyshev_setup(const NodeBlockMatrix& a);

struct SmootherScratch {
  std::vector<double> residual, direction, product;
  explicit SmootherScratch(std::size_t n) : residual(n, 0.0), direction(n, 0.0), product(n, 0.0) {}
};

void chebyshev_smooth(const ChebyshevSmoother& s, const CsrMatrix& a, std::span<const double> b, std::span<double> x,
                      SmootherScratch& scratch);
// On padded vectors.
void chebyshev_smooth(const ChebyshevSmoother& s, const NodeBlockMatrix& a, std::span<const double> b,
                      std::span<double> x, SmootherScratch& scratch);
// y = A x on padded vectors.
void block_mat_vec(const NodeBlockMatrix& a, std::span<const double> x, std::span<double> y);

SparseMatrix galerkin_product(const CsrMatrix& a, const Prolongation& p);

// The approximate solution of a Multilevel or Factored level's system.
std::vector<double> apply_level(const CoarseLevel& level, std::span<const double> b);

class CpuPreconditioner final : public Preconditioner {
 public:
  CpuPreconditioner(const CsrMatrix& a, const PcgHierarchy& h);
  std::expected<void, std::string> apply(std::span<const double> r, std::span<double> z) override;

 private:
  SmootherScratch scratch_;
  // Padded right-hand side and solution of the block smoothing.
  std::vector<double> padded_r_, padded_z_;
  const CsrMatrix& a_;
  const PcgHierarchy& h_;
};

std::unique_ptr<CpuPreconditioner> cpu_preconditioner(const CsrMatrix& a, const PcgHierarchy& h);

// Coarsenings.

// Quadratic to linear: corners keep their variables, mid-edge variables are the mean of their corners'.
std::pair<Prolongation, NodeData> nodal_prolongation(const SolverMesh& mesh, const DofMap& dofs);

// Aggregates of neighbouring nodes spanned by their rigid-body modes.
Prolongation aggregate_nodes(const CsrMatrix& a, const NodeData& data);

// The nodes coupled in the row of v's smallest equation (first_equation, which the caller holds from
// its node-to-equations table), without v, ascending, each once.
std::vector<std::uint32_t> aggregation_neighbours(const CsrMatrix& a, const NodeData& data, std::uint64_t first_equation,
                                                  std::uint32_t v);

struct ModeRow {
  std::uint64_t equation = 0;
  std::vector<double> values;  // one per accepted mode
};

// The orthonormalised rigid-body modes (translations, rotations about the centroid) of one aggregate.
std::vector<ModeRow> rigid_body_prolongation(std::span<const std::uint32_t> members, const NodeData& data,
                                             std::span<const std::vector<std::uint64_t>> node_equations);

NodeData fine_node_data(const SolverMesh& mesh, const DofMap& dofs);

}  // namespace vx::quorlax
