#pragma once
// What the control connections need beyond the accept loops of libs/jobs: buffered line reading with a
// length cap, whole writes that never raise SIGPIPE, time-outs, and the registry of open connections
// that caps their number and cuts them on stop.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "jobs/listener.hpp"

namespace vx::control::net {

using jobs::Socket;

std::string error_text(int err);

bool set_blocking(const Socket& s);
bool set_receive_timeout(const Socket& s, std::chrono::milliseconds timeout);
// Writes everything; false on any failure (a closed peer included).
bool send_all(const Socket& s, std::string_view data);

// Reads through one buffer of 8192 bytes.
class Reader {
 public:
  explicit Reader(const Socket& s) : fd_(s.fd()) {}
  enum class Status { Ok, End, Error, TooLong };
  // Up to and including "\n", or up to the end of the stream (Ok with a line that lacks "\n"); End when
  // nothing was left. TooLong when more than `max` bytes come before a line feed.
  Status read_line(std::string& line, std::size_t max);
  // Exactly `n` bytes; End when the stream ends first.
  Status read_exact(std::string& out, std::size_t n);

 private:
  bool fill();
  int fd_;
  char buf_[8192];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

// The open connections of one listener: counted against a cap, and cut on stop so that no thread stays
// blocked reading an idle client.
class Connections {
 public:
  explicit Connections(std::size_t cap) : cap_(cap) {}
  bool add(int fd);
  void remove(int fd);
  // Ends the reading side of every open connection (answers being written still go out) and refuses
  // new ones.
  void stop();
  // Waits until every connection has been removed, or the time has passed.
  bool wait_empty(std::chrono::milliseconds timeout);
  std::size_t size();

 private:
  std::mutex mutex_;
  std::condition_variable empty_;
  std::set<int> open_;
  std::size_t cap_;
  bool stopped_ = false;
};

// The handler for the accept loop: a connection beyond the cap, or after stop, is closed at once; the
// others are served and leave the registry before their socket closes.
jobs::ConnectionHandler counted(std::shared_ptr<Connections> connections, std::function<void(Socket&)> serve);

}  // namespace vx::control::net
