/*
 * Starts detached threads, runs their closures behind one catch, and keeps the counts that let the
 * process wait for them before it exits. start_thread counts a thread in and passes it the body;
 * run_body names the thread, runs and destroys the closure, and counts it out last. LiveWork
 * tokens feed the same counters for jobs given to uncounted service threads. The counters change
 * only under live_mutex, and both waits sleep on live_changed.
 */
#include "jobs/thread.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "jobs/fatal.hpp"

namespace vx::jobs {
namespace {

thread_local std::string thread_name;

// Never destroyed: a detached thread's last act is to count itself out here, which may come after the
// main thread has returned and the program's static objects are being destroyed.
std::mutex& live_mutex() {
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}
std::condition_variable& live_changed() {
  static std::condition_variable* const changed = new std::condition_variable;
  return *changed;
}
std::size_t live_threads = 0;
// Never above live_threads, as long as work is counted out with the same flag it was counted in
// with.
std::size_t leavable_threads = 0;  // of those, the work that the process's end may leave running

std::atomic<std::size_t> failing_starts{0};

std::mutex repaint_mutex;
std::shared_ptr<const std::function<void()>> repaint_callback;

void add_live(bool may_be_left = false) {
  std::lock_guard lock(live_mutex());
  ++live_threads;
  if (may_be_left) ++leavable_threads;
}

void remove_live(bool may_be_left = false) {
  std::lock_guard lock(live_mutex());
  --live_threads;
  if (may_be_left) --leavable_threads;
  // One test serves both waits: no live work at all means 0 == 0, and with 3 live and 2 leavable
  // the end of the third gives 2 == 2.
  if (live_threads == leavable_threads) live_changed().notify_all();
}

// Without a crash hook the failure is told on the error stream and only this thread ends.
void thread_failed(std::string_view what) {
  if (crash_hook_installed()) fatal_error(what);
  std::string name = thread_name.empty() ? std::string("<unnamed>") : thread_name;
  // A string_view need not end in a zero byte, so its length is passed along.
  std::fprintf(stderr, "thread '%s' failed: %.*s\n", name.c_str(), static_cast<int>(what.size()),
               what.data());
  std::fflush(stderr);
}

void run_body(std::string name, std::unique_ptr<detail::ThreadBody> body, bool counted) {
  thread_name = std::move(name);
  prepare_signal_stack();
  if (!thread_name.empty()) {
    // The system rejects a longer name outright instead of shortening it, hence the cut.
    pthread_setname_np(pthread_self(), os_thread_name(thread_name).c_str());
  }
  try {
    body->run();
    body.reset();
  } catch (const std::exception& e) {
    body.reset();
    thread_failed(e.what());
  } catch (...) {
    body.reset();
    thread_failed("unknown exception");
  }
  // Comes after the body is destroyed, so whoever sees the count reach zero knows the closure's
  // captures are already released.
  if (counted) remove_live();
}

bool take_failing_start() {
  std::size_t n = failing_starts.load();
  while (n > 0) {
    // A failed exchange reloads n, so starts racing here each take a separate unit and the count
    // cannot wrap below zero.
    if (failing_starts.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

}  // namespace

std::string os_thread_name(std::string_view name) {
  if (name.size() <= kThreadNameLimit) return std::string(name);
  // name[end] is the first byte dropped. With 14 ASCII letters and a two-byte character, byte 15
  // is a continuation byte, so end steps back to 14 and the whole character goes.
  std::size_t end = kThreadNameLimit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end));
}

// The view points into the calling thread's own string and must not outlive that thread.
std::string_view current_thread_name() { return thread_name; }

i18n::TextPair spawn_failed_text() { return {"impossible de lancer le fil", "failed to spawn thread"}; }

bool detail::start_thread(std::string name, std::unique_ptr<ThreadBody>& body, bool counted) {
  if (take_failing_start()) return false;
  // Counted by the starter, not the new thread; otherwise a wait right after the start could still
  // see zero.
  if (counted) add_live();
  // The new thread owns the body from its first instruction; until the start is known to have
  // succeeded the caller keeps its pointer too, so a failed start hands the body back.
  ThreadBody* raw = body.get();
  try {
    std::thread thread([name = std::move(name), raw, counted]() mutable {
      run_body(std::move(name), std::unique_ptr<ThreadBody>(raw), counted);
    });
    (void)body.release();
    // Destroying a std::thread that is neither joined nor detached would terminate the program.
    thread.detach();
    return true;
  } catch (const std::system_error&) {
    if (counted) remove_live();
    return false;
  }
}

LiveWork::LiveWork() : counted_(true) { add_live(); }

LiveWork::LiveWork(AtExit at_exit) : counted_(true), may_be_left_(at_exit == AtExit::MayBeLeft) {
  add_live(may_be_left_);
}

LiveWork& LiveWork::operator=(LiveWork&& other) noexcept {
  if (this != &other) {
    // The job held until now is dropped and counted out first. The one taken over keeps its place
    // in the count, and the emptied source will count nothing out when destroyed.
    if (counted_) remove_live(may_be_left_);
    counted_ = std::exchange(other.counted_, false);
    may_be_left_ = std::exchange(other.may_be_left_, false);
  }
  return *this;
}

LiveWork::~LiveWork() {
  if (counted_) remove_live(may_be_left_);
}

std::size_t live_thread_count() {
  std::lock_guard lock(live_mutex());
  return live_threads;
}

bool wait_for_threads(std::chrono::milliseconds timeout) {
  std::unique_lock lock(live_mutex());
  return live_changed().wait_for(lock, timeout, [] { return live_threads == 0; });
}

bool wait_for_threads(std::chrono::milliseconds timeout, std::chrono::milliseconds leave_after) {
  std::unique_lock lock(live_mutex());
  // With a timeout of 30 s and leave_after of 50 ms, everything gets 50 ms to end, then the work
  // that must end gets the remaining 29.95 s.
  if (live_changed().wait_for(lock, std::min(timeout, leave_after), [] { return live_threads == 0; })) return true;
  if (leave_after >= timeout) return false;
  (void)live_changed().wait_for(lock, timeout - leave_after, [] { return live_threads == leavable_threads; });
  // The second wait can stop with leavable work still running, so the answer depends on the full
  // count.
  return live_threads == 0;
}

void set_repaint_callback(std::function<void()> repaint) {
  // An empty function becomes a null pointer, which uninstalls the callback.
  auto shared = repaint ? std::make_shared<const std::function<void()>>(std::move(repaint)) : nullptr;
  std::lock_guard lock(repaint_mutex);
  repaint_callback = std::move(shared);
}

void request_repaint() {
  std::shared_ptr<const std::function<void()>> repaint;
  {
    std::lock_guard lock(repaint_mutex);
    // The copy keeps the callback alive while it runs outside the lock, so it may itself call
    // either repaint function without deadlock. A call under way can outlast its replacement.
    repaint = repaint_callback;
  }
  if (repaint) (*repaint)();
}

// Replaces any number left from before; it does not add to it.
void testing::fail_next_thread_starts(std::size_t count) { failing_starts.store(count); }

}  // namespace vx::jobs
