/*
 * Keeps sorted deadlines and a count of owed frames under one mutex, and derives from them whether
 * to draw or how long to sleep. After drawing, frame_drawn must be called, or due stays true.
 */
#include "pennox/core/repaint.hpp"

#include "jobs/thread.hpp"

#include <algorithm>

namespace vx::pennox {

void RepaintScheduler::request_at(Clock::time_point when) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    // Compared before inserting: with 3 s pending, 5 s stays quiet and 1 s wakes. Owed frames
    // already make the wait zero.
    if (frames_ == 0 && (deadlines_.empty() || when < *deadlines_.begin())) wake = wake_;
    deadlines_.insert(when);
  }
  // Called with the lock released, as a wake that re-enters the scheduler would deadlock.
  if (wake) wake();
}

void RepaintScheduler::request_frames(int frames) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (frames_ == 0) wake = wake_;
    // The larger, not the sum: two requests for 2 leave 2 owed.
    frames_ = std::max(frames_, frames);
  }
  if (wake) wake();
}

bool RepaintScheduler::due(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  return frames_ > 0 || (!deadlines_.empty() && *deadlines_.begin() <= now);
}

std::optional<RepaintScheduler::Clock::time_point> RepaintScheduler::next_deadline() const {
  std::lock_guard lock(mutex_);
  if (deadlines_.empty()) return std::nullopt;
  return *deadlines_.begin();
}

std::optional<RepaintScheduler::Clock::time_point> RepaintScheduler::next_deadline_after(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  const auto later = deadlines_.upper_bound(now);
  if (later == deadlines_.end()) return std::nullopt;
  return *later;
}

int RepaintScheduler::frames_owed() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::optional<RepaintScheduler::Clock::duration> RepaintScheduler::wait_for(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  if (frames_ > 0) return Clock::duration::zero();
  if (deadlines_.empty()) return std::nullopt;
  const auto first = *deadlines_.begin();
  return first <= now ? Clock::duration::zero() : first - now;
}

void RepaintScheduler::frame_drawn(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Deadlines equal to now go too, matching the <= in due.
  deadlines_.erase(deadlines_.begin(), deadlines_.upper_bound(now));
  if (frames_ > 0) --frames_;
}

void RepaintScheduler::serve_job_requests() {
  jobs::set_repaint_callback([this] { request_now(); });
  serving_jobs_ = true;
}

RepaintScheduler::~RepaintScheduler() {
  // Leaves the global callback alone unless this scheduler set it.
  if (serving_jobs_) jobs::set_repaint_callback({});
}

}  // namespace vx::pennox
