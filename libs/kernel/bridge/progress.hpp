#pragma once
// Progress callbacks across the bridge. The application's callback answers true to go on; the kernel
// side's convention is the opposite (true cancels), so the bridge entries return the negation of the
// application's answer. A callback travels as two words: the entry and an opaque context the kernel side
// never looks into.
//
// The callbacks run synchronously inside the bridge call, on the calling thread or on the kernel side's
// workers, and never under the kernel lock: a callback may itself call into the adapter.
#include <cstdint>
#include <functional>

namespace vx::kernel::bridge {

// Fraction 0 at the start, 1 at the end; true to go on.
using ProgressFn = std::function<bool(double fraction)>;
// Stage 0 reading the file, 1 transfer, 2 repair; a negative fraction means none for the stage.
using StagedProgressFn = std::function<bool(std::uint32_t stage, double fraction)>;

// The kernel side's view: true means cancel.
struct KernelProgress {
  bool (*entry)(double fraction, void* context) = nullptr;
  void* context = nullptr;
  bool cancel(double fraction) const { return entry != nullptr && entry(fraction, context); }
};

struct KernelStagedProgress {
  bool (*entry)(std::uint32_t stage, double fraction, void* context) = nullptr;
  void* context = nullptr;
  bool cancel(std::uint32_t stage, double fraction) const {
    return entry != nullptr && entry(stage, fraction, context);
  }
};

// The bridge entries of the three calls that report progress. The context is the application callback.
// A callback that throws is a broken invariant: it never unwinds into the kernel, the program ends with a
// message naming the call.
bool brep_write_progress_entry(double fraction, void* context) noexcept;
bool brep_read_progress_entry(double fraction, void* context) noexcept;
bool model_read_progress_entry(std::uint32_t stage, double fraction, void* context) noexcept;

// The pairs handed to the kernel side; they borrow `callback`, which must outlive the call. An empty
// callback never cancels.
KernelProgress brep_write_progress(const ProgressFn& callback);
KernelProgress brep_read_progress(const ProgressFn& callback);
KernelStagedProgress model_read_progress(const StagedProgressFn& callback);

}  // namespace vx::kernel::bridge
