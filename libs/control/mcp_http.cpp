#include "control/mcp_http.hpp"

#include <fmt/format.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "control/connection_file.hpp"
#include "control/mcp.hpp"
#include "control/tool_call.hpp"
#include "control/wire.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::control {
namespace {

using Clock = std::chrono::steady_clock;

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

HttpResponse status_only(std::uint16_t status, std::string reason) {
  HttpResponse r;
  r.status = status;
  r.reason = std::move(reason);
  return r;
}

HttpResponse json_response(std::string body) {
  HttpResponse r;
  r.headers.emplace_back("Content-Type", "application/json");
  r.body = std::move(body);
  return r;
}

std::string random_hex(std::size_t bytes) {
  unsigned char buf[16] = {};
  std::size_t got = 0;
  while (got < bytes) {
    ssize_t n = ::getrandom(buf + got, bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < bytes) {
    // No random source: fall back on the clock and a counter rather than refusing every session.
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t v =
        static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull +
        counter.fetch_add(1);
    std::memcpy(buf, &v, sizeof v);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) {
    out += hex[buf[i] >> 4];
    out += hex[buf[i] & 15];
  }
  return out;
}

bool authorised(const HttpRequest& request, const McpHttpEndpoint& endpoint) {
  if (endpoint.open) return true;
  auto value = request.header("Authorization");
  if (!value) return false;
  auto words = split_white_space(*value);
  return words.size() == 2 && iequals(words[0], "Bearer") && tokens_equal(words[1], endpoint.control->token);
}

// The refusals that come before any method: host, origin, path, token, protocol version.
std::optional<HttpResponse> refusal(const HttpRequest& request, const McpHttpEndpoint& endpoint) {
  if (!mcp_host_allowed(request.header("Host")) || !mcp_origin_allowed(request.header("Origin")))
    return status_only(403, "Forbidden");
  std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
  if (path != "/mcp" && path != "/") return status_only(404, "Not Found");
  if (!authorised(request, endpoint)) {
    HttpResponse r = status_only(401, "Unauthorized");
    r.headers.emplace_back("WWW-Authenticate", "Bearer");
    return r;
  }
  if (auto version = request.header("MCP-Protocol-Version"); version && !is_known_protocol_version(*version))
    return status_only(400, "Bad Request");
  return std::nullopt;
}

HttpResponse answer_post(const HttpRequest& request, McpHttpEndpoint& endpoint, ToolCaller& caller) {
  auto session = request.header("Mcp-Session-Id");
  if (session && !endpoint.sessions.touch(std::string(*session))) return status_only(404, "Not Found");
  // A session's calls are cancelled by that session alone.
  caller.client = session ? std::string(*session) : std::string();
  const bool valid = is_valid_utf8(request.body);
  const std::string mended_body = valid ? std::string() : replace_invalid_utf8(request.body);
  const std::string_view text = valid ? std::string_view(request.body) : std::string_view(mended_body);
  auto read = read_wire_request(text);
  // A message that repeats a key is no subscription nor a start: mcp_answer_text refuses it.
  const bool clean = read && read->repeated_keys.empty();
  static const Json kNothing;
  const Json& value = read ? read->value : kNothing;
  if (auto sub = clean ? parse_subscription(value) : std::nullopt) {
    Json id = value.contains("id") ? value["id"] : Json();
    if (!session)
      return json_response(mcp_response_text(
          jsonrpc_error(id, -32600,
                        std::string(i18n::ui("abonnement sans session (Mcp-Session-Id)",
                                             "subscription without a session (Mcp-Session-Id)"))),
          text));
    endpoint.sessions.subscribe(std::string(*session), sub->second, sub->first);
    return json_response(mcp_response_text(jsonrpc_result(id, Json::object()), text));
  }
  auto answer = mcp_answer_text(text, read, caller, true);
  if (!answer) return status_only(202, "Accepted");
  HttpResponse r = json_response(std::move(*answer));
  if (clean && is_initialize_message(value)) r.headers.emplace_back("Mcp-Session-Id", endpoint.sessions.create());
  return r;
}

bool wants_event_stream(const HttpRequest& request, McpHttpEndpoint& endpoint) {
  if (request.method != "GET") return false;
  auto accept = request.header("Accept");
  auto session = request.header("Mcp-Session-Id");
  return accept && accept->find("text/event-stream") != std::string_view::npos && session &&
         endpoint.sessions.touch(std::string(*session));
}

bool write_chunk(const net::Socket& socket, std::string_view data) {
  return net::send_all(socket, fmt::format("{:x}\r\n{}\r\n", data.size(), data));
}

void serve_event_stream(const net::Socket& socket, const std::string& session, McpHttpEndpoint& endpoint) {
  std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
      "Transfer-Encoding: chunked\r\nMcp-Session-Id: " +
      session + "\r\n\r\n";
  if (!net::send_all(socket, head)) return;
  const ControlShared& control = *endpoint.control;
  std::uint64_t stamp = control.state_stamp.load();
  auto last_write = Clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    auto uris = endpoint.sessions.uris(session);
    if (!uris || control.stop->load()) break;
    std::uint64_t now_stamp = control.state_stamp.load();
    if (now_stamp == stamp) {
      if (Clock::now() - last_write >= std::chrono::seconds(15)) {
        if (!write_chunk(socket, ": ping\n\n")) return;
        last_write = Clock::now();
      }
      continue;
    }
    for (const auto& uri : *uris)
      if (!write_chunk(socket,
                       "event: message\ndata: " + wire_json(resource_updated_notification(uri)) + "\n\n"))
        return;
    last_write = Clock::now();
    stamp = now_stamp;
  }
  net::send_all(socket, "0\r\n\r\n");
}

HeadRead head_closed() {
  HeadRead h;
  h.result = HeadRead::Close;
  return h;
}

HeadRead head_refused(std::uint16_t status, std::string_view reason) {
  HeadRead h;
  h.result = HeadRead::Refused;
  h.status = status;
  h.reason = reason;
  return h;
}

}  // namespace

HeadRead read_request_head(net::Reader& reader, HttpRequest& request) {
  std::string line;
  const auto status = reader.read_line(line, kMaxHeaderBytes);
  if (status == net::Reader::Status::TooLong) return head_refused(431, "Request Header Fields Too Large");
  // Nothing came, or the peer left mid-line: there is no one to answer.
  if (status != net::Reader::Status::Ok || !line.ends_with('\n')) return head_closed();
  if (!is_valid_utf8(line)) return head_refused(400, "Bad Request");
  auto words = split_white_space(line);
  if (words.empty()) return head_closed();
  if (words.size() != 3) return head_refused(400, "Bad Request");
  request.method = std::string(words[0]);
  request.target = std::string(words[1]);
  const std::string_view version = words[2];
  if (!version.starts_with("HTTP/")) return head_refused(400, "Bad Request");
  // The event stream and keep-alive need 1.1; an older or newer protocol gets no answer written in 1.1.
  if (version != "HTTP/1.1") return head_refused(505, "HTTP Version Not Supported");
  std::size_t bytes = line.size();
  for (std::size_t count = 0;; ++count) {
    const auto got = reader.read_line(line, kMaxHeaderBytes);
    if (got == net::Reader::Status::TooLong) return head_refused(431, "Request Header Fields Too Large");
    if (got != net::Reader::Status::Ok || !line.ends_with('\n')) return head_closed();
    bytes += line.size();
    if (bytes > kMaxHeaderBytes) return head_refused(431, "Request Header Fields Too Large");
    std::string_view text = line;
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
      text.remove_suffix(1);
    if (trim_white_space(text).empty()) break;
    if (count >= kMaxHeaderLines) return head_refused(431, "Request Header Fields Too Large");
    // A folded line would continue the previous header by a rule that senders and proxies read apart.
    if (text.front() == ' ' || text.front() == '\t') return head_refused(400, "Bad Request");
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return head_refused(400, "Bad Request");
    const std::string_view name = text.substr(0, colon);
    if (name.find_first_of(" \t") != std::string_view::npos) return head_refused(400, "Bad Request");
    // NUL, a bare CR or another control byte inside a field is read apart by other parsers (a value cut
    // at the NUL, say): only the tab may stand in a value.
    if (std::any_of(text.begin(), text.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return (u < 0x20 && c != '\t') || u == 0x7f;
        }))
      return head_refused(400, "Bad Request");
    request.headers.emplace_back(std::string(name), std::string(trim_white_space(text.substr(colon + 1))));
  }
  // The headers the server decides by are each one value: with two, a proxy or another reader could
  // take the one not checked here (a second Host after an allowed one, say).
  static constexpr std::string_view kSingle[] = {"Host", "Origin", "Authorization", "Mcp-Session-Id",
                                                 "Mcp-Protocol-Version"};
  for (std::string_view single : kSingle) {
    const auto n = std::count_if(request.headers.begin(), request.headers.end(),
                                 [&](const auto& h) { return iequals(h.first, single); });
    if (n > 1) return head_refused(400, "Bad Request");
  }
  // HTTP/1.1 asks every request to name its host: without one the server cannot tell a page's request,
  // sent to a name that resolves to this machine, from a local client's.
  if (!request.header("Host")) return head_refused(400, "Bad Request");
  // The body's length must be known exactly, or the next request would start inside it: one decimal
  // length (repeated only with the same value), and no transfer coding.
  std::optional<std::string_view> length_text;
  for (const auto& [name, value] : request.headers) {
    if (iequals(name, "Transfer-Encoding")) return head_refused(501, "Not Implemented");
    if (!iequals(name, "Content-Length")) continue;
    if (length_text && *length_text != value) return head_refused(400, "Bad Request");
    length_text = value;
  }
  // Without a length a body's end is unknown, and its bytes would be read as the next request.
  if (!length_text) return request.method == "POST" ? head_refused(411, "Length Required") : HeadRead{};
  if (!all_digits(*length_text)) return head_refused(400, "Bad Request");
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(length_text->data(), length_text->data() + length_text->size(), n);
  if (ec != std::errc() || n > kMaxBodyBytes) return head_refused(413, "Payload Too Large");
  HeadRead ok;
  ok.body_length = static_cast<std::size_t>(n);
  return ok;
}

namespace {

// A refusal that leaves the connection: the body was not read, so nothing after it can be.
HttpResponse closing(HttpResponse response) {
  response.headers.emplace_back("Connection", "close");
  return response;
}

// Sends a refusal and closes once the peer has had it. Closing with unread bytes in hand makes the
// system reset the connection, and a reset can drop the refusal before the peer reads it (a body over
// the limit that is still coming, say): so the sending side is shut first and what still comes is read
// and dropped, for two seconds at most.
void send_and_close(const net::Socket& socket, const HttpResponse& response) {
  if (!net::send_all(socket, http_response_text(response))) return;
  ::shutdown(socket.fd(), SHUT_WR);
  const auto until = Clock::now() + std::chrono::seconds(2);
  char buf[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    pollfd watch{socket.fd(), POLLIN, 0};
    if (::poll(&watch, 1, static_cast<int>(left)) <= 0) return;
    if (::recv(socket.fd(), buf, sizeof buf, MSG_DONTWAIT) <= 0) return;
  }
}

}  // namespace

std::uint16_t parse_mcp_port(std::optional<std::string_view> value) {
  if (!value) return kDefaultMcpPort;
  std::string_view v = *value;
  if (v.starts_with('+')) v.remove_prefix(1);
  if (!all_digits(v)) return kDefaultMcpPort;
  std::uint16_t port = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
  if (ec != std::errc() || end != v.data() + v.size()) return kDefaultMcpPort;
  return port;
}

std::uint16_t mcp_http_port() {
  const char* value = std::getenv("VEXTREL_MCP_PORT");
  if (!value || !is_valid_utf8(value)) return kDefaultMcpPort;
  return parse_mcp_port(std::string_view(value));
}

bool mcp_origin_allowed(std::optional<std::string_view> origin) {
  if (!origin) return true;
  for (std::string_view base :
       {"http://localhost", "https://localhost", "http://127.0.0.1", "https://127.0.0.1", "http://[::1]"}) {
    if (*origin == base) return true;
    if (origin->size() > base.size() + 1 && origin->starts_with(base) && (*origin)[base.size()] == ':' &&
        all_digits(origin->substr(base.size() + 1)))
      return true;
  }
  return false;
}

bool mcp_host_allowed(std::optional<std::string_view> host) {
  if (!host) return true;
  for (std::string_view name : {"localhost", "127.0.0.1", "[::1]"}) {
    if (host->size() < name.size() || !iequals(host->substr(0, name.size()), name)) continue;
    std::string_view rest = host->substr(name.size());
    if (rest.empty() || (rest.front() == ':' && all_digits(rest.substr(1)))) return true;
  }
  return false;
}

bool is_initialize_message(const Json& value) {
  if (value.is_object()) {
    auto m = value.find("method");
    return m != value.end() && *m == "initialize";
  }
  if (value.is_array()) {
    for (const auto& e : value)
      if (is_initialize_message(e)) return true;
  }
  return false;
}

std::string new_mcp_session_id() { return random_hex(8); }

std::string McpSessionStore::create() {
  std::string id = new_mcp_session_id();
  std::lock_guard lock(mutex_);
  while (sessions_.size() >= cap_ && !sessions_.empty()) {
    auto oldest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
      if (it->second.used < oldest->second.used) oldest = it;
    sessions_.erase(oldest);
  }
  sessions_[id].used = ++clock_;
  return id;
}

bool McpSessionStore::touch(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return false;
  it->second.used = ++clock_;
  return true;
}

bool McpSessionStore::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  return sessions_.erase(id) > 0;
}

bool McpSessionStore::subscribe(const std::string& id, const std::string& uri, bool on) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return false;
  if (on)
    it->second.uris.insert(uri);
  else
    it->second.uris.erase(uri);
  return true;
}

std::optional<std::set<std::string>> McpSessionStore::uris(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return std::nullopt;
  return it->second.uris;
}

std::size_t McpSessionStore::size() {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

bool BodyBudget::take(std::size_t bytes, std::chrono::milliseconds wait) {
  if (bytes < kMaxHeaderBytes) return true;
  std::unique_lock lock(mutex_);
  const bool room = freed_.wait_for(lock, wait, [&] { return used_ == 0 || used_ + bytes <= cap_; });
  if (!room) return false;
  used_ += bytes;
  return true;
}

void BodyBudget::give(std::size_t bytes) {
  if (bytes < kMaxHeaderBytes) return;
  {
    std::lock_guard lock(mutex_);
    used_ -= std::min(used_, bytes);
  }
  freed_.notify_all();
}

std::size_t BodyBudget::used() {
  std::lock_guard lock(mutex_);
  return used_;
}

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return std::string_view(v);
  return std::nullopt;
}

namespace {

// The response's text with `body` in place of its own.
std::string response_text(const HttpResponse& response, std::string_view body) {
  char number[24];
  const auto decimal = [&](std::size_t v) {
    return std::string_view(number, static_cast<std::size_t>(std::to_chars(number, number + sizeof number, v).ptr - number));
  };
  std::size_t size = 64 + response.reason.size() + body.size();
  for (const auto& [k, v] : response.headers) size += k.size() + v.size() + 4;
  std::string out;
  out.reserve(size);
  out += "HTTP/1.1 ";
  out += decimal(response.status);
  out += ' ';
  out += response.reason;
  out += "\r\n";
  for (const auto& [k, v] : response.headers) {
    out += k;
    out += ": ";
    out += v;
    out += "\r\n";
  }
  out += "Content-Length: ";
  out += decimal(body.size());
  out += "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace

std::string http_response_text(const HttpResponse& response) { return response_text(response, response.body); }

HttpToolCaller::HttpToolCaller(const ControlShared& control, int socket) : control_(control) {
  if (socket < 0) return;
  direct_ = std::make_shared<DirectAnswer>();
  direct_->socket = socket;
}

std::string HttpToolCaller::call_answer_text(std::string_view tool, Json args, const AnswerText& text) {
  if (!direct_) return text(call(tool, std::move(args)));
  // The answer is made once, on the thread that runs the tool, into the response answer_post would make
  // of it; the connection writes that response from there, so the body is only handed back.
  std::optional<std::string> body;
  direct_->text = [&text, &body](const ToolResult& result) {
    body = text(result);
    HttpResponse r;
    r.headers.emplace_back("Content-Type", "application/json");
    return response_text(r, *body);
  };
  control_.requests.fetch_add(1);
  auto result = control_.call(tool, std::move(args), direct_, cancel);
  direct_->text = nullptr;
  if (body) return std::move(*body);
  // Not written there (the call never reached the UI, or went unanswered): made here.
  if (!result) return text(std::unexpected(kControlStoppedText.text()));
  return text(*result);
}

std::optional<std::string_view> HttpToolCaller::take_written() {
  if (!direct_ || !std::exchange(direct_->written, false)) return std::nullopt;
  return std::string_view(direct_->answer).substr(direct_->sent);
}

ToolResult HttpToolCaller::call(std::string_view tool, Json args) {
  control_.requests.fetch_add(1);
  auto result = control_.call(tool, std::move(args), nullptr, cancel);
  if (!result) return std::unexpected(kControlStoppedText.text());
  return std::move(*result);
}

HttpResponse answer_mcp_request(const HttpRequest& request, McpHttpEndpoint& endpoint, ToolCaller& caller) {
  if (auto r = refusal(request, endpoint)) return std::move(*r);
  if (request.method == "POST") return answer_post(request, endpoint, caller);
  if (request.method == "DELETE") {
    auto session = request.header("Mcp-Session-Id");
    if (session && endpoint.sessions.remove(std::string(*session))) return status_only(200, "OK");
    return status_only(404, "Not Found");
  }
  HttpResponse r = status_only(405, "Method Not Allowed");
  r.headers.emplace_back("Allow", "GET, POST, DELETE");
  return r;
}

void serve_mcp_http(net::Socket& socket, McpHttpEndpoint& endpoint, const net::Admit& admit) {
  net::set_blocking(socket);
  net::set_receive_timeout(socket, kIdleTimeout);
  net::Reader reader(socket);
  // Until a request shows the token, the head must come whole within the time: a client that never
  // sends one holds its place only that long.
  reader.set_deadline(net::Clock::now() + kGreetingTimeout);
  bool admitted = false;
  HttpToolCaller caller(*endpoint.control, socket.fd());
  caller.in_flight = &endpoint.calls;
  for (;;) {
    HttpRequest request;
    if (admitted) {
      // Idle between requests as long as the socket's time-out allows; once one begins it must come
      // whole within its time, however slowly its bytes trickle, so a slow client holds its place no
      // longer than that.
      if (!reader.wait_readable(kIdleTimeout)) return;
      reader.set_deadline(net::Clock::now() + kRequestReadTimeout);
    }
    const HeadRead head = read_request_head(reader, request);
    if (head.result == HeadRead::Close) return;
    if (head.result == HeadRead::Refused) {
      HttpResponse refused = status_only(head.status, std::string(head.reason));
      if (head.status == 413) refused = json_response(wire_json(request_too_large_error(kMaxBodyBytes)));
      refused.status = head.status;
      refused.reason = std::string(head.reason);
      send_and_close(socket, closing(std::move(refused)));
      return;
    }
    if (endpoint.control->stop->load()) return;
    if (auto refused = refusal(request, endpoint)) {
      // A small body is read past, so that the connection goes on; a larger one is not read at all.
      if (head.body_length > kMaxHeaderBytes) {
        send_and_close(socket, closing(std::move(*refused)));
        return;
      }
      if (reader.read_exact(request.body, head.body_length) != net::Reader::Status::Ok) return;
      if (!net::send_all(socket, http_response_text(*refused))) return;
      if (auto c = request.header("Connection"); c && iequals(*c, "close")) return;
      continue;
    }
    if (!admitted) {
      if (admit && !admit()) return;
      admitted = true;
      reader.set_deadline(net::Clock::now() + kRequestReadTimeout);
    }
    if (!endpoint.bodies.take(head.body_length, kBodyBudgetWait)) {
      HttpResponse busy = status_only(503, "Service Unavailable");
      busy.headers.emplace_back("Retry-After", "1");
      send_and_close(socket, closing(std::move(busy)));
      return;
    }
    struct Given {
      BodyBudget& budget;
      std::size_t bytes;
      ~Given() { budget.give(bytes); }
    } given{endpoint.bodies, head.body_length};
    if (reader.read_exact(request.body, head.body_length) != net::Reader::Status::Ok) return;
    reader.set_deadline(std::nullopt);
    const net::RunningCall running(admit);
    if (wants_event_stream(request, endpoint)) {
      serve_event_stream(socket, std::string(*request.header("Mcp-Session-Id")), endpoint);
      return;
    }
    HttpResponse response = answer_mcp_request(request, endpoint, caller);
    std::string().swap(request.body);
    if (auto rest = caller.take_written()) {
      if (!net::send_all(socket, *rest)) return;
    } else if (!net::send_all(socket, http_response_text(response))) {
      return;
    }
    if (auto c = request.header("Connection"); c && iequals(*c, "close")) return;
  }
}

std::expected<std::uint16_t, std::string> accept_mcp_http(std::uint16_t port,
                                                          const std::shared_ptr<McpHttpEndpoint>& endpoint) {
  auto listener = jobs::listen_loopback(port);
  if (!listener)
    return std::unexpected(
        fmt::format(fmt::runtime(i18n::ui("MCP : port {} indisponible ({})", "MCP : port {} unavailable ({})")), port,
                    listener.error().ui()));
  auto bound = jobs::local_port(*listener);
  if (!bound) return std::unexpected(std::string(bound.error().ui()));
  // The connection threads keep the endpoint alive; the endpoint keeps only the loop's handle.
  std::weak_ptr<McpHttpEndpoint> weak = endpoint;
  auto loop = jobs::start_accept_loop("", std::move(*listener), endpoint->control->stop,
                                      net::counted(endpoint->connections,
                                                   [weak](net::Socket& s, const net::Admit& admit) {
                                                     if (auto ep = weak.lock()) serve_mcp_http(s, *ep, admit);
                                                   }));
  if (!loop) return std::unexpected(std::string(loop.error().ui()));
  endpoint->listener.emplace(std::move(*loop));
  return *bound;
}

}  // namespace vx::control
