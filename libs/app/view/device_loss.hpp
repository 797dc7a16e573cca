#pragma once
// The graphics device's lost callback. A lost device is logged; the view then drops its renderer and
// builds a new one at its next frame, instead of the program ending and losing unsaved work.
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::app {

enum class DeviceLossReason : std::uint8_t { Unknown = 0, Destroyed = 1 };

// "Unknown" or "Destroyed".
std::string_view device_loss_reason_name(DeviceLossReason reason);

// Logs "perdue ({reason}) : {message}" under "Carte graphique"; an unknown loss (a destroyed device is
// one we let go of ourselves) also asks the view for a new renderer. Any thread.
void on_device_lost(DeviceLossReason reason, std::string message);

// True once after each unknown loss: the view's renderer is to be rebuilt.
bool take_renderer_rebuild_request();

}  // namespace vx::app
