#pragma once
// For tests that ask the leak checker, where the build has one, in the middle of a run.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vx::testing {

// Whether the leak checker finds memory no longer reachable (with the suppressions the run was given);
// always false in a build without one.
inline bool leaks_found() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

}  // namespace vx::testing
