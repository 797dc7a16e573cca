/*
 * Carries the application's progress callbacks to the kernel side as an entry function and an
 * untyped context. The three factories pair a callback's address with the entry that knows its
 * type, and the entries share one template that calls it and flips the answer.
 */
#include "kernel/bridge/progress.hpp"

#include "kernel/bridge/fatal.hpp"

namespace vx::kernel::bridge {
namespace {

template <class Fn, class... Args>
bool negated_answer(const char* call, void* context, Args... args) noexcept {
  // Fn must be the very type whose address the factory stored, since the cast is unchecked.
  const Fn& callback = *static_cast<const Fn*>(context);
  // Calling an empty std::function would throw and so end the program; false means carry on.
  if (!callback) return false;
  try {
    // A callback answering true to go on yields false, which is no cancel.
    return !callback(args...);
  } catch (...) {
    fatal_error(call);
  }
}

}  // namespace

bool brep_write_progress_entry(double fraction, void* context) noexcept {
  return negated_answer<ProgressFn>("the progress callback of a B-rep write failed", context, fraction);
}

bool brep_read_progress_entry(double fraction, void* context) noexcept {
  return negated_answer<ProgressFn>("the progress callback of a B-rep read failed", context, fraction);
}

bool model_read_progress_entry(std::uint32_t stage, double fraction, void* context) noexcept {
  return negated_answer<StagedProgressFn>("the progress callback of a model file read failed", context, stage,
                                          fraction);
}

KernelProgress brep_write_progress(const ProgressFn& callback) {
  // The const_cast only fits the address into void*; the entry reads it back as const.
  return {&brep_write_progress_entry, const_cast<ProgressFn*>(&callback)};
}

KernelProgress brep_read_progress(const ProgressFn& callback) {
  return {&brep_read_progress_entry, const_cast<ProgressFn*>(&callback)};
}

KernelStagedProgress model_read_progress(const StagedProgressFn& callback) {
  return {&model_read_progress_entry, const_cast<StagedProgressFn*>(&callback)};
}

}  // namespace vx::kernel::bridge
