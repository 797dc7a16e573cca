#include "control/net.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vx::control::net {

std::string error_text(int err) { return std::system_category().message(err); }

bool set_blocking(const Socket& s) {
  int flags = ::fcntl(s.fd(), F_GETFL);
  return flags >= 0 && ::fcntl(s.fd(), F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool set_receive_timeout(const Socket& s, std::chrono::milliseconds timeout) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  return ::setsockopt(s.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool send_all(const Socket& s, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(s.fd(), data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Reader::fill() {
  if (failed_) return false;
  begin_ = end_ = 0;
  for (;;) {
    ssize_t n = ::recv(fd_, buf_, sizeof buf_, 0);
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // A time-out (EAGAIN), an error or the end of the stream all end the reading.
    failed_ = n < 0;
    return false;
  }
}

Reader::Status Reader::read_line(std::string& line, std::size_t max) {
  line.clear();
  for (;;) {
    if (begin_ == end_ && !fill()) {
      if (failed_) return Status::Error;
      return line.empty() ? Status::End : Status::Ok;
    }
    const char* start = buf_ + begin_;
    const void* nl = std::memchr(start, '\n', end_ - begin_);
    std::size_t take =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1 : end_ - begin_;
    std::size_t content = line.size() + take - (nl ? 1 : 0);
    if (content > max) return Status::TooLong;
    line.append(start, take);
    begin_ += take;
    if (nl) return Status::Ok;
  }
}

Reader::Status Reader::read_exact(std::string& out, std::size_t n) {
  out.clear();
  out.reserve(n);
  while (out.size() < n) {
    if (begin_ == end_ && !fill()) return failed_ ? Status::Error : Status::End;
    std::size_t take = std::min(n - out.size(), end_ - begin_);
    out.append(buf_ + begin_, take);
    begin_ += take;
  }
  return Status::Ok;
}

bool Connections::add(int fd) {
  std::lock_guard lock(mutex_);
  if (stopped_ || open_.size() >= cap_) return false;
  open_.insert(fd);
  return true;
}

void Connections::remove(int fd) {
  std::lock_guard lock(mutex_);
  open_.erase(fd);
  if (open_.empty()) empty_.notify_all();
}

void Connections::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  // Under the lock: a connection leaves the registry before its descriptor is closed, so no number here
  // can belong to anything else yet.
  for (int fd : open_) ::shutdown(fd, SHUT_RD);
}

bool Connections::wait_empty(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return empty_.wait_for(lock, timeout, [&] { return open_.empty(); });
}

std::size_t Connections::size() {
  std::lock_guard lock(mutex_);
  return open_.size();
}

jobs::ConnectionHandler counted(std::shared_ptr<Connections> connections,
                                std::function<void(Socket&)> serve) {
  return [connections = std::move(connections), serve = std::move(serve)](Socket socket) {
    int fd = socket.fd();
    if (!connections->add(fd)) return;  // closed at once
    serve(socket);
    connections->remove(fd);
  };
}

}  // namespace vx::control::net
