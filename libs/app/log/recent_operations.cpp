#include "app/log/recent_operations.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "app/log/operation_log.hpp"
#include "persist/config.hpp"

namespace vx::app {
namespace {

constexpr std::size_t kPreparedLines = 60;
constexpr std::size_t kPreparedBytes = 32 * 1024;

// Two buffers: a refresh fills the one not shown, then shows it, so a reader interrupted by or racing
// with one refresh always sees a whole text.
template <std::size_t Bytes>
struct PreparedText {
  std::mutex refresh_mutex;
  char text[2][Bytes];
  std::size_t size[2] = {0, 0};
  std::atomic<int> shown{0};

  void refresh(std::string_view s) {
    std::lock_guard lock(refresh_mutex);
    const int target = 1 - shown.load(std::memory_order_relaxed);
    std::memcpy(text[target], s.data(), s.size());
    size[target] = s.size();
    shown.store(target, std::memory_order_release);
  }
  std::string_view read() const noexcept {
    const int at = shown.load(std::memory_order_acquire);
    return {text[at], size[at]};
  }
};

PreparedText<kPreparedBytes> prepared_lines;
PreparedText<4096> prepared_log_path;

}  // namespace

void refresh_prepared_operation_lines() {
  std::string text;
  for (const std::string& line : last_operation_lines(kPreparedLines)) text += line + "\n";
  prepared_lines.refresh(std::string_view(text).substr(text.size() > kPreparedBytes ? text.size() - kPreparedBytes : 0));
}

std::string_view prepared_recent_operation_lines() noexcept { return prepared_lines.read(); }

void refresh_prepared_operation_log_path() {
  const auto path = operation_log_path();
  const std::string text = path ? persist::path_text(*path) : std::string();
  // A path too long for the copy is left out rather than cut into another path.
  prepared_log_path.refresh(text.size() < 4096 ? std::string_view(text) : std::string_view());
}

std::string_view prepared_operation_log_path() noexcept { return prepared_log_path.read(); }

}  // namespace vx::app
