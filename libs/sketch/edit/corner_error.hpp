#pragma once
// Why a corner operation refused; the names are shown to users of the control tools.
#include <cstdint>
#include <string_view>

namespace vx::sketch {

enum class CornerError : std::uint8_t { NotACorner = 0, Degenerate = 1, TooLarge = 2 };

constexpr std::string_view corner_error_name(CornerError e) {
  switch (e) {
    case CornerError::NotACorner: return "NotACorner";
    case CornerError::Degenerate: return "Degenerate";
    case CornerError::TooLarge: return "TooLarge";
  }
  return "";
}

}  // namespace vx::sketch
