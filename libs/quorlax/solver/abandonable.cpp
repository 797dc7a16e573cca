#include "quorlax/solver/abandonable.hpp"

namespace vx::quorlax {
namespace {

struct WorkCount {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t running = 0;
  std::mutex turn;
};

// Never destroyed: work given up may end while the program's statics are torn down.
WorkCount& work_count() {
  static WorkCount* const count = new WorkCount;
  return *count;
}

}  // namespace

namespace detail {

void abandoned_work_started() {
  WorkCount& c = work_count();
  std::lock_guard lock(c.mutex);
  ++c.running;
}

void abandoned_work_ended() {
  WorkCount& c = work_count();
  {
    std::lock_guard lock(c.mutex);
    --c.running;
  }
  c.changed.notify_all();
}

std::mutex& abandonable_work_turn() { return work_count().turn; }

}  // namespace detail

std::size_t abandoned_work_running() {
  WorkCount& c = work_count();
  std::lock_guard lock(c.mutex);
  return c.running;
}

bool wait_for_abandoned_work(std::chrono::milliseconds timeout) {
  WorkCount& c = work_count();
  std::unique_lock lock(c.mutex);
  return c.changed.wait_for(lock, timeout, [&] { return c.running == 0; });
}

}  // namespace vx::quorlax
