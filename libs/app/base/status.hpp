#pragma once
// The status line of the application: the message shown now, and apart from it the last message set
// since the control-tool dispatcher took it, so that a tool call can report warnings in its answer.
// Every message is also written to the operation log under "Message".
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::app {

enum class StatusKind : std::uint8_t { Neutral = 0, Info = 1, Ok = 2, Warn = 3, Critical = 4 };

// "Neutral", "Info", "Ok", "Warn", "Critical": also the text of the log line.
std::string_view status_kind_name(StatusKind kind);

struct StatusMessage {
  std::string text;
  StatusKind kind = StatusKind::Neutral;
  std::chrono::steady_clock::time_point shown_at;
  bool operator==(const StatusMessage&) const = default;
};

struct StatusReport {
  std::string text;
  StatusKind kind = StatusKind::Neutral;
  bool operator==(const StatusReport&) const = default;
};

struct StatusLine {
  std::optional<StatusMessage> current;
  std::optional<StatusReport> report;
};

// A new message replaces the old one at once, whatever the kinds.
void set_status(StatusLine& status, std::string_view text, StatusKind kind);
void set_status_owned(StatusLine& status, std::string text, StatusKind kind);

// A file dialog's type entry: its name and the patterns "*.ext".
struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
  bool operator==(const FileFilter&) const = default;
};

// "stl", ".stl", "*.stl", "..stl" and "*.*.stl" all give "*.stl"; the case is kept.
FileFilter make_file_filter(std::string_view name, const std::vector<std::string_view>& extensions);

}  // namespace vx::app
