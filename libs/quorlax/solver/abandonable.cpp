#include "quorlax/solver/abandonable.hpp"

#include <atomic>
#include <thread>
#include <vector>

namespace vx::quorlax {
namespace {

struct WorkCount {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t running = 0;
  // The threads of the work given up, ended or not; joined once none runs.
  std::vector<std::thread> threads;
  std::mutex turn;
};

// Joins the threads of work that has all ended (each has at most its return left).
void join_ended(std::unique_lock<std::mutex>& lock, WorkCount& c) {
  if (c.running != 0 || c.threads.empty()) return;
  std::vector<std::thread> ended = std::move(c.threads);
  c.threads.clear();
  lock.unlock();
  for (std::thread& t : ended)
    if (t.joinable()) t.join();
  lock.lock();
}

std::atomic<const char*> running_now{nullptr};

// Never destroyed: work given up may end while the program's statics are torn down.
WorkCount& work_count() {
  static WorkCount* const count = new WorkCount;
  return *count;
}

}  // namespace

namespace detail {

void work_runs(const char* thread_name) { running_now.store(thread_name); }

void abandoned_work_started(std::thread thread) {
  WorkCount& c = work_count();
  std::unique_lock lock(c.mutex);
  // The threads of earlier work given up that has ended go first, so that the list stays short.
  join_ended(lock, c);
  ++c.running;
  c.threads.push_back(std::move(thread));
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

std::size_t abandoned_threads_kept() {
  WorkCount& c = work_count();
  std::lock_guard lock(c.mutex);
  return c.threads.size();
}

const char* abandonable_work_running_now() { return running_now.load(); }

std::size_t abandoned_work_running() {
  WorkCount& c = work_count();
  std::lock_guard lock(c.mutex);
  return c.running;
}

bool wait_for_abandoned_work(std::chrono::milliseconds timeout) {
  WorkCount& c = work_count();
  std::unique_lock lock(c.mutex);
  if (!c.changed.wait_for(lock, timeout, [&] { return c.running == 0; })) return false;
  join_ended(lock, c);
  return true;
}

}  // namespace vx::quorlax
