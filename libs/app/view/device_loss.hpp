#pragma once
// The graphics device's two handlers: its lost callback and its uncaptured-error handler. Both log under
// "Carte graphique"; an error, and a loss the program did not cause, end the program through the crash
// hook (its report, and the session's recovery copies, keep the user's work).
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::app {

enum class DeviceLossReason : std::uint8_t { Unknown = 0, Destroyed = 1 };

// "Unknown" or "Destroyed".
std::string_view device_loss_reason_name(DeviceLossReason reason);

// Logs "perdue ({reason}) : {message}"; an unknown loss then ends the program with "carte graphique
// perdue ({reason}) : {message}" (a destroyed device is one we let go of ourselves). Any thread.
void on_device_lost(DeviceLossReason reason, std::string message);

// Logs "erreur : {text}", then ends the program with "erreur de la carte graphique : {text}".
[[noreturn]] void report_gpu_error(std::string_view text);

}  // namespace vx::app
