/*
 * Pins the built-in material values, their order and the initial state of a study. The values are
 * compared exactly, so any edit to the table's checked entries has to be made here too.
 */
#include <gtest/gtest.h>

#include "pennox/i18n/text.hpp"
#include "quorlax/core/study.hpp"

namespace vx::quorlax {
namespace {

TEST(BuiltinSimMaterials, TenMaterialsInTheirOrder) {
  auto first = builtin_sim_materials();
  const auto second = builtin_sim_materials();
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first, second);
  first[0].e = 1;
  EXPECT_EQ(second[0].e, 210000);  // independent lists

  EXPECT_EQ(second[0], (SimMaterial{"Acier S235", 210000, 0.3, 7.85e-9, 235}));
  EXPECT_EQ(second[9], (SimMaterial{"Titane Ti-6Al-4V", 113800, 0.342, 4.43e-9, 880}));
  EXPECT_EQ(second[2].name, "25CrMo4 (normalisé)");
  // Sizes count bytes: the name has 19 characters, and the accented letter takes two bytes in
  // UTF-8, which gives 20.
  EXPECT_EQ(second[2].name.size(), 20u);
  EXPECT_EQ(second[3].name, "42CrMo4 (trempé revenu)");
  EXPECT_EQ(second[3].name.size(), 24u);
  EXPECT_EQ(second[4].nu, 0.29);
  EXPECT_EQ(second[5].nu, 0.3);
  EXPECT_EQ(second[6].e, 69500);
  EXPECT_EQ(second[7].e, 70000);
  EXPECT_EQ(second[8].e, 71700);
  EXPECT_EQ(second[8].density, 2.81e-9);
}

TEST(StudyDefinition, StartsEmptyWithOneCase) {
  const StudyDefinition none(0);
  EXPECT_TRUE(none.bodies.empty());
  EXPECT_EQ(none.case_names, (std::vector<std::string>{"Cas 1"}));

  // English is selected before the second study is built, so a case name that followed the
  // language would no longer equal "Cas 1".
  i18n::LanguageScope english(true);
  const FemStudy three(3);
  ASSERT_EQ(three.bodies.size(), 3u);
  EXPECT_FALSE(three.bodies[2].material.has_value());
  EXPECT_TRUE(three.materials.empty() && three.loads.empty() && three.supports.empty() && three.contacts.empty());
  EXPECT_EQ(three.case_names, (std::vector<std::string>{"Cas 1"}));
}

}  // namespace
}  // namespace vx::quorlax
