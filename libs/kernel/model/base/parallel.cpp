#include "kernel/model/base/parallel.hpp"

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

unsigned hardware_threads() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

namespace detail {

void prepare_worker_thread() noexcept { prepare_kernel_thread(); }

}  // namespace detail

}  // namespace vx::kernel::model
