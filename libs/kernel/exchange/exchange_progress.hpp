#pragma once
// Progress of one model file read: the staged callback that the bridge hands in, and the throttled,
// thread-safe report that every stage of the read (file reading, transfer, repair) goes through.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace vx::kernel::exchange {

// The kernel side's view of the application's callback: stage, fraction (below 0 when the stage has
// none) and the caller's context; answers true to ask for cancellation.
using StagedProgressFn = bool (*)(std::uint32_t stage, double fraction, void* context);

inline constexpr std::uint32_t stage_read_file = 0;
inline constexpr std::uint32_t stage_transfer = 1;
inline constexpr std::uint32_t stage_repair = 2;

// One read's progress record. Reports arrive from the reading thread and from repair workers.
struct ProgressState {
  ProgressState(StagedProgressFn fn, void* ctx) : callback(fn), context(ctx) {}
  ProgressState(const ProgressState&) = delete;
  ProgressState& operator=(const ProgressState&) = delete;

  StagedProgressFn callback = nullptr;
  void* context = nullptr;
  std::mutex mutex;
  std::atomic<bool> cancelled{false};
  std::uint32_t last_stage = ~std::uint32_t{0};
  double last_fraction = -1.0;

  bool is_cancelled() const noexcept { return cancelled.load(std::memory_order_acquire); }
};

// Passes the report on unless it is a rise of less than 0.002 within the same stage (fractions below 0
// and of 1 or more always pass); the callback runs under the state's lock, so it must not report
// itself. Returns true to go on, false once the read is cancelled.
bool report_progress(ProgressState& state, std::uint32_t stage, double fraction) noexcept;

}  // namespace vx::kernel::exchange
