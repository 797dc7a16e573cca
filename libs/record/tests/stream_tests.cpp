// Reading records straight from JSON text, and writing them as pretty text in declaration order.
#include <gtest/gtest.h>

#include "record/stream.hpp"
#include "record/tests/test_records.hpp"

using namespace vx::record;

namespace {
// Success gives "ok", so a text that reads when it should fail shows up as a plain mismatch.
// Otherwise the message comes back with its position still attached.
template <class T>
std::string text_error(std::string_view text) {
  auto r = from_text<T>(text);
  return r ? std::string("ok") : r.error().message;
}
}  // namespace

TEST(TextStream, ReadsInTextOrderWithPositions) {
  // The keys come in another order than the fields are declared, "recent" is absent and falls back
  // through def(), and the unknown "x" is skipped together with its nested value.
  auto s = from_text<vxt::Settings>(R"({"font_size": 12, "theme": "Night", "path": null, "x": [1, {"y": 2}]})");
  ASSERT_TRUE(s.has_value()) << s.error().message;
  EXPECT_EQ(*s, (vxt::Settings{"Night", 12, {}, std::nullopt}));
  // The array form fills fields by position. "Lab" goes to theme and 9 to font_size, and the two
  // missing trailing fields are accepted because both are registered with def().
  EXPECT_EQ(from_text<vxt::Settings>("[\"Lab\", 9]")->font_size, 9u);
  struct Case {
    const char* text;
    const char* error;
  };
  // Columns count from 1 and name the last character the reader had to look at. In the first case
  // the repeated key fills columns 16 to 22, so the error stands at its closing quote. Empty text
  // has no character to name and gives column 0. Type errors win over later syntax errors:
  // `{"theme": 1} x` fails at the 1 and never reaches the x. A skipped value is still checked, so
  // `[1,]` under the unknown key "x" fails at its bracket.
  for (auto c : std::initializer_list<Case>{
           {R"({"theme": "a", "theme": "b"})", "duplicate field `theme` at line 1 column 22"},
           {R"({"path": nul})", "expected ident at line 1 column 13"},
           {R"({"path": nul)", "EOF while parsing a value at line 1 column 12"},
           {R"({"path": nulx})", "expected ident at line 1 column 13"},
           {R"({"path": nil})", "expected ident at line 1 column 11"},
           {R"({"font_size": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 16"},
           {R"({"font_size": "x"})", "invalid type: string \"x\", expected u32 at line 1 column 17"},
           {R"({"recent": {}})", "invalid type: map, expected a sequence at line 1 column 12"},
           {R"({"theme": 1} x)", "invalid type: integer `1`, expected a string at line 1 column 11"},
           {R"({"theme": "a"} x)", "trailing characters at line 1 column 16"},
           {R"({"theme": "a",})", "trailing comma at line 1 column 15"},
           {R"(["a", 1, [], null, 5])", "trailing characters at line 1 column 20"},
           {R"(null)", "invalid type: null, expected struct Settings at line 1 column 4"},
           {"", "EOF while parsing a value at line 1 column 0"},
           {R"({"x": [1,], "theme": "a"})", "trailing comma at line 1 column 10"},
           {R"({"theme" "a"})", "expected `:` at line 1 column 10"},
       })
    EXPECT_EQ(text_error<vxt::Settings>(c.text), c.error) << c.text;
  // A missing field can only be known once the object ends, so the position is that of the closing
  // brace, column 26.
  EXPECT_EQ(text_error<vxt::Transform>(R"({"translation": [0, 0, 0]})"), "missing field `rotation` at line 1 column 26");
}

TEST(TextStream, EnumsAndNesting) {
  EXPECT_EQ(*from_text<vxt::PlaneRef>(R"({"Datum": 3})"), vxt::PlaneRef(vxt::plane_ref::Datum{3}));
  EXPECT_EQ(*from_text<vxt::MoveMode>(R"( "Align" )"), vxt::MoveMode::Align);
  // A unit variant may also be spelled as a one-key object, provided its content is null.
  EXPECT_EQ(*from_text<vxt::MoveMode>(R"({"Free": null})"), vxt::MoveMode::Free);
  // After the first content only a closing brace may follow. The position stays on the end of
  // `null`, column 13, although the comma at 14 is what stops the reading.
  EXPECT_EQ(text_error<vxt::MoveMode>(R"({"Free": null, "Align": null})"), "expected value at line 1 column 13");
  EXPECT_EQ(text_error<vxt::MoveMode>(R"({"Free": null)"), "EOF while parsing an object at line 1 column 13");
  EXPECT_EQ(text_error<vxt::MoveMode>(R"("free")"),
            "unknown variant `free`, expected one of `Free`, `PointToPoint`, `Align` at line 1 column 6");
  EXPECT_EQ(text_error<vxt::PlaneRef>(R"("Datum")"), "invalid type: unit variant, expected newtype variant at line 1 column 7");
  // Only a text or an object starts an enum; in the object, the name is an identifier.
  EXPECT_EQ(text_error<vxt::MoveMode>("[5]"), "expected value at line 1 column 1");
  // A null is no enum, and it is refused at its first character, column 10, without being read to
  // its end.
  EXPECT_EQ(text_error<std::vector<vxt::MoveMode>>(R"(["Free", null])"), "expected value at line 1 column 10");
  EXPECT_EQ(text_error<vxt::PlaneRef>(R"({5: 1})"), "invalid type: integer `5`, expected variant identifier at line 1 column 2");
  EXPECT_EQ(text_error<vxt::PlaneRef>(R"({[]: 1})"), "invalid type: sequence, expected variant identifier at line 1 column 2");
  // PathRef is untagged: no variant name appears in the text, and the keys "sketch" and "curves"
  // select the second alternative.
  EXPECT_EQ(*from_text<vxt::PathRef>(R"({"sketch": 1, "curves": ["a"]})"), vxt::PathRef(vxt::path_ref::Sketch{1, {"a"}}));
  // The link lists slot before source, so the values must be matched by key: slot 2 and source 1
  // give PointLink{1, 2}.
  auto p = from_text<vxt::Point>(R"({"pos": [1, 2], "fixed": true, "link": {"slot": 2, "source": 1}})");
  ASSERT_TRUE(p.has_value()) << p.error().message;
  EXPECT_EQ(*p, (vxt::Point{{1, 2}, true, vxt::PointLink{1, 2}}));
  EXPECT_EQ(*from_text<vxt::Constraint>(R"({"Distance": [1, 2, 3.5]})"), vxt::Constraint(vxt::constraint::Distance{1, 2, 3.5}));
  // An enum named by a bare text inside another enum's content leaves the outer object open.
  auto end = from_text<std::vector<vxt::Constraint>>(R"([{"ArcEndpoint": [1, 2, "End"]}, {"Horizontal": 4}])");
  ASSERT_TRUE(end.has_value()) << end.error().message;
  EXPECT_EQ(*end, (std::vector<vxt::Constraint>{vxt::constraint::ArcEndpoint{1, 2, vxt::ArcEnd::End},
                                                vxt::constraint::Horizontal{4}}));
  EXPECT_EQ(text_error<std::vector<Json>>("[[1,]]"), "trailing comma at line 1 column 5");
  // A syntax error inside an untagged enum is reported as itself with its position, not as a
  // failure to match a variant.
  EXPECT_EQ(text_error<vxt::PathRef>(R"({"sketch": [1,]})"), "trailing comma at line 1 column 15");
  // The same 200 brackets fail for different reasons. The typed reader wants an int at the third
  // bracket and stops there with a type error, while a Json target accepts any nesting and runs
  // into the depth limit. Cutting at 24 characters keeps just the start of each message and drops
  // the position.
  std::string deep(200, '[');
  EXPECT_EQ(text_error<std::vector<std::vector<int>>>(deep).substr(0, 24), "invalid type: sequence, ");
  EXPECT_EQ(text_error<Json>(deep).substr(0, 24), "recursion limit exceeded");
}

TEST(PrettyStream, DeclarationOrderAndOmission) {
  // None of the Settings fields has a skip rule, so the empty recent list is still written as [].
  vxt::Settings s{"Paper", 12, {}, "/tmp/a"};
  EXPECT_EQ(to_pretty_stream(s), "{\n  \"theme\": \"Paper\",\n  \"font_size\": 12,\n  \"recent\": [],\n  \"path\": \"/tmp/a\"\n}");
  vxt::Part p;
  p.name = "P";
  p.kind = vxt::mate_kind::Distance{1};
  // The skipped fields leave no gap or stray comma. The color has def() but no skip rule, so it is
  // written as null.
  EXPECT_EQ(to_pretty_stream(p),
            "{\n  \"name\": \"P\",\n  \"plane\": {\n    \"Datum\": 0\n  },\n  \"kind\": {\n    \"Distance\": 1.0\n  },\n"
            "  \"color\": null\n}");
  // What is written reads back.
  auto back = from_text<vxt::Part>(to_pretty_stream(p));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, p);
  EXPECT_EQ(from_text<vxt::Settings>(to_pretty_stream(s)), s);
}

namespace vxt {
// Mixes both key orders in one output: the envelope's own fields follow their declaration, while
// document is a free tree with sorted keys.
struct Envelope {
  std::string format = "Vextrel";
  std::uint32_t schema_version = 3;
  std::optional<std::string> thumbnail;
  Json document;
  std::vector<std::string> files;
  bool operator==(const Envelope&) const = default;
};
}  // namespace vxt
VX_RECORD(vxt::Envelope, VX_F(format), VX_F(schema_version), VX_F(thumbnail, vx::record::skip_if_none()),
          VX_F(document), VX_F(files, vx::record::skip_if_empty()))

TEST(PrettyStream, EnvelopeOrderWithSortedTreeAndFolding) {
  vxt::Envelope e;
  // The input puts "parts" before "active" and "name" before "color"; the expected text has both
  // pairs the other way round because the tree sorts its keys.
  e.document = *parse(R"({"parts": [{"name": "P", "color": [1, 0.5, 0]}], "active": 0})");
  // Folding puts the color array on one line but leaves parts spread out, since it holds an
  // object. The folded text also ends in a newline. The 1 and 0 stay integers because they come
  // from the parsed tree, not from a double field.
  std::string text = fold_short_arrays(to_pretty_stream(e));
  EXPECT_EQ(text,
            "{\n  \"format\": \"Vextrel\",\n  \"schema_version\": 3,\n  \"document\": {\n    \"active\": 0,\n"
            "    \"parts\": [\n      {\n        \"color\": [1, 0.5, 0],\n        \"name\": \"P\"\n      }\n    ]\n  }\n}\n");
}
