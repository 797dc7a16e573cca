#pragma once
// The caller's cancel callable, and the cheap way inner loops ask it: every stage of the mesher looks
// at it often enough that a cancel ends the run within a small fraction of a second.
#include <cstdint>
#include <functional>

namespace vx::quorlax {

using CancelFn = std::function<bool()>;

inline bool cancelled(const CancelFn& cancel) { return cancel && cancel(); }

// Asks the callable on every `every`-th call (the first one included); once it has said yes, the
// answer stays yes without asking again.
class CancelPoll {
 public:
  explicit CancelPoll(const CancelFn& cancel, std::uint32_t every = 64) : cancel_(cancel), every_(every) {}
  bool operator()() {
    if (seen_) return true;
    if (!cancel_ || count_++ % every_ != 0) return false;
    seen_ = cancel_();
    return seen_;
  }
  // Asks now, whatever the count.
  bool now() {
    if (!seen_ && cancel_) seen_ = cancel_();
    return seen_;
  }
  bool seen() const { return seen_; }

 private:
  const CancelFn& cancel_;
  std::uint32_t every_;
  std::uint32_t count_ = 0;
  bool seen_ = false;
};

}  // namespace vx::quorlax
