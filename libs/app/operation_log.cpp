#include "app/operation_log.hpp"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/local_time.hpp"
#include "persist/config.hpp"

namespace vx::app {
namespace {

constexpr std::size_t kPreparedLines = 60;
constexpr std::size_t kPreparedBytes = 32 * 1024;

std::mutex log_mutex;
std::vector<OperationLogEntry> entries;

// Two buffers: the writer fills the one not shown, then shows it, so a reader interrupted or racing
// with one write always sees a whole text.
char prepared[2][kPreparedBytes];
std::size_t prepared_size[2] = {0, 0};
std::atomic<int> prepared_shown{0};

std::string line_of(const OperationLogEntry& e) { return e.time + "  [" + e.category + "]  " + e.text; }

// Under log_mutex. Lines too long for the buffer give way from the oldest: the newest always fit.
void prepare_recent_lines() {
  const int target = 1 - prepared_shown.load(std::memory_order_relaxed);
  std::string text;
  const std::size_t first = entries.size() > kPreparedLines ? entries.size() - kPreparedLines : 0;
  for (std::size_t i = first; i < entries.size(); ++i) text += line_of(entries[i]) + "\n";
  const std::string_view tail =
      std::string_view(text).substr(text.size() > kPreparedBytes ? text.size() - kPreparedBytes : 0);
  std::memcpy(prepared[target], tail.data(), tail.size());
  prepared_size[target] = tail.size();
  prepared_shown.store(target, std::memory_order_release);
}

bool is_operation_log(const std::filesystem::path& path) {
  constexpr std::string_view ending = ".vxtl.log";
  const std::string text = persist::path_text(path);
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

void log_operation(std::string_view category, std::string_view text) {
  OperationLogEntry entry{format_timestamp(local_now()), std::string(category), std::string(text)};
  std::lock_guard lock(log_mutex);
  entries.push_back(std::move(entry));
  prepare_recent_lines();
}

std::vector<OperationLogEntry> operation_log_entries() {
  std::lock_guard lock(log_mutex);
  return entries;
}

void clear_operation_log() {
  std::vector<OperationLogEntry> dropped;
  std::lock_guard lock(log_mutex);
  dropped.swap(entries);
  prepare_recent_lines();
}

std::vector<std::string> recent_operation_lines(std::size_t count) {
  std::lock_guard lock(log_mutex);
  const std::size_t first = entries.size() > count ? entries.size() - count : 0;
  std::vector<std::string> out;
  out.reserve(entries.size() - first);
  for (std::size_t i = first; i < entries.size(); ++i) out.push_back(line_of(entries[i]));
  return out;
}

std::optional<std::filesystem::path> operation_log_path() { return std::nullopt; }

std::string_view prepared_recent_operation_lines() noexcept {
  const int shown = prepared_shown.load(std::memory_order_acquire);
  return {prepared[shown], prepared_size[shown]};
}

OperationLogListing::OperationLogListing(std::function<std::optional<FolderListingEntry>()> listing)
    : listing_(std::move(listing)) {}

std::optional<std::filesystem::path> OperationLogListing::next() {
  while (listing_) {
    std::optional<FolderListingEntry> entry = listing_();
    if (!entry) {
      listing_ = nullptr;  // released: the filter stays exhausted
      break;
    }
    if (entry->has_value() && is_operation_log(**entry)) return std::move(**entry);
  }
  return std::nullopt;
}

OperationLogListing list_operation_logs(const std::filesystem::path& folder) {
  auto it = std::make_shared<std::filesystem::directory_iterator>();
  std::error_code ec;
  *it = std::filesystem::directory_iterator(folder, ec);
  if (ec) return OperationLogListing(nullptr);
  return OperationLogListing([it, started = false, failed = false]() mutable -> std::optional<FolderListingEntry> {
    if (failed) return std::nullopt;  // a failed step leaves the iterator at its end
    std::error_code step;
    if (started) it->increment(step);
    started = true;
    if (step) {
      failed = true;
      return std::unexpected(step);
    }
    if (*it == std::filesystem::directory_iterator()) return std::nullopt;
    return (*it)->path();
  });
}

}  // namespace vx::app
