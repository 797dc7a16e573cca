#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pennox/i18n/natural_order.hpp"

namespace vx::i18n {
namespace {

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
