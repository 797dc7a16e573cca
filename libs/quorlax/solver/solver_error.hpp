#pragma once
// Failures of the static solver with their French and English texts, and the progress callback.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "quorlax/solver/solver_mesh.hpp"

namespace vx::quorlax {

struct SolverError {
  struct NoElement {
    bool operator==(const NoElement&) const = default;
  };
  struct InvalidMaterial {
    std::size_t body = 0;
    bool operator==(const InvalidMaterial&) const = default;
  };
  struct DegenerateElement {
    std::size_t body = 0;
    std::size_t element = 0;  // within its body
    bool operator==(const DegenerateElement&) const = default;
  };
  struct Mechanism {
    bool operator==(const Mechanism&) const = default;
  };
  struct ContactLoop {
    std::uint32_t node = 0;
    bool operator==(const ContactLoop&) const = default;
  };
  struct NotConverged {
    std::size_t iterations = 0;
    double residual = 0.0;
    bool operator==(const NotConverged&) const = default;
  };
  // The estimate of a solve refused before the work it would not fit, when one was made, and what the
  // solve could take.
  struct OutOfMemory {
    std::optional<std::uint64_t> need_bytes;
    std::optional<std::uint64_t> budget_bytes;
    bool operator==(const OutOfMemory&) const = default;
  };
  struct GpuFailure {
    std::string message;
    bool operator==(const GpuFailure&) const = default;
  };
  struct UnilateralNotSettled {
    std::size_t iterations = 0;
    bool operator==(const UnilateralNotSettled&) const = default;
  };
  struct PartsSeparate {
    bool operator==(const PartsSeparate&) const = default;
  };
  struct Cancelled {
    bool operator==(const Cancelled&) const = default;
  };

  std::variant<NoElement, InvalidMaterial, DegenerateElement, Mechanism, ContactLoop, NotConverged, OutOfMemory,
               GpuFailure, UnilateralNotSettled, PartsSeparate, Cancelled>
      value;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  bool operator==(const SolverError&) const = default;
};

// Writes the error's text in the language MODEL_ENGLISH selects.
void fmt_solver_error(const SolverError& error, std::string& sink);
std::string solver_error_text(const SolverError& error);

// One digit after the point, lower-case e, no plus sign and no leading zeros in the exponent: 1.2e-3.
std::string format_residual(double value);

SolverError degenerate_element_error(const SolverMesh& mesh, std::uint64_t element);
// The same as a failed result (built out of line: g++ 12 misreads the inlined variant move).
std::unexpected<SolverError> fail_degenerate(const SolverMesh& mesh, std::uint64_t element);

// (stage, fraction) -> go on. Stages: 0 start, 1 numbered, 2 assembled, 3 factorised or PCG iteration,
// 4 results.
using ProgressFn = std::function<bool(std::uint8_t, float)>;

}  // namespace vx::quorlax
