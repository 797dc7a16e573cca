#pragma once
// A small host for the servers: a temporary HOME, the MCP endpoint on a free port, and a pump thread
// that plays the UI thread, draining the call queue through a fake dispatch.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "control/control_server.hpp"
#include "control/mcp_http.hpp"
#include "control/net.hpp"
#include "jobs/listener.hpp"

namespace vx::control::testing {

// Sets an environment variable for the life of a scope.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvScope() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class TempHome {
 public:
  TempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vx-control-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    home_.emplace("HOME", dir_.c_str());
    appdata_.emplace("APPDATA", nullptr);
  }
  ~TempHome() {
    home_.reset();
    appdata_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path config() const { return dir_ / ".config" / "vextrel"; }

 private:
  std::filesystem::path dir_;
  std::optional<EnvScope> home_, appdata_;
};

// The cancel flag of the fake render_image while it runs, for a test to look at.
inline std::atomic<std::atomic<bool>*> running_call_flag{nullptr};

// The fake application: answers a few tools and counts what it ran.
inline ToolResult fake_dispatch(std::string_view tool, const Json& args) {
  if (!args.is_object() && !args.is_null())
    return std::unexpected(std::string("les arguments doivent former un objet JSON"));
  if (args.is_null()) return std::unexpected(std::string("les arguments doivent former un objet JSON"));
  if (tool == "ping") return Json::object({{"pong", true}});
  if (tool == "echo" || tool == "get_feature") return args;
  if (tool == "info") return Json::object({{"document", "Sans titre"}});
  if (tool == "screenshot") return Json::object({{"png_base64", "iVBORw0KGgo="}, {"width", 8}});
  if (tool == "fail") return std::unexpected(std::string("outil en panne"));
  // A long tool: it holds the UI thread until its client cancels it, 20 s at most.
  if (tool == "render_image") {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    running_call_flag = current_call_cancel().get();
    struct Ended {
      ~Ended() { running_call_flag = nullptr; }
    } ended;
    while (!current_call_cancelled() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (current_call_cancelled()) return std::unexpected(std::string("operation annulee"));
    return Json::object({{"ended", "without a cancellation"}});
  }
  return std::unexpected("outil inconnu : " + std::string(tool));
}

class Host {
 public:
  explicit Host(ControlOptions options = {}, bool pump = true) : mcp_port_("VEXTREL_MCP_PORT", "0") {
    auto started = start_control_server([this] { wakes_.fetch_add(1); }, options);
    if (!started) {
      ADD_FAILURE() << started.error();
      return;
    }
    server_ = std::move(*started);
    if (pump) start_pump();
  }
  ~Host() { stop(); }

  void start_pump() {
    pumping_ = true;
    pump_ = std::thread([this] {
      while (pumping_.load()) {
        if (server_->wait_for_calls(std::chrono::milliseconds(10)) || stamp_dirty_.exchange(false))
          server_->drain(stamp_.load(), [this](std::string_view tool, const Json& args) {
            ran_.fetch_add(1);
            return fake_dispatch(tool, args);
          });
      }
    });
  }
  void stop_pump() {
    pumping_ = false;
    if (pump_.joinable()) pump_.join();
  }
  // The UI state changes: the next pass publishes the new stamp.
  void change_state() {
    stamp_.fetch_add(1);
    stamp_dirty_ = true;
  }
  void stop() {
    stop_pump();
    server_.reset();
  }

  ControlServer& server() { return *server_; }
  bool running() const { return server_ != nullptr; }
  std::uint64_t ran() const { return ran_.load(); }
  std::uint64_t wakes() const { return wakes_.load(); }
  std::uint16_t mcp_port() const { return *server_->mcp_endpoint(); }

 private:
  TempHome home_;
  EnvScope mcp_port_;
  std::unique_ptr<ControlServer> server_;
  std::thread pump_;
  std::atomic<bool> pumping_{false};
  std::atomic<std::uint64_t> stamp_{1};
  std::atomic<bool> stamp_dirty_{false};
  std::atomic<std::uint64_t> ran_{0};
  std::atomic<std::uint64_t> wakes_{0};
};

// A raw client: whole writes, reads up to a line feed or a given size, with a time-out so that a test
// that expects silence does not hang.
class Client {
 public:
  explicit Client(std::uint16_t port) {
    auto s = jobs::connect_loopback(port);
    EXPECT_TRUE(s) << (s ? "" : s.error().en);
    if (s) socket_ = std::move(*s);
    net::set_receive_timeout(socket_, std::chrono::seconds(10));
  }
  bool send(std::string_view data) { return net::send_all(socket_, data); }
  // One line without its "\n"; "<closed>" when the stream ended.
  std::string line() {
    std::string out;
    while (true) {
      auto nl = buffered_.find('\n');
      if (nl != std::string::npos) {
        out = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return out;
      }
      if (!fill()) return "<closed>";
    }
  }
  // Exactly n bytes, or what came before the stream ended.
  std::string bytes(std::size_t n) {
    while (buffered_.size() < n && fill()) {
    }
    std::string out = buffered_.substr(0, n);
    buffered_.erase(0, out.size());
    return out;
  }
  // Everything up to and including `end`, or "<closed>".
  std::string until(std::string_view end) {
    while (true) {
      auto at = buffered_.find(end);
      if (at != std::string::npos) {
        std::string out = buffered_.substr(0, at + end.size());
        buffered_.erase(0, at + end.size());
        return out;
      }
      if (!fill()) return "<closed>";
    }
  }
  // True when the peer closed the connection with nothing more to read.
  bool closed() { return buffered_.empty() && !fill(); }
  const net::Socket& socket() const { return socket_; }

 private:
  bool fill() {
    char buf[65536];
    ssize_t n = ::recv(socket_.fd(), buf, sizeof buf, 0);
    if (n <= 0) return false;
    buffered_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  net::Socket socket_;
  std::string buffered_;
};

}  // namespace vx::control::testing
