/*
 * Reads the system clock as local calendar fields, prints them as a sortable timestamp, and maps
 * workspace names to their numbers.
 */
#include "app/log/local_time.hpp"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace vx::app {

LocalTime local_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // The reentrant form fills our own struct, so threads that log at once share no static buffer.
  localtime_r(&seconds, &local);
  const auto since_second = now - std::chrono::system_clock::from_time_t(seconds);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count();
  // The remainder is clamped to 0..999, so the field keeps three digits even if the conversion to
  // whole seconds rounded up.
  if (millis < 0) millis = 0;
  if (millis > 999) millis = 999;
  // tm counts years from 1900 and months from 0: 125 and 2 become 2025 and 3.
  return {static_cast<std::uint32_t>(local.tm_year + 1900), static_cast<std::uint32_t>(local.tm_mon + 1),
          static_cast<std::uint32_t>(local.tm_mday),        static_cast<std::uint32_t>(local.tm_hour),
          static_cast<std::uint32_t>(local.tm_min),         static_cast<std::uint32_t>(local.tm_sec),
          static_cast<std::uint32_t>(millis)};
}

std::string format_timestamp(const LocalTime& t) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", t.year, t.month, t.day, t.hour, t.minute, t.second,
                     t.millisecond);
}

std::expected<std::uint32_t, i18n::TextPair> parse_workspace(std::string_view name) {
  if (name == "solid") return 0;
  if (name == "surface") return 1;
  if (name == "assembly") return 4;
  if (name == "inspect") return 5;
  return std::unexpected(i18n::TextPair{fmt::format("atelier inconnu : {}", name),
                                        fmt::format("unknown workspace: {}", name)});
}

}  // namespace vx::app
