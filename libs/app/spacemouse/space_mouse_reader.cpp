/*
 * Runs the 3D mouse on a background thread: scan, open, read until failure, pause, scan again.
 * Each report is decoded into the shared record under its mutex, and the UI side takes the motion
 * from there. The thread holds the record but not the handle, so dropping the last handle can
 * still signal it to stop.
 */
#include "app/spacemouse/space_mouse_reader.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "app/spacemouse/hid_backend.hpp"
#include "jobs/catalogue.hpp"
#include "jobs/thread.hpp"

namespace vx::app {

namespace {

// The usage is tested besides the vendor, since a vendor's other HID devices appear in the same
// listing.
bool is_space_mouse(const HidDeviceInfo& d) {
  return (d.vendor_id == 0x256F || d.vendor_id == 0x046D) && d.usage_page == 1 && d.usage == 8;
}

void read_device(HidDevice& device, SpaceMouseShared& shared, const std::function<void()>& repaint) {
  std::array<std::uint8_t, kSpaceMouseReportSize> buffer{};
  while (!shared.stop.load()) {
    const auto n = device.read(buffer, kSpaceMouseReadTimeout);
    if (!n) return;
    // A timeout is no failure; it only brings the loop back to the stop flag, at least about every
    // 200 ms while the device is quiet.
    if (*n == 0) continue;
    bool wake = false;
    {
      std::lock_guard lock(shared.mutex);
      decode_space_mouse_report(std::span<const std::uint8_t>(buffer.data(), *n), shared.motion);
      wake = space_mouse_moving(shared.motion) || shared.motion.buttons != 0;
    }
    // Called after the lock is released, so a callback that itself takes the mutex cannot
    // deadlock.
    if (wake) repaint();
  }
}

}  // namespace

void space_mouse_thread(HidBackend& backend, SpaceMouseShared& shared, const std::function<void()>& repaint,
                        std::chrono::milliseconds rescan) {
  if (!backend.init()) return;
  // A system that cannot list its devices at all has none to offer; later listings may fail for a
  // moment (a device coming or going) and are tried again.
  auto listed = backend.enumerate();
  if (!listed) return;
  std::vector<HidDeviceInfo> devices = std::move(*listed);
  while (!shared.stop.load()) {
    // Only the first match is tried: a second one is most often the same device's other interface.
    const auto match = std::ranges::find_if(devices, is_space_mouse);
    if (match != devices.end()) {
      if (auto device = backend.open(match->path)) {
        shared.connected = true;
        repaint();
        read_device(**device, shared, repaint);
        (*device)->close();
        if (shared.stop.load()) break;
        {
          std::lock_guard lock(shared.mutex);
          // Without this the last deflection would stay in the record and keep driving the camera
          // after the device has gone.
          shared.motion = {};
        }
        shared.connected = false;
        repaint();
      }
    }
    {
      std::unique_lock lock(shared.mutex);
      // Sleeps with the mutex released. The answer is the stop flag itself, so running out the
      // pause goes on to a new scan.
      if (shared.wake.wait_for(lock, rescan, [&] { return shared.stop.load(); })) break;
    }
    devices = backend.enumerate().value_or(std::vector<HidDeviceInfo>{});
  }
  shared.connected = false;
}

SpaceMouseReader start_space_mouse(std::unique_ptr<HidBackend> backend, std::function<void()> repaint,
                                   std::chrono::milliseconds rescan) {
  SpaceMouseReader reader;
  if (!backend) backend = space_mouse_backend();
  if (!repaint) repaint = [] { jobs::request_repaint(); };
  std::shared_ptr<SpaceMouseShared> shared = reader.shared;
  // A shared pointer to nothing, kept for its deleter, which runs when the last copy of the handle
  // goes. It does not wait for the thread to finish.
  reader.stop_on_drop = std::shared_ptr<void>(nullptr, [shared](void*) {
    {
      std::lock_guard lock(shared->mutex);
      // Set under the mutex so that the change cannot slip between the thread's check of the flag
      // and its sleep, which would lose the wake-up.
      shared->stop = true;
    }
    shared->wake.notify_all();
  });
  // The backend moves into a shared pointer because a lambda holding a unique one could not be
  // copied.
  auto body = [shared, backend = std::shared_ptr<HidBackend>(std::move(backend)), repaint = std::move(repaint),
               rescan] {
    space_mouse_thread(*backend, *shared, repaint, rescan);
    shared->ended = true;
  };
  // With no thread running, nothing else would set the ended flag.
  if (!jobs::spawn_thread(jobs::kSpaceMouseThread, std::move(body))) shared->ended = true;
  return reader;
}

bool space_mouse_active(const SpaceMouseReader& reader) {
  std::lock_guard lock(reader.shared->mutex);
  return space_mouse_moving(reader.shared->motion);
}

}  // namespace vx::app
