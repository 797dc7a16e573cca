// `status` and `watch`: one look at the window, and a tool rerun whenever the window's state changes.
#include <chrono>
#include <thread>

#include "cli.hpp"
#include "control/client.hpp"
#include "control/connection_file.hpp"
#include "control/script.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"

namespace vx::cli {
namespace {

// ping through a connection of its own: the result, or the first error.
std::expected<Json, std::string> ping_window() {
  auto connection = control::connect_to_window();
  if (!connection) return std::unexpected(std::move(connection.error()));
  return control::send_request(*connection, "ping", Json::object());
}

Json stamp_of(const Json& ping) {
  if (ping.is_object())
    if (auto s = ping.find("stamp"); s != ping.end()) return *s;
  return Json();
}

}  // namespace

// Joins what the connection file says with a live ping. The object is printed even when no window
// answers, with the reason under "error", and the exit code is then 1.
int run_status(ResultOutput& out, bool pretty) {
  // Stays a non-object when the file is absent, unreadable or malformed; member() then gives an
  // empty Json for each key.
  Json file;
  if (auto path = control::control_file_path())
    if (auto text = control::read_private_connection_file(*path))
      if (auto value = record::parse(*text); value && value->is_object()) file = std::move(*value);
  auto member = [&](const char* key) {
    if (file.is_object())
      if (auto m = file.find(key); m != file.end()) return *m;
    return Json();
  };
  auto ping = ping_window();
  Json status = Json::object();
  status["error"] = ping ? Json() : Json(ping.error());
  status["mcp_url"] = member("mcp_url");
  status["pid"] = member("pid");
  status["version"] = member("version");
  status["window"] = ping.has_value();
  (void)print_json(out, status, pretty);
  return ping ? 0 : 1;
}

// Runs until a ping fails, which returns 1; there is no successful end. Wrong usage returns 2
// before the opening step.
int run_watch(ToolExecutor& executor, ResultOutput& out, std::span<const std::string> words, bool pretty,
              const OpenStep& open_first) {
  if (executor.headless()) {
    write_error(std::string(
        i18n::ui("watch : fenetre seulement (sans --headless)\n", "watch : window only (without --headless)\n")));
    return 2;
  }
  const std::string tool = words.empty() ? "info" : words.front();
  // subspan(1) needs at least one word, so an empty list is passed as it is. No script variables
  // are defined here.
  auto args = control::parse_key_value_arguments(words.empty() ? words : words.subspan(1), {});
  if (!args) {
    write_error(args.error() + "\n");
    return 2;
  }
  if (open_first && !open_first()) return 1;
  std::optional<Json> last;
  for (;;) {
    auto ping = ping_window();
    if (!ping) {
      write_error(ping.error() + "\n");
      return 1;
    }
    Json stamp = stamp_of(*ping);
    // Nothing is recorded on the first pass, so the tool runs once at the start.
    if (!last || !record::json_equal(*last, stamp)) {
      // This stamp was taken before the tool runs, so a change made meanwhile shows at the next
      // ping. It is recorded even if the tool then fails, so a failure is not retried until the
      // state changes.
      last = stamp;
      auto result = execute_tool(executor, tool, *args);
      if (result) (void)print_json(out, *result, pretty);
      else write_error(tool + " : " + result.error() + "\n");
    }
    // Several changes within one pause lead to a single rerun.
    std::this_thread::sleep_for(std::chrono::nanoseconds(500'000'000));
  }
}

}  // namespace vx::cli
