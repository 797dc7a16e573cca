// The kernel module of vextrel-cli (the kernel's objects that call OCCT), loaded by the engine at its
// first call into one of them. Its entry points of its own: the start, run once loaded, and the per-thread
// set-up that the engine asks for once the kernel is there.
#include "kernel/bridge/shape.hpp"

extern "C" __attribute__((visibility("default"))) void vextrel_cli_kernel_start() {
  vx::kernel::bridge::init_kernel_signals();
}

extern "C" __attribute__((visibility("default"))) void vextrel_cli_kernel_thread() {
  vx::kernel::bridge::init_kernel_thread();
}
