// Counts from outside are refused past the largest the tools offer; the operations cut them down.
#include <gtest/gtest.h>

#include "freeform/checks.hpp"
#include "freeform/edit.hpp"
#include "freeform/limits.hpp"
#include "freeform/primitives.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::freeform {
namespace {

TEST(CountLimits, RefusedByTheChecksAndCutByTheOperations) {
  EXPECT_TRUE(check_count(100, max_relax_iterations));
  const auto over = check_count(101, max_relax_iterations);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), (CageFault{CageFaultKind::CountTooLarge, 101, 100}));
  {
    const i18n::LanguageScope english(true);
    EXPECT_EQ(over.error().text().ui(), "the count 101 exceeds the limit of 100");
  }
  struct Case {
    CagePrimitive primitive;
    bool ok;
  };
  const Case cases[] = {
      {primitive::Box{{1, 1, 1}, {32, 1, 32}}, true},
      {primitive::Box{{1, 1, 1}, {1, 33, 1}}, false},
      {primitive::Plane{{1, 1}, {0, 32}}, true},
      {primitive::Cylinder{1, 1, 65, 1}, false},
      {primitive::Sphere{1, 64, 64}, true},
      {primitive::Torus{1, 1, 3, 1000}, false},
      {primitive::Quadball{1, 16}, true},
      {primitive::Quadball{1, 17}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(check_primitive(c.primitive).has_value(), c.ok) << c.primitive.index();
  // The same counts reaching the builders directly are cut down.
  EXPECT_EQ(primitive_cage(primitive::Quadball{2, 1000}).faces.size(), 6u * 16 * 16);
  EXPECT_EQ(primitive_cage(primitive::Torus{6, 2, 3, 1000}).faces.size(), 3u * 64);
}

}  // namespace
}  // namespace vx::freeform
