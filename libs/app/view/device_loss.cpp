#include "app/view/device_loss.hpp"

#include <atomic>

#include <fmt/format.h>

#include "app/log/operation_log.hpp"

namespace vx::app {
namespace {

// The graphics device is one per process, and so is its callback.
std::atomic<bool> renderer_lost{false};

}  // namespace

std::string_view device_loss_reason_name(DeviceLossReason reason) {
  return reason == DeviceLossReason::Destroyed ? "Destroyed" : "Unknown";
}

void on_device_lost(DeviceLossReason reason, std::string message) {
  log_operation("Carte graphique", fmt::format("perdue ({}) : {}", device_loss_reason_name(reason), message));
  if (reason != DeviceLossReason::Destroyed) renderer_lost.store(true);
}

bool take_renderer_rebuild_request() { return renderer_lost.exchange(false); }

}  // namespace vx::app
