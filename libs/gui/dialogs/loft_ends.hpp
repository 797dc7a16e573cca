#pragma once
// How a loft leaves its first profile and reaches its last: freely, or tangent with a weight.
#include <cstdint>
#include <string_view>

#include "doc-model/records/feature_records.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::dialogs {

// What a row of the loft's ends did this frame.
enum class EndChange : std::uint8_t { Mode = 0, Weight = 1, None = 2 };
// A change of mode wins over a change of weight.
inline EndChange stronger(EndChange now, EndChange row) {
  return now == EndChange::Mode || row == EndChange::None ? now : row;
}

// Under `title` ("Depart" or "Arrivee"): Free or Tangent, and the weight, within 0 to 10, while tangent.
// The choice and the weight are registered under `key` ("segment" by label, "number-field" `key`).
// `drag_goes_on`, when given, tells whether a weight change continues a drag past its first move.
EndChange tangency_choice(pennox::Ui& ui, std::string_view key, std::string_view title, doc::LoftEnd& end,
                          bool* drag_goes_on = nullptr);

}  // namespace vx::gui::dialogs
