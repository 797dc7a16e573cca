#pragma once
// A constant text of the control layer in both languages, picked when it is used.
#include <string>
#include <string_view>

#include "pennox/i18n/text.hpp"

namespace vx::control {

struct FixedText {
  std::string_view fr;
  std::string_view en;
  // The half of the UI language at the time of the call.
  std::string text() const { return std::string(i18n::ui(fr, en)); }
};

}  // namespace vx::control
