/*
 * Moves bytes over a connection's socket and keeps the registry of who is connected. Reader
 * refills one buffer from the descriptor and cuts lines or fixed lengths out of it, while send_all
 * loops over partial writes. counted wraps a serve function: the socket is registered first, asks
 * for its place through Admit while it is served, and is removed when serving ends. The registry
 * is touched only under its mutex, and a connection is cut by shutting its socket down, which
 * wakes a thread blocked reading it.
 */
#include "control/net.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace vx::control::net {

std::string error_text(int err) { return std::system_category().message(err); }

bool set_blocking(const Socket& s) {
  int flags = ::fcntl(s.fd(), F_GETFL);
  return flags >= 0 && ::fcntl(s.fd(), F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Splits the milliseconds into seconds and microseconds: 1500 gives 1 and 500000. For SO_RCVTIMEO
// a zero value means no time limit, not an immediate return.
bool set_receive_timeout(const Socket& s, std::chrono::milliseconds timeout) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  return ::setsockopt(s.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool send_all(const Socket& s, std::string_view data) {
  while (!data.empty()) {
    // send may take only part of the data; the rest goes out on the next turn.
    ssize_t n = ::send(s.fd(), data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Overwrites the buffer, so callers come here only once begin_ has reached end_. After false,
// failed_ tells an error or time-out, which is final for this Reader, from a plain end of the
// stream.
bool Reader::fill() {
  if (failed_) return false;
  begin_ = end_ = 0;
  for (;;) {
    if (deadline_) {
      // Rounded up, so that 0.4 ms left still polls for 1 ms instead of looping on a zero wait.
      // With no time left poll is skipped and the read fails.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000))) : 0;
      if (ready < 0 && errno == EINTR) continue;
      // One poll lasts at most 60000 ms, so a zero result before the deadline only means another
      // turn.
      if (ready == 0 && Clock::now() < *deadline_) continue;
      if (ready <= 0) {
        failed_ = true;
        return false;
      }
    }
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

bool Reader::wait_readable(std::chrono::milliseconds timeout) {
  // Bytes already in the buffer count as readable; poll sees only the socket and would miss them.
  if (begin_ < end_) return true;
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

Reader::Status Reader::read_line(std::string& line, std::size_t max) {
  line.clear();
  return line_from(line, max);
}

Reader::Status Reader::read_more_of_line(std::string& line, std::size_t max) { return line_from(line, max); }

// Appends to whatever `line` already holds, which is how read_more_of_line resumes.
Reader::Status Reader::line_from(std::string& line, std::size_t max) {
  for (;;) {
    if (begin_ == end_ && !fill()) {
      if (failed_) return Status::Error;
      return line.empty() ? Status::End : Status::Ok;
    }
    const char* start = buf_ + begin_;
    const void* nl = std::memchr(start, '\n', end_ - begin_);
    std::size_t take =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1 : end_ - begin_;
    // The line feed is not counted against max. With max 10, 8 bytes held and "ab\n" buffered,
    // take is 3 and content is 10, so the line passes and ends up 11 bytes long.
    std::size_t content = line.size() + take - (nl ? 1 : 0);
    // begin_ has not moved, so the bytes that did not fit stay buffered for a later call with a
    // larger max.
    if (content > max) return Status::TooLong;
    line.append(start, take);
    begin_ += take;
    if (nl) return Status::Ok;
  }
}

// On End or Error, `out` keeps the bytes that came before.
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

std::optional<std::uint64_t> Connections::add(int fd) {
  std::lock_guard lock(mutex_);
  if (stopped_) return std::nullopt;
  // open_ holds waiting and admitted connections alike, so the difference is the number waiting.
  if (open_.size() - admitted_ >= waiting_cap_) {
    // The oldest waiting connection is cut: its reader fails at once and its thread removes it.
    for (auto it = open_.begin(); it != open_.end(); ++it)
      if (!it->second.admitted) {
        ::shutdown(it->second.fd, SHUT_RDWR);
        // Frees the place at once; the later remove for this number finds no entry and leaves the
        // counts alone.
        open_.erase(it);
        break;
      }
  }
  const std::uint64_t id = next_++;
  open_.emplace(id, Entry{fd, false});
  return id;
}

bool Connections::admit(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(id);
  if (it == open_.end() || stopped_) return false;
  // A repeated request is granted without being counted twice.
  if (it->second.admitted) return true;
  if (admitted_ >= cap_) {
    if (!idle_make_room_) return false;
    // The map is ordered by number, so the first match is the oldest. The asking connection is not
    // admitted yet and cannot pick itself.
    const auto idle = std::find_if(open_.begin(), open_.end(),
                                   [](const auto& entry) { return entry.second.admitted && !entry.second.running; });
    if (idle == open_.end()) return false;
    // Its reads fail at once and its thread ends; it leaves the count now, so the room is this one's.
    ::shutdown(idle->second.fd, SHUT_RDWR);
    open_.erase(idle);
    --admitted_;
  }
  it->second.admitted = true;
  ++admitted_;
  return true;
}

void Connections::set_running(std::uint64_t id, bool running) {
  std::lock_guard lock(mutex_);
  if (auto it = open_.find(id); it != open_.end()) it->second.running = running;
}

// Does nothing to the counts when add or admit has already erased the entry.
void Connections::remove(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(id);
  if (it != open_.end()) {
    if (it->second.admitted) --admitted_;
    open_.erase(it);
  }
  if (open_.empty()) empty_.notify_all();
}

void Connections::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  // Under the lock: a connection leaves the registry before its descriptor is closed, so no number here
  // can belong to anything else yet.
  for (const auto& [id, entry] : open_) ::shutdown(entry.fd, SHUT_RD);
}

bool Connections::wait_empty(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return empty_.wait_for(lock, timeout, [&] { return open_.empty(); });
}

std::size_t Connections::size() {
  std::lock_guard lock(mutex_);
  return open_.size();
}

std::size_t Connections::admitted() {
  std::lock_guard lock(mutex_);
  return admitted_;
}

jobs::ConnectionHandler counted(std::shared_ptr<Connections> connections,
                                std::function<void(Socket&, const Admit&)> serve) {
  return [connections = std::move(connections), serve = std::move(serve)](Socket socket) {
    auto id = connections->add(socket.fd());
    if (!id) return;  // closed at once
    // Both callbacks refer to the handler's own captured pointer, so the Admit is good only for
    // the duration of serve.
    const Admit admit{[&connections, id = *id] { return connections->admit(id); },
                      [&connections, id = *id](bool on) { connections->set_running(id, on); }};
    serve(socket, admit);
    connections->remove(*id);
  };
}

}  // namespace vx::control::net
