#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pennox/i18n/natural_order.hpp"

namespace vx::i18n {
namespace {

TEST(NaturalNameCmp, Table) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // -1, 0, 1
  };
  const Case cases[] = {
      {"file2", "file10", -1},
      {"file010", "file10", 0},  // leading zeros dropped
      {"File", "file", 0},
      {"ÉTÉ", "été", 0},  // full Unicode lower-casing
      {"a", "ab", -1},
      {"", "", 0},
      {"", "a", -1},
      {"a9", "a10b", -1},
      {"x10y2", "x10y1", 1},
      {"a_", "a0", 1},  // '_' (U+005F) against a digit compares by code point
  };
  for (const auto& c : cases) {
    const auto r = natural_name_cmp(c.a, c.b);
    const int got = r < 0 ? -1 : (r > 0 ? 1 : 0);
    EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
  }
}

TEST(ToLowerUtf8, EveryScriptAndTheLengthChanges) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"README.TXT", "readme.txt"},
      {"ÉCOLE Über", "école über"},
      {"ΟΔΟΣ", "οδος"},          // the final sigma takes its word-final form
      {"\xC4\xB0", "i\xCC\x87"},  // U+0130 becomes two code points in the root locale
      {"straße", "straße"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(to_lower_utf8(in), out) << in;
}

}  // namespace
}  // namespace vx::i18n
