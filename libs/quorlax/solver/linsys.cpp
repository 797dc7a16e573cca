#include "quorlax/solver/linsys.hpp"

#include <sched.h>
#include <sys/sysinfo.h>

#include <cblas.h>
#include <cholmod.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "jobs/fatal.hpp"
#include "quorlax/solver/abandonable.hpp"

namespace vx::quorlax {
namespace {

// One CHOLMOD context per operation: the objects are shared read-only between threads, their
// workspaces are not.
class Common {
 public:
  explicit Common(int ordering = CHOLMOD_AMD) {
    cholmod_l_start(&c_);
    c_.print = 0;
    c_.error_handler = nullptr;
    c_.nmethods = 1;
    c_.method[0].ordering = ordering;
    // METIS ends the process when it runs out of memory: CHOLMOD first tries a block twice its usual
    // need and reports an ordinary failure when that cannot be had.
    c_.metis_memory = 2.0;
    c_.method[0].prune_dense = 10.0;
    c_.method[0].aggressive = 1;
    c_.postorder = 1;
    c_.supernodal = CHOLMOD_AUTO;
    c_.nrelax[0] = 4;
    c_.nrelax[1] = 16;
    c_.nrelax[2] = 48;
    c_.zrelax[0] = 0.8;
    c_.zrelax[1] = 0.1;
    c_.zrelax[2] = 0.05;
    c_.final_asis = 1;
    c_.final_ll = 1;  // LL^T also in the simplicial method, so a negative pivot fails as one
    c_.quick_return_if_not_posdef = 1;
  }
  ~Common() { cholmod_l_finish(&c_); }
  Common(const Common&) = delete;
  Common& operator=(const Common&) = delete;
  cholmod_common* get() { return &c_; }

 private:
  cholmod_common c_;
};

// The assembly always builds a well-formed lower-triangle pattern; anything else would index past the
// pattern's lists in the permutation below, so it is an internal fault rather than a solver error.
void check_pattern(const SparseMatrix& m, bool with_values) {
  if (m.col_ptr.size() != m.n + 1 || m.col_ptr.front() != 0 || m.col_ptr.back() > m.row_idx.size())
    jobs::fatal_error("sparse matrix: column pointers do not match the order or the row list");
  for (std::uint64_t j = 0; j < m.n; ++j) {
    const std::uint64_t begin = m.col_ptr[j];
    const std::uint64_t end = m.col_ptr[j + 1];
    if (end < begin) jobs::fatal_error("sparse matrix: column pointers decrease");
    for (std::uint64_t k = begin; k < end; ++k) {
      if (m.row_idx[k] >= m.n) jobs::fatal_error("sparse matrix: row index beyond the order");
      if (k > begin && m.row_idx[k] <= m.row_idx[k - 1])
        jobs::fatal_error("sparse matrix: row indices not strictly ascending in a column");
    }
  }
  if (with_values && m.values.size() != m.row_idx.size())
    jobs::fatal_error("sparse matrix: value count differs from the row index count");
}

// A view of our matrix as CHOLMOD's symmetric lower-triangle form, without copying.
cholmod_sparse view(const SparseMatrix& m) {
  cholmod_sparse a;
  std::memset(&a, 0, sizeof a);
  a.nrow = m.n;
  a.ncol = m.n;
  a.nzmax = m.row_idx.size();
  a.p = const_cast<std::uint64_t*>(m.col_ptr.data());
  a.i = const_cast<std::uint64_t*>(m.row_idx.data());
  a.x = m.values.empty() ? nullptr : const_cast<double*>(m.values.data());
  a.stype = -1;
  a.itype = CHOLMOD_LONG;
  a.xtype = m.values.size() == m.row_idx.size() ? CHOLMOD_REAL : CHOLMOD_PATTERN;
  a.dtype = CHOLMOD_DOUBLE;
  a.sorted = 1;
  a.packed = 1;
  return a;
}

void free_factor(cholmod_factor* f) {
  if (!f) return;
  Common c;
  cholmod_l_free_factor(&f, c.get());
}

std::uint64_t stored_entries(const cholmod_factor* f, double lnz) {
  if (f->is_super) return f->xsize;
  return static_cast<std::uint64_t>(lnz);
}

// From this many equations the analysis also orders by nested dissection (METIS) and keeps whichever
// factor stores fewer entries: on a 3D mesh of some size that factor is several times smaller than the
// minimum degree one; on a small or slender system minimum degree does as well and is found sooner.
constexpr std::uint64_t kNestedDissectionFrom = 50000;

struct Analysis {
  cholmod_factor* factor = nullptr;
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;  // what CHOLMOD holds for the symbolic factor
  double flops = 0.0;
};

// The threads of the libraries under CHOLMOD for work of `flops` on this thread. CHOLMOD's OpenMP loops
// (a team of four) run here alone: their threads would only wait for the BLAS calls between them, and
// the setting is this thread's own. The BLAS count is the process's: the factorisations take turns
// (abandonable.hpp), and the solves that set it between them are one thread's work.
void use_threads(double flops) {
  omp_set_max_active_levels(0);
  // The load is read only for work worth more than one thread (not for the coarse solves of each PCG step).
  const std::size_t wanted = factor_threads(flops, static_cast<std::size_t>(-1));
  openblas_set_num_threads(static_cast<int>(wanted > 1 ? factor_threads(flops, idle_cores()) : 1));
}

std::optional<Analysis> analyze(cholmod_sparse& a, int ordering) {
  use_threads(0.0);
  Common c(ordering);
  cholmod_factor* f = cholmod_l_analyze(&a, c.get());
  if (!f || c.get()->status < CHOLMOD_OK) {
    if (f) cholmod_l_free_factor(&f, c.get());
    return std::nullopt;
  }
  return Analysis{f, stored_entries(f, c.get()->lnz), static_cast<std::uint64_t>(c.get()->memory_inuse), c.get()->fl};
}

}  // namespace

struct SymbolicCholesky::Impl {
  cholmod_factor* factor = nullptr;
  std::uint64_t nonzeros = 0;
  std::uint64_t bytes = 0;  // CHOLMOD's
  double flops = 0.0;
  // The matrix's pattern in the form CHOLMOD's numeric step factorises, P A P^T with P the analysis's
  // ordering: its lower triangle for a supernodal factor, its upper one for a simplicial one, by
  // columns. source[k] is the index in our values of the entry stored at k. Handed our lower triangle,
  // CHOLMOD made that form with two transpositions (one for a simplicial factor) at every factorisation;
  // a gather of the values now does it.
  std::vector<std::uint64_t> col_ptr, row_idx, source;
  ~Impl() { free_factor(factor); }
};

struct CholeskyFactor::Impl {
  cholmod_factor* factor = nullptr;
  std::uint64_t peak_bytes = 0;
  ~Impl() { free_factor(factor); }
};

SymbolicCholesky::SymbolicCholesky(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SymbolicCholesky::~SymbolicCholesky() = default;
std::uint64_t SymbolicCholesky::order() const { return impl_->factor->n; }
std::uint64_t SymbolicCholesky::factor_nonzeros() const { return impl_->nonzeros; }
std::uint64_t SymbolicCholesky::workspace_bytes() const {
  const cholmod_factor* f = impl_->factor;
  const std::uint64_t n = f->n;
  // Update matrices of the supernodal method, plus the integer and real work vectors of a few n each.
  std::uint64_t bytes = 8 * (6 * n) + 8 * n;
  if (f->is_super) bytes += 8 * static_cast<std::uint64_t>(f->maxcsize) + 8 * (5 * static_cast<std::uint64_t>(f->nsuper));
  return bytes;
}
std::uint64_t SymbolicCholesky::held_bytes() const {
  return impl_->bytes + 8 * (impl_->col_ptr.size() + impl_->row_idx.size() + impl_->source.size());
}
double SymbolicCholesky::flops() const { return impl_->flops; }

CholeskyFactor::CholeskyFactor(std::shared_ptr<const SymbolicCholesky> symbolic, std::unique_ptr<Impl> impl)
    : symbolic_(std::move(symbolic)), impl_(std::move(impl)) {}
CholeskyFactor::~CholeskyFactor() = default;
CholeskyFactor::CholeskyFactor(CholeskyFactor&&) noexcept = default;
CholeskyFactor& CholeskyFactor::operator=(CholeskyFactor&&) noexcept = default;
std::uint64_t CholeskyFactor::order() const { return impl_->factor->n; }
std::uint64_t CholeskyFactor::peak_bytes() const { return impl_->peak_bytes; }

namespace {

// Fills the permuted pattern of `impl` from the matrix and the analysis's ordering, its entries in the
// order CHOLMOD's own transpositions leave them (a simplicial factorisation sums in the order of each
// column's entries): the upper triangle as one transposition of our lower one with the permutation makes
// it, and for a supernodal factor the lower triangle as a second, unpermuted one makes it (rows ascending).
void permute_pattern(const SparseMatrix& matrix, SymbolicCholesky::Impl& impl) {
  const cholmod_factor* f = impl.factor;
  const std::size_t n = matrix.n, nnz = matrix.row_idx.size();
  const auto* perm = static_cast<const SuiteSparse_long*>(f->Perm);
  std::vector<std::uint64_t> position(n);  // where each equation is factorised
  for (std::size_t k = 0; k < n; ++k) position[static_cast<std::size_t>(perm[k])] = k;
  // Upper triangle of P A P^T: column max(i, j) holds row min(i, j).
  std::vector<std::uint64_t> up_ptr(n + 1, 0), up_row(nnz), up_source(nnz);
  for (std::size_t j = 0; j < n; ++j)
    for (std::uint64_t e = matrix.col_ptr[j]; e < matrix.col_ptr[j + 1]; ++e)
      ++up_ptr[std::max(position[matrix.row_idx[e]], position[j]) + 1];
  for (std::size_t j = 0; j < n; ++j) up_ptr[j + 1] += up_ptr[j];
  std::vector<std::uint64_t> next(up_ptr.begin(), up_ptr.end() - 1);
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t old = static_cast<std::size_t>(perm[j]);
    for (std::uint64_t e = matrix.col_ptr[old]; e < matrix.col_ptr[old + 1]; ++e) {
      const std::uint64_t i = position[matrix.row_idx[e]];
      const std::uint64_t k = next[std::max<std::uint64_t>(i, j)]++;
      up_row[k] = std::min<std::uint64_t>(i, j);
      up_source[k] = e;
    }
  }
  if (!f->is_super) {
    impl.col_ptr = std::move(up_ptr);
    impl.row_idx = std::move(up_row);
    impl.source = std::move(up_source);
    return;
  }
  // Lower triangle: column i holds the rows j of the upper triangle's row i, in column order.
  impl.col_ptr.assign(n + 1, 0);
  for (std::size_t k = 0; k < nnz; ++k) ++impl.col_ptr[up_row[k] + 1];
  for (std::size_t j = 0; j < n; ++j) impl.col_ptr[j + 1] += impl.col_ptr[j];
  next.assign(impl.col_ptr.begin(), impl.col_ptr.end() - 1);
  impl.row_idx.resize(nnz);
  impl.source.resize(nnz);
  for (std::size_t j = 0; j < n; ++j)
    for (std::uint64_t k = up_ptr[j]; k < up_ptr[j + 1]; ++k) {
      const std::uint64_t at = next[up_row[k]]++;
      impl.row_idx[at] = j;
      impl.source[at] = up_source[k];
    }
}

// The matrix's values in the analysis's permuted form, as CHOLMOD's numeric step reads them.
struct PermutedMatrix {
  std::vector<double> values;
  cholmod_sparse a;
};

std::unique_ptr<PermutedMatrix> permuted(const SymbolicCholesky::Impl& impl, const SparseMatrix& matrix) {
  auto m = std::make_unique<PermutedMatrix>();
  m->values.resize(impl.source.size());
  for (std::size_t k = 0; k < impl.source.size(); ++k) m->values[k] = matrix.values[impl.source[k]];
  cholmod_sparse& a = m->a;
  std::memset(&a, 0, sizeof a);
  a.nrow = a.ncol = matrix.n;
  a.nzmax = impl.row_idx.size();
  a.p = const_cast<std::uint64_t*>(impl.col_ptr.data());
  a.i = const_cast<std::uint64_t*>(impl.row_idx.data());
  a.x = m->values.data();
  a.stype = impl.factor->is_super ? -1 : 1;
  a.itype = CHOLMOD_LONG;
  a.xtype = CHOLMOD_REAL;
  a.dtype = CHOLMOD_DOUBLE;
  a.sorted = impl.factor->is_super ? 1 : 0;
  a.packed = 1;
  return m;
}

// What cholmod_l_factorize does once it has permuted the matrix (final_asis set: no conversion after).
int factorize_permuted(cholmod_sparse& a, cholmod_factor* f, cholmod_common* c) {
  double beta[2] = {0.0, 0.0};
  if (f->is_super) return cholmod_l_super_numeric(&a, nullptr, beta, f, c);
  const double grow2 = c->grow2;
  f->is_ll = c->final_ll ? 1 : 0;
  if (f->xtype == CHOLMOD_PATTERN && c->final_pack) c->grow2 = 0;  // exactly the space required
  const int ok = cholmod_l_rowfac(&a, nullptr, beta, 0, a.nrow, f, c);
  c->grow2 = grow2;
  return ok;
}

}  // namespace

std::expected<std::shared_ptr<const SymbolicCholesky>, OutOfMemoryError> symbolic_cholesky(const SparseMatrix& matrix) {
  check_pattern(matrix, false);
  cholmod_sparse a = view(matrix);
  std::optional<Analysis> best = analyze(a, CHOLMOD_AMD);
  if (!best) return std::unexpected(OutOfMemoryError{});
  if (matrix.n >= kNestedDissectionFrom) {
    // A failed nested dissection (METIS short of memory) leaves the minimum degree ordering.
    if (std::optional<Analysis> nd = analyze(a, CHOLMOD_METIS)) {
      if (nd->entries < best->entries) std::swap(*best, *nd);
      free_factor(nd->factor);
    }
  }
  auto impl = std::make_unique<SymbolicCholesky::Impl>();
  impl->nonzeros = best->entries;
  impl->bytes = best->bytes;
  impl->flops = best->flops;
  impl->factor = best->factor;
  permute_pattern(matrix, *impl);
  return std::make_shared<const SymbolicCholesky>(std::move(impl));
}

std::expected<std::uint64_t, OutOfMemoryError> factor_nonzeros(const SparseMatrix& matrix) {
  check_pattern(matrix, false);
  auto s = symbolic_cholesky(matrix);
  if (!s) return std::unexpected(s.error());
  return (*s)->factor_nonzeros();
}

std::expected<CholeskyFactor, FactorError> numeric_cholesky(std::shared_ptr<const SymbolicCholesky> symbolic,
                                                            const SparseMatrix& matrix) {
  check_pattern(matrix, true);
  use_threads(symbolic->flops());
  Common c;
  const std::unique_ptr<PermutedMatrix> a = permuted(symbolic->impl(), matrix);
  cholmod_factor* f = cholmod_l_copy_factor(symbolic->impl().factor, c.get());
  if (!f) return std::unexpected(FactorError::OutOfMemory);
  const int ok = factorize_permuted(a->a, f, c.get());
  const int status = c.get()->status;
  if (status == CHOLMOD_OUT_OF_MEMORY || (!ok && status != CHOLMOD_NOT_POSDEF)) {
    cholmod_l_free_factor(&f, c.get());
    return std::unexpected(FactorError::OutOfMemory);
  }
  // A non-positive pivot is a status, not a failed call: the factor stops at column minor.
  if (status == CHOLMOD_NOT_POSDEF || f->minor < f->n) {
    cholmod_l_free_factor(&f, c.get());
    return std::unexpected(FactorError::NotPositiveDefinite);
  }
  auto impl = std::make_unique<CholeskyFactor::Impl>();
  impl->factor = f;
  impl->peak_bytes = static_cast<std::uint64_t>(c.get()->memory_usage) + 8 * a->values.size();
  return CholeskyFactor(std::move(symbolic), std::move(impl));
}

namespace {

std::expected<CholeskyFactor, FactorError> refactor_in_place(CholeskyFactor factor, const SparseMatrix& matrix) {
  check_pattern(matrix, true);
  use_threads(factor.symbolic()->flops());
  Common c;
  const std::unique_ptr<PermutedMatrix> a = permuted(factor.symbolic()->impl(), matrix);
  cholmod_factor* f = factor.impl().factor;
  const int ok = factorize_permuted(a->a, f, c.get());
  const int status = c.get()->status;
  if (status == CHOLMOD_OUT_OF_MEMORY || (!ok && status != CHOLMOD_NOT_POSDEF))
    return std::unexpected(FactorError::OutOfMemory);
  if (status == CHOLMOD_NOT_POSDEF || f->minor < f->n) return std::unexpected(FactorError::NotPositiveDefinite);
  return factor;
}

}  // namespace

// How often a stoppable analysis or factorisation asks its stop question.
constexpr std::chrono::milliseconds kStopPoll(20);
// A factorisation of fewer flops (about a third of a second on one core) runs on its caller's thread: a
// cancel waits for it, and a topology optimisation's one per iteration (the 20 x 20 x 100 beam's 2.4e9)
// does not change threads twice an iteration.
constexpr double kShortFactorFlops = 5e9;

std::expected<std::shared_ptr<const SymbolicCholesky>, FactorError> symbolic_cholesky(
    std::shared_ptr<const SparseMatrix> matrix, const FactorStop& stop) {
  using Result = std::expected<std::shared_ptr<const SymbolicCholesky>, OutOfMemoryError>;
  std::optional<Result> r =
      run_abandonable<Result>([matrix] { return symbolic_cholesky(*matrix); }, stop, kStopPoll, "vextrel-analyse");
  if (!r) return std::unexpected(FactorError::Stopped);
  if (!*r) return std::unexpected(FactorError::OutOfMemory);
  return std::move(**r);
}

std::expected<CholeskyFactor, FactorError> numeric_cholesky(std::shared_ptr<const SymbolicCholesky> symbolic,
                                                            std::shared_ptr<const SparseMatrix> matrix,
                                                            const FactorStop& stop) {
  using Result = std::expected<CholeskyFactor, FactorError>;
  const bool short_work = symbolic->flops() < kShortFactorFlops;
  std::optional<Result> r = run_short_or_abandonable<Result>(
      short_work, [symbolic = std::move(symbolic), matrix] { return numeric_cholesky(symbolic, *matrix); }, stop,
      kStopPoll, "vextrel-factor");
  if (!r) return std::unexpected(FactorError::Stopped);
  return std::move(*r);
}

std::expected<CholeskyFactor, FactorError> refactor_cholesky(CholeskyFactor factor,
                                                             std::shared_ptr<const SparseMatrix> matrix,
                                                             const FactorStop& stop) {
  using Result = std::expected<CholeskyFactor, FactorError>;
  const bool short_work = factor.symbolic()->flops() < kShortFactorFlops;
  auto shared = std::make_shared<CholeskyFactor>(std::move(factor));
  std::optional<Result> r = run_short_or_abandonable<Result>(
      short_work, [shared = std::move(shared), matrix] { return refactor_in_place(std::move(*shared), *matrix); },
      stop, kStopPoll, "vextrel-factor");
  if (!r) return std::unexpected(FactorError::Stopped);
  return std::move(*r);
}

std::expected<CholeskyFactor, FactorError> cholesky(SparseMatrix matrix) {
  check_pattern(matrix, true);
  auto s = symbolic_cholesky(matrix);
  if (!s) return std::unexpected(FactorError::OutOfMemory);
  return numeric_cholesky(std::move(*s), matrix);
}

std::vector<std::vector<double>> cholesky_solve(const CholeskyFactor& factor,
                                                std::span<const std::vector<double>> rhs) {
  std::vector<std::vector<double>> out;
  if (rhs.empty()) return out;
  const std::size_t n = factor.order();
  const std::size_t k = rhs.size();
  // Forward and back substitution: four operations per stored entry and right-hand side.
  use_threads(4.0 * static_cast<double>(factor.symbolic()->factor_nonzeros()) * static_cast<double>(k));
  Common c;
  cholmod_dense* b = cholmod_l_allocate_dense(n, k, n, CHOLMOD_REAL, c.get());
  if (!b) std::abort();
  auto* bx = static_cast<double*>(b->x);
  for (std::size_t j = 0; j < k; ++j)
    for (std::size_t i = 0; i < n; ++i) bx[j * n + i] = i < rhs[j].size() ? rhs[j][i] : 0.0;
  cholmod_dense* x = cholmod_l_solve(CHOLMOD_A, factor.impl().factor, b, c.get());
  if (!x) std::abort();  // out of memory ends the process
  const auto* xx = static_cast<const double*>(x->x);
  out.resize(k);
  for (std::size_t j = 0; j < k; ++j) out[j].assign(xx + j * x->d, xx + j * x->d + n);
  cholmod_l_free_dense(&b, c.get());
  cholmod_l_free_dense(&x, c.get());
  return out;
}

std::uint64_t direct_memory_need(const SparseMatrix& matrix, const SymbolicCholesky& symbolic) {
  // The matrix, its values in the analysis's permuted form (the analysis holds that form's pattern), the
  // analysis, the factor CHOLMOD fills (a copy of its analysis, which stays held meanwhile) and its
  // values, and the workspace.
  const std::uint64_t entries = matrix.row_idx.size();
  const SymbolicCholesky::Impl& s = symbolic.impl();
  return 16 * entries + 8 * entries + symbolic.held_bytes() + s.bytes + 8 * symbolic.factor_nonzeros() +
         symbolic.workspace_bytes();
}

std::size_t factor_threads(double flops, std::size_t idle_cores) {
  constexpr double kFlopsPerThread = 2e10;
  if (!(flops > 0.0)) return 1;
  const double wanted = 1.0 + std::floor(flops / kFlopsPerThread);
  const double cap = static_cast<double>(std::max<std::size_t>(idle_cores, 1));
  return static_cast<std::size_t>(std::min(wanted, cap));
}

std::size_t idle_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  double load = 0.0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0.0;
    std::fclose(f);
  }
  const double idle = static_cast<double>(std::max(usable, 1)) - std::round(std::max(load, 0.0));
  return idle < 1.0 ? 1 : static_cast<std::size_t>(idle);
}

std::optional<std::uint64_t> total_physical_memory() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

}  // namespace vx::quorlax
