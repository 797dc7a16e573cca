#include "kernel/model/base/model_common.hpp"

#include <BRepLib.hxx>
#include <Geom_Plane.hxx>
#include <OSD.hxx>

#include <signal.h>

#include "kernel/model/base/kernel_console.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {
namespace {

// Every program that holds a kernel shape links this unit: its kernel stays off the console from the
// start.
[[maybe_unused]] const bool console_silenced = (silence_kernel_console(), true);

// The kernel keeps one process-wide plane on which every 2D edge maker (the hidden-line removal's
// result edges among them) builds its vertices, made on first use without a lock: two threads making
// their first 2D edges at once both made it, and one freed the plane the other was reading. Made here,
// before any thread starts, it is only ever read afterwards (nothing in the program sets another).
bool make_shared_plane() noexcept {
  try {
    return !BRepLib::Plane().IsNull();
  } catch (...) {
    return false;
  }
}

[[maybe_unused]] const bool shared_plane_made = make_shared_plane();

}  // namespace

void ShapeDataDeleter::operator()(ShapeData* data) const noexcept { delete data; }

void prepare_kernel_thread() noexcept {
  // A thread-safe first call, should a program reach the kernel before this unit's start-up ran.
  [[maybe_unused]] static const bool plane = make_shared_plane();
  try {
    OSD::SetThreadLocalSignal(OSD_SignalMode_Set, false);
  } catch (...) {
  }
}

void install_kernel_signals() {
  OSD::SetSignal(OSD_SignalMode_Set, false);
  struct sigaction action {};
  if (::sigaction(SIGSEGV, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) != 0 &&
      action.sa_sigaction != nullptr) {
    action.sa_flags |= SA_ONSTACK;
    ::sigaction(SIGSEGV, &action, nullptr);
  }
}

}  // namespace vx::kernel::model
