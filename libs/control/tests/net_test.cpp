// Reading and limits of the control connections: the line reader's cap and forms of line ends, and the
// cap on open connections.
#include "control/net.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "control/connection_file.hpp"
#include "test_host.hpp"

namespace vx::control {
namespace {

using testing::Client;
using testing::Host;

// A connected pair of stream sockets: the tests write to a and read from b, so no server or port
// is involved. The constructor checks with EXPECT because gtest's ASSERT macros return and cannot
// be used in a constructor.
struct Pair {
  net::Socket a, b;
  Pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    a = net::Socket(fds[0]);
    b = net::Socket(fds[1]);
  }
};

TEST(LineReader, LinesEndsAndCap) {
  Pair p;
  // Everything is sent before the reader exists. That works without a second thread because these
  // few bytes fit in the socket's buffer.
  ASSERT_TRUE(net::send_all(p.a, "one\r\ntwo\n" + std::string(20, 'x') + "\nlast"));
  ::shutdown(p.a.fd(), SHUT_WR);
  net::Reader r(p.b);
  std::string line;
  EXPECT_EQ(r.read_line(line, 16), net::Reader::Status::Ok);
  EXPECT_EQ(line, "one\r\n");
  EXPECT_EQ(r.read_line(line, 16), net::Reader::Status::Ok);
  EXPECT_EQ(line, "two\n");
  // Twenty bytes before the line feed exceed the limit of 16, so the status is TooLong even though
  // the line does end.
  EXPECT_EQ(r.read_line(line, 16), net::Reader::Status::TooLong);
}

TEST(LineReader, EndOfStreamAndExactReads) {
  Pair p;
  ASSERT_TRUE(net::send_all(p.a, std::string(16, 'y') + "\nabcdefgh"));
  ::shutdown(p.a.fd(), SHUT_WR);
  net::Reader r(p.b);
  std::string line;
  EXPECT_EQ(r.read_line(line, 16), net::Reader::Status::Ok);  // sixteen bytes and the line feed: at the cap
  // Continues right behind the line feed: bytes the reader may have fetched ahead during read_line
  // must still be handed out here.
  EXPECT_EQ(r.read_exact(line, 3), net::Reader::Status::Ok);
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(r.read_line(line, 16), net::Reader::Status::Ok);  // the rest, without a line feed
  EXPECT_EQ(line, "defgh");
  // End comes only once no byte is left; the unterminated "defgh" was still Ok.
  EXPECT_EQ(r.read_line(line, 16), net::Reader::Status::End);
  EXPECT_EQ(r.read_exact(line, 1), net::Reader::Status::End);
}

TEST(ConnectionCap, TheConnectionBeyondTheCapIsClosed) {
  Host host;
  auto info = read_connection_info(host.server().connection_file());
  ASSERT_TRUE(info);
  const std::string ping = R"({"token":")" + info->token +
                           R"(","tool":"ping","args":{}})"
                           "\n";
  // Owning the clients here keeps their connections open, so each one goes on holding its place.
  std::vector<std::unique_ptr<Client>> open;
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    open.push_back(std::make_unique<Client>(info->port));
    ASSERT_TRUE(open.back()->send(ping));
    // Waiting for the answer proves the server has taken this connection before the next one is
    // made.
    ASSERT_EQ(open.back()->line(), R"({"ok":true,"result":{"pong":true}})") << i;
  }
  Client beyond(info->port);
  beyond.send(ping);
  EXPECT_TRUE(beyond.closed());
  // A place freed is a place taken again.
  open.pop_back();
  // The server notices the closed client in its own time, so a refusal is retried every 10 ms, for
  // about a second in all.
  for (int attempt = 0;; ++attempt) {
    Client again(info->port);
    again.send(ping);
    std::string answer = again.line();
    if (answer != "<closed>") {
      EXPECT_EQ(answer, R"({"ok":true,"result":{"pong":true}})");
      break;
    }
    ASSERT_LT(attempt, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(McpHttpStopped, ToolCallsAnswerThatControlStopped) {
  Host host(ControlOptions{.mcp_http_open = true}, /*pump=*/false);
  host.server().close_calls();
  Client c(host.mcp_port());
  const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ping"}})";
  c.send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  std::string head = c.until("\r\n\r\n");
  // 16 is the length of "Content-Length: ", and stoul stops at the carriage return. The body is
  // read by count because it ends without a line feed.
  std::string answer = c.bytes(std::stoul(head.substr(head.find("Content-Length: ") + 16)));
  EXPECT_EQ(
      answer,
      R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"pilotage arrete","type":"text"}],"isError":true}})");
}

}  // namespace
}  // namespace vx::control
