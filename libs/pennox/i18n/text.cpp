/*
 * Stores one language choice in both flags, as two separate relaxed writes.
 */
#include "pennox/i18n/text.hpp"

namespace vx::i18n {

void set_english(bool english) {
  const std::uint8_t v = english ? 1 : 0;
  UI_ENGLISH.store(v, std::memory_order_relaxed);
  MODEL_ENGLISH.store(v, std::memory_order_relaxed);
}

}  // namespace vx::i18n
