#pragma once
// MCP over HTTP/1.1 on 127.0.0.1 at "/mcp": POST carries JSON-RPC messages, GET opens a session's event
// stream (resource updates when the UI state changes), DELETE ends a session. Requests carry the
// control token as a bearer token unless the user opened the endpoint; foreign Host and Origin headers
// are refused (DNS rebinding).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/control_server.hpp"
#include "control/net.hpp"
#include "control/tool_result.hpp"

namespace vx::control {

inline constexpr std::uint16_t kDefaultMcpPort = 27183;
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxHeaderLines = 100;
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxSessions = 256;

// VEXTREL_MCP_PORT: an optional "+" and decimal digits that fit 16 bits; 27183 otherwise.
std::uint16_t mcp_http_port();
std::uint16_t parse_mcp_port(std::optional<std::string_view> value);

// No Origin, or a loopback origin alone or followed by ":" and a port number.
bool mcp_origin_allowed(std::optional<std::string_view> origin);
// No Host, or 127.0.0.1, localhost or [::1], with or without a port number.
bool mcp_host_allowed(std::optional<std::string_view> host);
// An "initialize" request, alone or anywhere in nested batches.
bool is_initialize_message(const Json& value);
// 16 lowercase hexadecimal digits from the system's random source.
std::string new_mcp_session_id();

// Sessions by id with the resource URIs each subscribed to. Bounded: the least recently used session
// makes room for a new one.
class McpSessionStore {
 public:
  explicit McpSessionStore(std::size_t cap = kMaxSessions) : cap_(cap) {}
  std::string create();
  // True when the session exists; counts as a use.
  bool touch(const std::string& id);
  bool remove(const std::string& id);
  bool subscribe(const std::string& id, const std::string& uri, bool on);
  std::optional<std::set<std::string>> uris(const std::string& id);
  std::size_t size();

 private:
  struct Session {
    std::set<std::string> uris;
    std::uint64_t used = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;
  std::uint64_t clock_ = 0;
  std::size_t cap_;
};

struct HttpRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;
  // The first header of that name, compared without regard to ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
};

struct HttpResponse {
  std::uint16_t status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Status line, headers, Content-Length, empty line, body; CRLF line ends.
std::string http_response_text(const HttpResponse& response);

// The request bodies that the connections hold at once, read and then parsed: a JSON tree takes several
// times its text (an array of small numbers about nine times), so that without a bound every connection
// with a full body could together take more memory than the machine has. Bodies under kMaxHeaderBytes
// are not counted.
inline constexpr std::size_t kMaxBodiesInFlight = std::size_t{128} << 20;
inline constexpr std::chrono::seconds kBodyBudgetWait{30};
// A request's head and body, from its first byte, once its client is admitted.
inline constexpr std::chrono::milliseconds kRequestReadTimeout{5000};
class BodyBudget {
 public:
  explicit BodyBudget(std::size_t cap = kMaxBodiesInFlight) : cap_(cap) {}
  // Takes `bytes` of the budget, waiting up to `wait` for other bodies to give theirs back; false when
  // the room did not come. A body alone always fits.
  bool take(std::size_t bytes, std::chrono::milliseconds wait);
  void give(std::size_t bytes);
  std::size_t used();

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t cap_;
  std::size_t used_ = 0;
};

// What the accept thread and every connection thread share.
struct McpHttpEndpoint {
  std::shared_ptr<ControlShared> control;
  McpSessionStore sessions;
  bool open = false;  // no bearer token asked
  // A client that runs no call gives its place to a new one: slow or idle clients never shut others out.
  std::shared_ptr<net::Connections> connections = std::make_shared<net::Connections>(kMaxConnections, 0, true);
  BodyBudget bodies;
  // The tool calls running for the sessions, found by a session's `notifications/cancelled`, which comes
  // on another connection while the call's own waits.
  CallsInFlight calls;
  std::optional<jobs::Listener> listener;
};

// The transport's ToolCaller: counts the call, queues it for the UI thread and waits. Given the client's
// socket, a call whose response is its answer alone has that response written there by the thread that
// runs the tool (see DirectAnswer); the connection then writes only what the socket did not take.
class HttpToolCaller : public ToolCaller {
 public:
  explicit HttpToolCaller(const ControlShared& control, int socket = -1);
  ToolResult call(std::string_view tool, Json args) override;
  std::string call_answer_text(std::string_view tool, Json args, const AnswerText& text) override;
  // The response the last call had written to the client, if it did (once): what is left to write.
  std::optional<std::string_view> take_written();

 private:
  const ControlShared& control_;
  std::shared_ptr<DirectAnswer> direct_;
};

// Binds 127.0.0.1 at `port` (0: any) and starts the accept thread; the port bound, or
// "MCP : port {} indisponible ({})".
std::expected<std::uint16_t, std::string> accept_mcp_http(std::uint16_t port,
                                                          const std::shared_ptr<McpHttpEndpoint>& endpoint);

// The request line and headers of one request. Close when there is nothing to answer (no request line,
// the peer gone mid-head); else Refused with the status: 400 for a malformed line (no three words, no
// colon, a folded or spaced header name, bytes that are not UTF-8), 505 for another version than
// HTTP/1.1, 431 past kMaxHeaderBytes or kMaxHeaderLines, and when the body's length is not plain: 411 for a
// POST without one, 400 for a length that is no decimal number or two different lengths, 501 for a
// transfer coding, 413 for a body over kMaxBodyBytes.
struct HeadRead {
  enum Result { Ok, Close, Refused } result = Ok;
  std::uint16_t status = 0;
  std::string_view reason;
  std::size_t body_length = 0;
};
HeadRead read_request_head(net::Reader& reader, HttpRequest& request);

// Serves one connection until it closes (its own thread). The first request's head has
// kGreetingTimeout; a request refused before its body (host, origin, path, token) is answered without
// reading a large body; `admit` is asked before the first body is read (none: always admitted).
void serve_mcp_http(net::Socket& socket, McpHttpEndpoint& endpoint, const net::Admit& admit = {});

// The answer to one request other than an event stream.
HttpResponse answer_mcp_request(const HttpRequest& request, McpHttpEndpoint& endpoint, ToolCaller& caller);

}  // namespace vx::control
