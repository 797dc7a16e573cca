#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "expr/parser.hpp"
#include "expr/tokenizer.hpp"
#include "show.hpp"

namespace vx::expr {
namespace {

using testing::show;

// What a text parses to: the tree's prefix form, or the error's kind and carried text.
std::string outcome(std::string_view text) {
  const auto r = parse_expression(text);
  if (r) return show(*r);
  static const char* const kinds[] = {"Empty",       "UnexpectedChar",     "MissingParen",
                                      "UnknownParameter", "UnknownFunction", "Arity",
                                      "NonFinite",   "CircularDependency", "InvalidName",
                                      "DuplicateName", "TooDeep"};
  std::string out = kinds[static_cast<int>(r.error().kind)];
  if (!r.error().text.empty()) out += " " + r.error().text;
  return out;
}

struct Case {
  const char* text;
  const char* expected;
};

TEST(Parse, PrecedenceAndAssociativity) {
  const Case cases[] = {
      {"-2^2", "(neg (^ 2 2))"},           // a power binds tighter than a leading sign
      {"2^3^2", "(^ 2 (^ 3 2))"},          // and groups from the right
      {"2^-1", "(^ 2 (neg 1))"},
      {"-2^-2^2", "(neg (^ 2 (neg (^ 2 2))))"},
      {"--x", "(neg (neg x))"},
      {"+x", "x"},                         // a leading plus makes no node
      {"-+-x", "(neg (neg x))"},
      {"(-2)^2", "(^ (neg 2) 2)"},
      {"1-2-3", "(- (- 1 2) 3)"},
      {"8/4/2", "(/ (/ 8 4) 2)"},
      {"7%3*2", "(* (% 7 3) 2)"},
      {"1+2*3", "(+ 1 (* 2 3))"},
      {"2*x^2", "(* 2 (^ x 2))"},
      {"a<b<c", "(< (< a b) c)"},
      {"1+2<3+4", "(< (+ 1 2) (+ 3 4))"},
      {"a<=b>=c==d!=f", "(!= (== (>= (<= a b) c) d) f)"},
      {"a>b", "(> a b)"},
      {"((1))", "1"},
      {"f()", "(f())"},
      {"pi()", "(pi())"},
      {"sin", "sin"},                      // a name is a call only when "(" follows it
      {"sin (30)", "(sin() 30)"},
      {"max(1;2)", "(max() 1 2)"},
      {"max(1, 2 ,3)", "(max() 1 2 3)"},
      {"if(a<b, -1, 2^2)", "(if() (< a b) (neg 1) (^ 2 2))"},
      {"\u00e9paisseur*2", "(* \u00e9paisseur 2)"},
      {"largeur_\u00e92+x\u00b2", "(+ largeur_\u00e92 x\u00b2)"},
      {"_", "_"},
      {"1\u202f+\u20092", "(+ 1 2)"},      // Unicode blanks separate tokens
      {"\u00aa", "\u00aa"},                // the first Alphabetic character past ASCII
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(Parse, NumberLiterals) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},         {"1.5", 1.5},       {".5", 0.5},        {"5.", 5},
      {"2e3", 2000},      {"2E-3", 0.002},    {"2e+3", 2000},     {".5e1", 5},
      {"5.e-1", 0.5},     {"0.1", 0.1},       {"007", 7},         {"1e-400", 0},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},  // a subnormal boundary, correctly rounded
      {"9007199254740993", 9007199254740992.0},              // ties to even
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000001e81", 1},
  };
  for (const auto& c : cases) {
    const auto r = parse_expression(c.text);
    ASSERT_TRUE(r) << c.text;
    const auto* n = std::get_if<NumberNode>(&r->node(r->root()));
    ASSERT_NE(n, nullptr) << c.text;
    EXPECT_EQ(n->value, c.value) << c.text;
  }
  // Beyond the double range a literal is infinite; evaluation rejects it later.
  for (const char* text : {"1e400", "1e99999999999999999999", "1000000000e300"}) {
    const auto r = parse_expression(text);
    ASSERT_TRUE(r) << text;
    EXPECT_TRUE(std::isinf(std::get<NumberNode>(r->node(r->root())).value)) << text;
  }
}

TEST(Parse, Errors) {
  const Case cases[] = {
      {"", "Empty"},
      {"   \t ", "Empty"},
      {"\n\r\n", "Empty"},
      {"\u00a0\u2003\u3000", "Empty"},   // Unicode blanks
      {"\u0085\u2028\u205f\u1680", "Empty"},
      {"a\u200bb", "UnexpectedChar \u200b"},  // a zero-width space is not White_Space
      {"1+", "Empty"},
      {"-", "Empty"},
      {"sin(1)*", "Empty"},
      {"2*(", "Empty"},
      {"(1+2", "MissingParen"},
      {"1+2)", "MissingParen"},
      {"max(1 2)", "MissingParen"},
      {"max(1,)", "MissingParen"},
      {"max(1", "MissingParen"},
      {")", "MissingParen"},
      {"1,5", "UnexpectedChar ,"},        // never a decimal comma
      {"1;5", "UnexpectedChar ,"},
      {",", "UnexpectedChar ,"},
      {"2(3)", "UnexpectedChar ("},
      {"2x", "UnexpectedChar x"},
      {"2 3.50", "UnexpectedChar 3.5"},
      {"2 1e21", "UnexpectedChar 1000000000000000000000"},
      {"2 1e23", "UnexpectedChar 100000000000000000000000"},  // the shortest digits, not the binary value
      {"2 123456789012345678901234567890", "UnexpectedChar 123456789012345680000000000000"},
      {"2 1e-7", "UnexpectedChar 0.0000001"},
      {"2 0.5", "UnexpectedChar 0.5"},
      {"2 1e400", "UnexpectedChar 1e400"},
      {"1.2.3", "UnexpectedChar 1.2.3"},
      {"5..", "UnexpectedChar 5.."},
      {".", "UnexpectedChar ."},
      {"a = 1", "UnexpectedChar ="},
      {"!a", "UnexpectedChar !"},
      {"a & b", "UnexpectedChar &"},
      {"\"a\"", "UnexpectedChar \""},
      {"2e", "UnexpectedChar e"},
      {"2e+x", "UnexpectedChar e"},
      {"*2", "UnexpectedChar *"},
      {"1+*2", "UnexpectedChar *"},
      {"2<=<3", "UnexpectedChar <"},
      {"1 == == 2", "UnexpectedChar =="},
      {"\u00b2x", "UnexpectedChar \u00b2"},  // a Number character cannot start a name
      {"a\u00b7b", "UnexpectedChar \u00b7"},
      {"x\xff", "UnexpectedChar \ufffd"},    // a malformed byte reads as the replacement character
      {"= (", "UnexpectedChar ="},            // tokens are checked before the syntax
      {"100 mmm", "UnexpectedChar mmm"},      // only the units themselves follow a number
      {"100 km", "UnexpectedChar km"},
      {"30 Deg", "UnexpectedChar Deg"},
      {"2 mm mm", "UnexpectedChar mm"},
      {"2 3 mm", "UnexpectedChar 3 mm"},     // a leftover number keeps its unit as written
      {"mm 2", "UnexpectedChar 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(Parse, SemicolonAndCommaGiveTheSameTree) {
  EXPECT_EQ(*parse_expression("max(1;2)"), *parse_expression("max(1,2)"));
  EXPECT_EQ(*parse_expression("-2^2"), *parse_expression("-(2^2)"));
  EXPECT_NE(*parse_expression("-2^2"), *parse_expression("(-2)^2"));
}

TEST(Tokenize, KindsAndTexts) {
  const auto t = tokenize(" x2<=.5e1;f( )!=-3");
  ASSERT_TRUE(t);
  const TokenKind kinds[] = {TokenKind::Ident,     TokenKind::Op,     TokenKind::Number,
                             TokenKind::Separator, TokenKind::Ident,  TokenKind::LParen,
                             TokenKind::RParen,    TokenKind::Op,     TokenKind::Op,
                             TokenKind::Number};
  ASSERT_EQ(t->size(), std::size(kinds));
  for (std::size_t i = 0; i < t->size(); ++i) EXPECT_EQ((*t)[i].kind, kinds[i]) << i;
  EXPECT_EQ((*t)[0].text, "x2");
  EXPECT_EQ((*t)[1].text, "<=");
  EXPECT_EQ((*t)[2].value, 5.0);
  EXPECT_EQ((*t)[7].text, "!=");
  EXPECT_EQ((*t)[9].value, 3.0);
}

// Nesting far beyond any real expression is refused with an error rather than exhausting the stack.
TEST(Parse, DeepNestingIsAnErrorNotACrash) {
  const std::size_t deep = 100'000;
  const std::string parens = std::string(deep, '(') + "1" + std::string(deep, ')');
  const std::string signs = std::string(deep, '-') + "1";
  std::string powers = "2";
  for (std::size_t i = 0; i < deep; ++i) powers += "^2";
  std::string calls;
  for (std::size_t i = 0; i < deep; ++i) calls += "abs(";
  calls += "1" + std::string(deep, ')');
  for (const std::string* text : std::array<const std::string*, 4>{&parens, &signs, &powers, &calls}) {
    const auto r = parse_expression(*text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ExprError::too_deep());
  }
  // Just inside the bound still parses: one level is the outermost term itself.
  const std::size_t ok = MAX_NESTING - 1;
  EXPECT_TRUE(parse_expression(std::string(ok, '(') + "1" + std::string(ok, ')')));
  EXPECT_FALSE(parse_expression(std::string(ok + 1, '(') + "1" + std::string(ok + 1, ')')));
  // A long flat chain nests nothing.
  std::string sum = "1";
  for (std::size_t i = 0; i < deep; ++i) sum += "+1";
  EXPECT_TRUE(parse_expression(sum));
}

}  // namespace
}  // namespace vx::expr
