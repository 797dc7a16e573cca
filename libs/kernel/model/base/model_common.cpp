#include "kernel/model/base/model_common.hpp"

#include <OSD.hxx>

#include "kernel/model/base/kernel_console.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {
namespace {

// Every program that holds a kernel shape links this unit: its kernel stays off the console from the
// start.
[[maybe_unused]] const bool console_silenced = (silence_kernel_console(), true);

}  // namespace

void ShapeDataDeleter::operator()(ShapeData* data) const noexcept { delete data; }

void prepare_kernel_thread() noexcept {
  try {
    OSD::SetThreadLocalSignal(OSD_SignalMode_Set, false);
  } catch (...) {
  }
}

}  // namespace vx::kernel::model
