#include "app/log/recent_operations.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "app/log/operation_log.hpp"

namespace vx::app {
namespace {

constexpr std::size_t kPreparedLines = 60;
constexpr std::size_t kPreparedBytes = 32 * 1024;

// Two buffers: a refresh fills the one not shown, then shows it, so a reader interrupted by or racing
// with one refresh always sees a whole text.
std::mutex refresh_mutex;
char prepared[2][kPreparedBytes];
std::size_t prepared_size[2] = {0, 0};
std::atomic<int> prepared_shown{0};

}  // namespace

void refresh_prepared_operation_lines() {
  std::string text;
  for (const std::string& line : last_operation_lines(kPreparedLines)) text += line + "\n";
  const std::string_view tail =
      std::string_view(text).substr(text.size() > kPreparedBytes ? text.size() - kPreparedBytes : 0);
  std::lock_guard lock(refresh_mutex);
  const int target = 1 - prepared_shown.load(std::memory_order_relaxed);
  std::memcpy(prepared[target], tail.data(), tail.size());
  prepared_size[target] = tail.size();
  prepared_shown.store(target, std::memory_order_release);
}

std::string_view prepared_recent_operation_lines() noexcept {
  const int shown = prepared_shown.load(std::memory_order_acquire);
  return {prepared[shown], prepared_size[shown]};
}

}  // namespace vx::app
