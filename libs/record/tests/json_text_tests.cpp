// Our JSON reader and printers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "record/fold.hpp"
#include "record/record.hpp"
#include "record/release.hpp"
#include "record/repeated_keys.hpp"

using namespace vx::record;

namespace {
std::string parse_error(std::string_view text) {
  auto v = parse(text);
  return v ? std::string("ok") : v.error().message;
}
}  // namespace

TEST(Parser, NumberKinds) {
  EXPECT_TRUE(parse("5")->is_number_unsigned());
  EXPECT_TRUE(parse("-0")->is_number_unsigned());
  EXPECT_EQ(parse("-0")->get<std::uint64_t>(), 0u);
  EXPECT_TRUE(parse("-5")->is_number_integer());
  EXPECT_TRUE(parse("5.0")->is_number_float());
  EXPECT_TRUE(parse("5e0")->is_number_float());
  // The largest 64-bit unsigned value stays an integer; one more becomes a float rather than an
  // error. The two lines on -9223372036854775808 and its neighbour check the same at the signed
  // end.
  EXPECT_EQ(parse("18446744073709551615")->get<std::uint64_t>(), UINT64_MAX);
  EXPECT_TRUE(parse("18446744073709551616")->is_number_float());
  EXPECT_EQ(parse("-9223372036854775808")->get<std::int64_t>(), INT64_MIN);
  EXPECT_TRUE(parse("-9223372036854775809")->is_number_float());
  // Too small a number rounds to zero, while one too large, such as 1e400 in
  // ErrorTextsAndPositions, is refused.
  EXPECT_EQ(parse("1e-400")->get<double>(), 0.0);
  EXPECT_EQ(parse("0.1")->get<double>(), 0.1);
}

TEST(Parser, StringsAndObjects) {
  EXPECT_EQ(parse(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")")->get<std::string>(),
            "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
  auto o = parse(R"({"b": 1, "a": 2, "b": 3, "\u0070ath": 4})");
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(to_compact(*o), R"({"a":2,"b":3,"path":4})");
  // Sorted by byte: Z is 5A, _ is 5F and a is 61 in hex. body_name comes before body_names because
  // it is its prefix.
  EXPECT_EQ(to_compact(*parse(R"({"Z": 1, "_": 2, "a": 3, "body_names": 4, "body_name": 5})")),
            R"({"Z":1,"_":2,"a":3,"body_name":5,"body_names":4})");
}

// Repeated keys with their paths (escapes read first, arrays by position), in text order; keys repeated
// only across different objects are not repeats; a text that does not parse has none.
TEST(Parser, RepeatedKeysAndTheirPaths) {
  const char* text =
      R"({"a": 1, "b": {"x": 1, "y": 2}, "c": [{"k": 1}, {"k": 2, "\u006b": 3}], "b": {"x": 1, "x": 2}, "a": 3})";
  using Path = std::vector<std::string>;
  EXPECT_EQ(repeated_keys(text), (std::vector<Path>{{"c", "1", "k"}, {"b", "x"}, {"b"}, {"a"}}));
  EXPECT_EQ(repeated_keys(R"([{"id": 1}, [], {}, {"id": 2, "id": 3}])"), (std::vector<Path>{{"3", "id"}}));
  EXPECT_TRUE(repeated_keys(R"({"a": {"k": 1}, "b": {"k": [1, {"k": 2}]}})").empty());
  // Here the second a has no value; in the line below the repeat is already recorded when the
  // trailing x voids the result.
  EXPECT_TRUE(repeated_keys(R"({"a": 1, "a": )").empty());
  EXPECT_TRUE(repeated_keys(R"({"a": 1, "a": 2} x)").empty());
}

TEST(Parser, ErrorTextsAndPositions) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (auto c : std::initializer_list<Case>{
           {"", "EOF while parsing a value at line 1 column 0"},
           {"   ", "EOF while parsing a value at line 1 column 3"},
           {"nul", "EOF while parsing a value at line 1 column 3"},
           {"nulx", "expected ident at line 1 column 4"},
           {"nil", "expected ident at line 1 column 2"},
           {"x", "expected value at line 1 column 1"},
           {"1 2", "trailing characters at line 1 column 3"},
           {"[1,]", "trailing comma at line 1 column 4"},
           {"{\"a\":1,}", "trailing comma at line 1 column 8"},
           {"[1 2]", "expected `,` or `]` at line 1 column 4"},
           {"{\"a\" 1}", "expected `:` at line 1 column 6"},
           {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
           {"{1:2}", "key must be a string at line 1 column 2"},
           {"[1,", "EOF while parsing a value at line 1 column 3"},
           {"[1", "EOF while parsing a list at line 1 column 2"},
           {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
           {"\"abc", "EOF while parsing a string at line 1 column 4"},
           {"\"a\\x\"", "invalid escape at line 1 column 4"},
           {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
           {"01", "invalid number at line 1 column 2"},
           {"-x", "invalid number at line 1 column 2"},
           {"1.x", "invalid number at line 1 column 3"},
           {"1e400", "number out of range at line 1 column 5"},
           {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 7"},
           {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
           {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
           {"[\n  1,\n  x]", "expected value at line 3 column 3"},
       })
    EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

TEST(Parser, DepthLimit) {
  // Nesting of 127 is the deepest that parses; the 128th bracket fails, hence column 128. The
  // object case checks that braces count the same and compares only the first 24 characters, the
  // length of the message without its position.
  std::string ok(127, '['), bad(128, '[');
  ok += std::string(127, ']');
  bad += std::string(128, ']');
  EXPECT_EQ(parse_error(ok), "ok");
  EXPECT_EQ(parse_error(bad), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  EXPECT_EQ(parse_error(objects + "1" + std::string(128, '}')).substr(0, 24), "recursion limit exceeded");
}

// Arrays past 1024 members are counted ahead of their reading: members that hold commas, brackets and
// braces in strings (escaped quotes too) and nested values are one member each, and a large array that
// stops early or holds a bad member still fails where it did.
TEST(Parser, LargeArraysReadWhole) {
  // The empty first entry is a placeholder: where i % 4 is 0 the member is the number i instead.
  const std::vector<std::string> kinds = {"", R"("a,]}\"[{,")", R"([1,[2,"]"],{"k":[3,4]}])", R"({"x":",","y":[]})"};
  for (std::size_t n : {1023u, 1024u, 1025u, 5000u}) {
    std::vector<std::string> members;
    std::string text = "[";
    for (std::size_t i = 0; i < n; ++i) {
      members.push_back(i % 4 == 0 ? std::to_string(i) : kinds[i % 4]);
      text += (i ? "," : "") + members.back();
    }
    auto v = parse(text + "]");
    ASSERT_TRUE(v.has_value()) << n;
    ASSERT_EQ(v->size(), n);
    // For n of 1024 these are members 0, 513, 1022 and 1023, one of each kind: number, string,
    // array, object.
    for (std::size_t i : {std::size_t{0}, n / 2 + 1, n - 2, n - 1}) EXPECT_EQ((*v)[i], *parse(members[i])) << n << " " << i;
    // text has no closing bracket and no line feed, so the end of the text falls on the column
    // equal to its length.
    EXPECT_EQ(parse_error(text), "EOF while parsing a list at line 1 column " + std::to_string(text.size()));
    EXPECT_EQ(parse_error(text + ",x]").substr(0, 14), "expected value");
  }
  // A large array inside a large array, each counted on its own.
  std::string inner = "[";
  for (int i = 0; i < 2000; ++i) inner += i ? ",7" : "7";
  inner += "]";
  std::string outer = "[";
  // The inner array begins after 1400 outer members and both lengths pass 1024, so the inner one
  // is counted while the outer is still being read.
  for (int i = 0; i < 1500; ++i) outer += (i ? "," : "") + (i == 1400 ? inner : std::string("0"));
  auto v = parse(outer + "]");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->size(), 1500u);
  EXPECT_EQ((*v)[1400].size(), 2000u);
}

// release_tree frees any tree, a deep one included, and leaves null.
TEST(Release, FreesTreesOfAnyDepthAndLeavesNull) {
  std::string deep;
  // Each round opens an object and an array, so 60 rounds make 120 levels, still under the
  // parser's 127.
  for (int i = 0; i < 60; ++i) deep += R"({"a":[1,"x",)";
  deep += "null";
  for (int i = 0; i < 60; ++i) deep += "]}";
  for (std::string text : {std::string("[1,2,[3,{\"k\":[4]}]]"), deep, std::string("5"), std::string("{}")}) {
    auto parsed = parse(text);
    ASSERT_TRUE(parsed.has_value()) << text.substr(0, 20);
    Json v = std::move(*parsed);
    release_tree(v);
    EXPECT_TRUE(v.is_null()) << text.substr(0, 20);
  }
  // Deeper than the parser goes: what is left past the release's own depth goes nlohmann's way.
  Json built = Json::array();
  Json* at = &built;
  for (int i = 0; i < 1000; ++i) {
    // at stays valid because from here on only the newest array grows; the arrays that hold it are
    // not added to again. Each [1] gets the next one as its second member.
    at->push_back(Json::array({1}));
    at = &at->back();
  }
  release_tree(built);
  EXPECT_TRUE(built.is_null());
}

TEST(Printer, FloatsAndStrings) {
  struct Case {
    double v;
    const char* text;
  };
  // Plain notation holds from 1e-5 up to 1e15 in these cases, and the exponent form takes over at
  // 1e-6 and 1e16. Whole values in plain notation keep .0, so they read back as floats, and 0.1f
  // shows the digits it gains when widened to double.
  for (auto c : std::initializer_list<Case>{{1000, "1000.0"}, {1e16, "1e16"}, {2.5e-7, "2.5e-7"}, {2.5, "2.5"},
                                             {1e-5, "0.00001"}, {1e-6, "1e-6"}, {1e15, "1000000000000000.0"},
                                             {1.5e20, "1.5e20"}, {-0.0, "-0.0"}, {0.0, "0.0"}, {-3, "-3.0"},
                                             {0.1f, "0.10000000149011612"}})
    EXPECT_EQ(to_compact(num_f(c.v)), c.text) << c.text;
  EXPECT_EQ(to_compact(Json(std::string("a\"\\\b\f\n\r\t\x01\x7f\xC3\xA9"))), "\"a\\\"\\\\\\b\\f\\n\\r\\t\\u0001\x7f\xC3\xA9\"");
  // Every float printed reads back as the same value.
  for (double v : {0.1, 1.0 / 3, 123456.789, 5e-324, 1.7976931348623157e308, 9007199254740993.0})
    EXPECT_EQ(parse(to_compact(num_f(v)))->get<double>(), v);
}

// Long plain runs are stepped over a word at a time: a character that needs care, put at each position of a
// string longer than two words, is still escaped by the printer and read or refused by the parser.
TEST(Printer, CharactersNeedingCareAtEveryPositionOfALongString) {
  struct Case {
    std::string raw, written;
  };
  const Case cases[] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {"\x1f", "\\u001f"},
                        {"\x7f", "\x7f"}, {"\xC3\xA9", "\xC3\xA9"}, {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    // Position 0 puts the character before the first letter and 24 after the 24th, so with 26
    // letters there is plain text behind it each time.
    for (std::size_t at = 0; at <= 24; ++at) {
      const std::string plain = "abcdefghijklmnopqrstuvwxyz";
      const std::string raw = plain.substr(0, at) + c.raw + plain.substr(at);
      const std::string text = "\"" + plain.substr(0, at) + c.written + plain.substr(at) + "\"";
      EXPECT_EQ(to_compact(Json(raw)), text) << at;
      auto back = parse(text);
      ASSERT_TRUE(back.has_value()) << text;
      EXPECT_EQ(back->get<std::string>(), raw) << at;
    }
  }
  for (std::size_t at = 0; at <= 24; ++at) {
    const std::string plain = "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(parse_error("\"" + plain.substr(0, at) + "\n" + plain.substr(at) + "\"").substr(0, 17),
              "control character")
        << at;
    EXPECT_EQ(parse_error("\"" + plain.substr(0, at) + "\xFF" + plain.substr(at) + "\"").substr(0, 26),
              "invalid unicode code point")
        << at;
    // The opening quote takes column 1, so a string cut after 3 letters ends at column 4.
    EXPECT_EQ(parse_error("\"" + plain.substr(0, at)), "EOF while parsing a string at line 1 column " + std::to_string(at + 1));
  }
}

TEST(Printer, PrettyAndFolding) {
  Json v = *parse(R"({"b": [1, 2], "a": {}, "c": [], "d": [[1, 2], {"x": null}], "e": "s"})");
  EXPECT_EQ(to_pretty(v),
            "{\n  \"a\": {},\n  \"b\": [\n    1,\n    2\n  ],\n  \"c\": [],\n  \"d\": [\n    [\n      1,\n      2\n"
            "    ],\n    {\n      \"x\": null\n    }\n  ],\n  \"e\": \"s\"\n}");
  // Short arrays of scalars go onto one line, also inside another array; d stays open because it
  // holds containers. The fold also adds the final line feed.
  EXPECT_EQ(fold_short_arrays(to_pretty(v)),
            "{\n  \"a\": {},\n  \"b\": [1, 2],\n  \"c\": [],\n  \"d\": [\n    [1, 2],\n    {\n      \"x\": null\n"
            "    }\n  ],\n  \"e\": \"s\"\n}\n");
  Json sixteen = Json::array(), seventeen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(num_u(i));
  seventeen = sixteen;
  seventeen.push_back(num_u(16));
  EXPECT_EQ(fold_short_arrays(to_pretty(sixteen)), "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]\n");
  std::string long_one = fold_short_arrays(to_pretty(seventeen));
  // Seventeen items are one past the limit and stay unfolded: opening bracket, 17 items and
  // closing bracket make 19 lines, each ended by a line feed.
  EXPECT_EQ(std::count(long_one.begin(), long_one.end(), '\n'), 19);
  EXPECT_EQ(fold_short_arrays(to_pretty(*parse(R"(["[a", "b{"])"))), "[\"[a\", \"b{\"]\n");
}

// The in-place fold leaves what the copying fold returns, whatever the text: pretty JSON, a text ending
// with a line feed or on a short array, arrays never closed, and items without commas, which fold longer
// than their lines.
TEST(Printer, FoldingInPlaceMatchesTheCopy) {
  Json big = *parse(R"({"d": [[1, 2], {"x": [null, "a, b"]}], "e": [], "f": [[[3]]]})");
  Json many = Json::array();
  // Every third member is the nested tree and the rest are numbers, so foldable arrays recur
  // between plain lines through a longer text.
  for (int i = 0; i < 40; ++i) many.push_back(i % 3 ? Json(num_u(static_cast<std::uint64_t>(i))) : big);
  const std::string texts[] = {
      to_pretty(big),
      to_pretty(many),
      to_pretty(many) + "\n",
      "[\n  1,\n  2\n]",
      "[\n  1,\n  2\n]\n",
      "x [\n  1,\n  2",
      "[\n1\n2\n3\n4\n5\n6\n]\n[\n  7,\n  8\n]",
      "a\n[\n  1,\n  [\n  2\n  ]\n]\n\n",
      "",
      "[",
  };
  for (const std::string& text : texts) {
    std::string folded = text;
    fold_short_arrays_in_place(folded);
    EXPECT_EQ(folded, fold_short_arrays(text)) << text;
  }
}

TEST(Printer, DeclarationOrderStream) {
  Json tree = *parse(R"({"z": 1, "a": [true]})");
  std::string out;
  PrettyWriter w(out);
  w.begin_object();
  w.key("zeta");
  w.value_u64(1);
  w.key("alpha");
  // The writer keeps the order of the calls, zeta before alpha, but value_tree takes a Json tree,
  // whose keys are already sorted: a comes before z. The tree is indented from the depth it is put
  // at.
  w.value_tree(tree);
  w.key("list");
  w.begin_array();
  w.end_array();
  w.end_object();
  EXPECT_EQ(out, "{\n  \"zeta\": 1,\n  \"alpha\": {\n    \"a\": [\n      true\n    ],\n    \"z\": 1\n  },\n  \"list\": []\n}");
}
