#pragma once
// vextrel-cli: the command line, the commands and the road of every tool call. The program's own texts
// are French/English pairs, in the language of the stored `language` preference.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control/version.hpp"
#include "output.hpp"

namespace vx::persist {
struct Preferences;
}

namespace vx::cli {

inline constexpr std::string_view kCliVersion = control::kVersion;

struct CliOptions {
  bool headless = false;
  bool pretty = false;
  bool quiet = false;
  bool keep_going = false;
  std::optional<std::string> open;
};

struct CommandLine {
  CliOptions options;
  std::vector<std::string> words;  // the command words, in their order
};

// The words after the program name; the error message of a bad option.
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args);

std::string usage_text();

// The stored preferences; the defaults without a configuration folder.
persist::Preferences load_preferences(std::vector<std::string>* left_out = nullptr);
// Both language flags from the `language` preference: English for "en", French otherwise.
void use_language(const persist::Preferences& preferences);

struct HeadlessEngine;

// The one road of every tool call: to the window over the control connection, or with `headless` into
// this process's own engine, built by the first call.
class ToolExecutor {
 public:
  explicit ToolExecutor(bool headless);
  ~ToolExecutor();
  ToolExecutor(const ToolExecutor&) = delete;
  ToolExecutor& operator=(const ToolExecutor&) = delete;

  bool headless() const { return headless_; }
  bool has_engine() const { return engine_ != nullptr; }
  // Stops the headless engine's jobs and waits for them (close_application); false when some work still
  // runs after the wait. The destructor does it too. A second call answers as the first did, without
  // waiting again for work that outlasted the first wait; the engine is then left to the process's end.
  bool close();
  HeadlessEngine* engine() { return engine_.get(); }

 private:
  friend std::expected<Json, std::string> execute_tool(ToolExecutor& executor, std::string_view tool, const Json& args);
  bool headless_;
  std::unique_ptr<HeadlessEngine> engine_;
  std::optional<bool> closed_;  // what close() answered for the engine
};

std::expected<Json, std::string> execute_tool(ToolExecutor& executor, std::string_view tool, const Json& args);
// The error of an answer whose feature ended in error ("status": "error"), which fails the call or the
// script's step although the answer is printed; none for any other answer.
std::optional<std::string> feature_error(const Json& answer);

// The arguments with a "path" member that is a relative text made absolute against the current folder;
// none when there is nothing to change (the caller then uses its own, uncopied).
std::optional<Json> with_absolute_path(const Json& args);

std::unique_ptr<HeadlessEngine> new_headless_engine();
std::expected<Json, std::string> call_in_process(HeadlessEngine& engine, std::string_view tool, const Json& args);
// True once the headless renderer was looked for (at the first screenshot, script or save).
bool gpu_tried(const HeadlessEngine& engine);

// The --open step, run by a command once its own words have been checked, so that a usage error calls no
// tool: false (after its message) when the document could not be opened.
using OpenStep = std::function<bool()>;

// `call` and the direct form: the tool name, then its words.
int run_call(ToolExecutor& executor, ResultOutput& out, std::string_view tool, std::span<const std::string> words,
             bool pretty, const OpenStep& open_first = {});

// run, repl
int run_script_command(ToolExecutor& executor, ResultOutput& out, std::span<const std::string> words,
                       const CliOptions& options, const OpenStep& open_first = {});
int run_prompt(ToolExecutor& executor, ResultOutput& out);

// status, watch
int run_status(ResultOutput& out, bool pretty);
int run_watch(ToolExecutor& executor, ResultOutput& out, std::span<const std::string> words, bool pretty,
              const OpenStep& open_first = {});

// tools, completion
int list_tools(ResultOutput& out, bool json, bool pretty);
int show_tool_help(ResultOutput& out, std::string_view name, bool json, bool pretty);
int run_completion(ResultOutput& out, std::span<const std::string> words);
std::string bash_completion_script();
std::string powershell_completion_script();

// mcp, mcp-config
int serve_mcp_stdio(ToolExecutor& executor, ResultOutput& out);
int run_mcp_config(ResultOutput& out);

// The whole program over its arguments (after the program name).
int cli_main(std::span<const std::string> args);

}  // namespace vx::cli
