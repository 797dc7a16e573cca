#pragma once
// Unbounded multi-producer channels between job threads and their owner.
//
// Sending never blocks and fails only once the receiving end is gone: the message comes back to the
// sender, which drops it. The receiver takes messages in the order they were sent; it sees the
// disconnection only after every queued message has been taken.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vx::jobs {

enum class RecvError { Empty, Disconnected };

namespace detail {

template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t senders = 1;
  bool receiver_alive = true;
};

}  // namespace detail

template <class T>
struct Channel;
template <class T>
Channel<T> make_channel();

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { add_sender(); }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      Sender copy(other);
      std::swap(state_, copy.state_);
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { release(); }

  // Queues the message; when the receiver is gone it comes back as the error.
  std::expected<void, T> send(T message) const {
    if (!state_) return std::unexpected(std::move(message));
    {
      std::unique_lock lock(state_->mutex);
      if (state_->receiver_alive) {
        state_->queue.push_back(std::move(message));
        lock.unlock();  // the woken receiver finds the lock free; our share of the state keeps it alive
        state_->ready.notify_one();
        return {};
      }
    }
    return std::unexpected(std::move(message));
  }

  // True once the receiving end has been dropped.
  bool disconnected() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_alive;
  }

 private:
  template <class U>
  friend Channel<U> make_channel();
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  void add_sender() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void release() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();  // before our share of the state goes
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { release(); }

  // The oldest message, or Empty while a sender lives, or Disconnected.
  std::expected<T, RecvError> try_recv() {
    std::unique_lock lock(state_->mutex);
    return take(lock);
  }

  // Every message queued, appended to `out` oldest first, under one look at the queue; none while it is
  // empty. For a receiver polled every frame that would otherwise take its messages one lock at a time.
  void try_recv_all(std::vector<T>& out) {
    std::lock_guard lock(state_->mutex);
    out.reserve(out.size() + state_->queue.size());
    for (T& message : state_->queue) out.push_back(std::move(message));
    state_->queue.clear();
  }

  // Waits for a message; Disconnected once every sender is gone and the queue is empty.
  std::expected<T, RecvError> recv() {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    return take(lock);
  }

  // Waits at most `timeout`; Empty when nothing came in time.
  template <class Rep, class Period>
  std::expected<T, RecvError> recv_for(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_for(lock, timeout,
                           [&] { return !state_->queue.empty() || state_->senders == 0; });
    return take(lock);
  }

 private:
  template <class U>
  friend Channel<U> make_channel();
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  std::expected<T, RecvError> take(std::unique_lock<std::mutex>&) {
    if (!state_->queue.empty()) {
      T message = std::move(state_->queue.front());
      state_->queue.pop_front();
      return message;
    }
    return std::unexpected(state_->senders == 0 ? RecvError::Disconnected : RecvError::Empty);
  }

  // Queued messages are destroyed outside the lock: they may hold anything, even other channels.
  void release() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
    }
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// Both ends of one new channel.
template <class T>
struct Channel {
  Sender<T> sender;
  Receiver<T> receiver;
};

template <class T>
Channel<T> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return Channel<T>{Sender<T>(state), Receiver<T>(state)};
}

}  // namespace vx::jobs
