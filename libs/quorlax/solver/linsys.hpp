#pragma once
// Sparse Cholesky of the reduced stiffness (CHOLMOD behind a small interface): factor size before any
// numeric work, a symbolic analysis reusable for matrices of the same pattern, numeric factorisation
// and solves for several right-hand sides.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "quorlax/solver/assembly.hpp"

namespace vx::quorlax {

// Stopped: the caller gave the work up (see the stoppable calls below).
enum class FactorError : std::uint8_t { NotPositiveDefinite = 0, OutOfMemory = 1, Stopped = 2 };

// Asked every few milliseconds while a stoppable factorisation runs; true gives it up.
using FactorStop = std::function<bool()>;

struct OutOfMemoryError {};

// The fill-reducing ordering and the structure of L for one pattern. Read-only once made.
class SymbolicCholesky {
 public:
  ~SymbolicCholesky();
  SymbolicCholesky(const SymbolicCholesky&) = delete;
  SymbolicCholesky& operator=(const SymbolicCholesky&) = delete;

  std::uint64_t order() const;
  // Stored entries of the factor (the simplicial count, or the supernodal value array's size).
  std::uint64_t factor_nonzeros() const;
  // Bytes the numeric factorisation needs beyond the factor itself (update matrices and index work).
  std::uint64_t workspace_bytes() const;
  // Bytes this analysis holds: CHOLMOD's, and the matrix's pattern in the permuted form it factorises.
  std::uint64_t held_bytes() const;
  // Floating-point operations of the numeric factorisation.
  double flops() const;

  struct Impl;
  explicit SymbolicCholesky(std::unique_ptr<Impl> impl);
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

class CholeskyFactor {
 public:
  ~CholeskyFactor();
  CholeskyFactor(CholeskyFactor&&) noexcept;
  CholeskyFactor& operator=(CholeskyFactor&&) noexcept;

  std::uint64_t order() const;
  // The most CHOLMOD held at once while factorising (the factor, its copy of the structure and the
  // workspace) and the matrix's permuted values, the analysis's own bytes aside.
  std::uint64_t peak_bytes() const;
  const std::shared_ptr<const SymbolicCholesky>& symbolic() const { return symbolic_; }

  struct Impl;
  CholeskyFactor(std::shared_ptr<const SymbolicCholesky> symbolic, std::unique_ptr<Impl> impl);
  const Impl& impl() const { return *impl_; }
  Impl& impl() { return *impl_; }

 private:
  std::shared_ptr<const SymbolicCholesky> symbolic_;
  std::unique_ptr<Impl> impl_;
};

std::expected<std::uint64_t, OutOfMemoryError> factor_nonzeros(const SparseMatrix& matrix);

std::expected<std::shared_ptr<const SymbolicCholesky>, OutOfMemoryError> symbolic_cholesky(const SparseMatrix& matrix);

std::expected<CholeskyFactor, FactorError> numeric_cholesky(std::shared_ptr<const SymbolicCholesky> symbolic,
                                                            const SparseMatrix& matrix);

// The two calls above, run so that `stop` can give them up at once (CHOLMOD looks at no flag): the
// work has its own thread and shares the matrix and the analysis, and a factor made after it was given
// up is freed there. See abandonable.hpp for the count of such work still running. A factorisation of
// fewer than 5e9 flops (about a third of a second on one core) runs on the caller's thread instead, its
// stop asked before it starts, unless a factorisation given up still runs.
std::expected<std::shared_ptr<const SymbolicCholesky>, FactorError> symbolic_cholesky(
    std::shared_ptr<const SparseMatrix> matrix, const FactorStop& stop);
std::expected<CholeskyFactor, FactorError> numeric_cholesky(std::shared_ptr<const SymbolicCholesky> symbolic,
                                                            std::shared_ptr<const SparseMatrix> matrix,
                                                            const FactorStop& stop);

// A matrix of the factor's pattern factorised into the factor's own memory, stoppable as above (the work
// takes the factor and hands it back): a topology optimisation refactorises one pattern every iteration,
// and a new factor each time cost its allocation and the faulting-in of its pages. A factor that failed
// or was given up is spent.
std::expected<CholeskyFactor, FactorError> refactor_cholesky(CholeskyFactor factor,
                                                             std::shared_ptr<const SparseMatrix> matrix,
                                                             const FactorStop& stop);

// Symbolic then numeric; the matrix is consumed.
std::expected<CholeskyFactor, FactorError> cholesky(SparseMatrix matrix);

// Solutions of L L^T x = b for each right-hand side, in order.
std::vector<std::vector<double>> cholesky_solve(const CholeskyFactor& factor,
                                                std::span<const std::vector<double>> rhs);

// Bytes a direct solve needs for this pattern: the matrix (16 per stored entry) and its values in the
// analysis's permuted form (8 per entry), the analysis and the factor's copy of its structure, the
// factor's values (8 per entry) and the factorisation's workspace.
std::uint64_t direct_memory_need(const SparseMatrix& matrix, const SymbolicCholesky& symbolic);

// How many BLAS threads dense work of `flops` takes with `idle_cores` cores free: one more per 2e10
// operations, never more than the idle cores. OpenBLAS's threads wait for each other by yielding: on a
// loaded machine, or on the small factorisations of a topology optimisation (a few 1e9 operations),
// every thread beyond the first cost more than it did (15 threads: 7 times the time of one).
std::size_t factor_threads(double flops, std::size_t idle_cores);

// The cores of this process's affinity that stand idle by the one-minute load average, at least 1.
std::size_t idle_cores();

// Total physical memory of the machine in bytes, or nothing when it cannot be read.
std::optional<std::uint64_t> total_physical_memory();

}  // namespace vx::quorlax
