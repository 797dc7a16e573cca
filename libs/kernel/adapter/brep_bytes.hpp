#pragma once
// Shapes as B-rep bytes in memory, on the application side of the bridge: binary (the kernel's binary
// format) or text, with a progress callback that answers true to go on.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "kernel/bridge/binding_error.hpp"
#include "kernel/bridge/progress.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::kernel::adapter {

// OperationFailed when the write fails or the callback asks to stop; nothing partial comes back.
std::expected<std::vector<std::uint8_t>, kernel::bridge::BindingError> brep_to_bytes(
    const kernel::bridge::ShapeHandle& shape, bool binary, const kernel::bridge::ProgressFn& progress);

// OperationFailed for bytes that do not hold a shape in that form, or when the callback asks to stop.
std::expected<kernel::bridge::ShapeHandle, kernel::bridge::BindingError> brep_from_bytes(
    std::span<const std::uint8_t> bytes, bool binary, const kernel::bridge::ProgressFn& progress);

}  // namespace vx::kernel::adapter
