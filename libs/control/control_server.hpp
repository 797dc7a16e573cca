#pragma once
// The local control server: a token-checked line protocol on 127.0.0.1 ({token, tool, args} in,
// {ok, result} or {ok, error} out), the MCP endpoint over HTTP beside it, and control.json that tells
// clients where both are. Every call is queued for the UI thread, which drains the queue before each
// frame (a headless pump calls the same drain). A call that starts long work may be parked: its reply
// waits across frames in the server's table and a later drain sends it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "control/net.hpp"
#include "control/tool_call.hpp"

namespace vx::control {

// What the server threads share with the UI side.
struct ControlShared {
  std::atomic<std::uint64_t> state_stamp{0};  // the UI state of the last drain
  jobs::StopFlag stop = std::make_shared<std::atomic<bool>>(false);
  mutable std::atomic<std::uint64_t> requests{0};  // TCP requests accepted and MCP tool calls
  ToolCallSender calls;
  UiWaker wake;
  std::string token;

  ControlShared(ToolCallSender c, UiWaker w, std::string t)
      : calls(std::move(c)), wake(std::move(w)), token(std::move(t)) {}
  // Queues one call and waits for its answer; nothing when the queue is closed. `cancel` goes with the call.
  std::optional<ToolResult> call(std::string_view tool, Json args, std::shared_ptr<DirectAnswer> direct = nullptr,
                                 jobs::CancelFlag cancel = nullptr) const {
    return queue_call(calls, wake, tool, std::move(args), std::move(direct), std::move(cancel));
  }
};

struct ControlOptions {
  // The user's choice to let MCP clients in over HTTP without the bearer token.
  bool mcp_http_open = false;
};

struct McpHttpEndpoint;

class ControlServer {
 public:
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;
  // Stops the server: the threads end, control.json goes unless another window owns it, calls still
  // queued are answered "pilotage arrete".
  ~ControlServer();

  std::uint16_t port() const { return port_; }
  const std::filesystem::path& connection_file() const { return connection_file_; }
  // The MCP endpoint's port, or the text of why it did not start.
  const std::expected<std::uint16_t, std::string>& mcp_endpoint() const { return mcp_state_; }
  std::uint64_t requests() const { return shared_->requests.load(); }
  std::uint64_t state_stamp() const { return shared_->state_stamp.load(); }

  // Publishes the UI state stamp, then runs every call queued at this moment in arrival order and
  // answers each. Returns the number of calls run. UI thread only.
  // A call the dispatch parks is answered by a later drain, once its work has ended.
  std::size_t drain(std::uint64_t stamp, const ToolDispatch& dispatch);
  // Calls parked and not answered yet: the window keeps drawing frames while there are any.
  std::size_t parked() const { return parked_.size(); }
  // Blocks until a call is queued or the time has passed (a headless pump's wait).
  bool wait_for_calls(std::chrono::milliseconds timeout);
  // At exit: closes the queue, so later calls learn that the UI is gone.
  void close_calls();

 private:
  friend std::expected<std::unique_ptr<ControlServer>, std::string> start_control_server(UiWaker,
                                                                                         ControlOptions);
  ControlServer() = default;

  std::shared_ptr<ControlShared> shared_;
  std::optional<ToolCallReceiver> receiver_;
  std::filesystem::path connection_file_;
  std::expected<std::uint16_t, std::string> mcp_state_{std::unexpected(std::string())};
  std::uint16_t port_ = 0;
  std::optional<ToolCall> pending_;  // taken by a wait, run first by the next drain
  PendingReplies parked_;
  bool served_ = false;              // the last drain ran calls
  std::shared_ptr<net::Connections> connections_;
  std::optional<jobs::Listener> listener_;
  std::shared_ptr<McpHttpEndpoint> mcp_;
};

// UI thread. An error text when the configuration folder is missing or a system call fails; nothing is
// left running then.
std::expected<std::unique_ptr<ControlServer>, std::string> start_control_server(UiWaker wake,
                                                                                ControlOptions options = {});

// Serves one TCP connection until it ends (its own thread). Until a line bears the token, the client has
// kGreetingTimeout and lines of kMaxGreetingBytes; a longer first line must name the token within
// those bytes. `admit` is asked then (none: always admitted).
void run_control_server(net::Socket& socket, const ControlShared& shared, const net::Admit& admit = {});

// Limits that only an abusive client meets. Before the token is shown (the first line here, the
// headers over HTTP), a client has little room and little time, so that connections that never
// get there cannot keep out those that do.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxConnections = 64;
inline constexpr std::chrono::milliseconds kIdleTimeout{600000};
inline constexpr std::size_t kMaxGreetingBytes = std::size_t{64} << 10;
inline constexpr std::chrono::milliseconds kGreetingTimeout{5000};

}  // namespace vx::control
