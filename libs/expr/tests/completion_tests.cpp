/*
 * Checks completion of the name being typed at the end of an expression: a table covers which
 * candidates are offered, and a set of pairs covers how the chosen one is put into the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/completion.hpp"

namespace vx::expr {
namespace {

using Names = std::vector<std::string>;

// Function names join the caller's list: "s" with no names given still yields sin and sqrt.
TEST(Completion, Candidates) {
  const struct {
    const char* text;
    Names names;
    Names expected;
  } cases[] = {
      {"2*wi", {"width", "wi"}, {"width"}},          // the typed name itself is no candidate
      {"s", {}, {"sin", "sqrt"}},
      {"a+", {"a", "ab"}, {}},                       // nothing being typed
      {"", {"a"}, {}},
      {"a ", {"ab"}, {}},
      {"co", {"count", "cos", "Cosinus"}, {"cos", "count"}},  // byte order, no repeats
      {"C", {"count", "Cosinus"}, {"Cosinus"}},      // case-sensitive
      {"max(l", {"long", "l2", "la", "long"}, {"l2", "la", "ln", "log", "long"}},
      {"x+\u00e9p", {"\u00e9paisseur", "epaisseur"}, {"\u00e9paisseur"}},
      {"a2", {"a2b", "a22"}, {"a22", "a2b"}},        // the run takes digits too
      {"x\u00b2", {"x\u00b2y"}, {"x\u00b2y"}},
      {"at", {}, {"atan", "atan2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expression_completions(c.text, c.names), c.expected) << c.text;
  }
}

// Just the trailing run is replaced: "max(a2" keeps "max(" and swaps "a2" for "a22". With no run,
// as after "a+", the name is appended.
TEST(Completion, Apply) {
  EXPECT_EQ(apply_completion("2*wi", "width"), "2*width");
  EXPECT_EQ(apply_completion("s", "sqrt"), "sqrt");
  EXPECT_EQ(apply_completion("a+", "b"), "a+b");
  EXPECT_EQ(apply_completion("", "b"), "b");
  EXPECT_EQ(apply_completion("1 + \u00e9p", "\u00e9paisseur"), "1 + \u00e9paisseur");
  EXPECT_EQ(apply_completion("max(a2", "a22"), "max(a22");
}

}  // namespace
}  // namespace vx::expr
