// The protocol's failure texts in English: scripts, MCP framing, resources and prompts, the client.
#include <gtest/gtest.h>

#include "control/client.hpp"
#include "control/mcp.hpp"
#include "control/script.hpp"
#include "fake_caller.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "test_host.hpp"

namespace vx::control {
namespace {

using testing::FakeCaller;

// The error message of the one answer to an MCP message.
std::string mcp_error(std::string_view message) {
  // A new caller for each message, so no case depends on what an earlier one left in it.
  FakeCaller caller;
  auto answers = mcp_handle_line(message, caller, true);
  // No answer, several answers or a successful one all give this placeholder. It equals none of
  // the expected texts, so the case fails on a readable comparison instead of on a bad index or a
  // missing key.
  if (answers.size() != 1 || !answers[0].contains("error")) return "(no error)";
  return answers[0].at("error").at("message").get<std::string>();
}

// The script is only parsed here, so the errors it gives come from its text and not from running a
// tool.
std::string script_error(std::string_view script) {
  auto got = parse_script(script);
  return got ? "(no error)" : got.error();
}

// The second argument is empty, so there is nothing for a reference to name: "x=$nope.id" and
// "x=${nope}" both end as unknown references.
std::string arguments_error(std::vector<std::string> words) {
  auto got = parse_key_value_arguments(words, {});
  return got ? "(no error)" : got.error();
}

// Each case holds a function rather than a finished message, because the text is made in the
// language in force during the call. Running the same function once under each language shows that
// both texts come from the same failure.
TEST(ControlEnglish, FailureTextsFollowTheLanguage) {
  struct Case {
    std::function<std::string()> run;
    std::string fr;
    std::string en;
  };
  const Case cases[] = {
      {[] { return script_error("ping\nx ="); }, "ligne 2 : commande manquante", "line 2 : missing command"},
      {[] { return script_error("add items=[1,\n"); }, "ligne 1 : crochet ou accolade non ferme",
       "line 1 : unclosed bracket or brace"},
      {[] { return script_error("info\nset ] name=\"abc"); }, "ligne 2 : guillemet double non ferme",
       "line 2 : unclosed double quote"},
      {[] { return script_error("set } name='abc"); }, "ligne 1 : guillemet simple non ferme",
       "line 1 : unclosed single quote"},
      {[] { return arguments_error({"ping"}); }, "argument sans '=' : ping", "argument without '=' : ping"},
      {[] { return arguments_error({"=3"}); }, "argument sans nom : =3", "argument without a name : =3"},
      {[] { return arguments_error({"x=$nope.id"}); }, "reference inconnue : $nope.id", "unknown reference : $nope.id"},
      {[] { return arguments_error({"x=${nope}"}); }, "reference inconnue : ${nope}", "unknown reference : ${nope}"},
      {[] { return arguments_error({"x=L${s.id"}); }, "${ non ferme : L${s.id", "unclosed ${ : L${s.id"},
      {[] { return mcp_error("{"); }, "JSON invalide", "invalid JSON"},
      {[] { return mcp_error(R"({"id":1,"method":"ping","method":"info"})"); }, "cle JSON en double : method",
       "duplicate JSON key: method"},
      {[] {
         return arguments_error({"a.b=1", "a.b=2"});
       },
       "argument en double : a.b", "duplicate argument: a.b"},
      {[] { return mcp_error(R"({"id":1,"method":"nope"})"); }, "methode inconnue : nope", "unknown method : nope"},
      {[] { return mcp_error(R"({"id":1,"method":"tools/call","params":{}})"); }, "nom d'outil manquant",
       "missing tool name"},
      {[] { return mcp_error(R"({"id":1,"method":"tools/call","params":{"name":"frobnicate"}})"); },
       "outil inconnu : frobnicate", "unknown tool : frobnicate"},
      {[] { return mcp_error(R"({"id":1,"method":"resources/read","params":{"uri":"vextrel://x"}})"); },
       "ressource inconnue : vextrel://x", "unknown resource : vextrel://x"},
      {[] { return mcp_error(R"({"id":1,"method":"prompts/get","params":{"name":"x"}})"); }, "consigne inconnue : x",
       "unknown prompt : x"},
      {[] { return mcp_error(R"({"id":1,"method":"prompts/get","params":{"name":"mise_en_plan"}})"); },
       "argument manquant : chemin", "missing argument : chemin"},
  };
  for (const auto& c : cases) {
    {
      // false selects French and true English. The inner block ends this scope before the English
      // one opens, so the two never overlap.
      i18n::LanguageScope french(false);
      EXPECT_EQ(c.run(), c.fr);
    }
    i18n::LanguageScope english(true);
    // The French text labels a failure, which tells which case of the table went wrong.
    EXPECT_EQ(c.run(), c.en) << c.fr;
  }
}

TEST(ControlEnglish, ClientAndPromptTexts) {
  testing::TempHome home;
  // Nothing writes this file in the new temporary home, so opening it fails for want of a file,
  // not for its content.
  const auto missing = home.dir() / "control.json";
  {
    // Covers both the client's error and the prompt below, and ends with the block so that the
    // French check starts outside it.
    i18n::LanguageScope english(true);
    EXPECT_EQ(open_connection(missing).error(),
              "no Vextrel window to control (start Vextrel with external control on, or pass --headless)");
    // A left-out optional argument reads in the language of the call.
    FakeCaller caller;
    // "chemin" is given because the prompt is refused without it, as the table above shows. The
    // call therefore succeeds, and its text has to fill in for the argument left out.
    auto answers = mcp_handle_line(
        R"({"id":1,"method":"prompts/get","params":{"name":"mise_en_plan","arguments":{"chemin":"a.pdf"}}})", caller,
        true);
    // Stops the test here if the count is wrong, since the next line indexes the first answer.
    ASSERT_EQ(answers.size(), 1u);
    const std::string text = answers[0].at("result").at("messages")[0].at("content").at("text");
    // Looks only for the words that replace the argument, so the rest of the prompt may be
    // reworded freely.
    EXPECT_NE(text.find("the item shown"), std::string::npos) << text;
  }
  i18n::LanguageScope french(false);
  // The same path fails in the same way as before, yet reads in French: the earlier English
  // message is not kept.
  EXPECT_EQ(open_connection(missing).error(),
            "aucune fenetre Vextrel a piloter (lancer Vextrel, pilotage actif, ou passer --headless)");
}

}  // namespace
}  // namespace vx::control
