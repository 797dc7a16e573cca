#pragma once
// The card of one picked reference in an operation panel: its title, then either the placeholder that asks
// for a pick (in the accent colour while the next tap in the view fills this card) or the picked
// reference's description with a button that clears it for another pick. And the count that closes a
// section title of such a panel.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

struct ReferenceCard {
  std::string_view title;
  std::optional<std::string_view> value;  // the picked reference's description; none: nothing picked
  std::string_view placeholder;
  std::optional<std::uint32_t> current_target;  // the card the next tap in the view fills
  std::uint32_t target = 0;                      // this card's
};

// True when the clear button was tapped: the caller empties the card's pick slot.
bool reference_card(pennox::Ui& ui, const ReferenceCard& card);

// The card over the caller's pick slot, which a tap on the clear button empties.
template <class T>
void reference_card(pennox::Ui& ui, const ReferenceCard& card, std::optional<T>& slot) {
  if (reference_card(ui, card)) slot.reset();
}

// One line: `title` in the secondary text colour, then `count` at the line's right end in the accent
// colour, registered as "count-badge" under `title`.
void counted_title(pennox::Ui& ui, std::string_view title, std::size_t count);

}  // namespace vx::kit
