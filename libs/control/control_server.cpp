#include "control/control_server.hpp"

#include <pthread.h>
#include <unistd.h>

#include <utility>

#include "control/client.hpp"
#include "control/connection_file.hpp"
#include "control/mcp.hpp"
#include "control/mcp_http.hpp"
#include "control/spin_wait.hpp"
#include "control/wire.hpp"
#include "jobs/catalogue.hpp"
#include "record/parser.hpp"

namespace vx::control {
namespace {

std::string reply_text(const ToolResult& result) {
  // The answer is written in place rather than copied into a reply tree: the keys in their order.
  if (result) return R"({"ok":true,"result":)" + wire_json(*result) + "}\n";
  Json reply = Json::object();
  reply["ok"] = false;
  reply["error"] = result.error();
  return wire_json(reply) + "\n";
}

std::string error_reply(std::string_view message) {
  return reply_text(std::unexpected(std::string(message)));
}

}  // namespace

namespace {

bool has_token(const Json& request, const std::string& token) {
  if (!request.is_object()) return false;
  auto it = request.find("token");
  return it != request.end() && it->is_string() && tokens_equal(it->get_ref<const std::string&>(), token);
}

}  // namespace

void run_control_server(net::Socket& socket, const ControlShared& shared, const net::Admit& admit) {
  net::set_blocking(socket);
  net::set_receive_timeout(socket, kIdleTimeout);
  net::Reader reader(socket);
  reader.set_deadline(net::Clock::now() + kGreetingTimeout);
  bool admitted = false;
  const auto let_in = [&] {
    if (admitted) return true;
    if (admit && !admit()) return false;
    admitted = true;
    reader.set_deadline(std::nullopt);
    return true;
  };
  std::string line;
  // The thread that runs a call writes its answer to the socket itself (see DirectAnswer); this thread
  // writes only what the socket did not take then. Answers written here (refusals) come after the
  // answer before them, since the next line is read only once that one is out.
  auto direct = std::make_shared<DirectAnswer>();
  direct->socket = socket.fd();
  direct->text = reply_text;
  for (;;) {
    auto status = reader.read_line(line, admitted ? kMaxLineBytes : kMaxGreetingBytes);
    if (status == net::Reader::Status::TooLong && !admitted) {
      // A long first request is read on only when its opening bytes already name the token.
      auto token = leading_string_member(line, "token");
      if (!token || !tokens_equal(*token, shared.token)) {
        (void)net::send_all(socket, error_reply(std::string(i18n::ui("jeton invalide", "invalid token"))));
        return;
      }
      if (!let_in()) return;
      status = reader.read_more_of_line(line, kMaxLineBytes);
    }
    if (status != net::Reader::Status::Ok) return;
    if (!is_valid_utf8(line)) return;
    std::string_view text = line;
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (trim_white_space(text).empty()) continue;
    if (shared.stop->load()) return;
    auto read = read_wire_request(text);
    if (!read) {
      if (!net::send_all(socket,
                         error_reply(std::string(i18n::ui("requete JSON invalide : ", "invalid JSON request : ")) +
                                     record::parse_error_text(read.error().message))))
        return;
      continue;
    }
    if (!has_token(read->value, shared.token)) {
      if (!net::send_all(socket, error_reply(std::string(i18n::ui("jeton invalide", "invalid token"))))) return;
      continue;
    }
    if (!let_in()) return;
    // Which of two values a repeated key meant is the sender's to say: nothing runs.
    if (!read->repeated_keys.empty()) {
      if (!net::send_all(socket,
                         error_reply(refuse_repeated_keys(read->repeated_keys, std::array{std::string("args")}).text)))
        return;
      continue;
    }
    const Json* request = &read->value;
    auto tool_it = request->find("tool");
    std::string tool = tool_it != request->end() && tool_it->is_string() ? tool_it->get<std::string>() : "";
    auto args_it = read->value.find("args");
    Json args = args_it != read->value.end() ? std::move(*args_it) : Json();
    // The text and the rest of the tree are not needed while the call runs.
    std::string().swap(line);
    shared.requests.fetch_add(1);
    auto result = shared.call(tool, std::move(args), direct);
    if (!result) return;  // the server stopped: no answer
    if (direct->written) {
      if (direct->sent < direct->answer.size() &&
          !net::send_all(socket, std::string_view(direct->answer).substr(direct->sent)))
        return;
      continue;
    }
    if (!net::send_all(socket, reply_text(*result))) return;
  }
}

std::expected<std::unique_ptr<ControlServer>, std::string> start_control_server(UiWaker wake,
                                                                                ControlOptions options) {
  auto path = control_file_path();
  if (!path) return std::unexpected(kNoConfigFolder.text());
  std::uint16_t mcp_port = mcp_http_port();
  auto listener = jobs::listen_loopback(0);
  if (!listener) return std::unexpected(std::string(listener.error().ui()));
  auto port = jobs::local_port(*listener);
  if (!port) return std::unexpected(std::string(port.error().ui()));
  auto token = make_control_token();
  if (!token) return std::unexpected(token.error());

  auto channel = jobs::make_channel<ToolCall>();
  std::unique_ptr<ControlServer> server(new ControlServer());
  server->shared_ = std::make_shared<ControlShared>(channel.sender, std::move(wake), std::move(*token));
  server->receiver_.emplace(std::move(channel.receiver));
  server->connection_file_ = *path;
  server->port_ = *port;
  server->connections_ = std::make_shared<net::Connections>(kMaxConnections);

  server->mcp_ = std::make_shared<McpHttpEndpoint>();
  server->mcp_->control = server->shared_;
  server->mcp_->open = options.mcp_http_open;
  server->mcp_state_ = accept_mcp_http(mcp_port, server->mcp_);

  ConnectionInfo info;
  if (server->mcp_state_) info.mcp_url = "http://127.0.0.1:" + std::to_string(*server->mcp_state_) + "/mcp";
  info.pid = static_cast<std::uint64_t>(::getpid());
  info.port = *port;
  info.token = server->shared_->token;
  info.version = std::string(kVersion);
  // On a failure from here on, the handle's destructor stops the endpoint already started.
  if (auto written = write_connection_file(*path, info); !written) return std::unexpected(written.error());
  auto loop = jobs::start_accept_loop(
      jobs::kControlThread, std::move(*listener), server->shared_->stop,
      net::counted(server->connections_, [shared = server->shared_](net::Socket& s, const net::Admit& admit) {
        run_control_server(s, *shared, admit);
      }));
  if (!loop) return std::unexpected(std::string(loop.error().ui()));
  server->listener_.emplace(std::move(*loop));
  return server;
}

ControlServer::~ControlServer() {
  if (!shared_) return;
  shared_->stop->store(true);
  if (!connection_file_.empty())
    remove_connection_file_if_owned(connection_file_, static_cast<std::uint64_t>(::getpid()));
  // Queued calls lose their replies and are answered "pilotage arrete" by their threads.
  pending_.reset();
  parked_ = PendingReplies();
  receiver_.reset();
  // Readers blocked on idle clients are woken; answers still being written go out.
  connections_->stop();
  if (mcp_) mcp_->connections->stop();
  // The listeners close their ports within one look at the stop flag; connection threads end at once or
  // within an event-stream poll. They hold their own shares, so not waiting longer would still be safe.
  if (listener_) listener_->wait_stopped(std::chrono::seconds(1));
  if (mcp_ && mcp_->listener) mcp_->listener->wait_stopped(std::chrono::seconds(1));
  connections_->wait_empty(std::chrono::seconds(1));
  if (mcp_) mcp_->connections->wait_empty(std::chrono::seconds(1));
}

std::size_t ControlServer::drain(std::uint64_t stamp, const ToolDispatch& dispatch) {
  shared_->state_stamp.store(stamp);
  if (!receiver_) return 0;
  std::optional<ToolCall> first = std::move(pending_);
  pending_.reset();
  const std::size_t ran = drain_tool_calls(*receiver_, dispatch, parked_, std::move(first));
  served_ = ran > 0;
  return ran;
}

bool ControlServer::wait_for_calls(std::chrono::milliseconds timeout) {
  if (!receiver_) return false;
  if (pending_) return true;
  // Calls come in bursts (a script, an agent's turn): the next one is usually queued within tens of
  // microseconds of the last answer, so after a drain that ran calls the pump looks awake for a while
  // before it sleeps.
  const bool after_calls = std::exchange(served_, false);
  if (auto early = after_calls ? yield_for(*receiver_, kCallSpin) : std::nullopt) {
    pending_.emplace(std::move(*early));
    return true;
  }
  auto call = receiver_->recv_for(timeout);
  if (!call) return false;
  pending_.emplace(std::move(*call));
  return true;
}

void ControlServer::close_calls() {
  pending_.reset();
  parked_ = PendingReplies();
  receiver_.reset();
}

}  // namespace vx::control
