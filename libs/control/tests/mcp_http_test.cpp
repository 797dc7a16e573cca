// MCP over HTTP against the real endpoint, byte for byte where clients depend on the form: heads,
// sessions, refusals, the bearer token and the event stream.
#include "control/mcp_http.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "control/connection_file.hpp"
#include "control/mcp.hpp"
#include "control/wire.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "test_host.hpp"

namespace vx::control {
namespace {

using testing::Client;
using testing::EnvScope;
using testing::Host;

std::string fmt_hex(std::size_t n) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%zx", n);
  return buf;
}

struct Response {
  std::string head;  // status line and headers, up to the empty line
  std::string body;
  std::string status() const { return head.substr(0, head.find("\r\n")); }
  std::optional<std::string> header(const std::string& name) const {
    auto at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return std::nullopt;
    at += name.size() + 4;
    return head.substr(at, head.find("\r\n", at) - at);
  }
};

class McpHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.running());
    token_ = read_connection_info(host_.server().connection_file())->token;
  }
  std::string post_text(std::string_view body, std::string_view extra = "", bool with_token = true) {
    std::string r = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host_.mcp_port()) + "\r\n";
    if (with_token) r += "Authorization: Bearer " + token_ + "\r\n";
    r += std::string(extra);
    r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    r += body;
    return r;
  }
  Response read(Client& c) {
    Response r;
    r.head = c.until("\r\n\r\n");
    if (r.head == "<closed>") return r;
    r.head.resize(r.head.size() - 4);
    auto len = r.header("Content-Length");
    if (len) r.body = c.bytes(std::stoul(*len));
    return r;
  }
  Response roundtrip(std::string_view raw) {
    Client c(host_.mcp_port());
    c.send(raw);
    return read(c);
  }
  Response post(std::string_view body, std::string_view extra = "") {
    return roundtrip(post_text(body, extra));
  }
  std::string initialize() {
    Response r =
        post(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
    EXPECT_EQ(r.status(), "HTTP/1.1 200 OK");
    return r.header("Mcp-Session-Id").value_or("");
  }

  Host host_;
  std::string token_;
};

TEST_F(McpHttp, InitializeOpensASession) {
  Response r = post(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  std::string id = r.header("Mcp-Session-Id").value_or("");
  EXPECT_TRUE(id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos) << id;
  EXPECT_EQ(r.head, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nMcp-Session-Id: " + id +
                        "\r\nContent-Length: " + std::to_string(r.body.size()));
  Json body = *record::parse(r.body);
  EXPECT_EQ(body["id"], 1);
  EXPECT_EQ(body["result"]["protocolVersion"], "2025-06-18");
  EXPECT_EQ(body["result"]["capabilities"]["resources"]["subscribe"], true);
  EXPECT_NE(initialize(), id);
  // A batch holding an initialize opens one too; the answer is an array.
  Response batch = post(R"([{"jsonrpc":"2.0","id":2,"method":"initialize"}])");
  EXPECT_TRUE(batch.header("Mcp-Session-Id"));
  EXPECT_TRUE(batch.body.starts_with("[{")) << batch.body;
}

TEST_F(McpHttp, AnswersByMessageShape) {
  struct Case {
    std::string body;
    std::string want_head;
    std::string want_body;
  };
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
       "HTTP/1.1 202 Accepted\r\nContent-Length: 0", ""},
      {R"({"jsonrpc":"2.0","id":"p","method":"ping"})", "json", R"({"id":"p","jsonrpc":"2.0","result":{}})"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", "json", R"([{"id":1,"jsonrpc":"2.0","result":{}}])"},
      {"{", "json", R"({"error":{"code":-32700,"message":"JSON invalide"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":9,"method":"resources/subscribe","params":{"uri":"vextrel://info"}})", "json",
       R"j({"error":{"code":-32600,"message":"abonnement sans session (Mcp-Session-Id)"},"id":9,"jsonrpc":"2.0"})j"},
      // Batches that hold no request are answered, not accepted in silence.
      {"[]", "json", R"({"error":{"code":-32600,"message":"requete invalide"},"id":null,"jsonrpc":"2.0"})"},
      {R"([1,{"jsonrpc":"2.0","method":"notifications/initialized"}])", "json",
       R"([{"error":{"code":-32600,"message":"requete invalide"},"id":null,"jsonrpc":"2.0"}])"},
      {R"({"jsonrpc":"2.0","id":18446744073709551616,"method":"ping"})", "json",
       R"({"id":18446744073709551616,"jsonrpc":"2.0","result":{}})"},
      // Bytes that are not UTF-8 are mended and the message answered.
      {"{\"jsonrpc\":\"2.0\",\"id\":\"\xff\",\"method\":\"ping\"}", "json",
       "{\"id\":\"\xef\xbf\xbd\",\"jsonrpc\":\"2.0\",\"result\":{}}"},
  };
  for (const auto& c : cases) {
    Response r = post(c.body);
    std::string head = c.want_head == "json"
                           ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(c.want_body.size())
                           : c.want_head;
    EXPECT_EQ(r.head, head) << c.body;
    EXPECT_EQ(r.body, c.want_body) << c.body;
  }
}

TEST_F(McpHttp, ToolCallsCrossToTheUiThread) {
  std::uint64_t before = host_.server().requests();
  Response r =
      post(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"screenshot","arguments":{}}})");
  EXPECT_EQ(r.body,
            R"({"id":3,"jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"width\": 8\n}","type":"text"},)"
            R"({"data":"iVBORw0KGgo=","mimeType":"image/png","type":"image"}],"isError":false,)"
            R"("structuredContent":{"width":8}}})");
  Response read =
      post(R"({"jsonrpc":"2.0","id":4,"method":"resources/read","params":{"uri":"vextrel://view.png"}})");
  EXPECT_EQ(read.body,
            R"({"id":4,"jsonrpc":"2.0","result":{"contents":[{"blob":"iVBORw0KGgo=","mimeType":"image/png",)"
            R"("uri":"vextrel://view.png"}]}})");
  EXPECT_EQ(host_.server().requests(), before + 2);
  EXPECT_EQ(host_.ran(), 2u);
}

// A session cancels its running call from another connection while the call's own connection waits: the
// tool sees the call's cancel flag and stops, and the call is owed no response (202, empty). A cancellation
// of an id that is not running (unknown, or answered already) or from another session changes nothing.
TEST_F(McpHttp, ACancelledCallStopsAndIsOwedNoResponse) {
  const std::string session = initialize();
  const std::string other = initialize();
  const std::string in_session = "Mcp-Session-Id: " + session + "\r\n";
  const auto cancel = [&](std::string_view id, const std::string& who) {
    return post(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" + std::string(id) +
                    R"(,"reason":"test"}})",
                "Mcp-Session-Id: " + who + "\r\n");
  };
  const std::string call =
      R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"render_image","arguments":{}}})";
  for (const bool lone : {true, false}) {
    Client running(host_.mcp_port());
    running.send(post_text(lone ? call : "[" + call + "]", in_session));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!testing::running_call_flag.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool>* flag = testing::running_call_flag.load();
    ASSERT_TRUE(flag) << "the call never reached the UI side";
    // The flag is set before the cancellation is answered: what these two leave is final.
    EXPECT_EQ(cancel("7", other).status(), "HTTP/1.1 202 Accepted");
    EXPECT_EQ(cancel(R"("7")", session).status(), "HTTP/1.1 202 Accepted");  // a string is another id
    EXPECT_FALSE(flag->load());
    EXPECT_EQ(cancel("7", session).status(), "HTTP/1.1 202 Accepted");
    // Not cancelled, the tool would have run 20 s and then answered in full; a batch whose requests are
    // all owed nothing is answered as one of notifications.
    Response r = read(running);
    EXPECT_EQ(r.head, "HTTP/1.1 202 Accepted\r\nContent-Length: 0") << lone;
    EXPECT_EQ(r.body, "");
  }
  // Ids that run nothing: the cancellation is accepted and ignored, the next call answered as usual.
  EXPECT_EQ(cancel("7", session).status(), "HTTP/1.1 202 Accepted");
  EXPECT_EQ(cancel("12345", session).status(), "HTTP/1.1 202 Accepted");
  Response ping = post(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"ping","arguments":{}}})",
                       in_session);
  EXPECT_NE(ping.body.find(R"("isError":false)"), std::string::npos) << ping.body;
}

// A lone tool call's response is written by the thread that runs the tool, as far as the socket takes
// it: a large one still comes whole, and the requests after it on the connection are answered in turn.
TEST_F(McpHttp, LargeToolAnswersComeWholeAndInOrder) {
  Client c(host_.mcp_port());
  const std::string big(5 << 20, 'y');
  const std::string call =
      R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"get_feature","arguments":{"id":")" + big +
      R"("}}})";
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const std::string want = R"({"id":9,"jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"id\": \")" + big +
                           R"(\"\n}","type":"text"}],"isError":false,"structuredContent":{"id":")" + big + R"("}}})";
  // Written from another thread while this one reads: neither side's buffers hold all of it.
  std::thread writer([&] { EXPECT_TRUE(c.send(post_text(call) + post_text(ping) + post_text(call))); });
  Response first = read(c);
  EXPECT_EQ(first.status(), "HTTP/1.1 200 OK");
  EXPECT_EQ(first.header("Content-Type"), "application/json");
  EXPECT_TRUE(first.body == want);
  EXPECT_EQ(read(c).body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
  EXPECT_TRUE(read(c).body == want);
  writer.join();
  EXPECT_EQ(host_.ran(), 2u);
}

TEST_F(McpHttp, Refusals) {
  const std::string port = std::to_string(host_.mcp_port());
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  struct Case {
    std::string extra;
    std::string status;
  };
  const Case cases[] = {
      {"Origin: http://localhost\r\n", "HTTP/1.1 200 OK"},
      {"Origin: http://localhost:5173\r\n", "HTTP/1.1 200 OK"},
      {"Origin: https://127.0.0.1:8443\r\n", "HTTP/1.1 200 OK"},
      {"Origin: http://[::1]:80\r\n", "HTTP/1.1 200 OK"},
      {"Origin: http://localhost.evil\r\n", "HTTP/1.1 403 Forbidden"},
      {"Origin: http://localhost:80.evil.com\r\n", "HTTP/1.1 403 Forbidden"},
      {"Origin: http://localhost:\r\n", "HTTP/1.1 403 Forbidden"},
      {"Origin: https://[::1]\r\n", "HTTP/1.1 403 Forbidden"},
      {"Origin: HTTP://LOCALHOST\r\n", "HTTP/1.1 403 Forbidden"},
      {"Origin: null\r\n", "HTTP/1.1 403 Forbidden"},
      {"MCP-Protocol-Version: 2025-06-18\r\n", "HTTP/1.1 200 OK"},
      {"MCP-Protocol-Version: 2024-11-05\r\n", "HTTP/1.1 200 OK"},
      {"MCP-Protocol-Version: 1999-01-01\r\n", "HTTP/1.1 400 Bad Request"},
      {"Mcp-Session-Id: 0000000000000000\r\n", "HTTP/1.1 404 Not Found"},
      // A header the server decides by comes once: the second could be the one another reader takes.
      {"Host: evil.com\r\n", "HTTP/1.1 400 Bad Request"},
      {"host: 127.0.0.1\r\n", "HTTP/1.1 400 Bad Request"},
      {"Origin: http://localhost\r\nOrigin: http://evil.com\r\n", "HTTP/1.1 400 Bad Request"},
      {"Authorization: Bearer x\r\n", "HTTP/1.1 400 Bad Request"},
      {"MCP-Protocol-Version: 2025-06-18\r\nMCP-Protocol-Version: 2025-06-18\r\n", "HTTP/1.1 400 Bad Request"},
      {"Accept: application/json\r\nAccept: text/event-stream\r\n", "HTTP/1.1 200 OK"},
      // Control bytes in a value are read apart by other parsers; a tab is allowed.
      {std::string("X-Note: a\0b\r\n", 13), "HTTP/1.1 400 Bad Request"},
      {"X-Note: a\x01b\r\n", "HTTP/1.1 400 Bad Request"},
      {"X-Note: a\rb\r\n", "HTTP/1.1 400 Bad Request"},
      {"X-Note: a\x7f\r\n", "HTTP/1.1 400 Bad Request"},
      {"X-Note: a\tb\r\n", "HTTP/1.1 200 OK"},
  };
  for (const auto& c : cases) EXPECT_EQ(post(ping, c.extra).status(), c.status) << c.extra;

  auto with_host = [&](const std::string& host) {
    return roundtrip("POST /mcp HTTP/1.1\r\nHost: " + host + "\r\nAuthorization: Bearer " + token_ +
                     "\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping)
        .status();
  };
  EXPECT_EQ(with_host("localhost:" + port), "HTTP/1.1 200 OK");
  EXPECT_EQ(with_host("LocalHost"), "HTTP/1.1 200 OK");
  EXPECT_EQ(with_host("[::1]:" + port), "HTTP/1.1 200 OK");
  EXPECT_EQ(with_host("evil.example:" + port), "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(with_host("127.0.0.1.evil.example"), "HTTP/1.1 403 Forbidden");
  // HTTP/1.1 asks for a Host: a request without one is refused before anything else is looked at.
  EXPECT_EQ(roundtrip("POST /mcp HTTP/1.1\r\nAuthorization: Bearer " + token_ + "\r\nContent-Length: " +
                      std::to_string(ping.size()) + "\r\n\r\n" + ping)
                .status(),
            "HTTP/1.1 400 Bad Request");

  auto with_target = [&](const std::string& method, const std::string& target,
                         const std::string& extra = "") {
    return roundtrip(method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token_ + "\r\n" + extra +
                     "Content-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping);
  };
  EXPECT_EQ(with_target("POST", "/mcp?x=1").status(), "HTTP/1.1 200 OK");
  EXPECT_EQ(with_target("POST", "/").status(), "HTTP/1.1 200 OK");
  EXPECT_EQ(with_target("POST", "/mcp/").head, "HTTP/1.1 404 Not Found\r\nContent-Length: 0");
  EXPECT_EQ(with_target("POST", "/MCP").status(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(with_target("PUT", "/mcp").head,
            "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, POST, DELETE\r\nContent-Length: 0");
  EXPECT_EQ(with_target("GET", "/mcp", "Accept: text/event-stream\r\n").status(),
            "HTTP/1.1 405 Method Not Allowed");
  EXPECT_EQ(with_target("GET", "/mcp", "Accept: text/event-stream\r\nMcp-Session-Id: 0123456789abcdef\r\n")
                .status(),
            "HTTP/1.1 405 Method Not Allowed");
}

TEST_F(McpHttp, BearerToken) {
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  auto with_auth = [&](const std::string& header) {
    return roundtrip("POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + header + "Content-Length: " + std::to_string(ping.size()) +
                     "\r\n\r\n" + ping);
  };
  Response none = with_auth("");
  EXPECT_EQ(none.head, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Bearer\r\nContent-Length: 0");
  EXPECT_EQ(with_auth("Authorization: Bearer " + std::string(32, '0') + "\r\n").status(),
            "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(with_auth("Authorization: Basic " + token_ + "\r\n").status(), "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(with_auth("Authorization: Bearer " + token_ + "x\r\n").status(), "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(with_auth("authorization: bearer " + token_ + "\r\n").status(), "HTTP/1.1 200 OK");
  EXPECT_EQ(host_.ran(), 0u);
}

TEST(McpHttpOpen, WithoutTokenWhenTheUserChoseSo) {
  Host host(ControlOptions{.mcp_http_open = true});
  Client c(host.mcp_port());
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  c.send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping);
  EXPECT_EQ(c.line(), "HTTP/1.1 200 OK\r");
}

TEST_F(McpHttp, SessionsEndWithDelete) {
  std::string id = initialize();
  auto del = [&](const std::string& header) {
    return roundtrip("DELETE /mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token_ + "\r\n" + header + "\r\n");
  };
  EXPECT_EQ(post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "Mcp-Session-Id: " + id + "\r\n").status(),
            "HTTP/1.1 200 OK");
  EXPECT_EQ(del("Mcp-Session-Id: " + id + "\r\n").head, "HTTP/1.1 200 OK\r\nContent-Length: 0");
  EXPECT_EQ(del("Mcp-Session-Id: " + id + "\r\n").status(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(del("").status(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "Mcp-Session-Id: " + id + "\r\n").status(),
            "HTTP/1.1 404 Not Found");
}

TEST_F(McpHttp, KeepAliveAndClose) {
  Client c(host_.mcp_port());
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  c.send(post_text(ping) + post_text(ping));
  EXPECT_EQ(read(c).status(), "HTTP/1.1 200 OK");
  EXPECT_EQ(read(c).status(), "HTTP/1.1 200 OK");
  c.send(post_text(ping, "Connection: Close\r\n"));
  EXPECT_EQ(read(c).status(), "HTTP/1.1 200 OK");
  EXPECT_TRUE(c.closed());
}

// A head with nothing to answer closes in silence; a malformed one is answered with its status, then
// closed, so that no byte after it is read as a request.
TEST_F(McpHttp, MalformedHeadsAreAnsweredThenClosed) {
  const std::string auth = "Authorization: Bearer " + token_ + "\r\n";
  std::string many_headers = "POST /mcp HTTP/1.1\r\nHost: localhost\r\n";
  for (int i = 0; i < 101; ++i) many_headers += "X-" + std::to_string(i) + ": 1\r\n";
  many_headers += "\r\n";
  struct Case {
    std::string raw;
    std::string status;  // empty: closed without an answer
  };
  const Case cases[] = {
      {"\r\n", ""},
      {"POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + auth + "Content-Length: 10\r\n\r\n{}", ""},
      {"POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + auth, ""},
      {"POST\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /mcp\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /mcp HTTP/1.1 x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /mcp FTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /mc\xff HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /mcp HTTP/1.1\r\nNo colon here\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /mcp HTTP/1.1\r\n: empty name\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /mcp HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + auth + "X-A: 1\r\n  folded\r\nContent-Length: 2\r\n\r\n[1]",
       "HTTP/1.1 400 Bad Request"},
      {"POST /mcp HTTP/1.0\r\n" + auth + "Content-Length: 2\r\n\r\n[1]", "HTTP/1.1 505 HTTP Version Not Supported"},
      {"POST /mcp HTTP/9.9\r\n" + auth + "Content-Length: 2\r\n\r\n[1]", "HTTP/1.1 505 HTTP Version Not Supported"},
      {many_headers, "HTTP/1.1 431 Request Header Fields Too Large"},
      {"POST /mcp HTTP/1.1\r\nX: " + std::string(kMaxHeaderBytes, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"POST /mcp HTTP/1.1\r\nX: " + std::string(70 << 10, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      // A POST must say its length, or its body would stay on the connection as the next request.
      {"POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + auth + "\r\n" + R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
       "HTTP/1.1 411 Length Required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw.substr(0, 60));
    Client client(host_.mcp_port());
    client.send(c.raw);
    ::shutdown(client.socket().fd(), SHUT_WR);
    if (c.status.empty()) {
      EXPECT_TRUE(client.closed());
      continue;
    }
    Response r = read(client);
    EXPECT_EQ(r.status(), c.status);
    EXPECT_EQ(r.header("Connection"), "close");
    EXPECT_TRUE(client.closed());
  }
  EXPECT_EQ(host_.ran(), 0u);
  // A hundred headers are still fine, and so is a GET or DELETE without a length.
  std::string hundred = "POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + auth;
  for (int i = 0; i < 97; ++i) hundred += "X-" + std::to_string(i) + ": 1\r\n";
  EXPECT_EQ(roundtrip(hundred + "Content-Length: 2\r\n\r\n[1]").status(), "HTTP/1.1 200 OK");
  EXPECT_EQ(roundtrip("DELETE /mcp HTTP/1.1\r\nHost: localhost\r\n" + auth + "Mcp-Session-Id: none\r\n\r\n").status(),
            "HTTP/1.1 404 Not Found");
}

// A body whose length is not plain is refused and the connection closed: otherwise its bytes would be
// read as the next request. A body over the limit is refused with the reason, before it is read.
TEST_F(McpHttp, BodyFramingIsRefusedUnlessPlain) {
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const std::string smuggled = "POST /mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token_ +
                               "\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping;
  struct Case {
    std::string headers;
    std::string status;
  };
  const Case cases[] = {
      {"Content-Length: -5\r\n", "HTTP/1.1 400 Bad Request"},
      {"Content-Length: 5abc\r\n", "HTTP/1.1 400 Bad Request"},
      {"Content-Length: +5\r\n", "HTTP/1.1 400 Bad Request"},
      {"Content-Length:\r\n", "HTTP/1.1 400 Bad Request"},
      {"Content-Length: 5\r\nContent-Length: 6\r\n", "HTTP/1.1 400 Bad Request"},
      {"Transfer-Encoding: chunked\r\n", "HTTP/1.1 501 Not Implemented"},
      {"Transfer-Encoding: chunked\r\nContent-Length: 0\r\n", "HTTP/1.1 501 Not Implemented"},
      {"Content-Length: " + std::to_string(kMaxBodyBytes + 1) + "\r\n", "HTTP/1.1 413 Payload Too Large"},
      {"Content-Length: 99999999999999999999999\r\n", "HTTP/1.1 413 Payload Too Large"},
  };
  for (const auto& c : cases) {
    Client client(host_.mcp_port());
    client.send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token_ + "\r\n" + c.headers + "\r\n" +
                "0\r\n\r\n" + smuggled);
    Response r = read(client);
    EXPECT_EQ(r.status(), c.status) << c.headers;
    EXPECT_EQ(r.header("Connection"), "close") << c.headers;
    if (c.status.find("413") != std::string::npos) {
      EXPECT_EQ(r.body, R"({"error":{"code":-32600,"message":"requete trop grande : plus de 67108864 octets"},)"
                        R"("id":null,"jsonrpc":"2.0"})");
    }
    EXPECT_TRUE(client.closed()) << c.headers;
  }
  // The same length twice is one length.
  EXPECT_EQ(roundtrip("POST /mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token_ + "\r\nContent-Length: " +
                      std::to_string(ping.size()) + "\r\ncontent-length: " + std::to_string(ping.size()) +
                      "\r\n\r\n" + ping)
                .status(),
            "HTTP/1.1 200 OK");
  EXPECT_EQ(host_.ran(), 0u);
}

// A body over the limit that the client goes on sending still gets its 413, not a reset: what comes
// after the refusal is read and dropped before the connection closes.
TEST_F(McpHttp, ABodyOverTheLimitStillGetsItsRefusal) {
  Client client(host_.mcp_port());
  const std::string head = "POST /mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token_ +
                           "\r\nContent-Length: " + std::to_string(kMaxBodyBytes + (4u << 20)) + "\r\n\r\n";
  std::thread sender([&] { client.send(head + std::string(std::size_t{8} << 20, '1')); });
  Response r = read(client);
  sender.join();
  EXPECT_EQ(r.status(), "HTTP/1.1 413 Payload Too Large");
  EXPECT_TRUE(client.closed());
}

// A request without the token is answered from its head: a large body is never read (nor held), and
// the connection closes; a small one is read past and the connection goes on.
TEST_F(McpHttp, RequestsWithoutTheTokenAreRefusedBeforeTheirBody) {
  Client big(host_.mcp_port());
  big.send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: 60000000\r\n\r\n{\"jsonrpc\":");
  Response r = read(big);
  EXPECT_EQ(r.status(), "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(r.header("Connection"), "close");
  EXPECT_TRUE(big.closed());

  Client small(host_.mcp_port());
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  small.send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping +
             post_text(ping));
  EXPECT_EQ(read(small).status(), "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(read(small).body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

// Clients that connect and never finish a request (one byte each, more than the cap) keep out neither
// the MCP endpoint nor the line protocol: the oldest waiting one makes room, and a silent one is cut
// once its time is up.
TEST_F(McpHttp, SilentClientsKeepNoOneOut) {
  const auto info = read_connection_info(host_.server().connection_file());
  ASSERT_TRUE(info);
  std::vector<std::unique_ptr<Client>> silent;
  for (std::size_t i = 0; i < kMaxConnections + 1; ++i) {
    silent.push_back(std::make_unique<Client>(host_.mcp_port()));
    silent.back()->send("P");
    silent.push_back(std::make_unique<Client>(info->port));
    silent.back()->send("{");
  }
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(post(ping).body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
  Client line(info->port);
  line.send(R"({"token":")" + info->token + R"(","tool":"ping","args":{}})" "\n");
  EXPECT_EQ(line.line(), R"({"ok":true,"result":{"pong":true}})");
  EXPECT_LT(std::chrono::steady_clock::now() - started, kGreetingTimeout);
  // The newest silent ones are cut when their time is up.
  EXPECT_TRUE(silent.back()->closed());
  EXPECT_TRUE(silent[silent.size() - 2]->closed());
  EXPECT_LT(std::chrono::steady_clock::now() - started, kGreetingTimeout + std::chrono::seconds(3));
}

// Clients that show the token, announce 1,000 bytes and send 10, more of them than the cap: a new client
// is answered at once (the oldest slow one makes room), and each slow one is closed once its request's
// time is up.
TEST_F(McpHttp, SlowClientsKeepNoOneOut) {
  const std::string whole = post_text(std::string(1000, ' '));
  const std::string slow = whole.substr(0, whole.size() - 990);
  std::vector<std::unique_ptr<Client>> clients;
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kMaxConnections + 8; ++i) {
    clients.push_back(std::make_unique<Client>(host_.mcp_port()));
    ASSERT_TRUE(clients.back()->send(slow));
  }
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  EXPECT_EQ(post(ping).body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
  EXPECT_LT(std::chrono::steady_clock::now() - started, kRequestReadTimeout);
  for (auto& c : clients) EXPECT_TRUE(c->closed());
  EXPECT_LT(std::chrono::steady_clock::now() - started, kRequestReadTimeout + std::chrono::seconds(3));
  // An idle admitted client makes room too; one whose call runs never does (the cap's other users here
  // are all idle, so the new one gets in).
  std::vector<std::unique_ptr<Client>> idle;
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    idle.push_back(std::make_unique<Client>(host_.mcp_port()));
    idle.back()->send(post_text(ping));
    EXPECT_EQ(read(*idle.back()).body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
  }
  EXPECT_EQ(post(ping).body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
  EXPECT_TRUE(idle.front()->closed());
}

TEST_F(McpHttp, EventStreamCarriesUpdatesOfSubscribedResources) {
  std::string id = initialize();
  const std::string session = "Mcp-Session-Id: " + id + "\r\n";
  Response sub =
      post(R"({"jsonrpc":"2.0","id":5,"method":"resources/subscribe","params":{"uri":"vextrel://info"}})",
           session);
  EXPECT_EQ(sub.body, R"({"id":5,"jsonrpc":"2.0","result":{}})");
  post(R"({"jsonrpc":"2.0","id":6,"method":"resources/subscribe","params":{"uri":"vextrel://part"}})",
       session);

  Client stream(host_.mcp_port());
  stream.send("GET /mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token_ + "\r\nAccept: text/event-stream\r\n" +
              session + "\r\n");
  EXPECT_EQ(stream.until("\r\n\r\n"),
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
            "Transfer-Encoding: chunked\r\nMcp-Session-Id: " +
                id + "\r\n\r\n");
  // Let the stream take its first look at the stamp, then change the UI state.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  host_.change_state();
  const std::string info_event =
      "event: message\ndata: "
      R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":"vextrel://info"}})"
      "\n\n";
  const std::string part_event =
      "event: message\ndata: "
      R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":"vextrel://part"}})"
      "\n\n";
  std::string expected_chunks;
  for (const auto& e : {info_event, part_event}) expected_chunks += fmt_hex(e.size()) + "\r\n" + e + "\r\n";
  EXPECT_EQ(stream.bytes(expected_chunks.size()), expected_chunks);
  // Ending the session ends the stream with the closing chunk.
  Client del(host_.mcp_port());
  del.send("DELETE /mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token_ + "\r\n" + session + "\r\n");
  EXPECT_EQ(read(del).status(), "HTTP/1.1 200 OK");
  EXPECT_EQ(stream.until("0\r\n\r\n"), "0\r\n\r\n");
  EXPECT_TRUE(stream.closed());
}

// A lone tool call's answer is made once: by the thread that runs the tool, which writes the response to
// the client there (the connection then hands only the body back), or by the waiting thread when the
// call went unanswered. Before, the connection made the body again after the response was out.
TEST(McpHttpAnswer, ALoneCallsAnswerIsMadeOnce) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  auto channel = jobs::make_channel<ToolCall>();
  const ControlShared control(channel.sender, nullptr, "t");
  int made = 0;
  const AnswerText text = [&made](const ToolResult& r) {
    ++made;
    return r ? std::string(R"({"ok":true})") : "no: " + r.error();
  };
  // The UI side answers the first call and drops the second unanswered.
  std::thread ui([&] {
    if (auto first = channel.receiver.recv()) answer_call(first->reply, first->direct.get(), Json::object());
    (void)channel.receiver.recv();
  });
  HttpToolCaller caller(control, pair[0]);
  EXPECT_EQ(caller.call_answer_text("t", Json::object(), text), R"({"ok":true})");
  EXPECT_EQ(made, 1);
  const auto rest = caller.take_written();
  ASSERT_TRUE(rest);
  EXPECT_TRUE(rest->empty());  // the socket took it all
  const std::string want =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"ok\":true}";
  std::string got(want.size() + 16, '\0');
  got.resize(static_cast<std::size_t>(std::max<ssize_t>(::recv(pair[1], got.data(), got.size(), MSG_DONTWAIT), 0)));
  EXPECT_EQ(got, want);

  made = 0;
  EXPECT_EQ(caller.call_answer_text("t", Json::object(), text), "no: " + kControlStoppedText.text());
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(caller.take_written());
  ui.join();
  ::close(pair[0]);
  ::close(pair[1]);

  // The MCP handler answers a lone call with the caller's text, without making one of its own.
  struct Written final : ToolCaller {
    ToolResult call(std::string_view, Json) override {
      ADD_FAILURE() << "called past the answer's text";
      return Json::object();
    }
    std::string call_answer_text(std::string_view, Json, const AnswerText&) override { return "as written"; }
  } written;
  const std::string_view message = R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"screenshot"}})";
  auto lone = read_wire_request(message);
  EXPECT_EQ(mcp_answer_text(message, lone, written, true), "as written");
}

// Bodies held at once stay within the budget: a second one waits until the first is given back, and
// gives up when that takes too long; one body alone always fits, and small ones are not counted.
TEST(McpHttpRules, BodyBudgetBoundsWhatIsHeldAtOnce) {
  using std::chrono::milliseconds;
  BodyBudget budget(std::size_t{1} << 20);
  const std::size_t big = std::size_t{700} << 10;
  EXPECT_TRUE(budget.take(big, milliseconds(0)));
  EXPECT_FALSE(budget.take(big, milliseconds(20)));
  EXPECT_TRUE(budget.take(100, milliseconds(0)));
  EXPECT_EQ(budget.used(), big);
  std::thread later([&] {
    std::this_thread::sleep_for(milliseconds(50));
    budget.give(big);
  });
  EXPECT_TRUE(budget.take(big, milliseconds(5000)));
  later.join();
  budget.give(big);
  EXPECT_TRUE(budget.take(std::size_t{4} << 20, milliseconds(0)));
  EXPECT_EQ(budget.used(), std::size_t{4} << 20);
}

TEST(McpHttpRules, Port) {
  struct Case {
    std::optional<std::string_view> value;
    std::uint16_t port;
  };
  const Case cases[] = {{std::nullopt, 27183}, {"+8080", 8080}, {"0", 0},     {"65535", 65535},
                        {"70000", 27183},      {"-1", 27183},   {"+", 27183}, {"abc", 27183},
                        {"", 27183},           {" 80", 27183}};
  for (const auto& c : cases) EXPECT_EQ(parse_mcp_port(c.value), c.port) << c.value.value_or("<none>");
  EnvScope unset("VEXTREL_MCP_PORT", nullptr);
  EXPECT_EQ(mcp_http_port(), 27183);
  EnvScope set("VEXTREL_MCP_PORT", "+8080");
  EXPECT_EQ(mcp_http_port(), 8080);
}

TEST(McpHttpRules, InitializeAtAnyDepth) {
  EXPECT_TRUE(is_initialize_message(*record::parse(R"({"method":"initialize"})")));
  EXPECT_TRUE(is_initialize_message(*record::parse(R"([1,[[{"method":"initialize"}]]])")));
  EXPECT_FALSE(is_initialize_message(*record::parse(R"({"method":"Initialize"})")));
  EXPECT_FALSE(is_initialize_message(*record::parse(R"([{"params":{"method":"initialize"}}])")));
  EXPECT_FALSE(is_initialize_message(Json()));
}

TEST(McpHttpRules, SessionStoreMakesRoomForTheNewest) {
  McpSessionStore store(2);
  std::string a = store.create(), b = store.create();
  EXPECT_TRUE(store.touch(a));  // b is now the least recently used
  std::string c = store.create();
  EXPECT_EQ(store.size(), 2u);
  EXPECT_TRUE(store.touch(a));
  EXPECT_FALSE(store.touch(b));
  EXPECT_TRUE(store.touch(c));
  EXPECT_TRUE(store.subscribe(a, "vextrel://info", true));
  EXPECT_TRUE(store.subscribe(a, "vextrel://info", true));
  EXPECT_EQ(store.uris(a)->size(), 1u);
  EXPECT_TRUE(store.subscribe(a, "vextrel://info", false));
  EXPECT_TRUE(store.uris(a)->empty());
  EXPECT_FALSE(store.uris(b));
}

}  // namespace
}  // namespace vx::control
