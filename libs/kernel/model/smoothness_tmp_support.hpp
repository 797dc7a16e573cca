#pragma once
// Temporary stand-ins until the unit's shared helpers land.
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <cstdint>
#include <utility>

namespace vx::kernel_model::detail {

template <class F>
void parallel_for(std::int32_t first, std::int32_t end, F&& item, std::int32_t /*grain*/) {
  for (std::int32_t i = first; i < end; ++i) item(i);
}

template <class F>
bool guarded(F&& body) noexcept {
  try {
    OCC_CATCH_SIGNALS
    std::forward<F>(body)();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace vx::kernel_model::detail
