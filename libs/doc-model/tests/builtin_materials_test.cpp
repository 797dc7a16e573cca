/*
 * Checks the material count and four complete rows in both languages; the count is asserted first
 * because the rows are read by index, and the same literals must match each time.
 */
#include <gtest/gtest.h>

#include "doc-model/tables/builtin_materials.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::doc {
namespace {

TEST(BuiltinMaterials, FifteenInOrderSameInBothLanguages) {
  for (bool english : {false, true}) {
    i18n::LanguageScope lang(english);
    const auto m = builtin_materials();
    ASSERT_EQ(m.size(), 15u);
    EXPECT_EQ(m.front(), (Material{"Acier S235", 7850.0}));
    EXPECT_EQ(m[3], (Material{"Aluminium 6061", 2700.0}));
    EXPECT_EQ(m[12], (Material{"POM (Delrin)", 1410.0}));
    EXPECT_EQ(m.back(), (Material{"Bois (chene)", 750.0}));
  }
}

}  // namespace
}  // namespace vx::doc
