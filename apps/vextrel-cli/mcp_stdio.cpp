// `mcp`: MCP over standard input and output, with resource subscriptions driven by the state stamp;
// `mcp-config`: ready-made configuration for AI assistants.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "cli.hpp"
#include "control/client.hpp"
#include "control/connection_file.hpp"
#include "control/mcp.hpp"
#include "control/mcp_http.hpp"
#include "control/mcp_resources.hpp"
#include "control/tool_call.hpp"
#include "control/wire.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "record/release.hpp"

namespace vx::cli {
namespace {

class McpSubscriptions {
 public:
  void set(const std::string& uri, bool on) {
    std::lock_guard lock(mutex_);
    if (on) uris_.insert(uri);
    else uris_.erase(uri);
  }
  bool empty() {
    std::lock_guard lock(mutex_);
    return uris_.empty();
  }
  std::set<std::string> copy() {
    std::lock_guard lock(mutex_);
    return uris_;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> uris_;
};

bool write_mcp_message(SharedOutput& out, const Json& message) { return out.write(control::wire_json(message) + "\n"); }

// The first stamp is only a reference; every later change tells each subscribed URI once.
void notify_if_stamp_changed(SharedOutput& out, McpSubscriptions& subscriptions, const Json& stamp,
                             std::optional<Json>& last) {
  if (!last) {
    last = stamp;
    return;
  }
  if (record::json_equal(*last, stamp)) return;
  last = stamp;
  for (const auto& uri : subscriptions.copy())
    (void)write_mcp_message(out, control::resource_updated_notification(uri));
}

Json stamp_member(const Json& ping) {
  if (ping.is_object())
    if (auto s = ping.find("stamp"); s != ping.end()) return *s;
  return Json();
}

class ExecutorCaller : public control::ToolCaller {
 public:
  explicit ExecutorCaller(ToolExecutor& executor) : executor_(executor) {}
  control::ToolResult call(std::string_view tool, Json args) override {
    // The call's cancel flag is the current call's: a headless tool reads it where it waits.
    control::CallCancelScope scope(cancel);
    auto result = execute_tool(executor_, tool, args);
    record::release_tree(args);  // a large request's arrays freed without a second copy
    return result;
  }

 private:
  ToolExecutor& executor_;
};

// The window-mode poller: a ping every half second while something is subscribed.
class StampPoller {
 public:
  StampPoller(SharedOutput& out, McpSubscriptions& subscriptions)
      : out_(out), subscriptions_(subscriptions), thread_([this] { run(); }) {}
  ~StampPoller() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void run() {
    std::optional<Json> last;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::nanoseconds(500'000'000), [this] { return stop_; })) return;
      }
      if (subscriptions_.empty()) continue;
      auto connection = control::connect_to_window();
      if (!connection) continue;
      auto ping = control::send_request(*connection, "ping", Json::object());
      if (ping) notify_if_stamp_changed(out_, subscriptions_, stamp_member(*ping), last);
    }
  }

  SharedOutput& out_;
  McpSubscriptions& subscriptions_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

std::string program_path() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("vextrel-cli") : persist::path_text(exe);
}

}  // namespace

namespace {

enum class LineRead { Ok, End, TooLong };

// One line without its line feed, of at most `max` bytes; a longer one is read past to its end.
LineRead read_line(std::streambuf& in, std::string& line, std::size_t max) {
  line.clear();
  bool over = false;
  for (;;) {
    const int c = in.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      if (over) return LineRead::TooLong;
      return line.empty() ? LineRead::End : LineRead::Ok;
    }
    if (c == '\n') return over ? LineRead::TooLong : LineRead::Ok;
    if (over) continue;
    if (line.size() == max) {
      over = true;
      std::string().swap(line);
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

namespace {

// The lines read and not yet served, in order, bounded in bytes so that a client that writes faster than
// the tools run cannot fill the memory: the reader waits for room (a line alone always fits).
class LineQueue {
 public:
  struct Line {
    LineRead read = LineRead::End;
    std::string text;
  };
  // False once the server has stopped taking lines.
  bool push(Line line) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return closed_ || lines_.empty() || bytes_ + line.text.size() <= kCap; });
    if (closed_) return false;
    bytes_ += line.text.size();
    lines_.push_back(std::move(line));
    ready_.notify_one();
    return true;
  }
  Line pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !lines_.empty(); });
    Line line = std::move(lines_.front());
    lines_.pop_front();
    bytes_ -= line.text.size();
    room_.notify_one();
    return line;
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    room_.notify_all();
  }

 private:
  static constexpr std::size_t kCap = 2 * control::kMaxBodyBytes;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Line> lines_;
  std::size_t bytes_ = 0;
  bool closed_ = false;
};

// The reader's side of the cancellations: it runs no tool.
class CancelOnly final : public control::ToolCaller {
 public:
  control::ToolResult call(std::string_view, Json) override {
    return std::unexpected(std::string(i18n::ui("outil hors d'ordre", "tool out of order")));
  }
};

// A lone `notifications/cancelled`, handled by the reader as soon as it is read: the call it names may be
// running on the serving thread.
bool took_cancellation(const std::string& line, control::ToolCaller& canceller) {
  if (line.find("notifications/cancelled") == std::string::npos) return false;
  auto request = control::read_wire_request(line);
  if (!request || !request->repeated_keys.empty() || !request->value.is_object()) return false;
  const Json& value = request->value;
  if (value.contains("id") || control::string_member(value, "method") != "notifications/cancelled") return false;
  (void)control::handle_mcp_request(std::move(request->value), canceller, true);
  return true;
}

// Standard input, read on a thread of its own, so that a cancellation is read while a call runs; the rest
// goes to the serving thread in order. It holds its own shares of what it uses: at an early end of the
// server it is left blocked in its read, and ends with the process.
void start_reader(std::shared_ptr<LineQueue> lines, std::shared_ptr<control::CallsInFlight> in_flight) {
  std::thread([lines = std::move(lines), in_flight = std::move(in_flight)] {
    CancelOnly canceller;
    canceller.in_flight = in_flight.get();
    std::streambuf& in = *std::cin.rdbuf();
    for (;;) {
      LineQueue::Line line;
      line.read = read_line(in, line.text, control::kMaxBodyBytes);
      if (line.read == LineRead::Ok && persist::is_valid_utf8(line.text) && took_cancellation(line.text, canceller))
        continue;
      const bool end = line.read == LineRead::End;
      if (!lines->push(std::move(line)) || end) return;
    }
  }).detach();
}

}  // namespace

int serve_mcp_stdio(ToolExecutor& executor, ResultOutput& result_output) {
  SharedOutput out(result_output);
  McpSubscriptions subscriptions;
  auto in_flight = std::make_shared<control::CallsInFlight>();
  ExecutorCaller caller(executor);
  caller.in_flight = in_flight.get();
  std::optional<StampPoller> poller;
  if (!executor.headless()) poller.emplace(out, subscriptions);
  std::optional<Json> last_stamp;
  auto lines = std::make_shared<LineQueue>();
  struct Closed {
    LineQueue& lines;
    ~Closed() { lines.close(); }
  } closed{*lines};
  start_reader(lines, in_flight);
  for (;;) {
    LineQueue::Line next = lines->pop();
    const LineRead read = next.read;
    std::string& line = next.text;
    if (read == LineRead::End) break;
    std::optional<std::string> reply;
    if (read == LineRead::TooLong) {
      reply = control::wire_json(control::request_too_large_error(control::kMaxBodyBytes));
    } else {
      // Bytes that are not UTF-8 are mended as over HTTP, so that the message is still answered.
      if (!persist::is_valid_utf8(line)) line = control::replace_invalid_utf8(line);
      if (control::trim_white_space(line).empty()) continue;
      // A message that repeats a key is no subscription: mcp_answer_text refuses it.
      auto request = control::read_wire_request(line);
      const bool clean = request && request->repeated_keys.empty();
      if (auto sub = clean ? control::parse_subscription(request->value) : std::nullopt) {
        subscriptions.set(sub->second, sub->first);
        const Json& value = request->value;
        Json id = value.is_object() && value.contains("id") ? value["id"] : Json();
        reply = control::mcp_response_text(control::jsonrpc_result(id, Json::object()), line);
      } else {
        reply = control::mcp_answer_text(line, request, caller, true);
      }
    }
    if (reply && !out.write(*reply + "\n")) return 1;  // the poller stops with its scope
    if (executor.headless() && !subscriptions.empty())
      if (auto ping = execute_tool(executor, "ping", Json::object()))
        notify_if_stamp_changed(out, subscriptions, stamp_member(*ping), last_stamp);
  }
  return 0;
}

int run_mcp_config(ResultOutput& out) {
  std::optional<std::string> url, token;
  if (auto path = control::control_file_path())
    if (auto text = control::read_private_connection_file(*path))
      if (auto file = record::parse(*text); file && file->is_object()) {
        if (auto u = file->find("mcp_url"); u != file->end() && u->is_string()) url = u->get<std::string>();
        if (auto t = file->find("token"); t != file->end() && t->is_string() && !t->get<std::string>().empty())
          token = t->get<std::string>();
      }
  // The window's HTTP endpoint wants its bearer token, which changes with every window: the header is
  // only given with the address of a running window, and holds while that window runs.
  if (!url) token.reset();
  const std::string address = url.value_or("http://127.0.0.1:" + std::to_string(control::mcp_http_port()) + "/mcp");
  const std::string program = program_path();

  Json http = Json::object({{"type", "http"}, {"url", address}});
  if (token) http["headers"] = Json::object({{"Authorization", "Bearer " + *token}});
  Json config = Json::object(
      {{"mcpServers",
        Json::object(
            {{"vextrel", http},
             {"vextrel-headless", Json::object({{"args", Json::array({"mcp", "--headless"})}, {"command", program}})},
             {"vextrel-stdio", Json::object({{"args", Json::array({"mcp"})}, {"command", program}})}})}});
  std::string text;
  text += token ? i18n::ui(
                      "# Claude Code, fenetre Vextrel ouverte (HTTP, sans intermediaire ; jeton valable tant que "
                      "cette fenetre tourne) :\n",
                      "# Claude Code, Vextrel window open (HTTP, direct; the token holds while this window "
                      "runs):\n")
                : i18n::ui("# Claude Code, fenetre Vextrel ouverte (HTTP, sans intermediaire) :\n",
                           "# Claude Code, Vextrel window open (HTTP, direct):\n");
  text += "claude mcp add --transport http vextrel " + address;
  if (token) text += " --header \"Authorization: Bearer " + *token + "\"";
  text += "\n\n";
  text += i18n::ui("# Claude Code, par vextrel-cli (stdio ; fenetre, ou --headless sans fenetre) :\n",
                   "# Claude Code, through vextrel-cli (stdio; the window, or --headless without one):\n");
  text += "claude mcp add vextrel-stdio -- \"" + program + "\" mcp\n\n";
  text += i18n::ui("# .mcp.json (projet) ou claude_desktop_config.json (Claude Desktop) :\n",
                   "# .mcp.json (project) or claude_desktop_config.json (Claude Desktop):\n");
  text += json_text(config, true) + "\n";
  (void)out.write(text);
  return 0;
}

}  // namespace vx::cli
