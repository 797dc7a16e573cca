// `run` and `repl`: statements of the control script language, with "print" and "_" on top.
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "cli.hpp"
#include "control/script.hpp"
#include "control/wire.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"

namespace vx::cli {
namespace {

// The prompt shows one of these two texts for .help. The dot commands they name are handled in
// run_prompt itself, before script parsing, so a change to those commands has to be made in both
// languages.
constexpr std::string_view kPromptHelpFr =
    "Une commande par ligne, comme dans un script : outil cle=valeur ... ;\n"
    "nom = outil ... garde le resultat, $nom.champ le reprend, $_ = dernier\n"
    "resultat. Crochets ou accolades ouverts : la saisie continue a la ligne\n"
    "suivante. .tools : liste des outils ; .tools <outil> : detail ; .quit.";
constexpr std::string_view kPromptHelpEn =
    "One command a line, as in a script: tool key=value ...;\n"
    "name = tool ... keeps the result, $name.field takes it up, $_ = the last\n"
    "result. While a bracket or brace is open, input goes on on the next\n"
    "line. .tools: the tools; .tools <tool>: one tool in detail; .quit.";

// Runs one statement and gives back its error text, or nothing on success. Each failure returns
// before the variables are touched, so the target and "_" keep their earlier values. The caller
// decides whether to go on: a script stops unless told otherwise, the prompt continues.
std::optional<std::string> run_statement(ToolExecutor& executor, ResultOutput& out,
                                         const control::ScriptStatement& statement, control::ScriptVariables& variables,
                                         bool pretty, bool quiet) {
  const auto& words = statement.words;
  std::span<const std::string> rest(words.begin() + 1, words.end());
  // A print never assigns this, so what it stores below is a default Json.
  Json result;
  if (words.front() == "print") {
    std::string line;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      auto value = control::resolve_script_value(rest[i], variables);
      if (!value) return value.error();
      if (i) line += ' ';
      // A string is written bare, without quotes; any other value is written as compact JSON.
      line += value->is_string() ? value->get<std::string>() : control::wire_json(*value);
    }
    (void)out.write(line + "\n");
  } else {
    // Arguments are resolved before the call, so a bad one fails the statement without the tool
    // having run.
    auto args = control::parse_key_value_arguments(rest, variables);
    if (!args) return args.error();
    auto called = execute_tool(executor, words.front(), *args);
    if (!called) return words.front() + " : " + called.error();
    result = std::move(*called);
    if (!quiet) (void)print_json(out, result, pretty);
    // The answer is printed, but a feature that ends in error fails the statement, which keeps nothing.
    if (auto error = feature_error(result)) return words.front() + " : " + *error;
  }
  // The target comes first because the next line moves the result away.
  if (statement.target) control::set_script_variable(variables, *statement.target, result);
  control::set_script_variable(variables, "_", std::move(result));
  return std::nullopt;
}

// A script longer than this is refused as it is read: an endless source (/dev/zero, a pipe that never
// closes) would otherwise take the memory before any statement runs.
constexpr std::size_t kScriptMaxBytes = std::size_t{64} << 20;

// All that `fd` holds, or the system's error text, or the refusal of a text too long or not UTF-8.
std::expected<std::string, std::string> read_script_text(int fd) {
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal that interrupts the read is no error: the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::system_category().message(errno));
    if (n == 0) break;
    // Checked before appending, so the text never grows past the cap: exactly 67108864 bytes are
    // accepted, one more is refused.
    if (text.size() + static_cast<std::size_t>(n) > kScriptMaxBytes)
      return std::unexpected(fmt::format(fmt::runtime(i18n::ui("script trop long : plus de {} octets",
                                                                "script too long: more than {} bytes")),
                                         kScriptMaxBytes));
    text.append(buf, static_cast<std::size_t>(n));
  }
  // Checked on the whole text, not on each block, since a character of several bytes may be split
  // between two reads of 65536 bytes.
  if (!persist::is_valid_utf8(text))
    return std::unexpected(std::string(i18n::ui("texte UTF-8 invalide", "invalid UTF-8 text")));
  return text;
}

std::expected<std::string, std::string> read_standard_input() { return read_script_text(0); }

// A folder fails its read ("Is a directory"); a FIFO, as a shell's process substitution gives, is read
// to its end.
std::expected<std::string, std::string> read_script_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::system_category().message(errno));
  // A read error is already turned into text here, so closing the descriptor cannot change the
  // errno it came from, and the close happens on success and failure alike.
  auto text = read_script_text(fd);
  ::close(fd);
  return text;
}

// One line of standard input without its terminator; none at the end, on a read error or on bytes that
// are not UTF-8.
std::optional<std::string> read_input_line() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  // getline removes only the line feed, so a line ended by CR LF still carries its carriage
  // return.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!persist::is_valid_utf8(line)) return std::nullopt;
  return line;
}

std::string_view trimmed(std::string_view s) { return control::trim_white_space(s); }

}  // namespace

// Reads and parses the whole script before running any of it, so a syntax error on the last line
// leaves nothing half done. Returns 2 when the script is missing, unreadable or does not parse, 1
// when the opening step or a statement fails, and 0 otherwise.
int run_script_command(ToolExecutor& executor, ResultOutput& out, std::span<const std::string> words,
                       const CliOptions& options, const OpenStep& open_first) {
  if (words.empty()) {
    write_error(std::string(i18n::ui("run : script manquant (fichier, ou - pour l'entree standard)\n",
                                     "run : script missing (a file, or - for standard input)\n")));
    return 2;
  }
  const std::string& source = words.front();
  std::expected<std::string, std::string> text;
  if (source == "-") {
    text = read_standard_input();
    if (!text) {
      write_error(std::string(i18n::ui("entree standard : ", "standard input : ")) + text.error() + "\n");
      return 2;
    }
  } else {
    text = read_script_file(source);
    if (!text) {
      write_error(source + " : " + text.error() + "\n");
      return 2;
    }
  }
  auto statements = control::parse_script(*text);
  if (!statements) {
    write_error(source + " : " + statements.error() + "\n");
    return 2;
  }
  // The opening step is optional, and waits until the script is known to parse.
  if (open_first && !open_first()) return 1;
  // One set of variables for the whole script, so a later statement can use what an earlier one
  // kept.
  control::ScriptVariables variables;
  bool failed = false;
  for (const auto& statement : *statements) {
    auto error = run_statement(executor, out, statement, variables, options.pretty, options.quiet);
    if (!error) continue;
    write_error(fmt::format("{}:{} : {}\n", source, statement.line, *error));
    // Remembered for the exit code: with keep_going the remaining statements still run, but the
    // command ends with 1.
    failed = true;
    if (!options.keep_going) return 1;
  }
  // Given even after a save_document: a later statement may have changed the document again.
  if (executor.headless() && !options.quiet)
    write_error(std::string(i18n::ui("(sans fenetre : enregistrer avec save_document pour garder le resultat)\n",
                                     "(no window: save with save_document to keep the result)\n")));
  return failed ? 1 : 0;
}

// Prompts, help and errors go to standard error and only results to out, so redirected results
// hold no prompt text. A failed statement is reported and the loop goes on; every way out returns
// 0.
int run_prompt(ToolExecutor& executor, ResultOutput& out) {
  write_error(fmt::format(
      fmt::runtime(i18n::ui("vextrel-cli {} ({}) - .help pour l'aide\n", "vextrel-cli {} ({}) - .help for help\n")),
      kCliVersion,
      executor.headless() ? i18n::ui("sans fenetre", "no window") : i18n::ui("fenetre Vextrel", "Vextrel window")));
  // Declared outside the loop so that a name kept on one line is still there on the next.
  control::ScriptVariables variables;
  for (;;) {
    write_error("vextrel> ");
    auto line = read_input_line();
    if (!line) return 0;
    const std::string_view word = trimmed(*line);
    if (word == "quit" || word == "exit" || word == ".quit" || word == ".exit") return 0;
    if (word.empty()) continue;
    if (word == ".help") {
      write_error(std::string(i18n::ui(kPromptHelpFr, kPromptHelpEn)) + "\n");
      continue;
    }
    if (word == ".tools") {
      list_tools(out, false, false);
      continue;
    }
    // ".tools" has six characters, so the size test makes word[6] valid. ".tools info" asks for
    // help on "info", while ".toolsx" falls through to the script parser.
    if (word.starts_with(".tools") && word.size() > 6 && control::is_white_space(static_cast<unsigned char>(word[6]))) {
      show_tool_help(out, trimmed(word.substr(6)), false, false);
      continue;
    }
    std::string pending = *line + "\n";
    // Counts the brackets left open over several lines. After "tool a=[1," the depth is 1 and
    // input continues; "2]" brings it back to 0 and the statement is parsed.
    control::BracketDepth depth;
    depth.add(pending);
    bool ended = false;
    while (depth.open() > 0) {
      write_error("...> ");
      auto more = read_input_line();
      if (!more) {
        ended = true;
        break;
      }
      pending += *more + "\n";
      // Only the new line is added: passing pending again would count its earlier brackets twice.
      depth.add(*more + "\n");
    }
    // Input that ends inside an open bracket leaves the prompt, and the unfinished statement is
    // dropped unrun.
    if (ended) return 0;
    auto statements = control::parse_script(pending);
    if (!statements) {
      write_error(std::string(i18n::ui("erreur : ", "error : ")) + statements.error() + "\n");
      continue;
    }
    // One entry may hold several statements; a failure in one does not stop those after it.
    for (const auto& statement : *statements)
      if (auto error = run_statement(executor, out, statement, variables, true, false))
        write_error(std::string(i18n::ui("erreur : ", "error : ")) + *error + "\n");
  }
}

}  // namespace vx::cli
