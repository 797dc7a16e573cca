// The program in English: the `language` preference, set once by a tool, then every text of later runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli.hpp"
#include "cli_run.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"

namespace vx::cli {
namespace {

using testing::CliHome;
using testing::CliRun;

// A home whose stored preference is English, set the way a user does.
class EnglishHome : public CliHome {
 public:
  EnglishHome() {
    CliRun set = run({"--headless", "set_preferences", "language=en"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_NE(set.out.find("\"language\":\"en\""), std::string::npos) << set.out;
  }
};

TEST(CliEnglish, UsageAndCommandLineErrors) {
  EnglishHome home;
  std::string usage;
  {
    i18n::LanguageScope english(true);
    usage = usage_text() + "\n";
  }
  EXPECT_TRUE(usage.starts_with("vextrel-cli - drives Vextrel (docs/pilotage.md)\n\nUsage:\n")) << usage;
  EXPECT_NE(usage.find("set_preferences language="), std::string::npos);
  EXPECT_EQ(home.run({"--help"}).out, usage);
  EXPECT_EQ(home.run({}).err, usage);

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option : --frobnicate\n\n" + usage},
      {{"ping", "--open"}, "--open : file missing\n\n" + usage},
      {{"call", "ping", "--args"}, "--args : JSON missing\n\n" + usage},
      {{"--headless", "call", "ping", "--args", "5"}, "--args : JSON object expected\n"},
      {{"--headless", "call"}, "call : tool missing\n"},
      {{"--headless", "ping", "-x"}, "argument without '=' : -x\n"},
      {{"--headless", "ping", "a=$b"}, "unknown reference : $b\n"},
      {{"run"}, "run : script missing (a file, or - for standard input)\n"},
      {{"--headless", "watch"}, "watch : window only (without --headless)\n"},
      {{"tools", "no_such_tool"}, "unknown tool : no_such_tool (vextrel-cli tools)\n"},
      {{"completion", "zsh"}, "completion : unknown shell zsh (powershell, bash)\n"},
  };
  for (const auto& c : cases) {
    CliRun run = home.run(c.args);
    EXPECT_EQ(run.status, 2) << c.args.back();
    EXPECT_EQ(run.err, c.err) << c.args.back();
  }
}

TEST(CliEnglish, ScriptsPromptStatusAndHelp) {
  EnglishHome home;
  testing::write_all(home.work() / "open.txt", "print before\nping x=[1,\n");
  EXPECT_EQ(home.run({"--headless", "run", "open.txt"}).err, "open.txt : line 2 : unclosed bracket or brace\n");
  EXPECT_EQ(home.run({"--headless", "run", "-"}, "print \xff\n").err, "standard input : invalid UTF-8 text\n");
  // A script that cannot be read fails with its path and why: a folder, a file that never ends.
  {
    std::filesystem::create_directory(home.work() / "folder");
    const CliRun folder = home.run({"--headless", "run", "folder"});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "folder : Is a directory\n");
    const CliRun endless = home.run({"--headless", "run", "/dev/zero"});
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "/dev/zero : script too long: more than 67108864 bytes\n");
  }

  // Nothing saved: the reminder, in English; a tool's own failure text too.
  testing::write_all(home.work() / "s.txt", "print one\nexport path=part.foo\n");
  CliRun kept = home.run({"--headless", "--keep-going", "run", "s.txt"});
  EXPECT_TRUE(kept.err.ends_with("(no window: save with save_document to keep the result)\n")) << kept.err;

  CliRun repl = home.run({"--headless", "repl"}, ".help\nping x=[\n");
  EXPECT_TRUE(repl.err.starts_with("vextrel-cli 0.3.213 (no window) - .help for help\nvextrel> One command a line"))
      << repl.err;

  CliRun status = home.run({"status"});
  EXPECT_EQ(status.status, 1);
  auto value = record::parse(status.out);
  ASSERT_TRUE(value) << status.out;
  EXPECT_EQ((*value)["error"],
            "no Vextrel window to control (start Vextrel with external control on, or pass --headless)");

  CliRun help = home.run({"tools", "export"});
  EXPECT_NE(help.out.find(" [optional]\n"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("[facultatif]"), std::string::npos);

  // The catalogue's descriptions of a tool and of its arguments.
  CliRun sketch_help = home.run({"tools", "create_sketch"});
  EXPECT_EQ(sketch_help.status, 0);
  for (const char* text : {"create_sketch\n    Creates a sketch on a base plane (XY, XZ, YZ, with offset), ",
                           "  plane : string (XY, XZ, YZ) [optional]\n      Base plane (default XY)\n",
                           "      Construction plane (number, or \"F<n>\")\n", "Drawn elements, coordinates in mm"})
    EXPECT_NE(sketch_help.out.find(text), std::string::npos) << text << "\n" << sketch_help.out;
  for (const char* text : {"esquisse", "Plan de base", "defaut", "nombre, ou"})
    EXPECT_EQ(sketch_help.out.find(text), std::string::npos) << text << "\n" << sketch_help.out;

  CliRun config = home.run({"mcp-config"});
  EXPECT_NE(config.out.find("# Claude Code, through vextrel-cli (stdio; the window, or --headless without one):\n"),
            std::string::npos)
      << config.out;

  // MCP over standard input: the protocol's own refusals.
  CliRun mcp = home.run({"--headless", "mcp"},
                        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"nope\"}}\n");
  EXPECT_NE(mcp.out.find("\"message\":\"unknown tool : nope\""), std::string::npos) << mcp.out;

  // The tools' own refusals, as a user meets them in a script.
  testing::write_all(home.work() / "t.txt",
                     "s = create_sketch entities=[{\"type\": \"rectangle\", \"corner\": [0, 0], \"width\": 40,\n"
                     "                             \"height\": 30}]\n"
                     "extrude sketch=$s.id distance=10\n"
                     "pattern axis=w\n"
                     "set_material material=Unobtainium\n"
                     "export path=part.foo\n"
                     "fillet edges=[999] radius=1\n");
  CliRun tools = home.run({"--headless", "--keep-going", "--quiet", "run", "t.txt"});
  EXPECT_EQ(tools.status, 1);
  for (const char* text : {"t.txt:4 : pattern : unknown axis : w\n",
                           "t.txt:5 : set_material : unknown or ambiguous material : Unobtainium (",
                           "t.txt:6 : export : unknown export format : foo\n", "t.txt:7 : fillet : "})
    EXPECT_NE(tools.err.find(text), std::string::npos) << text << "\n" << tools.err;
  EXPECT_EQ(tools.err.find("inconnu"), std::string::npos) << tools.err;
  EXPECT_EQ(tools.err.find("introuvable"), std::string::npos) << tools.err;

  // Back to French with the same preference.
  EXPECT_EQ(home.run({"--headless", "set_preferences", "language=fr"}).status, 0);
  EXPECT_EQ(home.run({"--frobnicate"}).err.substr(0, 30), "option inconnue : --frobnicate");
  EXPECT_NE(home.run({"tools", "create_sketch"}).out.find("      Plan de base (defaut XY)\n"), std::string::npos);
}

}  // namespace
}  // namespace vx::cli
