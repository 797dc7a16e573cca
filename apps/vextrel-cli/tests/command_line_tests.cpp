// The command line itself, the tool listing, tool help and completion: everything that needs no tool call.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "cli.hpp"
#include "cli_run.hpp"
#include "control/catalog.hpp"
#include "record/parser.hpp"

namespace vx::cli {
namespace {

using testing::CliHome;
using testing::CliRun;

TEST(CliCommandLine, UsageHelpAndVersion) {
  CliHome home;
  const std::string usage = usage_text() + "\n";
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 28);
  EXPECT_TRUE(usage.starts_with("vextrel-cli - pilote Vextrel (docs/pilotage.md)\n\nUtilisation :\n"));
  EXPECT_TRUE(
      usage.ends_with("texte sinon ; cles pointees (a.component=1) pour les objets.\n\n"
                      "Langue (fr, en) : la preference `language`, par exemple\n"
                      "  vextrel-cli --headless set_preferences language=en\n"));

  CliRun bare = home.run({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.err, usage);
  EXPECT_EQ(bare.out, "");
  for (const char* help : {"help", "--help", "-h"}) {
    CliRun run = home.run({help});
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_EQ(run.out, usage) << help;
  }
  // --version anywhere wins over the command, and no tool runs (a headless engine would say so).
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--version"}, {"-V"}, {"version"}, {"--headless", "extrude", "sketch=1", "--version"}}) {
    CliRun run = home.run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0.3.213\n");
    EXPECT_EQ(run.err, "");
  }
  // The later of --help and --version wins.
  EXPECT_EQ(home.run({"--help", "--version"}).out, "0.3.213\n");
  EXPECT_EQ(home.run({"--version", "--help"}).out, usage);
}

// `version` is answered before the engine beside the program is loaded; every other command needs it.
TEST(CliCommandLine, VersionNeedsNoEngine) {
  CliHome home;
  const std::filesystem::path alone = home.work() / "vextrel-cli";
  std::filesystem::copy_file(testing::kCli, alone);
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"--version"}, {"ping", "-V"}}) {
    args.insert(args.begin(), alone.string());
    CliRun run = testing::run_program(args, home.work());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0.3.213\n");
    EXPECT_EQ(run.err, "");
  }
  CliRun run = testing::run_program({alone.string(), "--headless", "ping"}, home.work());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("moteur de vextrel-cli introuvable : ")) << run.err;
  EXPECT_NE(run.err.find("vextrel-cli-engine.so"), std::string::npos) << run.err;
}

#if defined(__x86_64__)
// The kernel module is loaded at the engine's first call into the kernel: a headless ping runs without it
// beside the engine, and a tool that needs it ends with its message instead of a wrong answer.
TEST(CliCommandLine, KernelModuleLoadsAtItsFirstUse) {
  CliHome home;
  const std::filesystem::path alone = home.work() / "vextrel-cli";
  std::filesystem::copy_file(testing::kCli, alone);
  std::filesystem::create_symlink(std::filesystem::path(testing::kCli).parent_path() / "vextrel-cli-engine.so",
                                  home.work() / "vextrel-cli-engine.so");
  CliRun ping = testing::run_program({alone.string(), "--headless", "ping"}, home.work());
  EXPECT_EQ(ping.status, 0) << ping.err;
  auto value = record::parse(ping.out);
  ASSERT_TRUE(value) << ping.out;
  EXPECT_EQ((*value)["app"], "Vextrel");

  CliRun box = testing::run_program(
      {alone.string(), "--headless", "primitive", "shape=box", "width=10", "depth=10", "height=10"}, home.work());
  EXPECT_EQ(box.status, 1);
  EXPECT_EQ(box.out, "");
  EXPECT_NE(box.err.find("vextrel-cli : noyau introuvable : "), std::string::npos) << box.err;
  EXPECT_NE(box.err.find("vextrel-cli-kernel.so"), std::string::npos) << box.err;
}
#endif

TEST(CliCommandLine, UsageErrors) {
  CliHome home;
  const std::string usage = usage_text() + "\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "option inconnue : --frobnicate\n\n" + usage},
      {{"ping", "--"}, "option inconnue : --\n\n" + usage},
      {{"--Pretty", "ping"}, "option inconnue : --Pretty\n\n" + usage},
      {{"ping", "--open"}, "--open : fichier manquant\n\n" + usage},
      {{"call", "ping", "--args"}, "--args : JSON manquant\n\n" + usage},
      {{"--headless", "call", "ping", "--args", "5"}, "--args : objet JSON attendu\n"},
      {{"--headless", "call", "ping", "--args", "{nope"}, "--args : objet JSON attendu\n"},
      {{"--headless", "call"}, "call : outil manquant\n"},
      {{"--headless", "ping", "-x"}, "argument sans '=' : -x\n"},
      {{"--headless", "ping", "=1"}, "argument sans nom : =1\n"},
      {{"--headless", "ping", "a=$b"}, "reference inconnue : $b\n"},
      {{"run"}, "run : script manquant (fichier, ou - pour l'entree standard)\n"},
      {{"--headless", "watch"}, "watch : fenetre seulement (sans --headless)\n"},
      {{"watch", "info", "oops"}, "argument sans '=' : oops\n"},
      {{"tools", "no_such_tool"}, "outil inconnu : no_such_tool (vextrel-cli tools)\n"},
      {{"completion", "zsh"}, "completion : shell inconnu zsh (powershell, bash)\n"},
  };
  for (const auto& c : cases) {
    CliRun run = home.run(c.args);
    EXPECT_EQ(run.status, 2) << c.args.back();
    EXPECT_EQ(run.err, c.err) << c.args.back();
    EXPECT_EQ(run.out, "") << c.args.back();
  }
  // A usage error of a command runs no tool: --open is not even tried.
  CliRun run = home.run({"--headless", "--open", "missing.vxtl", "ping", "x"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "argument sans '=' : x\n");
}

TEST(CliCommandLine, OptionsAndArgumentsAreReadInOrder) {
  const std::vector<std::string> args = {"--pretty",     "call",       "t",      "--args", "--x", "--json",
                                         "--open",       "a.vxtl",     "--open", "b.vxtl", "k=1", "--quiet",
                                         "--keep-going", "--headless", "-"};
  auto line = parse_command_line(args);
  ASSERT_TRUE(line) << line.error();
  EXPECT_TRUE(line->options.pretty && line->options.quiet && line->options.keep_going && line->options.headless);
  EXPECT_EQ(line->options.open, "b.vxtl");
  EXPECT_EQ(line->words, (std::vector<std::string>{"call", "t", "--args", "--x", "--json", "k=1", "-"}));
}

// What other code prints on standard output goes to standard error; results reach the original output.
TEST(CliCommandLine, ResultsKeepTheOriginalStandardOutput) {
  testing::TempFolder folder;
  const auto out_path = folder.path() / "out", err_path = folder.path() / "err";
  std::fflush(nullptr);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::freopen(out_path.c_str(), "w", stdout);
    std::freopen(err_path.c_str(), "w", stderr);
    std::printf("avant\n");
    ResultOutput out = open_result_output();
    std::printf("bruit du noyau\n");
    std::fflush(stdout);
    (void)::write(1, "ecrit sur 1\n", 12);
    print_json(out, Json::object({{"b", 1}, {"a", Json::array()}}), false);
    print_json(out, Json::object({{"a", 1}}), true);
    print_json(out, Json::object({{"a", Json::object()}, {"t", "\"\\\n\x01 é"}}), true);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(testing::read_all(out_path),
            "avant\n{\"a\":[],\"b\":1}\n{\n  \"a\": 1\n}\n{\n  \"a\": {},\n  \"t\": \"\\\"\\\\\\n\\u0001 é\"\n}\n");
  EXPECT_EQ(testing::read_all(err_path), "bruit du noyau\necrit sur 1\n");
}

TEST(CliTools, TextListAndHelp) {
  CliHome home;
  CliRun list = home.run({"tools"});
  EXPECT_EQ(list.status, 0);
  const auto catalog = control::build_tool_catalog();
  EXPECT_TRUE(list.out.starts_with("ping \n    " + std::string(catalog[0].description) + "\n\ninfo \n"))
      << list.out.substr(0, 200);
  EXPECT_NE(list.out.find("\nexport [format] path [target] [unit]\n    Exporte la piece active"), std::string::npos);
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3 * 115);

  CliRun help = home.run({"tools", "revolve"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("revolve\n    ")) << help.out;
  EXPECT_NE(help.out.find("\n  angle : number [facultatif]\n      Degres (defaut 360)\n"), std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("\n  axis : string | integer [facultatif]\n      x, y (axes"), std::string::npos);
  CliRun export_help = home.run({"tools", "export"});
  EXPECT_NE(export_help.out.find("\n  format : string (step, step242, iges, stl, glb) [facultatif]\n      Defaut : "),
            std::string::npos)
      << export_help.out;
  EXPECT_NE(export_help.out.find("\n  path : string\n  target : "), std::string::npos);
}

TEST(CliTools, JsonListAndHelp) {
  CliHome home;
  const auto catalog = control::build_tool_catalog();
  CliRun all = home.run({"tools", "--json"});
  EXPECT_EQ(all.status, 0);
  auto listed = record::parse(all.out);
  ASSERT_TRUE(listed && listed->is_array()) << all.out.substr(0, 200);
  ASSERT_EQ(listed->size(), 115u);
  EXPECT_EQ((*listed)[3]["name"], catalog[3].name);
  EXPECT_EQ((*listed)[3]["inputSchema"], catalog[3].input_schema);
  EXPECT_EQ((*listed)[3].size(), 3u);
  // --json before or after the name, compact unless --pretty.
  CliRun before = home.run({"tools", "--json", "export"}), after = home.run({"tools", "export", "--json"});
  EXPECT_EQ(before.out, after.out);
  EXPECT_EQ(std::count(before.out.begin(), before.out.end(), '\n'), 1);
  auto one = record::parse(before.out);
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)["name"], "export");
  CliRun pretty = home.run({"--pretty", "tools", "export", "--json"});
  EXPECT_TRUE(pretty.out.starts_with("{\n  \"description\": ")) << pretty.out;
  EXPECT_EQ(*record::parse(pretty.out), *one);
}

TEST(CliCompletion, BashCompletesToolsAndParameters) {
  CliHome home;
  CliRun script = home.run({"completion", "bash"});
  ASSERT_EQ(script.status, 0);
  EXPECT_TRUE(script.out.starts_with("# source <(vextrel-cli completion bash)\n_vextrel_cli() {\n"));
  EXPECT_TRUE(script.out.ends_with("\ncomplete -F _vextrel_cli vextrel-cli vextrel-cli.exe\n"));
  testing::write_all(home.work() / "completion.bash", script.out);
  // The shell's own completion machinery, asked as it would be at a prompt.
  auto complete = [&](const std::string& words) {
    const std::string program = "source ./completion.bash; COMP_WORDS=(" + words +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vextrel_cli; "
                                "printf '%s\\n' \"${COMPREPLY[@]}\"";
    CliRun run = testing::run_program({"bash", "--norc", "-c", program}, home.work());
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  EXPECT_EQ(complete("vextrel-cli ext"), "extrude\n");
  EXPECT_EQ(complete("vextrel-cli mcp"), "mcp\nmcp-config\n");
  EXPECT_EQ(complete("vextrel-cli --pretty export f"), "format=\n");
  EXPECT_EQ(complete("vextrel-cli call extrude dis"), "distance=\ndistance2=\n");
  EXPECT_EQ(complete("vextrel-cli watch extrude thr"), "through_all=\n");
  EXPECT_EQ(complete("vextrel-cli --hea"), "--headless\n");
  EXPECT_EQ(complete("vextrel-cli ping ''"), "\n");  // no parameters
  // An option's file or JSON is not the tool: what follows it completes as without it.
  EXPECT_EQ(complete("vextrel-cli --open part.vxtl ext"), "extrude\n");
  EXPECT_EQ(complete("vextrel-cli --headless --open part.vxtl export f"), "format=\n");
  EXPECT_EQ(complete("vextrel-cli call --args '{}' extrude thr"), "through_all=\n");
  testing::write_all(home.work() / "part.vxtl", "");
  EXPECT_EQ(complete("vextrel-cli --open par"), "part.vxtl\n");
}

TEST(CliCompletion, PowerShellScript) {
  CliHome home;
  CliRun plain = home.run({"completion"}), pwsh = home.run({"completion", "pwsh"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, pwsh.out);
  EXPECT_EQ(plain.out, powershell_completion_script() + "\n");
  EXPECT_TRUE(
      plain.out.starts_with("# vextrel-cli completion powershell | Out-String | Invoke-Expression\n"
                            "$vextrelTools = @{\n    'ping' = @()\n"));
  EXPECT_NE(plain.out.find("\n    'export' = @('format=', 'path=', 'target=', 'unit=')\n"), std::string::npos);
  EXPECT_NE(plain.out.find("\n$vextrelNames = @('tools', 'call', 'run', 'repl', 'mcp', 'status', 'mcp-config', "
                           "'watch', 'completion', 'help', 'version', 'ping', 'info', "),
            std::string::npos);
  EXPECT_NE(plain.out.find("\n$vextrelOptions = @('--headless', '--open', '--pretty', '--quiet', '--keep-going', "
                           "'--args', '--json')\n"),
            std::string::npos);
  EXPECT_TRUE(plain.out.ends_with("    }\n}\n"));
}

}  // namespace
}  // namespace vx::cli
