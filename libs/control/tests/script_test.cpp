// Control scripts: statements and their lines, words, arguments with dotted keys, references and
// templates, and every error with the line of the statement it belongs to.
#include "control/script.hpp"

#include <gtest/gtest.h>

#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::control {
namespace {

using Words = std::vector<std::string>;

// The variables shared by the argument and lookup tests. t is the string "12", not a number, which
// lets the tests tell a reference that keeps the type from a template that is parsed again.
ScriptVariables sample_variables() {
  ScriptVariables v;
  set_script_variable(v, "s", *record::parse(R"({"id":3,"name":"Esquisse 1","plane":{"origin":[0,0,5]}})"));
  set_script_variable(v, "t", Json("12"));
  set_script_variable(v, "list", *record::parse(R"([10,[20,21],"x"])"));
  set_script_variable(v, "n", Json(nullptr));
  return v;
}

TEST(ScriptParse, StatementsTargetsAndLines) {
  const char* script =
      "s = create_sketch plane=XY entities=[{\"type\": \"rectangle\", \"corner\": [0,0], \"width\": 20, "
      "\"height\": 10}]\n"
      "e = extrude sketch=$s.id distance=10\n"
      "\n"
      "# a comment\n"
      "  r = create_sketch plane=XZ entities=[\n"
      "\n"
      "    # kept inside the array\n"
      "    {\"type\": \"circle\", \"center\": [5,0], \"radius\": 2}\r\n"
      "  ]\n"
      "revolve sketch=$r.id axis=y angle=90 operation=new_body\n"
      "primitive shape=cylinder radius=5 height=20 position=[0,0,10]\n";
  auto parsed = parse_script(script);
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& st = *parsed;
  // Fatal, because the checks below index up to st[4].
  ASSERT_EQ(st.size(), 5u);
  EXPECT_EQ(st[0].target, "s");
  EXPECT_EQ(st[0].line, 1u);
  EXPECT_EQ(
      st[0].words,
      (Words{"create_sketch", "plane=XY",
             "entities=[{\"type\": \"rectangle\", \"corner\": [0,0], \"width\": 20, \"height\": 10}]"}));
  EXPECT_EQ(st[1], (ScriptStatement{{"extrude", "sketch=$s.id", "distance=10"}, "e", 2}));
  EXPECT_EQ(st[2].target, "r");
  EXPECT_EQ(st[2].line, 5u);
  // While a bracket is open, lines are joined by a line feed after losing their outer blanks and
  // the carriage return. Blank lines and those starting with # are kept as content there.
  EXPECT_EQ(st[2].words,
            (Words{"create_sketch", "plane=XZ",
                   "entities=[\n\n# kept inside the array\n{\"type\": \"circle\", \"center\": [5,0], "
                   "\"radius\": 2}\n]"}));
  EXPECT_EQ(st[3],
            (ScriptStatement{
                {"revolve", "sketch=$r.id", "axis=y", "angle=90", "operation=new_body"}, std::nullopt, 10}));
  EXPECT_EQ(st[4].line, 11u);
  EXPECT_FALSE(st[4].target);
}

TEST(ScriptParse, Cases) {
  struct Case {
    const char* script;
    std::vector<ScriptStatement> want;
  };
  // A # opens a comment only at the start of a line, and a target needs a valid name and an "="
  // standing apart, otherwise all of it stays words. A stray "]" brings the depth below zero,
  // which does not hold the statement open, so info is a second statement. An open quote does hold
  // it open. Unicode spaces separate words as well.
  const Case cases[] = {
      {"", {}},
      {"\n  \n# only comments\n\t# and blanks\n", {}},
      {"ping # note", {{{"ping", "#", "note"}, std::nullopt, 1}}},
      {"x = ping", {{{"ping"}, "x", 1}}},
      {"x= ping", {{{"x=", "ping"}, std::nullopt, 1}}},
      {"1x = ping", {{{"1x", "=", "ping"}, std::nullopt, 1}}},
      {"\xc3\xa9t\xc3\xa9_2 = ping", {{{"ping"}, "\xc3\xa9t\xc3\xa9_2", 1}}},
      {"a-b = ping", {{{"a-b", "=", "ping"}, std::nullopt, 1}}},
      {"ping ]\ninfo", {{{"ping", "]"}, std::nullopt, 1}, {{"info"}, std::nullopt, 2}}},
      {"call a=\"]\" b=['x y']", {{{"call", "a=]", "b=[x y]"}, std::nullopt, 1}}},
      {"call a=\"x\n y\"", {{{"call", "a=x\ny"}, std::nullopt, 1}}},
      {"\xe2\x80\x83ping\xc2\xa0x\xe3\x80\x80", {{{"ping", "x"}, std::nullopt, 1}}},
  };
  for (const auto& c : cases) {
    auto got = parse_script(c.script);
    ASSERT_TRUE(got) << c.script << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.script;
  }
}

TEST(ScriptParse, ErrorsNameTheFirstLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  // An open quote counts as one level, so a lone one swallows the following lines and ends as the
  // bracket error. With a stray closer before it, as in set ] name="abc, the count is -1 + 1 = 0:
  // the statement ends on its own line and the word splitter reports the quote instead.
  const Case cases[] = {
      {"ping\nx =", "ligne 2 : commande manquante"},
      {"ping\n\nadd items=[1,\n2,\n", "ligne 3 : crochet ou accolade non ferme"},
      {"ping\nset name=\"abc\ninfo", "ligne 2 : crochet ou accolade non ferme"},
      {"ping\nset name='abc\n", "ligne 2 : crochet ou accolade non ferme"},
      {"info\nset ] name=\"abc", "ligne 2 : guillemet double non ferme"},
      {"set } name='abc", "ligne 1 : guillemet simple non ferme"},
  };
  for (const auto& c : cases) {
    auto got = parse_script(c.script);
    ASSERT_FALSE(got) << c.script;
    EXPECT_EQ(got.error(), c.error) << c.script;
  }
}

TEST(ScriptWords, Tokenize) {
  struct Case {
    const char* text;
    Words want;
  };
  // Outside brackets, quotes group text and are dropped, and an empty pair still makes a word.
  // Inside brackets, double quotes and their escapes are kept untouched so the value remains valid
  // JSON, while single quotes are dropped there too. An unknown escape such as \q keeps its
  // backslash.
  const Case cases[] = {
      {"a  b\tc", {"a", "b", "c"}},
      {"name=\"two words\"", {"name=two words"}},
      {"\"\"", {""}},
      {"'' x", {"", "x"}},
      {R"(t="a\"b\\c\td\ne\qf")", {"t=a\"b\\c\td\ne\\qf"}},
      {"p=[1, 2,\t3]", {"p=[1, 2,\t3]"}},
      {R"(o={"k": "a b\"]"} z)", {R"(o={"k": "a b\"]"})", "z"}},
      {"o=['raw \"x']", {"o=[raw \"x]"}},
      {"a]b c", {"a]b", "c"}},
      {"x='a b'c", {"x=a bc"}},
  };
  for (const auto& c : cases) {
    auto got = tokenize_statement(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.want) << c.text;
  }
  EXPECT_EQ(tokenize_statement("a \"b").error(), "guillemet double non ferme");
  EXPECT_EQ(tokenize_statement("a [\"b]").error(), "guillemet double non ferme");
  EXPECT_EQ(tokenize_statement("a 'b").error(), "guillemet simple non ferme");
}

TEST(ScriptWords, BracketDepth) {
  const auto open_bracket_depth = [](std::string_view text) {
    BracketDepth depth;
    depth.add(text);
    return depth.open();
  };
  EXPECT_EQ(open_bracket_depth("a=[1,{2"), 2);
  // The count may go negative; it is not clamped at zero.
  EXPECT_EQ(open_bracket_depth("a]]"), -2);
  EXPECT_EQ(open_bracket_depth("a=\"[\""), 0);
  // In double quotes a backslash escapes the next quote, so the bracket is still quoted and not
  // counted.
  EXPECT_EQ(open_bracket_depth("a=\"\\\"[\""), 0);
  // In single quotes a backslash is plain text: the second quote closes the string and the bracket
  // counts.
  EXPECT_EQ(open_bracket_depth("a='\\'[ "), 1);
  EXPECT_EQ(open_bracket_depth("a=\"x"), 1);
  // One for the bracket and one for the quote still open.
  EXPECT_EQ(open_bracket_depth("a=[\"x"), 2);
  // Kept line by line, the count is the whole text's, an escape cut between two pieces included.
  BracketDepth kept;
  // The first piece ends in a backslash inside a quote, so the quote opening the second piece is
  // escaped and the "]" after it is text. The "}" is quoted likewise, which leaves "[" and "{"
  // open: 2.
  for (const std::string_view piece : {"a=[\"\\", "\"]\" ", "{'}", "'"}) kept.add(piece);
  EXPECT_EQ(kept.open(), open_bracket_depth("a=[\"\\\"]\" {'}'"));
  EXPECT_EQ(kept.open(), 2);
  // A statement open over many lines is one statement, or the one error of its first line.
  std::string open = "primitive shape=box position=[\n";
  for (int i = 0; i < 2000; ++i) open += "1,\n";
  // The other tests expect the French messages; this switches to English for the rest of the
  // scope.
  i18n::LanguageScope english(true);
  EXPECT_EQ(parse_script(open).error(), "line 1 : unclosed bracket or brace");
  auto closed = parse_script(open + "1]\nprint done\n");
  ASSERT_TRUE(closed) << closed.error();
  ASSERT_EQ(closed->size(), 2u);
  EXPECT_EQ((*closed)[1].line, 2003u);
}

TEST(ScriptArguments, KeysValuesAndDottedPaths) {
  auto vars = sample_variables();
  struct Case {
    Words words;
    const char* want;
  };
  // A value that is wholly $name keeps the variable's type, so t=$t stays the string "12". ${name}
  // is replaced by text and the result is read as JSON if it can be, so u=${t} becomes the number
  // 12. A dollar sign inside other text is literal. The key ends at the first "=", and an empty
  // path segment is a key of its own. Between a and a.b, the later argument wins.
  const Case cases[] = {
      {{"sketch=$s.id", "distance=10"}, R"({"distance":10,"sketch":3})"},
      {{"camera.yaw=30", "camera.pitch=10"}, R"({"camera":{"pitch":10,"yaw":30}})"},
      {{"a=1", "a.b=2"}, R"({"a":{"b":2}})"},
      {{"a.b=2", "a=1"}, R"({"a":1})"},
      {{"a..b=1"}, R"({"a":{"":{"b":1}}})"},
      {{"key="}, R"({"key":""})"},
      {{"key=a=b"}, R"({"key":"a=b"})"},
      {{"v=-2.5", "t=true", "n=null", "p=[0,0,10]", "w=XZ", "o=new_body"},
       R"({"n":null,"o":"new_body","p":[0,0,10],"t":true,"v":-2.5,"w":"XZ"})"},
      {{"name=L${s.id}", "id=${s.id}", "t=$t", "u=${t}", "q=\"10\""},
       R"({"id":3,"name":"L3","q":"10","t":"12","u":12})"},
      {{"plane=$s.plane", "o=${s.plane.origin}", "e=$list.1.+0", "f=$list.2"},
       R"({"e":20,"f":"x","o":[0,0,5],"plane":{"origin":[0,0,5]}})"},
      {{"x=${s.name} !", "cost=5$ ${t}$", "nn=$n"}, R"({"cost":"5$ 12$","nn":null,"x":"Esquisse 1 !"})"},
  };
  for (const auto& c : cases) {
    auto got = parse_key_value_arguments(c.words, vars);
    ASSERT_TRUE(got) << c.words[0] << ": " << got.error();
    // Comparing the printed form checks types as well as values: "12" and 12 differ. The keys are
    // expected in alphabetical order, not in argument order.
    EXPECT_EQ(record::to_compact(*got), c.want) << c.words[0];
  }
}

TEST(ScriptArguments, Errors) {
  auto vars = sample_variables();
  struct Case {
    Words words;
    const char* error;
  };
  // A path fails when its index is out of range, negative or not a number, and when it goes on
  // into a number or a string. Only the same full key twice is a duplicate; a followed by a.b is
  // not.
  const Case cases[] = {
      {{"a=1", "ping"}, "argument sans '=' : ping"},
      {{"=3"}, "argument sans nom : =3"},
      {{"x=$missing.id"}, "reference inconnue : $missing.id"},
      {{"x=${missing}"}, "reference inconnue : ${missing}"},
      {{"x=L${s.id"}, "${ non ferme : L${s.id"},
      {{"x=$list.3"}, "reference inconnue : $list.3"},
      {{"x=$list.-1"}, "reference inconnue : $list.-1"},
      {{"x=$list.a"}, "reference inconnue : $list.a"},
      {{"x=$s.id.more"}, "reference inconnue : $s.id.more"},
      {{"x=$t.0"}, "reference inconnue : $t.0"},
      {{"x=$"}, "reference inconnue : $"},
      {{"distance=5", "distance=50"}, "argument en double : distance"},
      {{"a.x=1", "a.x=2"}, "argument en double : a.x"},
  };
  for (const auto& c : cases) {
    auto got = parse_key_value_arguments(c.words, vars);
    // The faulty word is the last one in these cases, so it is the one that identifies a failure.
    ASSERT_FALSE(got) << c.words.back();
    EXPECT_EQ(got.error(), c.error);
  }
}

TEST(ScriptValues, LookupAndJsonOrText) {
  auto vars = sample_variables();
  EXPECT_EQ(lookup_script_variable("list.0", vars), Json(10));
  EXPECT_EQ(lookup_script_variable("list.1.1", vars), Json(21));
  // A leading plus is accepted in an index, but it needs digits after it.
  EXPECT_EQ(lookup_script_variable("list.+2", vars), Json("x"));
  EXPECT_FALSE(lookup_script_variable("list.+", vars));
  // An index too large for an integer is a failed lookup; it must not wrap round to a valid
  // element.
  EXPECT_FALSE(lookup_script_variable("list.99999999999999999999999", vars));
  // Names are case-sensitive: only s is set.
  EXPECT_FALSE(lookup_script_variable("S", vars));
  EXPECT_EQ(parse_json_or_text(" 10 "), Json(10u));
  EXPECT_EQ(parse_json_or_text(""), Json(""));
  // Text that does not parse as JSON, the empty string included, is kept as a string and is not an
  // error.
  EXPECT_EQ(parse_json_or_text("[1,"), Json("[1,"));
  set_script_variable(vars, "t", Json(1));
  EXPECT_EQ(vars.at("t"), Json(1));
  // Setting t again replaced its value, so there are still the four sample variables.
  EXPECT_EQ(vars.size(), 4u);
}

}  // namespace
}  // namespace vx::control
