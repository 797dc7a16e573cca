#pragma once
// The application-wide operation log: what the user and the program did, for the whole process, behind
// one lock and written from any thread. The newest 4000 entries stay in memory; a run of the same
// category and text makes one entry with a count. Once opened, a file in the logs folder receives
// each new line at once (the summary of a run of repeats when a different operation follows).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/log/local_time.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

inline constexpr std::size_t kOperationLogCapacity = 4000;
inline constexpr std::size_t kKeptLogFiles = 40;

struct OperationLogEntry {
  std::string time;  // HH:MM:SS.mmm of the first occurrence, local
  std::string category;
  std::string text;
  std::string last_time;  // of the latest repetition
  std::uint32_t count = 1;
  bool operator==(const OperationLogEntry&) const = default;
};
using LogEntry = OperationLogEntry;

void log_operation(std::string_view category, std::string_view text);

// Prepares the folder (0700, created when missing; a folder that is a symbolic link is not used), deletes
// the oldest of our own "*.vxtl.log" files so that 40 remain with the new one (regular files only, never
// through a link), opens the new file (0600) with its header and the entries logged so far, and makes it
// the log's file. None when the file cannot be made: the log keeps its previous file.
std::optional<std::filesystem::path> open_operation_log(const std::filesystem::path& folder);
std::optional<std::filesystem::path> operation_log_path();

std::size_t operation_log_count();
// Moves on with every change of the entries (a repeat counted too) and of the file: what was read at one
// revision stays true while it stays.
std::uint64_t operation_log_revision();
// Copies of the entries [start, end) counted from the oldest; a range beyond the log is an error.
std::expected<std::vector<OperationLogEntry>, i18n::TextPair> operation_log_range(std::size_t start, std::size_t end);
// A copy of every entry, oldest first.
std::vector<OperationLogEntry> operation_log_entries();
// The entry lines of the last `n` entries, each followed by its repeat line when it has one.
std::vector<std::string> last_operation_lines(std::size_t n);
// Empties the memory; the file stays as it is.
void clear_operation_log();

// "14:03:07.412  [Message]  Info : Saved."
std::string log_entry_line(const OperationLogEntry& entry);
// Twelve blanks, then "  ... repeated 3 times (last at 14:03:07.512)" (French by the language flag);
// none below two.
std::optional<std::string> repeat_summary_line(const OperationLogEntry& entry);

// "HH:MM:SS.mmm".
std::string format_log_time(const LocalTime& time);
// "2026-03-05_09-07-02.vxtl.log".
std::string log_file_name(const LocalTime& time);

// The clock of the entries and file names; none restores the local clock. For tests.
void set_operation_log_clock(std::function<LocalTime()> clock);

}  // namespace vx::app
