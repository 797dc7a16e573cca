#pragma once
// The 3D mouse reader: a background thread that finds the device, reads its reports into a record
// shared with the UI thread and wakes the window while the device moves or a button is held.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/spacemouse/space_mouse_report.hpp"

namespace vx::app {

class HidBackend;

// Between the reader thread and the UI thread.
struct SpaceMouseShared {
  std::mutex mutex;
  SpaceMouseMotion motion;  // guarded by mutex
  std::atomic<bool> connected{false};
  std::atomic<bool> stop{false};   // set when the last handle drops
  std::atomic<bool> ended{false};  // set by the thread as it returns
  std::condition_variable wake;    // with mutex: cuts the rescan pause short on stop
};

// The application's handle. Copies share one thread, which ends once the last copy is gone.
struct SpaceMouseReader {
  std::optional<std::chrono::steady_clock::time_point> last_motion;
  std::uint32_t previous_buttons = 0;
  std::shared_ptr<SpaceMouseShared> shared = std::make_shared<SpaceMouseShared>();
  std::shared_ptr<void> stop_on_drop;

  bool connected() const { return shared->connected.load(); }
};

inline constexpr std::size_t kSpaceMouseReportSize = 64;
inline constexpr std::chrono::milliseconds kSpaceMouseReadTimeout{200};
inline constexpr std::chrono::milliseconds kSpaceMouseRescanDelay{2000};

// The thread's body: scans every `rescan` for the first 3D mouse (vendor 0x256F or 0x046D, usage page 1,
// usage 8), reads it while it answers, zeroes the motion when it goes. An empty or failed listing is an
// empty scan; only a failed init ends it, besides the stop flag.
void space_mouse_thread(HidBackend& backend, SpaceMouseShared& shared, const std::function<void()>& repaint,
                        std::chrono::milliseconds rescan = kSpaceMouseRescanDelay);

// Starts the thread over `backend` (the system's or the replay's by default; the window's repaint
// request by default). A thread that cannot start leaves the handle idle.
SpaceMouseReader start_space_mouse(std::unique_ptr<HidBackend> backend = nullptr,
                                   std::function<void()> repaint = nullptr,
                                   std::chrono::milliseconds rescan = kSpaceMouseRescanDelay);

// Whether any axis lies past the dead zone now.
bool space_mouse_active(const SpaceMouseReader& reader);

}  // namespace vx::app
