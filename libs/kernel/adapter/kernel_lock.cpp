/*
 * Holds the process-wide recursive mutex, built thread-safely on the first call.
 */
#include "kernel/adapter/kernel_lock.hpp"

namespace vx::kernel::adapter {

std::recursive_mutex& kernel_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace vx::kernel::adapter
