#pragma once
// The repaint scheduler: the window sleeps until the earliest asked-for moment, or until input. Anyone,
// on any thread, may ask for a repaint; the waiting loop is woken (glfwPostEmptyEvent in the window)
// when the new moment is earlier than the one it sleeps towards. Input gives two frames, since hover
// follows the pointer one frame late.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

namespace vx::pennox {

class RepaintScheduler {
 public:
  using Clock = std::chrono::steady_clock;

  // `wake` interrupts the window's wait; it must be callable from any thread.
  explicit RepaintScheduler(std::function<void()> wake = {}) : wake_(std::move(wake)) {}
  ~RepaintScheduler();
  RepaintScheduler(const RepaintScheduler&) = delete;
  RepaintScheduler& operator=(const RepaintScheduler&) = delete;

  // The window installs its wake-up once it exists.
  void set_wake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
  }

  void request_at(Clock::time_point when);
  void request_after(Clock::duration after) { request_at(Clock::now() + after); }
  void request_now() { request_at(Clock::now()); }
  // The shape of the application's repaint request.
  void request_repaint(std::chrono::milliseconds after) { request_after(after); }
  // The next `frames` frames are drawn whatever the deadlines.
  void request_frames(int frames);
  void after_input() { request_frames(2); }

  // Whether a frame is due at `now`.
  bool due(Clock::time_point now) const;
  // The earliest deadline, none when only input can start the next frame.
  std::optional<Clock::time_point> next_deadline() const;
  // The earliest deadline later than `now`, and the frames still owed whatever the deadlines: what will
  // wake the window once the frame due at `now` is drawn.
  std::optional<Clock::time_point> next_deadline_after(Clock::time_point now) const;
  int frames_owed() const;
  // How long the loop may wait at `now`: zero when a frame is due, none to wait for input only.
  std::optional<Clock::duration> wait_for(Clock::time_point now) const;
  // After a frame drawn at `now`: the deadlines reached go, one of the requested frames is used.
  void frame_drawn(Clock::time_point now);

  // Makes the background jobs' repaint requests (jobs::request_repaint) reach this scheduler.
  void serve_job_requests();

 private:
  mutable std::mutex mutex_;
  std::multiset<Clock::time_point> deadlines_;
  int frames_ = 0;
  std::function<void()> wake_;
  bool serving_jobs_ = false;
};

}  // namespace vx::pennox
