#pragma once
// Temporary stand-ins until the unit's shared helpers land.
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <cstdint>
#include <utility>

namespace vx::kernel::model {

template <class F>
[[nodiscard]] bool parallel_for(std::int32_t first, std::int32_t end, F&& item, std::int32_t /*grain*/) {
  for (std::int32_t i = first; i < end; ++i) item(i);
  return true;
}

template <class F>
bool kernel_guard(F&& body) noexcept {
  try {
    OCC_CATCH_SIGNALS
    std::forward<F>(body)();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace vx::kernel::model
