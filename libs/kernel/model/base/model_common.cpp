#include "kernel/model/base/model_common.hpp"

#include <OSD.hxx>

#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {

void ShapeDataDeleter::operator()(ShapeData* data) const noexcept { delete data; }

void prepare_kernel_thread() noexcept {
  try {
    OSD::SetThreadLocalSignal(OSD_SignalMode_Set, false);
  } catch (...) {
  }
}

}  // namespace vx::kernel::model
