/*
 * Opens loopback sockets and runs the accept loop that gives each client a thread of its own.
 * listen_loopback makes the socket, start_accept_loop moves it into a new thread, and accept_loop
 * polls it there until the shared stop flag is set. The returned Listener shares two things with
 * that thread: the flag, to ask for the end, and a Done record, to learn that the socket has been
 * closed.
 */
#include "jobs/listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <system_error>
#include <mutex>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "jobs/thread.hpp"

namespace vx::jobs {

// Held by both the Listener and the loop's thread, so the thread can still report its end after
// the handle has gone. `mutex` guards `done`.
struct Listener::Done {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
};

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Takes `error` by value: callers read errno in the argument list, before the failing Socket's
// destructor calls close and may change it.
i18n::TextPair socket_error(std::string_view fr, std::string_view en, std::uint16_t port, int error) {
  std::string reason = std::error_code(error, std::generic_category()).message();
  return {fmt::format("{} 127.0.0.1:{} : {}", fr, port, reason),
          fmt::format("{} 127.0.0.1:{}: {}", en, port, reason)};
}

// Requests and answers are small and each waits for the other: without this, a reply written in two
// pieces can sit behind the peer's delayed acknowledgement.
void no_delay(const Socket& socket) {
  int on = 1;
  ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

// Closes the descriptor held so far, then takes the other's and leaves -1 there, so one object
// owns each descriptor. The self check keeps a self-move from closing the socket.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

// Setting -1 makes a second call, or the destructor after it, do nothing; otherwise it could close
// a descriptor number the system had since given to someone else.
void Socket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::expected<Socket, i18n::TextPair> listen_loopback(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid()) {
    return std::unexpected(socket_error("impossible d'ecouter sur", "cannot listen on", port, errno));
  }
  // Lets a restarted listener bind its port while connections of the previous one still linger in
  // TIME_WAIT.
  int on = 1;
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = loopback(port);
  if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.fd(), SOMAXCONN) != 0) {
    return std::unexpected(socket_error("impossible d'ecouter sur", "cannot listen on", port, errno));
  }
  return socket;
}

// Useful after listening on port 0, when the system picks the number. The error text shows port 0,
// as the real one is not known.
std::expected<std::uint16_t, i18n::TextPair> local_port(const Socket& socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return std::unexpected(socket_error("adresse inconnue pour", "unknown address for", 0, errno));
  }
  return ntohs(address.sin_port);
}

std::expected<Socket, i18n::TextPair> connect_loopback(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address = loopback(port);
  // Starting at -1 sends a failed socket() to the same error return as a failed connect, with
  // errno still holding the reason.
  int result = -1;
  if (socket.valid()) {
    do {
      result = ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
  }
  if (result != 0) {
    return std::unexpected(socket_error("connexion impossible a", "cannot connect to", port, errno));
  }
  no_delay(socket);
  return socket;
}

void accept_loop(const Socket& listening, const std::atomic<bool>& stop, const ConnectionHandler& serve) {
  while (!stop.load()) {
    // Waiting in poll instead of sleeping notices a client at once and still looks at the flag
    // every 50 ms.
    pollfd waiting{listening.fd(), POLLIN, 0};
    int ready = ::poll(&waiting, 1, static_cast<int>(kAcceptPause.count()));
    if (ready == 0) continue;
    // A failing poll returns at once, so the pause keeps the loop from spinning.
    if (ready < 0) {
      std::this_thread::sleep_for(kAcceptPause);
      continue;
    }
    // The listening socket is non-blocking: if the client has gone since poll, this returns EAGAIN
    // instead of hanging where the stop flag is not read. The accepted socket itself is blocking.
    Socket connection(::accept4(listening.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) std::this_thread::sleep_for(kAcceptPause);
      continue;
    }
    no_delay(connection);
    // On failure the closure comes back and the connection closes with it.
    (void)spawn_thread("", [serve, connection = std::move(connection)]() mutable {
      serve(std::move(connection));
    });
  }
}

// Stops the loop this handle ran before taking over the other. The moved-from handle keeps a null
// flag, so its destructor stops nothing.
Listener& Listener::operator=(Listener&& other) noexcept {
  if (this != &other) {
    request_stop();
    stop_ = std::move(other.stop_);
    done_ = std::move(other.done_);
  }
  return *this;
}

bool Listener::wait_stopped(std::chrono::milliseconds timeout) const {
  // A moved-from handle has no loop to wait for. The predicate below also covers a loop that ended
  // before the wait began.
  if (!done_) return true;
  std::unique_lock lock(done_->mutex);
  return done_->changed.wait_for(lock, timeout, [&] { return done_->done; });
}

std::expected<Listener, i18n::TextPair> start_accept_loop(std::string_view thread_name, Socket listening,
                                                          StopFlag stop, ConnectionHandler serve) {
  if (!stop) stop = std::make_shared<std::atomic<bool>>(false);
  auto done = std::make_shared<Listener::Done>();
  auto started = spawn_thread(
      thread_name, [listening = std::move(listening), stop, serve = std::move(serve), done]() mutable {
        accept_loop(listening, *stop, serve);
        // The handler and the socket go before `done` is set, so a caller woken by wait_stopped
        // finds the loop's captures released and its socket closed. Connection threads hold their
        // own handler copies and may still be running.
        serve = nullptr;
        listening.close();
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->changed.notify_all();
      });
  if (!started) return std::unexpected(std::move(started.error().text));
  return Listener(std::move(stop), std::move(done));
}

}  // namespace vx::jobs
