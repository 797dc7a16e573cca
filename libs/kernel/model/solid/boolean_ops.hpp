#pragma once
// Booleans with face history. Operation 0 union, 1 difference (first minus second), any other value
// intersection. The kernel is retried with growing fuzzy values and a result is kept only when its box
// and volume agree with the operands (sampling the operands when the volumes say they did not overlap).
//
// On success `done` is true and the history gives each result face (0, i) or (1, i): face i of the first
// or second operand's face map, or (-1, 0). A null operand, a refused or implausible result and any
// kernel failure give a null shape with `done` false. A set `stop` ends the kernel's work early, with
// `done` false.
#include <atomic>
#include <cstdint>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape boolean_with_history(const Shape& first, const Shape& second, std::int32_t operation,
                           FaceHistory& history, bool& done, const std::atomic<bool>* stop = nullptr) noexcept;

}  // namespace vx::kernel::model
