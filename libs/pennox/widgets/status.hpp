#pragma once
// The transient status message: drawn in its kind's colour for three seconds after it was set, then
// forgotten; the frame that forgets it is asked for at that moment.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

enum class StatusKind : std::uint8_t { Neutral, Info, Ok, Warn, Critical };

struct StatusMessage {
  std::string text;
  StatusKind kind = StatusKind::Neutral;
  std::chrono::steady_clock::time_point set;
};

inline constexpr std::chrono::seconds STATUS_LIFETIME{3};

Color status_colour(StatusKind kind);
// At the frame's moment: draws the message (registered "status" by its text), or empties the holder once
// it is 3 s old.
void show_status_message(std::optional<StatusMessage>& holder, Ui& ui);

}  // namespace vx::widgets
