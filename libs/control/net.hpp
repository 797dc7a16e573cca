#pragma once
// What the control connections need beyond the accept loops of libs/jobs: buffered line reading with a
// length cap and an optional deadline, whole writes that never raise SIGPIPE, time-outs, and the
// registry of open connections that caps their number, keeps clients that have not shown the token
// apart, and cuts them on stop.
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

using Clock = std::chrono::steady_clock;

// Reads through one buffer of 8192 bytes.
class Reader {
 public:
  explicit Reader(const Socket& s) : fd_(s.fd()) {}
  enum class Status { Ok, End, Error, TooLong };
  // Up to and including "\n", or up to the end of the stream (Ok with a line that lacks "\n"); End when
  // nothing was left. TooLong when more than `max` bytes come before a line feed: `line` then holds
  // what came before, and read_more_of_line goes on from there.
  Status read_line(std::string& line, std::size_t max);
  Status read_more_of_line(std::string& line, std::size_t max);
  // Exactly `n` bytes; End when the stream ends first.
  Status read_exact(std::string& out, std::size_t n);
  // Past this moment every read fails (Error), however slowly the bytes trickle in; none: only the
  // socket's own receive time-out.
  void set_deadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
  // True once a byte is there to read (or the stream has ended); false when none came within the time.
  bool wait_readable(std::chrono::milliseconds timeout);

 private:
  bool fill();
  Status line_from(std::string& line, std::size_t max);
  int fd_;
  std::optional<Clock::time_point> deadline_;
  char buf_[8192];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

// The open connections of one listener, and cut on stop so that no thread stays blocked reading an idle
// client. A connection starts waiting: its client has not shown the token yet. Waiting ones have a cap
// of their own, and the oldest makes room for a new one, so that clients that never send a request
// cannot keep out one that does; a connection admitted once its client has shown the token counts
// against the cap of admitted ones.
class Connections {
 public:
  // With `idle_make_room`, an admitted connection that runs nothing gives its place to a new one.
  explicit Connections(std::size_t cap, std::size_t waiting_cap = 0, bool idle_make_room = false)
      : cap_(cap), waiting_cap_(waiting_cap ? waiting_cap : cap), idle_make_room_(idle_make_room) {}
  // A waiting connection's number in the registry; none after stop.
  std::optional<std::uint64_t> add(int fd);
  // False when the admitted connections are at their cap, or this one was cut meanwhile. With
  // `idle_make_room`, at the cap the oldest admitted connection that runs nothing (idle between requests,
  // or slow in sending one) is cut to make room, so a slot stays for a new client; false only when each
  // is running a call.
  bool admit(std::uint64_t id);
  // While set, the connection is running a call (or serving an event stream) and is never cut for room.
  void set_running(std::uint64_t id, bool running);
  void remove(std::uint64_t id);
  // Ends the reading side of every open connection (answers being written still go out) and refuses
  // new ones.
  void stop();
  // Waits until every connection has been removed, or the time has passed.
  bool wait_empty(std::chrono::milliseconds timeout);
  std::size_t size();
  std::size_t admitted();

 private:
  struct Entry {
    int fd;
    bool admitted;
    bool running = false;
  };
  std::mutex mutex_;
  std::condition_variable empty_;
  std::map<std::uint64_t, Entry> open_;  // by number: the oldest first
  std::uint64_t next_ = 1;
  std::size_t admitted_ = 0;
  std::size_t cap_;
  std::size_t waiting_cap_;
  bool idle_make_room_ = false;
  bool stopped_ = false;
};

// What a served connection calls once its client has shown the token (false when it must close), and
// what it tells while it runs a call.
struct Admit {
  std::function<bool()> ask;
  std::function<void(bool)> running_call;
  explicit operator bool() const { return static_cast<bool>(ask); }
  bool operator()() const { return ask(); }
  void running(bool on) const {
    if (running_call) running_call(on);
  }
};

// Marks the connection running for the life of the scope.
class RunningCall {
 public:
  explicit RunningCall(const Admit& admit) : admit_(admit) { admit_.running(true); }
  ~RunningCall() { admit_.running(false); }
  RunningCall(const RunningCall&) = delete;
  RunningCall& operator=(const RunningCall&) = delete;

 private:
  const Admit& admit_;
};

// The handler for the accept loop: a connection after stop is closed at once; the others are served
// and leave the registry before their socket closes.
jobs::ConnectionHandler counted(std::shared_ptr<Connections> connections,
                                std::function<void(Socket&, const Admit&)> serve);

}  // namespace vx::control::net
