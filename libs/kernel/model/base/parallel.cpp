#include "kernel/model/base/parallel.hpp"

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

// Read once: the library reads the system's processor list from a file on every call.
unsigned hardware_threads() noexcept {
  static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

namespace detail {

void prepare_worker_thread() noexcept { prepare_kernel_thread(); }

}  // namespace detail

}  // namespace vx::kernel::model
