#pragma once
// The local clock as logs and crash reports print it, and the workspace names of the control tools.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "pennox/i18n/text.hpp"

namespace vx::app {

struct LocalTime {
  std::uint32_t year = 0;
  std::uint32_t month = 1;   // 1..12
  std::uint32_t day = 1;     // 1..31
  std::uint32_t hour = 0;    // 0..23
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  std::uint32_t millisecond = 0;  // 0..999
  bool operator==(const LocalTime&) const = default;
};

LocalTime local_now();

// "2025-03-07 09:05:03.042", every field zero-padded.
std::string format_timestamp(const LocalTime& time);

// solid 0, surface 1, assembly 4, inspect 5 (exact, case-sensitive); else "atelier inconnu : name" /
// "unknown workspace: name".
std::expected<std::uint32_t, i18n::TextPair> parse_workspace(std::string_view name);

}  // namespace vx::app
