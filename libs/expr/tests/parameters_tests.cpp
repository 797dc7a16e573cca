#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/names.hpp"
#include "expr/parameters.hpp"
#include "show.hpp"

namespace vx::expr {
namespace {

ParameterValues run(std::vector<ParameterText> table, const ValueMap& outer = {}) {
  return evaluate_parameters(outer, table);
}

TEST(Parameters, EmptyTables) {
  EXPECT_EQ(run({}), ParameterValues{});
  const ValueMap outer{{"L", 10}, {"M", 2}};
  EXPECT_EQ(run({}, outer), (ParameterValues{outer, {}}));
}

TEST(Parameters, DependencyOrderNotTableOrder) {
  const auto r = run({{"b", "a*2"}, {"c", "b + a + pi"}, {"a", "3"}});
  EXPECT_EQ(r.values, (ValueMap{{"a", 3}, {"b", 6}, {"c", 9 + 3.141592653589793}}));
  EXPECT_TRUE(r.errors.empty());
}

TEST(Parameters, OuterValues) {
  const ValueMap outer{{"L", 10}};
  // A part entry hides an outer value of the same name, even to itself.
  EXPECT_EQ(run({{"L", "L*2"}}, outer),
            (ParameterValues{{}, {{"L", ExprError::circular_dependency("L -> L")}}}));
  EXPECT_EQ(run({{"M", "L*2"}}, outer), (ParameterValues{{{"L", 10}, {"M", 20}}, {}}));
  // Hidden whatever the entry's outcome.
  EXPECT_EQ(run({{"L", "2+"}, {"M", "L"}}, outer),
            (ParameterValues{{}, {{"L", ExprError::empty()},
                                  {"M", ExprError::unknown_parameter("L")}}}));
}

TEST(Parameters, CyclesAreReportedWithTheirPath) {
  EXPECT_EQ(run({{"a", "b+1"}, {"b", "a+1"}}),
            (ParameterValues{{},
                             {{"a", ExprError::circular_dependency("a -> b -> a")},
                              {"b", ExprError::circular_dependency("a -> b -> a")}}}));
  EXPECT_EQ(run({{"a", "a+1"}}),
            (ParameterValues{{}, {{"a", ExprError::circular_dependency("a -> a")}}}));
  // Names are visited in byte order of the names each entry uses; members of the cycle all carry the
  // cycle's text, and a user of a member that is not on it reports the member as unknown.
  const auto r = run({{"top", "y + x"}, {"x", "z"}, {"z", "y*2"}, {"y", "x - 1"}, {"w", "4"}});
  const ExprError cycle = ExprError::circular_dependency("x -> z -> y -> x");
  EXPECT_EQ(r.errors, (ErrorMap{{"x", cycle},
                                {"y", cycle},
                                {"z", cycle},
                                {"top", ExprError::unknown_parameter("y")}}));  // left operand first
  EXPECT_EQ(r.values, (ValueMap{{"w", 4}}));
}

TEST(Parameters, ALaterCycleReplacesAnEarlierOne) {
  // a -> b -> a closes first, then b -> c -> b over b: each name keeps the last cycle closed over it.
  const auto r = run({{"a", "b"}, {"b", "a + c"}, {"c", "b"}, {"d", "c + 1"}});
  EXPECT_EQ(r.errors, (ErrorMap{{"a", ExprError::circular_dependency("a -> b -> a")},
                                {"b", ExprError::circular_dependency("b -> c -> b")},
                                {"c", ExprError::circular_dependency("b -> c -> b")},
                                {"d", ExprError::unknown_parameter("c")}}));
  EXPECT_TRUE(r.values.empty());
  // A cycle also replaces an earlier parse error of the same name.
  EXPECT_EQ(run({{"a", "(("}, {"a", "a"}}).errors,
            (ErrorMap{{"a", ExprError::circular_dependency("a -> a")}}));
}

TEST(Parameters, OneBadEntryNeverStopsTheOthers) {
  const auto r = run({{"a", "2+"},
                      {"b", "a"},
                      {"c", "1/0"},
                      {"d", "nope * 2"},
                      {"e", "1"},
                      {"2x", "1"},
                      {"f", "max()"},
                      {"g", "3"},
                      {"h", "g + c"},
                      {"i", "g * 2"}});
  EXPECT_EQ(r.errors, (ErrorMap{{"a", ExprError::empty()},
                                {"b", ExprError::unknown_parameter("a")},
                                {"c", ExprError::non_finite()},
                                {"d", ExprError::unknown_parameter("nope")},
                                {"e", ExprError::invalid_name("e")},
                                {"2x", ExprError::invalid_name("2x")},
                                {"f", ExprError::arity("max", "1+")},
                                {"h", ExprError::unknown_parameter("c")}}));
  EXPECT_EQ(r.values, (ValueMap{{"g", 3}, {"i", 6}}));
}

TEST(Parameters, DuplicateNames) {
  EXPECT_EQ(run({{"a", "1"}, {"a", "2"}, {"c", "a"}}),
            (ParameterValues{{},
                             {{"a", ExprError::duplicate_name("a")},
                              {"c", ExprError::unknown_parameter("a")}}}));
  // An earlier entry that failed to parse does not make a later one a duplicate, but its error stays.
  EXPECT_EQ(run({{"a", "(1"}, {"a", "2"}, {"c", "a"}}),
            (ParameterValues{{},
                             {{"a", ExprError::missing_paren()},
                              {"c", ExprError::unknown_parameter("a")}}}));
  // An invalid name replaces what was recorded before under it.
  EXPECT_EQ(run({{"pi", "(1"}, {"pi", "2"}}),
            (ParameterValues{{}, {{"pi", ExprError::invalid_name("pi")}}}));
}

TEST(Parameters, NameValidity) {
  for (const char* name : {"2x", "sin", "pi", "e", "a-b", "", "if", "max", "a b", "\u00b2x", "x\xff"}) {
    EXPECT_FALSE(is_valid_parameter_name(name)) << name;
  }
  for (const char* name : {"Pi", "sin2", "_x", "_", "E", "Sin", "\u00e9paisseur", "x\u00b2",
                           "largeur_\u00e92", "\u00aa", "\u03b1\u2163"}) {
    EXPECT_TRUE(is_valid_parameter_name(name)) << name;
  }
}

TEST(Parameters, DedupNamesKeepsTheFirstOfEachRun) {
  EXPECT_EQ(dedup_names(std::vector<std::string>{"a", "a", "b", "c", "c", "c"}),
            (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(dedup_names(std::vector<std::string>{"b", "a", "b"}),
            (std::vector<std::string>{"b", "a", "b"}));  // only neighbours are compared
  EXPECT_TRUE(dedup_names(std::vector<std::string>{}).empty());
}

// Tables come from documents and control tools: chains and cycles as long as the table are walked
// without deepening the call stack.
TEST(Parameters, LongChainsAndCycles) {
  const std::size_t n = 100'000;
  std::vector<std::string> names(n), exprs(n);
  std::vector<ParameterText> table(n);
  for (std::size_t i = 0; i < n; ++i) {
    names[i] = "p" + std::to_string(i);
    exprs[i] = i + 1 < n ? "p" + std::to_string(i + 1) + " + 1" : "0";
    table[i] = {names[i], exprs[i]};
  }
  auto r = evaluate_parameters({}, table);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.values.at("p0"), n - 1);

  // Closed into one long cycle: every member gets the cycle, its text shortened in the middle.
  exprs[n - 1] = "p0";
  table[n - 1].expression = exprs[n - 1];
  r = evaluate_parameters({}, table);
  EXPECT_TRUE(r.values.empty());
  ASSERT_EQ(r.errors.size(), n);
  std::string head, tail;
  for (std::size_t i = 0; i < 16; ++i) head += "p" + std::to_string(i) + " -> ";
  for (std::size_t i = n - 15; i < n; ++i) tail += " -> p" + std::to_string(i);
  const ExprError cycle = ExprError::circular_dependency(head + "..." + tail + " -> p0");
  for (const std::string& name : names) ASSERT_EQ(r.errors.at(name), cycle) << name;
}

// Every entry of a long chain also uses the first one: one cycle closes at each entry, each longer
// than the one before.
TEST(Parameters, ManyNestedCycles) {
  const std::size_t n = 50'000;
  std::vector<std::string> names(n), exprs(n);
  std::vector<ParameterText> table(n);
  for (std::size_t i = 0; i < n; ++i) {
    names[i] = "a" + std::to_string(i);
    exprs[i] = i + 1 < n ? "a" + std::to_string(i + 1) + " + a0" : "a0";
    table[i] = {names[i], exprs[i]};
  }
  const auto r = evaluate_parameters({}, table);
  EXPECT_TRUE(r.values.empty());
  ASSERT_EQ(r.errors.size(), n);
  std::string head, tail;
  for (std::size_t i = 0; i < 16; ++i) head += "a" + std::to_string(i) + " -> ";
  for (std::size_t i = n - 15; i < n; ++i) tail += " -> a" + std::to_string(i);
  const ExprError cycle = ExprError::circular_dependency(head + "..." + tail + " -> a0");
  for (const std::string& name : names) ASSERT_EQ(r.errors.at(name), cycle) << name;
}

TEST(Parameters, CyclePathsUpToTheLimitAreWrittenWhole) {
  const std::size_t n = MAX_CYCLE_NAMES_SHOWN - 1;  // the path repeats its first name
  std::vector<std::string> names(n), exprs(n);
  std::vector<ParameterText> table(n);
  std::string path;
  for (std::size_t i = 0; i < n; ++i) {
    names[i] = "q" + std::to_string(i);
    exprs[i] = "q" + std::to_string((i + 1) % n) + " * 2";
    table[i] = {names[i], exprs[i]};
    path += names[i] + " -> ";
  }
  path += names[0];
  const auto r = evaluate_parameters({}, table);
  EXPECT_EQ(r.errors.at("q0"), ExprError::circular_dependency(path));
}

}  // namespace
}  // namespace vx::expr
