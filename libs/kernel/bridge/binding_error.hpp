#pragma once
// The bridge's error: one variant per failure of a bound call, each with a fixed English text.
#include <cstdint>
#include <string_view>

namespace vx::kernel::bridge {

enum class BindingError : std::uint8_t {
  StlWriteFailed,
  StepReadFailed,
  IgesReadFailed,
  StepWriteNoShape,
  StepTransferFailed,
  StepWriteFailed,
  IgesWriteFailed,
  BrepReadFailed,
  BrepWriteFailed,
  TriangulationFailed,
  UntriangulatedFace,
  WireNeedsTwoPoints,
  OperationFailed,
};

std::string_view binding_error_text(BindingError error);

}  // namespace vx::kernel::bridge
