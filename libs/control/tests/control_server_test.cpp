// The TCP control server as clients meet it: control.json, the line protocol, tokens, and stopping.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "control/connection_file.hpp"
#include "control/mcp_http.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "test_host.hpp"

namespace vx::control {
namespace {

using testing::Client;
using testing::EnvScope;
using testing::Host;
using testing::TempHome;

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ConnectionInfo info_of(const Host& host_const) {
  auto& host = const_cast<Host&>(host_const);
  auto info = read_connection_info(host.server().connection_file());
  EXPECT_TRUE(info) << (info ? "" : info.error());
  return info.value_or(ConnectionInfo{});
}

std::string request(const ConnectionInfo& info, std::string_view tool, std::string_view args = "{}") {
  return R"({"token":")" + info.token + R"(","tool":")" + std::string(tool) + R"(","args":)" +
         std::string(args) + "}\n";
}

TEST(ControlFile, PrivateCompactAndGoneAfterStop) {
  Host host;
  ASSERT_TRUE(host.running());
  const auto path = host.server().connection_file();
  EXPECT_EQ(path.filename(), "control.json");
  std::string text = file_text(path);
  ConnectionInfo info = info_of(host);
  EXPECT_EQ(text, R"({"mcp_url":"http://127.0.0.1:)" + std::to_string(host.mcp_port()) + R"(/mcp","pid":)" +
                      std::to_string(::getpid()) + R"(,"port":)" + std::to_string(host.server().port()) +
                      R"(,"token":")" + info.token + R"(","version":"0.3.213"})");
  ASSERT_EQ(info.token.size(), 32u);
  EXPECT_EQ(info.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  host.stop();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ControlFile, AnotherWindowsFileStays) {
  Host host;
  ASSERT_TRUE(host.running());
  const auto path = host.server().connection_file();
  ConnectionInfo other = info_of(host);
  other.pid = static_cast<std::uint64_t>(::getpid()) + 1;
  ASSERT_TRUE(write_connection_file(path, other));
  host.stop();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(read_connection_info(path)->pid, other.pid);
}

TEST(ControlFile, NeverWrittenThroughALink) {
  TempHome home;
  auto folder = home.config();
  std::filesystem::create_directories(folder);
  auto target = home.dir() / "elsewhere.txt";
  { std::ofstream(target) << "kept"; }
  std::filesystem::create_symlink(target, folder / "control.json");
  std::filesystem::create_symlink(target, folder / ("control.json." + std::to_string(::getpid()) + ".tmp"));
  ConnectionInfo info{std::nullopt, 7, 9, std::string(32, 'a'), "0.3.213"};
  ASSERT_TRUE(write_connection_file(folder / "control.json", info));
  EXPECT_EQ(file_text(target), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "control.json"));
  EXPECT_EQ(
      file_text(folder / "control.json"),
      R"({"mcp_url":null,"pid":7,"port":9,"token":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","version":"0.3.213"})");
}

TEST(ControlFile, TokensDiffer) {
  auto a = make_control_token(), b = make_control_token();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(tokens_equal("abc", "abc"));
  EXPECT_FALSE(tokens_equal("abc", "abd"));
  EXPECT_FALSE(tokens_equal("abc", "ab"));
}

TEST(ControlServerStart, WithoutConfigurationFolder) {
  EnvScope home("HOME", nullptr), appdata("APPDATA", nullptr);
  auto started = start_control_server({});
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "dossier de configuration introuvable");
}

TEST(ControlServerStart, McpPortTakenLeavesTheLineProtocol) {
  auto blocker = jobs::listen_loopback(0);
  ASSERT_TRUE(blocker);
  std::uint16_t taken = *jobs::local_port(*blocker);
  TempHome home;
  EnvScope port("VEXTREL_MCP_PORT", std::to_string(taken).c_str());
  auto started = start_control_server({});
  ASSERT_TRUE(started) << started.error();
  auto& server = **started;
  ASSERT_FALSE(server.mcp_endpoint());
  EXPECT_TRUE(
      server.mcp_endpoint().error().starts_with("MCP : port " + std::to_string(taken) + " indisponible ("))
      << server.mcp_endpoint().error();
  auto info = read_connection_info(server.connection_file());
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->mcp_url);
  EXPECT_TRUE(file_text(server.connection_file()).starts_with(R"({"mcp_url":null,"pid":)"));
}

TEST(ControlProtocol, LinesAndReplies) {
  Host host;
  ASSERT_TRUE(host.running());
  ConnectionInfo info = info_of(host);
  Client c(info.port);
  const std::string token = R"({"token":")" + info.token + R"(")";
  struct Case {
    std::string send;
    std::string want;
  };
  const Case cases[] = {
      {request(info, "ping"), R"({"ok":true,"result":{"pong":true}})"},
      {request(info, "echo", R"({"a":[1,2.5,"\u00e9"]})"), R"({"ok":true,"result":{"a":[1,2.5,"é"]}})"},
      {token + R"(,"tool":"echo","args":{"x":1}})" + "\r\n", R"({"ok":true,"result":{"x":1}})"},
      {"\n  \t \r\n" + request(info, "ping"), R"({"ok":true,"result":{"pong":true}})"},
      {"{}\n", R"({"error":"jeton invalide","ok":false})"},
      {"[]\n", R"({"error":"jeton invalide","ok":false})"},
      {R"({"token":"0123","tool":"ping","args":{}})"
       "\n",
       R"({"error":"jeton invalide","ok":false})"},
      {R"({"token":7,"tool":"ping"})"
       "\n",
       R"({"error":"jeton invalide","ok":false})"},
      {"{\"tok\n", R"({"error":"requete JSON invalide : fin du texte dans une chaine a la ligne 1, colonne 5","ok":false})"},
      {token + R"(,"tool":"echo"})"
               "\n",
       R"({"error":"les arguments doivent former un objet JSON","ok":false})"},
      {token + R"(,"args":{}})"
               "\n",
       R"({"error":"outil inconnu : ","ok":false})"},
      {request(info, "fail"), R"({"error":"outil en panne","ok":false})"},
      // A repeated key runs nothing: which value was meant is the sender's to say.
      {request(info, "echo", R"({"distance":50,"distance":60})"),
       R"({"error":"argument en double : distance","ok":false})"},
      {request(info, "echo", R"({"plane":{"o":1,"o":2}})"), R"({"error":"argument en double : plane.o","ok":false})"},
      // Colons, quotes and backslashes inside strings are no keys, repeated or not.
      {request(info, "echo", R"({"note":"a:\"b\":c\\","note":"d"})"),
       R"({"error":"argument en double : note","ok":false})"},
      {request(info, "echo", R"({"a":"x:y","b":"\\\":"})"), R"({"ok":true,"result":{"a":"x:y","b":"\\\":"}})"},
      {token + R"(,"tool":"fail","tool":"echo","args":{"a":1,"a":2}})" + "\n",
       R"({"error":"cle JSON en double : tool","ok":false})"},
      {R"({"token":"0123","tool":"ping","tool":"ping"})"
       "\n",
       R"({"error":"jeton invalide","ok":false})"},
  };
  for (const auto& k : cases) {
    ASSERT_TRUE(c.send(k.send));
    EXPECT_EQ(c.line(), k.want) << k.send;
  }
  // Two requests in one write are answered in order, one line each.
  ASSERT_TRUE(c.send(request(info, "echo", R"({"n":1})") + request(info, "echo", R"({"n":2})")));
  EXPECT_EQ(c.line(), R"({"ok":true,"result":{"n":1}})");
  EXPECT_EQ(c.line(), R"({"ok":true,"result":{"n":2}})");
  // Every request with a good token counts, refused ones do not.
  EXPECT_EQ(host.server().requests(), 10u);
  // Each queued call wakes the UI, but the call's own thread may write its answer before the connection's
  // thread gets to the wake: the last wake can follow the last answer.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       host.wakes() < 10u && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(host.wakes(), 10u);
}

// The thread that runs a call writes its answer to the socket as far as the socket takes it; the rest,
// and the refusals the connection writes itself, follow in order.
TEST(ControlProtocol, LargeAnswersComeWholeAndInOrder) {
  Host host;
  ConnectionInfo info = info_of(host);
  Client c(info.port);
  const std::string big(6 << 20, 'x');
  const std::string args = R"({"text":")" + big + R"("})";
  // Written from another thread while this one reads: neither side's buffers hold all of it.
  std::thread writer([&] { EXPECT_TRUE(c.send(request(info, "echo", args) + "{}\n" + request(info, "ping") +
                                              request(info, "echo", args))); });
  const std::string want_big = R"({"ok":true,"result":{"text":")" + big + R"("}})";
  EXPECT_TRUE(c.line() == want_big);
  EXPECT_EQ(c.line(), R"({"error":"jeton invalide","ok":false})");
  EXPECT_EQ(c.line(), R"({"ok":true,"result":{"pong":true}})");
  EXPECT_TRUE(c.line() == want_big);
  writer.join();
  ASSERT_TRUE(c.send(request(info, "ping")));
  EXPECT_EQ(c.line(), R"({"ok":true,"result":{"pong":true}})");
}

// Before a connection's first line shows the token, its client has little room: a long first line is
// read on only when its opening bytes name the token, and lines without it are answered but not made
// room for. Once the token is shown, long lines are fine.
TEST(ControlProtocol, ALongFirstLineMustNameTheTokenFirst) {
  Host host;
  ConnectionInfo info = info_of(host);
  const std::string big(kMaxGreetingBytes * 2, 'x');
  const std::string echoed = R"({"ok":true,"result":{"text":")" + big + R"("}})";
  Client first(info.port);
  ASSERT_TRUE(first.send(request(info, "echo", R"({"text":")" + big + R"("})")));
  EXPECT_TRUE(first.line() == echoed);

  Client late(info.port);
  ASSERT_TRUE(late.send(R"({"args":{"text":")" + big + R"("},"token":")" + info.token + R"(","tool":"echo"})" "\n"));
  EXPECT_EQ(late.line(), R"({"error":"jeton invalide","ok":false})");
  EXPECT_TRUE(late.closed());

  Client stranger(info.port);
  ASSERT_TRUE(stranger.send(R"({"token":"0123","tool":"echo","args":{"text":")" + big + R"("}})" "\n"));
  EXPECT_EQ(stranger.line(), R"({"error":"jeton invalide","ok":false})");
  EXPECT_TRUE(stranger.closed());

  // A short line with the token lets the long ones after it in, whatever their key order.
  Client after(info.port);
  ASSERT_TRUE(after.send(request(info, "ping") + R"({"args":{"text":")" + big + R"("},"token":")" + info.token +
                         R"(","tool":"echo"})" "\n"));
  EXPECT_EQ(after.line(), R"({"ok":true,"result":{"pong":true}})");
  EXPECT_TRUE(after.line() == echoed);
  EXPECT_EQ(host.ran(), 3u);
}

TEST(ControlProtocol, BadBytesCloseTheConnection) {
  Host host;
  ConnectionInfo info = info_of(host);
  Client c(info.port);
  ASSERT_TRUE(c.send("{\"token\":\"\xff\"}\n"));
  EXPECT_TRUE(c.closed());
  Client d(info.port);
  ASSERT_TRUE(d.send(request(info, "ping")));
  EXPECT_EQ(d.line(), R"({"ok":true,"result":{"pong":true}})");
}

TEST(ControlProtocol, StopAnswersQueuedCallsAndClosesIdleConnections) {
  Host host(ControlOptions{}, /*pump=*/false);
  ConnectionInfo info = info_of(host);
  Client waiting(info.port), idle(info.port);
  ASSERT_TRUE(waiting.send(request(info, "ping")));
  // Until the call is queued, however long a loaded machine takes to read it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (host.server().requests() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(host.server().requests(), 1u);
  host.stop();
  EXPECT_EQ(waiting.line(), R"({"error":"pilotage arrete","ok":false})");
  EXPECT_TRUE(waiting.closed());
  EXPECT_TRUE(idle.closed());
  EXPECT_EQ(host.ran(), 0u);
}

TEST(ControlProtocol, ClosedQueueEndsTheConnectionWithoutAnswer) {
  Host host(ControlOptions{}, /*pump=*/false);
  ConnectionInfo info = info_of(host);
  host.server().close_calls();
  Client c(info.port);
  ASSERT_TRUE(c.send(request(info, "ping")));
  EXPECT_TRUE(c.closed());
}

}  // namespace
}  // namespace vx::control
