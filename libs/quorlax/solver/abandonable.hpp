#pragma once
// Work that its caller may give up on, for the long calls that look at no flag (a sparse
// factorisation): the work runs on a thread of its own and owns what it reads, while the caller asks
// its stop question every few milliseconds. Given up, the call answers at once; the work goes on alone
// to its end, where its result is destroyed on its own thread, and the thread is kept until someone
// waits for such work (the programs do before they exit) and joins it there. Such work runs one piece
// at a time, so that a factorisation given up and the next one never hold their memory together.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace vx::quorlax {

// Work given up that has not ended yet.
std::size_t abandoned_work_running();
// Waits until no such work is left and joins the threads it ran on; false when `timeout` passed first.
bool wait_for_abandoned_work(std::chrono::milliseconds timeout);
// The threads of work given up that no wait has joined yet.
std::size_t abandoned_threads_kept();
// The thread name of the piece whose work runs now (pieces take turns), or none. Threads that the work
// starts bear its name too, so the name alone does not tell whether the work still runs.
const char* abandonable_work_running_now();

namespace detail {

// The count above, with the threads of the work given up; the turn the work pieces take one after
// another. They live as long as the process, so that work ending while the program exits finds them
// whole.
void abandoned_work_started(std::thread thread);
void abandoned_work_ended();
std::mutex& abandonable_work_turn();
void work_runs(const char* thread_name);

template <class T>
struct AbandonableSlot {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  bool abandoned = false;
  std::optional<T> result;
  std::exception_ptr error;
};

}  // namespace detail

// `work()`, or none when `stop()` answered true before it ended (without a stop question, `work()` on
// the calling thread). An exception of the work reaches the caller that still waits; one of a piece
// given up goes nowhere. `thread_name` (15 bytes at most) names the work's own thread.
template <class T, class Work>
std::optional<T> run_abandonable(Work work, const std::function<bool()>& stop,
                                 std::chrono::milliseconds poll = std::chrono::milliseconds(20),
                                 const char* thread_name = nullptr) {
  if (!stop) {
    std::lock_guard turn(detail::abandonable_work_turn());
    return work();
  }
  if (stop()) return std::nullopt;
  auto slot = std::make_shared<detail::AbandonableSlot<T>>();
  auto body = [slot, work = std::optional<Work>(std::move(work)), thread_name]() mutable {
    bool abandoned = false;
    {
      std::lock_guard turn(detail::abandonable_work_turn());
      {
        std::lock_guard lock(slot->mutex);
        abandoned = slot->abandoned;
      }
      std::optional<T> result;
      std::exception_ptr error;
      if (!abandoned) {
        detail::work_runs(thread_name != nullptr ? thread_name : "");
        try {
          result.emplace((*work)());
        } catch (...) {
          error = std::current_exception();
        }
        detail::work_runs(nullptr);
      }
      // The inputs go with the work, before the caller hears of its end.
      work.reset();
      {
        std::lock_guard lock(slot->mutex);
        abandoned = slot->abandoned;
        if (!abandoned) {
          slot->result = std::move(result);
          slot->error = error;
        }
        slot->done = true;
      }
      slot->changed.notify_all();
      // Given up: the result is freed here, before the work counts as ended.
    }
    slot.reset();
    if (abandoned) detail::abandoned_work_ended();
  };
  // The thread takes the body once it has started; without a thread the body runs here, to its end.
  auto task = std::make_unique<decltype(body)>(std::move(body));
  std::thread thread;
  try {
    thread = std::thread([raw = task.get(), thread_name] {
      if (thread_name) (void)pthread_setname_np(pthread_self(), thread_name);
      std::unique_ptr<decltype(body)>(raw)->operator()();
    });
    (void)task.release();
  } catch (const std::system_error&) {
    (*task)();
  }
  std::unique_lock lock(slot->mutex);
  while (!slot->changed.wait_for(lock, poll, [&] { return slot->done; })) {
    lock.unlock();
    const bool stopped = stop();
    lock.lock();
    if (stopped && !slot->done) {
      slot->abandoned = true;
      // Counted before the lock goes, so that the work cannot count its end first.
      detail::abandoned_work_started(std::move(thread));
      return std::nullopt;
    }
  }
  lock.unlock();
  // Done: the thread has nothing left to do but end.
  if (thread.joinable()) thread.join();
  if (slot->error) std::rethrow_exception(slot->error);
  return std::move(slot->result);
}

// `work()` on the calling thread when the caller knows it to be short (a cancel then waits for its end,
// which costs little) and no other piece holds the turn; otherwise as run_abandonable. Beside a busy
// process on every core, work handed piece by piece to threads of its own got much less of the processor
// than the same work on one thread: a one-thread chain in 40 pieces took 1.98 to 2.18 times its idle time
// with each piece on a new thread, 1.33 to 1.68 times on its own thread.
template <class T, class Work>
std::optional<T> run_short_or_abandonable(bool short_work, Work work, const std::function<bool()>& stop,
                                          std::chrono::milliseconds poll = std::chrono::milliseconds(20),
                                          const char* thread_name = nullptr) {
  if (short_work && stop) {
    // A piece given up that still runs keeps the turn: waiting for it here could not be given up.
    std::unique_lock turn(detail::abandonable_work_turn(), std::try_to_lock);
    if (turn.owns_lock()) {
      if (stop()) return std::nullopt;
      struct Running {
        explicit Running(const char* name) { detail::work_runs(name != nullptr ? name : ""); }
        ~Running() { detail::work_runs(nullptr); }
      } running(thread_name);
      return work();
    }
  }
  return run_abandonable<T>(std::move(work), stop, poll, thread_name);
}

}  // namespace vx::quorlax
