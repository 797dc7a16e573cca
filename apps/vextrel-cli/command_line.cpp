/*
 * Separates options, which may stand anywhere and hold for the whole run, from the command words,
 * which keep their order. Nothing is run here, and cli_main judges the words.
 */
#include "cli.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::cli {

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  auto& words = line.words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& w = args[i];
    if (w == "-h" || w == "--help") {
      // Put in front so that it becomes the command wherever it was typed: `run x --help` shows
      // the help. Of several such options, the last one wins.
      words.insert(words.begin(), "help");
    } else if (w == "-V" || w == "--version") {
      words.insert(words.begin(), "version");
    } else if (w == "--headless") {
      line.options.headless = true;
    } else if (w == "--open") {
      if (i + 1 >= args.size())
        return std::unexpected(std::string(i18n::ui("--open : fichier manquant", "--open : file missing")));
      line.options.open = args[++i];
    } else if (w == "--pretty") {
      line.options.pretty = true;
    } else if (w == "--quiet") {
      line.options.quiet = true;
    } else if (w == "--keep-going") {
      line.options.keep_going = true;
    } else if (w == "--args") {
      // Kept with its value, unread: a JSON text starting with "--" is not an option.
      if (i + 1 >= args.size())
        return std::unexpected(std::string(i18n::ui("--args : JSON manquant", "--args : JSON missing")));
      words.push_back(w);
      words.push_back(args[++i]);
    } else if (w == "--json") {
      // Stays among the words because the `tools` command reads it itself.
      words.push_back(w);
    } else if (w.size() >= 2 && w.starts_with("--")) {
      return std::unexpected(std::string(i18n::ui("option inconnue : ", "unknown option : ")) + w);
    } else {
      // A lone "-" lands here, as `run -` needs; only words starting with two dashes are refused
      // as unknown.
      words.push_back(w);
    }
  }
  return line;
}

}  // namespace vx::cli
