/*
 * Runs one invocation from its argument words to its exit code. The stored language is set first,
 * then the words are parsed, and commands that need no tool executor answer and return at once.
 * The others share one ToolExecutor, whose engine or window does the work, and one ResultOutput
 * for the answers, while messages go through write_error. A first word that names no command is
 * taken as a tool name and goes to run_call, as `call` does. Here code 2 stands for words that
 * were refused and 1 for an --open step or a tool call that failed.
 */
#include "cli.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "control/script.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/preferences.hpp"
#include "record/parser.hpp"

namespace vx::cli {
namespace {

// One entry per printed line, without line ends, which join_lines adds. Nothing in the build ties
// this table to the English one, so a command or option changed here has to be changed there too.
constexpr std::string_view kUsageLinesFr[] = {
    "vextrel-cli - pilote Vextrel (docs/pilotage.md)",
    "",
    "Utilisation :",
    "  vextrel-cli [options] <outil> [cle=valeur ...]   appelle un outil",
    "  vextrel-cli [options] call <outil> [--args JSON] [cle=valeur ...]",
    "  vextrel-cli [options] run <script | ->           execute un script",
    "  vextrel-cli [options] repl                       session interactive",
    "  vextrel-cli [options] mcp                        serveur MCP (stdio)",
    "  vextrel-cli tools [<outil>] [--json]             outils (ou detail d'un outil)",
    "  vextrel-cli status                               fenetre joignable, adresse MCP",
    "  vextrel-cli mcp-config                           configuration pour Claude",
    "  vextrel-cli watch [<outil> [cle=valeur ...]]     outil relance a chaque changement",
    "  vextrel-cli completion [powershell | bash]       script de completion",
    "  vextrel-cli --version                            version",
    "",
    "Options :",
    "  --headless        application sans fenetre dans ce processus (sinon : la",
    "                    fenetre Vextrel ouverte, pilotage actif)",
    "  --open <fichier>  ouvre ce document .vxtl avant le reste",
    "  --pretty          resultats JSON indentes",
    "  --quiet           n'affiche que les erreurs et les `print` (run)",
    "  --keep-going      continue un script apres une erreur",
    "",
    "Valeurs : JSON si elles se lisent ainsi (10, true, [1,2], {\"a\":1}),",
    "texte sinon ; cles pointees (a.component=1) pour les objets.",
    "",
    "Langue (fr, en) : la preference `language`, par exemple",
    "  vextrel-cli --headless set_preferences language=en",
};

// Same order of commands and options as the French table. The last example differs on purpose:
// each table shows how to switch to the other language.
constexpr std::string_view kUsageLinesEn[] = {
    "vextrel-cli - drives Vextrel (docs/pilotage.md)",
    "",
    "Usage:",
    "  vextrel-cli [options] <tool> [key=value ...]     calls a tool",
    "  vextrel-cli [options] call <tool> [--args JSON] [key=value ...]",
    "  vextrel-cli [options] run <script | ->           runs a script",
    "  vextrel-cli [options] repl                       interactive session",
    "  vextrel-cli [options] mcp                        MCP server (stdio)",
    "  vextrel-cli tools [<tool>] [--json]              tools (or one tool in detail)",
    "  vextrel-cli status                               window reachable, MCP address",
    "  vextrel-cli mcp-config                           configuration for Claude",
    "  vextrel-cli watch [<tool> [key=value ...]]       tool run again on every change",
    "  vextrel-cli completion [powershell | bash]       completion script",
    "  vextrel-cli --version                            version",
    "",
    "Options:",
    "  --headless        application without a window in this process (otherwise: the",
    "                    open Vextrel window, with external control on)",
    "  --open <file>     opens this .vxtl document before the rest",
    "  --pretty          indented JSON results",
    "  --quiet           shows only errors and `print` output (run)",
    "  --keep-going      goes on with a script after an error",
    "",
    "Values: JSON when they read as JSON (10, true, [1,2], {\"a\":1}),",
    "text otherwise; dotted keys (a.component=1) for objects.",
    "",
    "Language (fr, en): the `language` preference, for example",
    "  vextrel-cli --headless set_preferences language=fr",
};

// N is deduced from the table, so the two languages may differ in their number of lines. The
// result has no final line end; callers add it.
template <std::size_t N>
std::string join_lines(const std::string_view (&lines)[N]) {
  std::string text;
  for (std::string_view line : lines) {
    // The test looks at the text gathered so far, so an empty entry further down still gives a
    // blank line. The first entry must hold text, or it would leave no line at all.
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// The "--args" object and the key=value words over it, or the message of the first bad word.
std::expected<Json, std::string> call_arguments(std::span<const std::string> words) {
  // Starts as an empty object, so a call without --args and without words still passes an object
  // to the tool.
  Json args = Json::object();
  // A copy, because the --args pair is cut out below and the caller's words are read-only.
  std::vector<std::string> rest(words.begin(), words.end());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != "--args") continue;
    // Checked here as well as in parse_command_line, so that rest[i + 1] stays in range whatever
    // list of words run_call is given.
    if (i + 1 >= rest.size())
      return std::unexpected(std::string(i18n::ui("--args : JSON manquant", "--args : JSON missing")));
    auto value = record::parse(rest[i + 1]);
    // Valid JSON is not enough: a list or a number is refused too, since the key=value words are
    // merged into it by member name.
    if (!value || !value->is_object())
      return std::unexpected(std::string(i18n::ui("--args : objet JSON attendu", "--args : JSON object expected")));
    args = std::move(*value);
    // Removes the option and its value together. With x=1 --args {} y=2, i is 1 and the range [1,
    // 3) goes, leaving x=1 y=2 for the key=value parser. The loop stops after this, so a second
    // --args would reach that parser as an ordinary word.
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  auto words_object = control::parse_key_value_arguments(rest, {});
  if (!words_object) return std::unexpected(std::move(words_object.error()));
  // Words win over --args wherever they stood on the line: --args {"a":1,"b":2} with b=3 gives a 1
  // and b 3. The merge is by top-level member, so an object built from dotted keys replaces the
  // whole member of that name.
  for (auto& [key, value] : words_object->items()) args[key] = value;
  return args;
}

}  // namespace

// The language is read at each call, so use_language must have run before the first text is asked
// for.
std::string usage_text() { return i18n::ui_english() ? join_lines(kUsageLinesEn) : join_lines(kUsageLinesFr); }

// The arguments are read before open_first runs, so a bad word returns 2 with no document opened.
// After that, a failure of the --open step, of the call or of the feature returns 1.
int run_call(ToolExecutor& executor, ResultOutput& out, std::string_view tool, std::span<const std::string> words,
             bool pretty, const OpenStep& open_first) {
  auto args = call_arguments(words);
  if (!args) {
    write_error(args.error() + "\n");
    return 2;
  }
  // The default OpenStep is empty, and calling an empty std::function throws, hence the test
  // before the call.
  if (open_first && !open_first()) return 1;
  auto result = execute_tool(executor, tool, *args);
  if (!result) {
    write_error(std::string(tool) + " : " + result.error() + "\n");
    return 1;
  }
  (void)print_json(out, *result, pretty);
  // The answer is printed, but a feature that ends in error is a failed call.
  if (auto error = feature_error(*result)) {
    write_error(std::string(tool) + " : " + *error + "\n");
    return 1;
  }
  return 0;
}

// The object test comes first because reading a member by name needs an object. A missing status
// reads as null, which differs from "error", so such an answer counts as a success.
std::optional<std::string> feature_error(const Json& answer) {
  if (!answer.is_object() || answer.value("status", Json()) != "error") return std::nullopt;
  // An error member that is absent or not text still gives a message, the general one, so the
  // failed status is reported either way.
  const Json error = answer.value("error", Json());
  return error.is_string() ? error.get<std::string>()
                           : std::string(i18n::ui("la fonction est en erreur", "the feature is in error"));
}

int cli_main(std::span<const std::string> args) {
  // A reader that went away must give a failed write, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  // The program's own texts, and the tool errors of a headless engine, follow the stored preference.
  std::vector<std::string> left_out;
  // Set before parsing, because the messages of parse_command_line and the usage text depend on
  // the language.
  use_language(load_preferences(&left_out));
  // Preferences that were left out are reported, but the command still runs.
  if (!left_out.empty()) write_error(persist::preferences_left_out_text(left_out) + "\n");
  ResultOutput out = open_result_output();
  auto line = parse_command_line(args);
  if (!line) {
    write_error(line.error() + "\n\n" + usage_text() + "\n");
    return 2;
  }
  // Both references point into `line`, which lives until the function returns, so the open_first
  // lambda and the `rest` span below may use them.
  const CliOptions& options = line->options;
  const std::vector<std::string>& words = line->words;
  // Without a command the usage is an error, with code 2; asked for by `help`, the same text is a
  // result, with code 0. This test also makes front() and begin() + 1 below valid.
  if (words.empty()) {
    write_error(usage_text() + "\n");
    return 2;
  }
  const std::string& command = words.front();
  std::span<const std::string> rest(words.begin() + 1, words.end());
  if (command == "help") {
    (void)out.write(usage_text() + "\n");
    return 0;
  }
  if (command == "version") {
    (void)out.write(std::string(kCliVersion) + "\n");
    return 0;
  }
  // --json may stand before or after the name. The first other word is the tool and later ones are
  // ignored; with no name the whole catalogue is listed.
  if (command == "tools") {
    bool json = false;
    std::optional<std::string> name;
    for (const auto& w : rest) {
      if (w == "--json") json = true;
      else if (!name) name = w;
    }
    return name ? show_tool_help(out, *name, json, options.pretty) : list_tools(out, json, options.pretty);
  }
  if (command == "status") return run_status(out, options.pretty);
  if (command == "mcp-config") return run_mcp_config(out);
  if (command == "completion") return run_completion(out, rest);

  int code = 0;
  // Declared outside the block because it is read once the executor is gone.
  bool ended = true;
  {
    // Building it only records the mode; a usage error found further down therefore costs no
    // engine.
    ToolExecutor executor(options.headless);
    // Captures by reference, so it must not be kept beyond this block. Without --open it answers
    // true and calls nothing.
    OpenStep open_first = [&] {
      if (!options.open) return true;
      // Going through execute_tool makes a relative path absolute like that of any other call. The
      // answer is not printed, so the output holds the command's own results.
      auto opened = execute_tool(executor, "open_document", Json::object({{"path", *options.open}}));
      if (opened) return true;
      write_error("open_document : " + opened.error() + "\n");
      return false;
    };
    if (command == "call") {
      if (rest.empty()) {
        write_error(std::string(i18n::ui("call : outil manquant\n", "call : tool missing\n")));
        return 2;
      }
      code = run_call(executor, out, rest.front(), rest.subspan(1), options.pretty, open_first);
    } else if (command == "run") {
      code = run_script_command(executor, out, rest, options, open_first);
    } else if (command == "repl") {
      // `repl` and `mcp` have no words to check, so the document is opened right here; `call`,
      // `run` and `watch` receive the step instead.
      code = open_first() ? run_prompt(executor, out) : 1;
    } else if (command == "mcp") {
      code = open_first() ? serve_mcp_stdio(executor, out) : 1;
    } else if (command == "watch") {
      code = run_watch(executor, out, rest, options.pretty, open_first);
    } else {
      // The command word itself is the tool. A tool named like one of the commands above would be
      // hidden here, but `call` still reaches it.
      code = run_call(executor, out, command, rest, options.pretty, open_first);
    }
    // Called explicitly because the destructor cannot hand its answer back. The destructor then
    // gets the remembered answer.
    ended = executor.close();
  }  // the headless engine ends here, before the output closes
  // Work still running past the wait (a factorisation given up) is inside libraries that the process's
  // exit would tear down under it, which left it spinning: the process ends here instead, its output
  // written (results go out unbuffered) and stdio flushed.
  if (!ended) {
    // std::_Exit does not flush stdio as a normal exit does; the null argument covers all open
    // output streams.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}

}  // namespace vx::cli
