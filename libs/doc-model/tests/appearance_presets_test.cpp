/*
 * Pins the contents of the preset library: its shape, a few complete rows and the language of its
 * names. Each test builds its own library, because the language is read when the library is built.
 * Tests without a language scope expect French names, so they rely on French being the default.
 */
#include <gtest/gtest.h>

#include "doc-model/tables/appearance_presets.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::doc {
namespace {

TEST(AppearancePresets, CategoriesAndCounts) {
  const auto lib = appearance_library();
  // Stops the test on a different size, since the loop below indexes counts with the library's
  // positions.
  ASSERT_EQ(lib.size(), 7u);
  // Presets per category in library order; they add up to the 33 checked at the end.
  const std::size_t counts[] = {7, 10, 4, 4, 2, 3, 3};
  std::size_t total = 0;
  for (std::size_t i = 0; i < lib.size(); ++i) {
    EXPECT_EQ(lib[i].presets.size(), counts[i]) << lib[i].name;
    for (const auto& p : lib[i].presets) {
      ++total;
      // Emission is tied to the finish: emissive presets have exactly 4, all others exactly 0.
      EXPECT_EQ(p.emission, p.finish == PresetFinish::Emissive ? 4.0f : 0.0f) << p.name;
    }
  }
  EXPECT_EQ(total, 33u);
}

// Rows are found by position and compared in every field, so reordering presets fails here even
// when their values are unchanged.
TEST(AppearancePresets, ExactRows) {
  const auto lib = appearance_library();
  EXPECT_EQ(lib[0].presets[0],
            (AppearancePreset{"Plastique blanc brillant", PresetFinish::Plastic, {0.92f, 0.92f, 0.9f}, 0.05f, 0.0f}));
  EXPECT_EQ(lib[0].presets[6],
            (AppearancePreset{"ABS texture noir", PresetFinish::Matte, {0.06f, 0.06f, 0.065f}, 0.8f, 0.0f}));
  EXPECT_EQ(lib[1].presets[9], (AppearancePreset{"Or", PresetFinish::Metal, {1.0f, 0.77f, 0.34f}, 0.05f, 0.0f}));
  EXPECT_EQ(lib[5].presets[0], (AppearancePreset{"Chene verni", PresetFinish::Wood, {0.72f, 0.52f, 0.3f}, 0.2f, 0.0f}));
  EXPECT_EQ(lib[6].presets[2],
            (AppearancePreset{"LED bleue", PresetFinish::Emissive, {0.1f, 0.35f, 1.0f}, 0.0f, 4.0f}));
}

TEST(AppearancePresets, NamesInTheLanguageOfTheMoment) {
  const struct {
    bool english;
    const char* names[7];
    const char* first;
    const char* chrome;
  } cases[] = {
      {false,
       {"Plastique", "Metal", "Verre", "Peinture", "Caoutchouc", "Bois", "Emissif"},
       "Plastique blanc brillant",
       "Chrome"},
      {true, {"Plastic", "Metal", "Glass", "Paint", "Rubber", "Wood", "Emissive"}, "Glossy white plastic", "Chrome"},
  };
  for (const auto& c : cases) {
    std::vector<AppearanceCategory> lib;
    {
      // The scope ends before the checks, so they run in the surrounding language and would expose
      // names that were looked up late.
      i18n::LanguageScope lang(c.english);
      lib = appearance_library();
    }
    // Built before the switch back: keeps its language.
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(lib[i].name, c.names[i]);
    EXPECT_EQ(lib[0].presets[0].name, c.first);
    EXPECT_EQ(lib[1].presets[5].name, c.chrome);
  }
  // Stays active to the end of the test, so both calls below build English libraries.
  i18n::LanguageScope english(true);
  EXPECT_EQ(appearance_library()[1].presets[6].name, "Cast iron");
  EXPECT_EQ(appearance_library()[4].presets[1].name, "Grey silicone");
}

}  // namespace
}  // namespace vx::doc
