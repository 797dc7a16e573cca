/*
 * Checks evaluation from expression text to a number or an error. Tables of texts run through the
 * parser and evaluator, with an optional map of named values, and a few checks evaluate a tree
 * directly. Together they pin operator meaning, trigonometry in degrees, units, name lookup, which
 * error is found first, and very long inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "expr/eval.hpp"
#include "expr/parser.hpp"
#include "show.hpp"

namespace vx::expr {
namespace {

// Puts the text first so that a test can leave out the values; the result stays an expected, so
// failing texts use the same helper.
std::expected<double, ExprError> eval(std::string_view text, const ValueMap& values = {}) {
  return evaluate_expression_text(values, text);
}

// The table also fixes less obvious choices. % takes the sign of its left operand, so -7 % 3 is -1
// and 7 % -3 is 1. Equality has a tolerance: near 1, a difference of 1e-13 counts as equal and one
// of 1e-12 does not. Halves round away from zero, so round(-2.5) is -3.
TEST(Eval, ValuesOfOperatorsAndFunctions) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1+2*3", 7},          {"-2^2", -4},          {"2^3^2", 512},        {"2^-1", 0.5},
      {"(-2)^2", 4},         {"-7 % 3", -1},        {"7.5 % 2", 1.5},      {"7 % -3", 1},
      {"8/4/2", 1},          {"1-2-3", -4},         {"3<4", 1},            {"4<3", 0},
      {"3<=3", 1},           {"3>=4", 0},           {"4>3", 1},            {"1<2<3", 1},
      {"3>2>1", 0},          // (3>2)>1 is 1>1
      {"0.1+0.2 == 0.3", 1}, {"1 != 1.0000000000001", 0},               {"1 != 1.01", 1},
      {"1 == 1.000000000001", 0},                                        // a difference of 1e-12
      {"atan2(1, 0)", 90},   {"atan2(0, -1)", 180}, {"atan2(-1, -1)", -135},
      {"acos(-1)", 180},     {"asin(1)", 90},       {"atan(1)", 45},       {"cos(0)", 1},
      {"sqrt(16)", 4},       {"abs(-3)", 3},        {"min(3, 1, 2)", 1},   {"max(3, 1, 2)", 3},
      {"min(5)", 5},         {"pow(2, 10)", 1024},  {"exp(0)", 1},         {"ln(e)", 1},
      {"log(1000)", 3},      {"round(2.5)", 3},     {"round(-2.5)", -3},   {"round(2.4)", 2},
      {"floor(-1.5)", -2},   {"ceil(-1.5)", -1},    {"floor(2.7)", 2},     {"ceil(2.1)", 3},
      {"if(1, 2, 3)", 2},    {"if(0, 2, 3)", 3},    {"if(-0, 2, 3)", 3},   {"if(0.5, 2, 3)", 2},
      {"pi", 3.141592653589793},                    {"e", 2.718281828459045},
      {"1e21", 1e21},        {"+5", 5},
  };
  for (const auto& c : cases) {
    const auto r = eval(c.text);
    ASSERT_TRUE(r) << c.text << ": " << expression_error_text(r.error());
    EXPECT_DOUBLE_EQ(*r, c.value) << c.text;
  }
}

TEST(Eval, TrigonometryIsInDegrees) {
  EXPECT_NEAR(*eval("sin(30)"), 0.5, 1e-15);
  EXPECT_NEAR(*eval("cos(60)"), 0.5, 1e-15);
  EXPECT_NEAR(*eval("tan(45)"), 1.0, 1e-15);
  EXPECT_NEAR(*eval("sin(90)"), 1.0, 1e-15);
  // Exact equality fixes the arithmetic itself: the angle is multiplied by the degree factor
  // before the sine, and the result of asin is multiplied by the inverse factor afterwards. The
  // checks above allow for rounding.
  EXPECT_EQ(*eval("sin(30)"), std::sin(30 * 0.017453292519943295));
  EXPECT_EQ(*eval("asin(0.5)"), std::asin(0.5) * 57.29577951308232);
}

// A unit after a number converts it to millimetres or degrees; the words stay free for parameter names.
TEST(Eval, UnitsAfterNumbers) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"100 mm", 100},       {"100mm", 100},           {"2.5 cm", 25},     {"1.2 m", 1200},
      {"2 in", 50.8},        {"30 deg", 30},           {"1e-3 m", 1},      {"10 mm + 1 cm", 20},
      {"-3 cm * 2", -60},    {"sin(30 deg)", 0.5},     {"2 * m", 14},      {"m + 1 m", 1007},
  };
  // Giving m a value shows both readings in one text: in "m + 1 m" the first m is the parameter,
  // 7, and the second, right after a number, is the unit, so 7 + 1000 = 1007.
  const ValueMap values = {{"m", 7.0}};
  for (const auto& c : cases) {
    auto v = evaluate_expression_text(values, c.text);
    ASSERT_TRUE(v) << c.text << ": " << expression_error_text(v.error());
    EXPECT_NEAR(*v, c.value, 1e-12) << c.text;
  }
  EXPECT_NEAR(*eval("3.14159265358979323846 rad"), 180, 1e-12);
  EXPECT_NEAR(*eval("sin(0.5235987755982988 rad)"), 0.5, 1e-15);
}

TEST(Eval, NamesAndConstants) {
  const ValueMap values{{"largeur", 10}, {"\u00e9paisseur", 2}, {"PI", 3}};
  EXPECT_EQ(*eval("largeur * \u00e9paisseur + PI", values), 23);
  // A value of the lookup comes before a constant of the same name.
  EXPECT_EQ(*eval("pi", ValueMap{{"pi", 4}}), 4);
  EXPECT_EQ(*eval("e * 2", ValueMap{{"e", 1}}), 2);
  // Any callable can answer names.
  const auto twice = [](std::string_view name) -> std::optional<double> {
    // "abc" answers 6 and "x" answers 2, so the sum below is 8.
    return static_cast<double>(name.size()) * 2;
  };
  EXPECT_EQ(*eval_expression(*parse_expression("abc + x"), twice), 8);
}

// An intermediate result is checked as soon as it exists, not just the final one: "1/0 + c" fails
// on the division before c is looked up.
TEST(Eval, Errors) {
  const ValueMap values{{"a", 1}};
  const struct {
    const char* text;
    ExprError error;
  } cases[] = {
      {"b + 1", ExprError::unknown_parameter("b")},
      {"sin + 1", ExprError::unknown_parameter("sin")},  // a function name used as a value
      {"Pi", ExprError::unknown_parameter("Pi")},        // constants are case-sensitive
      {"foo(1)", ExprError::unknown_function("foo")},
      {"Sin(30)", ExprError::unknown_function("Sin")},
      {"pi()", ExprError::unknown_function("pi")},
      {"foo(1/0)", ExprError::non_finite()},              // arguments first
      {"foo(b)", ExprError::unknown_parameter("b")},
      {"b + c", ExprError::unknown_parameter("b")},       // left operand first
      {"1/0 + c", ExprError::non_finite()},
      {"c + 1/0", ExprError::unknown_parameter("c")},
      {"max()", ExprError::arity("max", "1+")},
      {"min()", ExprError::arity("min", "1+")},
      {"pow(2)", ExprError::arity("pow", "2")},
      {"pow(1, 2, 3)", ExprError::arity("pow", "2")},
      {"atan2(1)", ExprError::arity("atan2", "2")},
      {"sin()", ExprError::arity("sin", "1")},
      {"sqrt(1, 2)", ExprError::arity("sqrt", "1")},
      {"if(1, 2)", ExprError::arity("if", "3")},
      {"1/0", ExprError::non_finite()},
      {"1 % 0", ExprError::non_finite()},
      {"sqrt(-1)", ExprError::non_finite()},
      {"ln(0)", ExprError::non_finite()},
      {"log(-1)", ExprError::non_finite()},
      {"asin(2)", ExprError::non_finite()},
      {"acos(-1.5)", ExprError::non_finite()},
      {"0^-1", ExprError::non_finite()},
      {"(-8)^(1/3)", ExprError::non_finite()},
      {"1e400", ExprError::non_finite()},
      {"1e400 * 0", ExprError::non_finite()},             // the literal itself is rejected
      {"1e308 * 10", ExprError::non_finite()},
      {"exp(1000)", ExprError::non_finite()},
      {"if(0, 1/0, 5)", ExprError::non_finite()},         // both branches are evaluated
      {"if(1, 5, b)", ExprError::unknown_parameter("b")},
      {"2+", ExprError::empty()},                         // syntax errors come first
      {"(b", ExprError::missing_paren()},
  };
  for (const auto& c : cases) {
    const auto r = eval(c.text, values);
    // *r is read only if this check fails, which is when r holds a value.
    ASSERT_FALSE(r) << c.text << " = " << *r;
    EXPECT_EQ(r.error(), c.error) << c.text << ": " << expression_error_text(r.error());
  }
  // A lookup answering a non-finite value is rejected too.
  EXPECT_EQ(eval("a", ValueMap{{"a", INFINITY}}).error(), ExprError::non_finite());
  // A default-built tree has no nodes to evaluate; it reports Empty, as blank text does from the
  // parser.
  EXPECT_EQ(eval_expression(Expr{}, values).error(), ExprError::empty());
}

// Long flat chains make trees far deeper than any nesting; evaluating them never recurses.
TEST(Eval, LongChains) {
  const std::size_t n = 100'000;
  std::string sum = "0";
  // Each + takes the whole sum so far as its left operand, so the tree grows 100,000 levels deep
  // on that side, though the parser builds it in a loop.
  for (std::size_t i = 0; i < n; ++i) sum += "+1";
  EXPECT_EQ(*eval(sum), 100000);
  std::string calls = "min(";
  for (std::size_t i = 0; i < n; ++i) calls += std::to_string(i) + ",";
  // The smallest value comes last, so the result is right only if the final argument is taken into
  // account.
  calls += "-1)";
  EXPECT_EQ(*eval(calls), -1);
}

}  // namespace
}  // namespace vx::expr
