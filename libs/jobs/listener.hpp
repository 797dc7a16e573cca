#pragma once
// Loopback TCP listeners of the control server: the listening socket, the accept loop and one thread
// per accepted connection.
//
// The loop wakes at least every 50 ms to read its stop flag, so a stopped listener closes its socket
// and frees its port within about 50 ms. A connection whose thread cannot start is closed and the
// loop goes on; the program never ends over one client.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>

#include "pennox/i18n/text.hpp"

namespace vx::jobs {

// An owned socket descriptor, closed with its owner.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(); }

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void close();

 private:
  int fd_ = -1;
};

// A non-blocking socket listening on 127.0.0.1 (`port` 0 picks a free one).
std::expected<Socket, i18n::TextPair> listen_loopback(std::uint16_t port);
// The port a socket is bound to.
std::expected<std::uint16_t, i18n::TextPair> local_port(const Socket& socket);
// A blocking connection to 127.0.0.1:`port`.
std::expected<Socket, i18n::TextPair> connect_loopback(std::uint16_t port);

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// Serves one connection on its own thread. Each connection gets its own copy, so what it captures
// (the sending end of the tool-call queue, the server's shared state, a token) is that connection's
// own reference and outlives the listener.
using ConnectionHandler = std::function<void(Socket)>;

// Pause after an accept error, and the longest wait between two looks at the stop flag.
inline constexpr std::chrono::milliseconds kAcceptPause{50};

// The loop itself, on the calling thread, until `stop` is set.
void accept_loop(const Socket& listening, const std::atomic<bool>& stop, const ConnectionHandler& serve);

// A running accept loop; dropping the handle asks it to stop.
class Listener {
 public:
  Listener(Listener&&) noexcept = default;
  Listener& operator=(Listener&&) noexcept;
  ~Listener() { request_stop(); }

  void request_stop() const {
    if (stop_) stop_->store(true);
  }
  // Waits until the loop has closed its socket; false when `timeout` passed first.
  bool wait_stopped(std::chrono::milliseconds timeout) const;
  const StopFlag& stop_flag() const { return stop_; }

  struct Done;

 private:
  friend std::expected<Listener, i18n::TextPair> start_accept_loop(std::string_view, Socket, StopFlag,
                                                                   ConnectionHandler);
  Listener(StopFlag stop, std::shared_ptr<Done> done) : stop_(std::move(stop)), done_(std::move(done)) {}

  StopFlag stop_;
  std::shared_ptr<Done> done_;
};

// Starts the loop on a thread named `thread_name` (empty: unnamed); it owns the listening socket and
// closes it when `stop` is set. A thread that cannot start is an error for the caller.
std::expected<Listener, i18n::TextPair> start_accept_loop(std::string_view thread_name, Socket listening,
                                                          StopFlag stop, ConnectionHandler serve);

}  // namespace vx::jobs
