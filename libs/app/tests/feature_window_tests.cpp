#include "app/dialogs/feature_window.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(FeatureWindowPlace, UnderTheBandWhenItFitsElseBesideTheCube) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::array<float, 4> view;
    float height;
    FeatureWindowPlace place;
  } cases[] = {
      {"room for it", {272, 174, 1012, 774}, 300, {1012 - 12 - 300, 174 + 118, 300, true}},
      {"short content counts as 220", {0, 0, 800, 346}, 10, {800 - 12 - 300, 118, 300, true}},
      {"just too little room", {0, 0, 800, 345}, 10, {800 - 146 - 300, 10, 300, false}},
      {"a 300 high view", {272, 174, 1012, 474}, 240, {1012 - 146 - 300, 184, 300, false}},
      {"a narrow view keeps 8 from its left", {100, 0, 400, 900}, 240, {108, 118, 300, true}},
      {"an unmeasured window goes beside", {0, 0, 800, 900}, nan, {800 - 146 - 300, 10, 300, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(feature_window_place(c.view, c.height), c.place) << c.what;
}

TEST(FeatureWindowTexts, EdgeCounts) {
  i18n::LanguageScope english(true);
  EXPECT_EQ(edge_count_text(0), "no edge");
  EXPECT_EQ(edge_count_text(1), "1 edge");
  EXPECT_EQ(edge_count_text(3), "3 edges");
  i18n::LanguageScope french(false);
  EXPECT_EQ(edge_count_text(2), "2 aretes");
}

}  // namespace
}  // namespace vx::app
