// The program against a running window: the real control server, pumped by a thread that plays the
// window's UI thread with a small fake of its tools.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "cli_run.hpp"
#include "control/client.hpp"
#include "control/connection_file.hpp"
#include "control/control_server.hpp"
#include "control/wire.hpp"
#include "record/parser.hpp"

namespace vx::cli {
namespace {

using testing::CliHome;
using testing::CliRun;
using testing::LiveProgram;
using Json = record::Json;

// Plays the window inside the test's own process. The constructor starts a real control server and
// a pump thread that answers its calls, while the test thread raises the stamp and reads the
// recorded calls. The two threads share the atomics running_ and stamp_, and calls_ under mutex_.
// server_ has no lock: it is set before the thread starts and reset only after the thread is
// joined.
class Window {
 public:
  // If the server does not start, the failure is recorded without leaving the test, and server_
  // stays null with no thread made. A test therefore asserts running() before it uses file().
  Window() {
    vx::testing::EnvScope port("VEXTREL_MCP_PORT", "0");
    auto started = control::start_control_server([] {});
    if (!started) {
      ADD_FAILURE() << started.error();
      return;
    }
    server_ = std::move(*started);
    // Started last, once server_ is set, since the thread reads it at once. The 10 ms wait bounds
    // how long an idle pump takes to see running_ turn false, and so how long close() blocks.
    pump_ = std::thread([this] {
      while (running_.load())
        if (server_->wait_for_calls(std::chrono::milliseconds(10)))
          server_->drain(stamp_.load(), [this](std::string_view tool, const Json& args) { return run(tool, args); });
    });
  }
  ~Window() { close(); }
  // The order matters: the flag ends the loop, the join waits for a drain in progress, and only
  // then may the server go. A second call finds nothing to join and a null server, so the
  // destructor can follow an explicit close().
  void close() {
    running_ = false;
    if (pump_.joinable()) pump_.join();
    server_.reset();
  }
  // The window's documents change.
  void change() { stamp_.fetch_add(1); }
  // Returns a copy made under the lock, so a test can index and iterate it while the pump thread
  // goes on adding calls.
  std::vector<std::pair<std::string, Json>> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Takes no lock itself: calls() does, and std::mutex cannot be locked twice by one thread.
  std::size_t count(std::string_view tool) {
    std::size_t n = 0;
    for (const auto& [name, args] : calls()) n += name == tool;
    return n;
  }
  // Dereferences server_, so it is valid only between a successful start and close().
  const std::filesystem::path& file() const { return server_->connection_file(); }
  bool running() const { return server_ != nullptr; }

 private:
  // The answer is made before the call is counted, so a test that saw a ping counted knows which stamp it
  // carried.
  control::ToolResult run(std::string_view tool, const Json& args) {
    auto answer = answer_for(tool, args);
    std::lock_guard lock(mutex_);
    // Failed calls are recorded too, since the answer is stored whether it is a value or an error.
    calls_.emplace_back(std::string(tool), args);
    return answer;
  }
  control::ToolResult answer_for(std::string_view tool, const Json& args) {
    if (tool == "ping") {
      // Sixteen hexadecimal digits and the ending null: stamp 1 becomes "0000000000000001".
      char stamp[17];
      std::snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(stamp_.load()));
      return Json::object({{"app", "Vextrel"}, {"stamp", std::string(stamp)}, {"window", true}});
    }
    // Giving the arguments back lets a test see exactly what the program sent after merging and
    // converting them.
    if (tool == "echo" || tool == "open_document") return args;
    if (tool == "info") return Json::object({{"stamp", stamp_.load()}});
    // Every other name fails, which is how the tests' "fail" tool gets its error.
    return std::unexpected(std::string("outil en panne"));
  }

  std::unique_ptr<control::ControlServer> server_;
  std::thread pump_;
  std::atomic<bool> running_{true};
  // Starts at 1, so a window changed once reports 2.
  std::atomic<std::uint64_t> stamp_{1};
  std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> calls_;
};

Json json(std::string_view text) { return *record::parse(text); }

TEST(CliWindow, CallsRunInTheWindow) {
  CliHome home;
  Window window;
  ASSERT_TRUE(window.running());
  // Later words win over --args: b goes from 2 to 3. The dotted name c.d makes a nested object,
  // and its value is read as a JSON array rather than as text.
  CliRun merged = home.run({"call", "echo", "--args", R"({"a": 1, "b": 2})", "b=3", "c.d=[1,2]"});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, "{\"a\":1,\"b\":3,\"c\":{\"d\":[1,2]}}\n");

  // A relative "path" means the folder the program runs in, wherever the window runs.
  CliRun relative = home.run({"echo", "path=doc.vxtl", "n=5"});
  EXPECT_EQ(json(relative.out), Json::object({{"n", 5}, {"path", (home.work() / "doc.vxtl").string()}}));
  EXPECT_EQ(json(home.run({"echo", "path=/x/y.vxtl"}).out)["path"], "/x/y.vxtl");
  // Only a text path is joined to the folder; the number 7 passes through as it is.
  EXPECT_EQ(json(home.run({"echo", "path=7"}).out)["path"], 7);

  CliRun failed = home.run({"fail", "x=1"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "fail : outil en panne\n");
  EXPECT_EQ(failed.out, "");

  // --open first, with its path made absolute; status never opens anything.
  CliRun opened = home.run({"--open", "a.vxtl", "echo", "k=v"});
  EXPECT_EQ(opened.status, 0) << opened.err;
  const auto calls = window.calls();
  // The list also holds the calls of the earlier runs, so the checks count from its end; the size
  // is asserted first because size() - 2 would wrap around on a shorter list.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].first, "open_document");
  EXPECT_EQ(calls[calls.size() - 2].second, Json::object({{"path", (home.work() / "a.vxtl").string()}}));
  EXPECT_EQ(calls.back().first, "echo");
  const auto before = window.calls().size();
  EXPECT_EQ(home.run({"--open", "a.vxtl", "status"}).status, 0);
  // Exactly one more call, the ping: an open_document would have made it two.
  EXPECT_EQ(window.calls().size(), before + 1);
  EXPECT_EQ(window.calls().back().first, "ping");
}

TEST(CliWindow, StatusWithAndWithoutTheWindow) {
  CliHome home;
  const Json none = Json::object({{"error", control::kNoWindow.text()},
                                  {"mcp_url", nullptr},
                                  {"pid", nullptr},
                                  {"version", nullptr},
                                  {"window", false}});
  CliRun alone = home.run({"status"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.out, control::wire_json(none) + "\n");
  EXPECT_EQ(alone.err, "");

  // Declared outside the block because the copy is used after the window in it has been destroyed.
  std::filesystem::path stale;
  {
    Window window;
    ASSERT_TRUE(window.running());
    auto info = control::read_connection_info(window.file());
    ASSERT_TRUE(info);
    CliRun up = home.run({"--headless", "status"});
    EXPECT_EQ(up.status, 0) << up.out;
    // The pid expected is the test's own, since the window's server runs in this process.
    Json expected = Json::object({{"error", nullptr},
                                  {"mcp_url", info->mcp_url ? Json(*info->mcp_url) : Json()},
                                  {"pid", ::getpid()},
                                  {"version", "0.3.213"},
                                  {"window", true}});
    EXPECT_EQ(json(up.out), expected);
    CliRun pretty = home.run({"status", "--pretty"});
    EXPECT_TRUE(pretty.out.starts_with("{\n  \"error\": null,\n")) << pretty.out;
    stale = window.file().parent_path() / "stale.json";
    // Copied before the chmod below, so that the last part meets a file left behind and not one
    // refused for its mode.
    std::filesystem::copy_file(window.file(), stale);
    // A file others may write is not trusted: its port could be anyone's.
    ::chmod(window.file().c_str(), 0622);
    CliRun refused = home.run({"status"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(json(refused.out)["error"], control::kForeignConnectionFile.text());
    EXPECT_EQ(json(refused.out)["pid"], nullptr);
    ::chmod(window.file().c_str(), 0600);
  }
  // A window that ended without removing its file.
  std::filesystem::rename(stale, home.config() / "control.json");
  CliRun gone = home.run({"status"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(json(gone.out)["error"], control::kWindowNotAnswering.text());
  // The version is still given here, unlike the run with no connection file at all, where it is
  // null.
  EXPECT_EQ(json(gone.out)["version"], "0.3.213");
  EXPECT_EQ(json(gone.out)["window"], false);
}

TEST(CliWindow, WatchRerunsOnEachChange) {
  CliHome home;
  auto window = std::make_unique<Window>();
  ASSERT_TRUE(window->running());
  LiveProgram watch({testing::kCli, "watch", "echo", "k=1"}, home.work());
  EXPECT_EQ(watch.line(), "{\"k\":1}");
  // An unchanged stamp costs pings, not tool calls.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  // Exactly one echo, from the start of the watch. The ping expected next shows that the program
  // did poll during the sleep, so the single echo is not just a program standing still.
  EXPECT_EQ(window->count("echo"), 1u);
  EXPECT_GE(window->count("ping"), 1u);
  window->change();
  EXPECT_EQ(watch.line(), "{\"k\":1}");
  window->close();
  EXPECT_EQ(watch.wait(), 1);
  // Either message is accepted, as the ending depends on what the next poll finds: no window, or
  // one that does not answer.
  EXPECT_TRUE(watch.buffer(1) == std::string(control::kNoWindow.text()) + "\n" ||
              watch.buffer(1) == std::string(control::kWindowNotAnswering.text()) + "\n")
      << watch.buffer(1);

  // A failing tool only says so, at each change.
  window = std::make_unique<Window>();
  LiveProgram failing({testing::kCli, "watch", "fail"}, home.work());
  // Read from standard error. The program outlives the failure, or the second message after the
  // change could not come.
  EXPECT_EQ(failing.line(1), "fail : outil en panne");
  window->change();
  EXPECT_EQ(failing.line(1), "fail : outil en panne");
  EXPECT_EQ(failing.buffer(0), "");
  // Without a tool, info.
  LiveProgram plain({testing::kCli, "--pretty", "watch"}, home.work());
  // The new window began at stamp 1 and was changed once, hence 2.
  EXPECT_TRUE(plain.until(0, "{\n  \"stamp\": 2\n}\n"));
}

TEST(CliWindow, McpPollsTheWindowOnlyWhenSubscribed) {
  CliHome home;
  Window window;
  ASSERT_TRUE(window.running());
  LiveProgram mcp({testing::kCli, "mcp"}, home.work());
  mcp.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"info","arguments":{}}})"
           "\n");
  auto called = mcp.line();
  ASSERT_TRUE(called);
  EXPECT_EQ(json(*called)["result"]["structuredContent"], Json::object({{"stamp", 1}})) << *called;
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(window.count("ping"), 0u);

  mcp.send(R"({"jsonrpc":"2.0","id":7,"method":"resources/subscribe","params":{"uri":"vextrel://part"}})"
           "\n");
  EXPECT_EQ(mcp.line(), R"({"id":7,"jsonrpc":"2.0","result":{}})");
  // The first ping only records the stamp; a change then tells the subscriber once.
  const auto start = std::chrono::steady_clock::now();
  // The change must wait for this ping. Made earlier, it would already be in the first stamp
  // recorded, and no notification would follow. As a ping is counted after its answer is made, a
  // count of one means that stamp 1 was taken.
  while (window.count("ping") == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  window.change();
  EXPECT_EQ(mcp.line(), R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":"vextrel://part"}})");
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  // Polling goes on at stamp 2, and an unchanged stamp must bring no second notification.
  EXPECT_EQ(mcp.buffer(0), "");
  EXPECT_EQ(mcp.wait(), 0);
}

TEST(CliWindow, McpConfiguration) {
  CliHome home;
  const std::string program = std::filesystem::canonical(testing::kCli).string();
  // The JSON begins at the first line that opens with a brace, after the shell lines; at + 1 skips
  // the newline. Without one the result is null, so the comparison fails.
  auto config_of = [](const std::string& out) {
    auto at = out.find("\n{");
    return at == std::string::npos ? Json() : json(out.substr(at + 1));
  };
  CliRun alone = home.run({"mcp-config"});
  EXPECT_EQ(alone.status, 0);
  const std::string head =
      "# Claude Code, fenetre Vextrel ouverte (HTTP, sans intermediaire) :\n"
      "claude mcp add --transport http vextrel http://127.0.0.1:27183/mcp\n\n"
      "# Claude Code, par vextrel-cli (stdio ; fenetre, ou --headless sans fenetre) :\n"
      "claude mcp add vextrel-stdio -- \"" +
      program +
      "\" mcp\n\n"
      "# .mcp.json (projet) ou claude_desktop_config.json (Claude Desktop) :\n"
      "{\n  \"mcpServers\": {\n";
  // The layout is checked as text only up to the opening of mcpServers; the entries are then
  // compared as JSON.
  EXPECT_TRUE(alone.out.starts_with(head)) << alone.out;
  EXPECT_EQ(config_of(alone.out),
            Json::object({{"mcpServers",
                           Json::object({{"vextrel", Json::object({{"type", "http"},
                                                                   {"url", "http://127.0.0.1:27183/mcp"}})},
                                         {"vextrel-headless", Json::object({{"args", Json::array({"mcp", "--headless"})},
                                                                            {"command", program}})},
                                         {"vextrel-stdio", Json::object({{"args", Json::array({"mcp"})},
                                                                         {"command", program}})}})}}));
  {
    // The leading plus sign is accepted and dropped: the address printed has 4321.
    vx::testing::EnvScope port("VEXTREL_MCP_PORT", "+4321");
    EXPECT_NE(home.run({"mcp-config"}).out.find(" http://127.0.0.1:4321/mcp\n"), std::string::npos);
  }

  // With a window: its address, and the header with its current token.
  Window window;
  ASSERT_TRUE(window.running());
  auto info = control::read_connection_info(window.file());
  // Both are needed, as the address and the token are dereferenced below.
  ASSERT_TRUE(info && info->mcp_url);
  CliRun up = home.run({"mcp-config"});
  EXPECT_TRUE(up.out.starts_with("# Claude Code, fenetre Vextrel ouverte (HTTP, sans intermediaire ; jeton valable "
                                 "tant que cette fenetre tourne) :\n"))
      << up.out;
  EXPECT_NE(up.out.find("claude mcp add --transport http vextrel " + *info->mcp_url +
                        " --header \"Authorization: Bearer " + info->token + "\"\n"),
            std::string::npos)
      << up.out;
  Json entry = config_of(up.out)["mcpServers"]["vextrel"];
  EXPECT_EQ(entry, Json::object({{"headers", Json::object({{"Authorization", "Bearer " + info->token}})},
                                 {"type", "http"},
                                 {"url", *info->mcp_url}}));
}

}  // namespace
}  // namespace vx::cli
