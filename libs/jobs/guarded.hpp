#pragma once
// A value behind a mutex that remembers when a thread failed while holding it.
//
// A body that throws while it holds the lock may have left the value half-written, so the slot is
// marked broken and stays so: later locks fail and every caller drops what it wanted to write.
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace vx::jobs {

template <class T>
class Guarded {
 public:
  class Lock {
   public:
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

    Lock(Lock&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          unwinding_(other.unwinding_) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Lock& operator=(Lock&&) = delete;
    ~Lock() {
      if (owner_ != nullptr && std::uncaught_exceptions() > unwinding_) {
        owner_->broken_.store(true, std::memory_order_release);
      }
    }

   private:
    friend class Guarded;
    explicit Lock(Guarded& owner)
        : owner_(&owner), lock_(owner.mutex_), unwinding_(std::uncaught_exceptions()) {}

    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int unwinding_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // The lock, or nothing when the slot is broken.
  std::optional<Lock> lock() {
    Lock lock(*this);
    if (broken_.load(std::memory_order_acquire)) return std::nullopt;
    return std::optional<Lock>(std::move(lock));
  }

  bool broken() const { return broken_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::atomic<bool> broken_{false};
  T value_{};
};

// Replaces the slot's value; false (and the value dropped) when the slot is broken.
template <class T, class U>
bool store_in(Guarded<T>& slot, U&& value) {
  std::optional<T> old;
  {
    auto lock = slot.lock();
    if (!lock) return false;
    old.emplace(std::exchange(**lock, std::forward<U>(value)));
  }
  return true;  // the old value is released here, outside the lock
}

}  // namespace vx::jobs
