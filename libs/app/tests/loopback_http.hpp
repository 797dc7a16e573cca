/*
 * Serves canned HTTP answers on a loopback port from a background thread. The constructor opens
 * the socket and starts the thread; set stores an answer under a path, url builds the address to
 * request, and the thread looks the path up for each request it reads. The answer map is shared
 * under a mutex, the stop flag and the request count are atomics. A path with no stored answer
 * gets a 404.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the tests of the web client: fixed answers by path, one
// connection at a time, stopped with the object. Nothing here reaches beyond the loopback address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vx::app::test {

struct Answer {
  Answer() = default;
  Answer(int status_, std::string body_, std::string head_length_ = "", bool stall_ = false)
      : status(status_), body(std::move(body_)), head_length(std::move(head_length_)), stall(stall_) {}
  int status = 200;
  std::string body;
  std::string head_length;  // Content-Length for HEAD when it should differ from the body's
  bool stall = false;       // send the headers and a first byte, then nothing until stopped
};

class LoopbackHttp {
 public:
  LoopbackHttp() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads it back for url.
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: the flag ends the loops of the thread, the join waits for it, and only then
  // is the socket it polls closed.
  ~LoopbackHttp() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  void set(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int requests() const { return requests_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms limit brings the loop back to the stop flag even when no client connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++requests_;
      answer(client);
      ::close(client);
    }
  }

  void answer(int client) {
    std::string request;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline && !stop_) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::read(client, buf, sizeof buf);
      if (n <= 0) return;
      request.append(buf, static_cast<std::size_t>(n));
    }
    const bool head = request.starts_with("HEAD ");
    // For "GET /a HTTP/1.1" start is 4 and the next space is at 6, so the path is "/a".
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Answer a;
    {
      std::lock_guard lock(mutex_);
      auto it = answers_.find(path);
      a = it != answers_.end() ? it->second : Answer{404, "not found"};
    }
    // A stalled answer announces a million bytes more than its body, so the client goes on
    // waiting: a body of 5 bytes is announced as 1000005.
    const std::string length =
        head && !a.head_length.empty() ? a.head_length : std::to_string(a.stall ? a.body.size() + 1000000 : a.body.size());
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + (a.status == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + length +
                      "\r\nConnection: close\r\n\r\n";
    if (!head) out += a.stall ? a.body.substr(0, 1) : a.body;
    send_all(client, out);
    while (a.stall && !head && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  static void send_all(int client, std::string_view data) {
    while (!data.empty()) {
      // send may take only part of the data, so the loop goes on with the rest; MSG_NOSIGNAL turns
      // a closed peer into an error return instead of a SIGPIPE.
      const ssize_t n = ::send(client, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::thread thread_;
};

}  // namespace vx::app::test
