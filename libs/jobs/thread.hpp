#pragma once
// Starting background threads.
//
// Every thread runs its closure inside one top-level catch. An exception that escapes is a broken
// invariant: with the crash hook installed it ends the program through it; without one only that
// thread ends, its closure is released, and its channels close without a message.
//
// Threads are detached. A process-wide count of live threads lets the command-line program and the
// tests wait until none is left inside the kernel before they exit. A service thread that waits for
// requests between jobs is not counted while it waits: each request it is handed carries a `LiveWork`
// that counts until the job is done.
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "pennox/i18n/text.hpp"

namespace vx::jobs {

// The longest thread name the system keeps, in bytes.
inline constexpr std::size_t kThreadNameLimit = 15;

// The name cut to the system's limit, never inside a UTF-8 sequence.
std::string os_thread_name(std::string_view name);

// The full name given at start ("" for unnamed threads and the main thread), for the crash hook.
std::string_view current_thread_name();

// "impossible de lancer le fil" / "failed to spawn thread".
i18n::TextPair spawn_failed_text();

namespace detail {

struct ThreadBody {
  virtual ~ThreadBody() = default;
  virtual void run() = 0;
};

template <class F>
struct ThreadBodyOf final : ThreadBody {
  explicit ThreadBodyOf(F f) : closure(std::move(f)) {}
  void run() override { closure(); }
  F closure;
};

// Starts a thread that owns `body`; on failure `body` is left with the caller. `counted`: the thread is
// among the live ones from start to end.
bool start_thread(std::string name, std::unique_ptr<ThreadBody>& body, bool counted = true);

}  // namespace detail

// A thread that could not be started: the closure comes back whole, so the starter can restore what
// it had moved into it, and the text says why.
template <class F>
struct SpawnFailure {
  F closure;
  i18n::TextPair text;
};

// Starts a detached thread running `closure` (named when `name` is not empty).
template <class F>
std::expected<void, SpawnFailure<F>> spawn_thread(std::string_view name, F closure) {
  std::unique_ptr<detail::ThreadBody> body = std::make_unique<detail::ThreadBodyOf<F>>(std::move(closure));
  if (detail::start_thread(std::string(name), body)) return {};
  auto* own = static_cast<detail::ThreadBodyOf<F>*>(body.get());
  return std::unexpected(SpawnFailure<F>{std::move(own->closure), spawn_failed_text()});
}

// Starts a detached thread that is not counted among the live ones itself: the `LiveWork` of the
// requests it is handed is.
template <class F>
std::expected<void, SpawnFailure<F>> spawn_service_thread(std::string_view name, F closure) {
  std::unique_ptr<detail::ThreadBody> body = std::make_unique<detail::ThreadBodyOf<F>>(std::move(closure));
  if (detail::start_thread(std::string(name), body, false)) return {};
  auto* own = static_cast<detail::ThreadBodyOf<F>*>(body.get());
  return std::unexpected(SpawnFailure<F>{std::move(own->closure), spawn_failed_text()});
}

// What the process's end does with a job still running: waits for it (it may be writing a file), or,
// past a short wait, leaves it to end with the process (work that only computes in memory, which a
// kernel call that hears no stop can keep busy for minutes).
enum class AtExit : unsigned char { Wait, MayBeLeft };

// One job handed to a service thread, counted among the live threads from its making until it is
// dropped (moved-from tokens count nothing).
class LiveWork {
 public:
  LiveWork();
  explicit LiveWork(AtExit at_exit);
  LiveWork(LiveWork&& other) noexcept
      : counted_(std::exchange(other.counted_, false)), may_be_left_(std::exchange(other.may_be_left_, false)) {}
  LiveWork& operator=(LiveWork&& other) noexcept;
  LiveWork(const LiveWork&) = delete;
  LiveWork& operator=(const LiveWork&) = delete;
  ~LiveWork();

 private:
  bool counted_ = false;
  bool may_be_left_ = false;
};

// Threads started through spawn_thread, and jobs handed to service threads, that have not ended yet.
std::size_t live_thread_count();
// Waits until no such thread is left; false when `timeout` passed first.
bool wait_for_threads(std::chrono::milliseconds timeout);
// The same, but work that may be left (AtExit::MayBeLeft) is waited for `leave_after` at most: false as
// soon as nothing else runs past that.
bool wait_for_threads(std::chrono::milliseconds timeout, std::chrono::milliseconds leave_after);

// The repaint request of the window, installed by whoever owns one; thread-safe. Without one,
// request_repaint does nothing and results are picked up at the next poll.
void set_repaint_callback(std::function<void()> repaint);
void request_repaint();

namespace testing {
// Makes the next `count` thread starts fail, as when the system is out of threads.
void fail_next_thread_starts(std::size_t count);
}  // namespace testing

}  // namespace vx::jobs
