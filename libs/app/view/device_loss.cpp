/*
 * Turns graphics device failures into a log entry followed by a fatal error; a loss reported as
 * Destroyed is only logged, and control returns to the caller.
 */
#include "app/view/device_loss.hpp"

#include <fmt/format.h>

#include "app/log/operation_log.hpp"
#include "jobs/fatal.hpp"

namespace vx::app {

std::string_view device_loss_reason_name(DeviceLossReason reason) {
  return reason == DeviceLossReason::Destroyed ? "Destroyed" : "Unknown";
}

void on_device_lost(DeviceLossReason reason, std::string message) {
  const std::string_view name = device_loss_reason_name(reason);
  log_operation("Carte graphique", fmt::format("perdue ({}) : {}", name, message));
  if (reason != DeviceLossReason::Destroyed)
    jobs::fatal_error(fmt::format("carte graphique perdue ({}) : {}", name, message));
}

void report_gpu_error(std::string_view text) {
  // The entry has to be written first, since fatal_error does not return.
  log_operation("Carte graphique", fmt::format("\terreur : {}", text));
  jobs::fatal_error(fmt::format("erreur de la carte graphique : {}", text));
}

}  // namespace vx::app
