// The client side of the control connection: the connection file's checks, and each reply form against
// a canned peer as well as the real server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "control/client.hpp"
#include "control/connection_file.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "test_host.hpp"

namespace vx::control {
namespace {

using testing::Host;
using testing::TempHome;

void write_file(const std::filesystem::path& path, std::string_view text, mode_t mode = 0600) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  ::chmod(path.c_str(), mode);
}

// A peer that reads one request line, keeps it, and answers with a fixed text (then closes).
class CannedPeer {
 public:
  explicit CannedPeer(std::string answer) : answer_(std::move(answer)) {
    auto s = jobs::listen_loopback(0);
    EXPECT_TRUE(s);
    listening_ = std::move(*s);
    port_ = *jobs::local_port(listening_);
    net::set_blocking(listening_);
    thread_ = std::thread([this] {
      int fd = ::accept(listening_.fd(), nullptr, nullptr);
      if (fd < 0) return;
      net::Socket peer(fd);
      net::Reader reader(peer);
      (void)reader.read_line(request_, 1 << 20);
      (void)net::send_all(peer, answer_);
    });
  }
  ~CannedPeer() {
    if (thread_.joinable()) thread_.join();
  }
  std::uint16_t port() const { return port_; }
  std::string request() {
    thread_.join();
    return request_;
  }

 private:
  std::string answer_;
  net::Socket listening_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::string request_;
};

std::string file_for(std::uint16_t port, std::string_view token = "t0k") {
  return "{\"pid\":1,\"port\":" + std::to_string(port) + ",\"token\":\"" + std::string(token) + "\"}";
}

TEST(ControlClient, ConnectionFileErrors) {
  TempHome home;
  const auto path = home.dir() / "control.json";
  EXPECT_EQ(open_connection(path).error(), kNoWindow.text());
  for (std::string_view text : {R"({"port": "27183"})", R"({"port": -1})", R"({"port": 3.5})", "[]",
                                R"({"token": "x"})", R"({"port": 70000})"}) {
    write_file(path, text);
    EXPECT_EQ(open_connection(path).error(), kBadConnectionFile.text()) << text;
  }
  write_file(path, "{\"port\": ");
  std::string message = open_connection(path).error();
  EXPECT_NE(message.find(" at line 1 column "), std::string::npos) << message;
  write_file(path, "\xff\xfe{}");
  EXPECT_EQ(open_connection(path).error(), kNoWindow.text());
  // Rewritten by something else: the file is named with what is wrong with it.
  i18n::LanguageScope english(true);
  write_file(path, "nonsense");
  message = open_connection(path).error();
  EXPECT_TRUE(message.starts_with(path.string() + " : invalid connection file (expected ident at line 1 column 2"))
      << message;
  write_file(path, "");
  EXPECT_EQ(open_connection(path).error(), path.string() + " : connection file empty");
  write_file(path, std::string(3 << 20, ' '));
  EXPECT_EQ(open_connection(path).error(),
            path.string() + " : connection file of more than 1 MiB, which no window writes");

  // A window that has ended leaves its file behind; nothing listens on the port any more.
  auto gone = jobs::listen_loopback(0);
  ASSERT_TRUE(gone);
  const auto port = *jobs::local_port(*gone);
  gone->close();
  write_file(path, file_for(port));
  EXPECT_EQ(open_connection(path).error(), kWindowNotAnswering.text());
}

TEST(ControlClient, RefusesAFileOthersMayWrite) {
  TempHome home;
  CannedPeer peer("{\"ok\":true,\"result\":1}\n");
  const auto path = home.dir() / "control.json";
  for (mode_t mode : {0620, 0602, 0666}) {
    write_file(path, file_for(peer.port()), mode);
    EXPECT_EQ(open_connection(path).error(), kForeignConnectionFile.text()) << std::oct << mode;
  }
  write_file(path, file_for(peer.port()), 0644);  // readable by others is not a danger
  auto connection = open_connection(path);
  ASSERT_TRUE(connection) << connection.error();
  EXPECT_EQ(send_request(*connection, "ping", Json::object()), Json(1));
}

TEST(ControlClient, ReplyForms) {
  TempHome home;
  const auto path = home.dir() / "control.json";
  struct Case {
    std::string answer;
    std::expected<Json, std::string> expected;
  };
  const std::string long_text(20000, 'x');
  const Case cases[] = {
      {"{\"ok\":true,\"result\":{\"a\":[1,2]}}\n", *record::parse(R"({"a":[1,2]})")},
      {"{\"ok\":true}\n", Json()},
      {"{\"ok\":false,\"error\":\"refuse\"}\n", std::unexpected(std::string("refuse"))},
      {"{\"ok\":false}\n", std::unexpected(std::string("erreur"))},
      {"{\"ok\":\"true\",\"result\":1}\n", std::unexpected(std::string("erreur"))},
      {"[1]\n", std::unexpected(std::string("erreur"))},
      {"pas du json\n", std::unexpected(std::string(kClosedByWindow.text()))},
      {"", std::unexpected(std::string(kClosedByWindow.text()))},
      {"{\"ok\":true,\"result\":\"" + long_text + "\"}", Json(long_text)},  // no final line feed either
  };
  for (const auto& c : cases) {
    CannedPeer peer(c.answer);
    write_file(path, file_for(peer.port()));
    auto connection = open_connection(path);
    ASSERT_TRUE(connection) << connection.error();
    EXPECT_EQ(send_request(*connection, "info", Json::object({{"b", 1}})), c.expected) << c.answer.substr(0, 60);
    // The token first: the server reads no further into a long first request before it has seen it.
    EXPECT_EQ(peer.request(), "{\"token\":\"t0k\",\"tool\":\"info\",\"args\":{\"b\":1}}\n");
  }
  // Without a token the empty text goes, and the server's refusal comes back as the error.
  CannedPeer peer("{\"ok\":false,\"error\":\"jeton invalide\"}\n");
  write_file(path, "{\"port\":" + std::to_string(peer.port()) + "}");
  auto connection = open_connection(path);
  ASSERT_TRUE(connection);
  EXPECT_EQ(send_request(*connection, "ping", Json::object()).error(), "jeton invalide");
  EXPECT_EQ(peer.request(), "{\"token\":\"\",\"tool\":\"ping\",\"args\":{}}\n");
}

TEST(ControlClient, TalksToTheServer) {
  Host host;
  ASSERT_TRUE(host.running());
  auto connection = connect_to_window();
  ASSERT_TRUE(connection) << connection.error();
  EXPECT_EQ(send_request(*connection, "echo", Json::object({{"k", "v"}})), Json::object({{"k", "v"}}));
  auto again = connect_to_window();
  ASSERT_TRUE(again);
  EXPECT_EQ(send_request(*again, "fail", Json::object()).error(), "outil en panne");
  // A token that differs is refused by the server.
  auto info = read_connection_info(host.server().connection_file());
  ASSERT_TRUE(info);
  info->token = std::string(32, '0');
  const auto forged = host.server().connection_file().parent_path() / "forged.json";
  write_file(forged, connection_info_text(*info));
  auto refused = open_connection(forged);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(send_request(*refused, "ping", Json::object()));
  EXPECT_EQ(host.ran(), 2u);
}

TEST(ControlClient, NoConfigurationFolder) {
  testing::EnvScope home("HOME", nullptr);
  testing::EnvScope xdg("XDG_CONFIG_HOME", nullptr);
  testing::EnvScope appdata("APPDATA", nullptr);
  if (control_file_path()) GTEST_SKIP() << "a configuration folder is found without HOME";
  EXPECT_EQ(connect_to_window().error(), kNoConfigFolder.text());
}

}  // namespace
}  // namespace vx::control
