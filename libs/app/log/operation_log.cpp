/*
 * Keeps the recent operations in memory and mirrors them to a log file once one is open. One
 * process-wide object holds the entries, the file and the clock, guarded by its mutex; the
 * revision alone is read without it. A new operation either raises the count of the newest entry
 * or is written and pushed, the oldest falling out past the capacity. Opening a file prunes old
 * logs, writes a header and then the entries already held, so operations logged before the opening
 * are in it too.
 */
#include "app/log/operation_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include <fmt/format.h>

#include "app/log/operation_log_files.hpp"
#include "app/log/recent_operations.hpp"
#include "control/version.hpp"

namespace vx::app {
namespace {

struct LogFile {
  int fd = -1;
  std::filesystem::path path;
};

struct OperationLog {
  std::mutex mutex;
  std::deque<OperationLogEntry> entries;
  LogFile file;
  std::function<LocalTime()> clock;
  std::atomic<std::uint64_t> revision{0};  // moved under the lock, after the change
};

OperationLog& the_log() {
  static OperationLog* log = new OperationLog;  // lives to the very end: the crash hook may still log
  return *log;
}

// The caller holds the mutex. A clock that was set runs under it as well, so it must not call back
// into the log.
LocalTime now_locked(OperationLog& log) { return log.clock ? log.clock() : local_now(); }

// Errors are ignored: the in-memory log never depends on the file.
void write_line(int fd, std::string line) {
  if (fd < 0) return;
  line += '\n';
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    // A write may take only part of the line: with 10 of 30 bytes accepted, the loop goes on from
    // byte 10. An error ends the line there.
    const ssize_t n = ::write(fd, data, left);
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void prune(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> logs;
  OperationLogListing listing = list_operation_logs(folder);
  while (auto log = listing.next()) {
    // Only plain files go: a folder or a link that merely bears the name is left alone.
    std::error_code ec;
    if (std::filesystem::symlink_status(*log, ec).type() == std::filesystem::file_type::regular)
      logs.push_back(std::move(*log));
  }
  // Below the limit nothing goes, since the file about to be opened still fits.
  if (logs.size() < kKeptLogFiles) return;
  // The names begin with a zero-padded date and time, so within one folder the text order is the
  // order of age, oldest first.
  std::sort(logs.begin(), logs.end());
  // One place is left for the new file: with a limit of 10, twelve logs lose their three oldest
  // and nine remain.
  const std::size_t drop = logs.size() - (kKeptLogFiles - 1);
  for (std::size_t i = 0; i < drop; ++i) {
    // unlink removes the name itself: a link planted in between is removed, never what it points to.
    (void)::unlink(logs[i].c_str());
  }
}

}  // namespace

std::string format_log_time(const LocalTime& t) {
  return fmt::format("{:02}:{:02}:{:02}.{:03}", t.hour, t.minute, t.second, t.millisecond);
}

std::string log_file_name(const LocalTime& t) {
  return fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}.vxtl.log", t.year, t.month, t.day, t.hour, t.minute,
                     t.second);
}

std::string log_entry_line(const OperationLogEntry& entry) {
  return fmt::format("{}  [{}]  {}", entry.time, entry.category, entry.text);
}

std::optional<std::string> repeat_summary_line(const OperationLogEntry& entry) {
  // A count of 1 is the entry itself and needs no second line.
  if (entry.count < 2) return std::nullopt;
  return i18n::ui_english()
             ? fmt::format("              ... repeated {} times (last at {})", entry.count, entry.last_time)
             : fmt::format("              ... repete {} fois (dernier a {})", entry.count, entry.last_time);
}

void set_operation_log_clock(std::function<LocalTime()> clock) {
  OperationLog& log = the_log();
  std::lock_guard lock(log.mutex);
  log.clock = std::move(clock);
}

namespace {

void append_entry(std::string_view category, std::string_view text) {
  OperationLog& log = the_log();
  std::lock_guard lock(log.mutex);
  const std::string time = format_log_time(now_locked(log));
  if (!log.entries.empty()) {
    OperationLogEntry& newest = log.entries.back();
    // Only the newest entry is compared: A, A, B, A gives three entries, the first with a count of
    // 2.
    if (newest.category == category && newest.text == text) {
      ++newest.count;
      newest.last_time = time;
      log.revision.fetch_add(1, std::memory_order_release);
      return;
    }
    // The count of a repeated entry reaches the file here, when a different operation ends the
    // run; until then it is only in memory.
    if (auto repeat = repeat_summary_line(newest)) write_line(log.file.fd, std::move(*repeat));
  }
  OperationLogEntry entry{time, std::string(category), std::string(text), time, 1};
  write_line(log.file.fd, log_entry_line(entry));
  log.entries.push_back(std::move(entry));
  while (log.entries.size() > kOperationLogCapacity) log.entries.pop_front();
  log.revision.fetch_add(1, std::memory_order_release);
}

}  // namespace

void log_operation(std::string_view category, std::string_view text) {
  append_entry(category, text);
  // The crash handler's copy of the last lines, which a fatal signal reads without the lock.
  refresh_prepared_operation_lines();
}

std::optional<std::filesystem::path> open_operation_log(const std::filesystem::path& folder) {
  std::error_code ec;
  // True only when this call created the folder; one that was already there gives false, and the
  // choice of rights below rests on that.
  const bool made = std::filesystem::create_directories(folder, ec);
  // The link itself is examined, not its target, so a folder reached through a link as its last
  // component is refused.
  const auto status = std::filesystem::symlink_status(folder, ec);
  if (ec || status.type() != std::filesystem::file_type::directory) return std::nullopt;
  // The logs hold document paths: the folder is the user's alone. One that was there keeps the owner's
  // rights as the owner set them.
  const auto mode = static_cast<unsigned>(status.permissions() & std::filesystem::perms::mask);
  // For an existing folder only the group's and others' bits are removed: 0755 becomes 0700 and
  // 0550 becomes 0500, while 0500 is left alone.
  if (made || (mode & 077) != 0) (void)::chmod(folder.c_str(), made ? 0700 : (mode & 0700));
  prune(folder);

  OperationLog& log = the_log();
  LocalTime opened;
  {
    // The lock is held just for the clock; the file is created and given its header without it, so
    // other threads can log meanwhile.
    std::lock_guard lock(log.mutex);
    opened = now_locked(log);
  }
  const std::filesystem::path path = folder / log_file_name(opened);
  // O_NOFOLLOW fails on a link bearing the name, and O_APPEND keeps what a file opened in the same
  // second already holds. The mode given here applies only to a new file, hence the fchmod after
  // it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  (void)::fchmod(fd, 0600);
  write_line(fd, fmt::format("Vextrel {} - {:04}-{:02}-{:02} {} - linux x86_64", control::kVersion, opened.year,
                             opened.month, opened.day, format_log_time(opened)));

  {
    std::lock_guard lock(log.mutex);
    // Copying the entries and switching the descriptor happen under one lock: an operation logged
    // in between would otherwise miss the new file. The old descriptor is closed once the copy is
    // done.
    for (const OperationLogEntry& entry : log.entries) write_line(fd, log_entry_line(entry));
    if (log.file.fd >= 0) ::close(log.file.fd);
    log.file = LogFile{fd, path};
    log.revision.fetch_add(1, std::memory_order_release);
  }
  // The fatal-signal handler's copy of the path, which it names in its report.
  refresh_prepared_operation_log_path();
  return path;
}

std::optional<std::filesystem::path> operation_log_path() {
  OperationLog& log = the_log();
  std::lock_guard lock(log.mutex);
  if (log.file.fd < 0) return std::nullopt;
  return log.file.path;
}

std::size_t operation_log_count() {
  OperationLog& log = the_log();
  std::lock_guard lock(log.mutex);
  return log.entries.size();
}

// The acquire pairs with the release of each change, so a reader can poll for news without taking
// the lock.
std::uint64_t operation_log_revision() { return the_log().revision.load(std::memory_order_acquire); }

std::expected<std::vector<OperationLogEntry>, i18n::TextPair> operation_log_range(std::size_t start, std::size_t end) {
  OperationLog& log = the_log();
  std::lock_guard lock(log.mutex);
  // The range is half open: 2..5 gives three entries, and equal bounds within the log give an
  // empty list.
  if (start > end || end > log.entries.size())
    return std::unexpected(
        i18n::TextPair{fmt::format("entrees {}..{} hors du journal ({})", start, end, log.entries.size()),
                       fmt::format("entries {}..{} outside the log ({})", start, end, log.entries.size())});
  return std::vector<OperationLogEntry>(log.entries.begin() + static_cast<std::ptrdiff_t>(start),
                                        log.entries.begin() + static_cast<std::ptrdiff_t>(end));
}

std::vector<OperationLogEntry> operation_log_entries() {
  OperationLog& log = the_log();
  std::lock_guard lock(log.mutex);
  return {log.entries.begin(), log.entries.end()};
}

std::vector<std::string> last_operation_lines(std::size_t n) {
  OperationLog& log = the_log();
  std::lock_guard lock(log.mutex);
  std::vector<std::string> lines;
  // n counts entries, not lines: a repeated entry adds its summary, so the result can be longer
  // than n. With fewer than n entries all are taken.
  const std::size_t from = log.entries.size() > n ? log.entries.size() - n : 0;
  for (std::size_t i = from; i < log.entries.size(); ++i) {
    lines.push_back(log_entry_line(log.entries[i]));
    if (auto repeat = repeat_summary_line(log.entries[i])) lines.push_back(std::move(*repeat));
  }
  return lines;
}

void clear_operation_log() {
  // Declared before the lock and so destroyed after it: the old entries are freed once the mutex
  // is released. The file keeps its lines.
  std::deque<OperationLogEntry> dropped;
  OperationLog& log = the_log();
  std::lock_guard lock(log.mutex);
  dropped.swap(log.entries);
  log.revision.fetch_add(1, std::memory_order_release);
}

}  // namespace vx::app
