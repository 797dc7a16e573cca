#pragma once
// Flexible preconditioned conjugate gradients on the full symmetric matrix, with the vector kernels
// shared by the multilevel preconditioner.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quorlax/solver/assembly.hpp"

namespace vx::quorlax {

// An allocator that leaves the elements a vector grows by (resize, the size constructor) unwritten: the
// large arrays of the set-up are then written once, by the parallel passes that fill them and take their
// pages' first faults, instead of first being zeroed on one thread (3.3 s of the set-up's 12 to 14 at
// 2.7 M equations). An array of this kind is filled in full by whoever sizes it.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() = default;
  template <class U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <class T>
using UnfilledVector = std::vector<T, UnfilledAllocator<T>>;

// Both triangles, compressed rows; columns ascending in every row.
struct CsrMatrix {
  std::vector<std::uint64_t> row_ptr{0};
  UnfilledVector<std::uint32_t> cols;
  UnfilledVector<double> values;
  std::uint64_t n = 0;
};

class Preconditioner {
 public:
  virtual ~Preconditioner() = default;
  // z = M r, every entry written; a failure carries its message.
  virtual std::expected<void, std::string> apply(std::span<const double> r, std::span<double> z) = 0;
};

struct PcgHierarchy;

// A graphics-card back-end that the caller may hand in; none exists in this system.
class GpuBackend {
 public:
  virtual ~GpuBackend() = default;
  virtual std::string device_name() const = 0;
  virtual std::expected<std::unique_ptr<Preconditioner>, std::string> prepare_preconditioner(
      const CsrMatrix& a, const PcgHierarchy& h) = 0;
};

struct PcgError {
  struct Breakdown {};
  struct Cancelled {};
  struct NotConverged {
    std::uint64_t iterations = 0;
    double residual = 0.0;
  };
  struct PreconditionerFailed {
    std::string message;
  };
  std::variant<Breakdown, Cancelled, NotConverged, PreconditionerFailed> value;
};

struct PcgResult {
  std::vector<double> x;
  std::uint64_t iterations = 0;
};

// (iteration from 1, relative residual) -> go on.
using PcgProgress = std::function<bool(std::uint64_t, double)>;

CsrMatrix full_symmetric_matrix(SparseMatrix k);

std::expected<PcgResult, PcgError> pcg_solve(const CsrMatrix& a, Preconditioner& m, std::span<const double> b,
                                             std::optional<std::span<const double>> x0, double tolerance,
                                             std::uint64_t max_iterations, const PcgProgress& progress);

// Kernels: data-parallel over the index range; sums are chunked so they do not depend on the thread
// count.
namespace kernels {
// Row i of A x.
inline double row_product(const CsrMatrix& a, const double* x, std::size_t i) {
  double s = 0.0;
  for (std::uint64_t k = a.row_ptr[i]; k < a.row_ptr[i + 1]; ++k) s += a.values[k] * x[a.cols[k]];
  return s;
}
void mat_vec(const CsrMatrix& a, std::span<const double> x, std::span<double> y);
void residual(std::span<const double> b, std::span<const double> v, std::span<double> y);
double dot(std::span<const double> x, std::span<const double> y);
double difference_dot(std::span<const double> r, std::span<const double> s, std::span<const double> z);
void scaled_add(std::span<double> x, double a, std::span<const double> y);
void scaled_subtract(std::span<double> r, double a, std::span<const double> q);
void direction_update(std::span<double> p, double beta, std::span<const double> z);
void add(std::span<double> x, std::span<const double> y);
void subtract(std::span<double> x, std::span<const double> y);
void multiply(std::span<double> x, std::span<const double> y);
void divide(std::span<double> x, double c);
// Fused steps, one parallel pass each where the separate kernels took several; the same bits as those.
// y = A x, returning x . y.
double mat_vec_dot(const CsrMatrix& a, std::span<const double> x, std::span<double> y);
// y = b - A x.
void matrix_residual(const CsrMatrix& a, std::span<const double> b, std::span<const double> x, std::span<double> y);
// x += alpha p, r_old = r, r -= alpha q, returning r . r.
double step_update(std::span<double> x, double alpha, std::span<const double> p, std::span<double> r,
                   std::span<double> r_old, std::span<const double> q);
// {r . z, (r - r_old) . z}.
std::array<double, 2> preconditioned_dots(std::span<const double> r, std::span<const double> r_old,
                                          std::span<const double> z);
}  // namespace kernels

}  // namespace vx::quorlax
