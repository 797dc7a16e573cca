/*
 * Calls the helpers behind the tool handlers directly on small hand-built records, without an
 * application state or a dispatch. Lookups that find nothing give an empty optional, whereas
 * removing an unknown view gives an error message and leaves the sheet alone.
 */
#include <gtest/gtest.h>

#include "assembly/mate_solver.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "doc-model/records/study_records.hpp"
#include "record/parser.hpp"
#include "tool_test_support.hpp"
#include "tools/handler_helpers.hpp"

namespace vx::tools {
namespace {

TEST(HandlerHelpers, LoosePointsAndBindingLookups) {
  using P = std::optional<sketch::DVec2>;
  EXPECT_EQ(json_point2(json("[1, 2]")), (P{{1.0, 2.0}}));
  // Only the first two numbers are read; a third is ignored.
  EXPECT_EQ(json_point2(json("[1.5, -2, 7]")), (P{{1.5, -2.0}}));
  for (const char* bad : {"[1]", R"(["1", 2])", "[]", "{}", "3"})
    EXPECT_EQ(json_point2(json(bad)), std::nullopt) << bad;

  std::vector<doc::Binding> bindings = {
      {doc::FeatureId{2}, "c0", "a"}, {doc::FeatureId{1}, "c0", "b"}, {doc::FeatureId{1}, "c0", "c"}};
  // Two bindings of feature 1 share the field `c0`, and the first in the list, "b", wins. "a"
  // belongs to feature 2 and is passed over. Field names are case-sensitive, so `C0` finds
  // nothing.
  BindingLookup lookup = bound_expression_lookup(bindings, doc::FeatureId{1});
  bindings.clear();  // the look-up holds its own copy
  EXPECT_EQ(lookup("c0"), "b");
  EXPECT_EQ(lookup("C0"), std::nullopt);
  EXPECT_EQ(lookup("c1"), std::nullopt);
}

TEST(HandlerHelpers, ViewRemovalTakesItsDerivedViews) {
  doc::Sheet sheet;
  const auto ids = doc::place_standard_views(sheet, false);
  const doc::Sheet before = sheet;
  // An id that none of the placed views has.
  auto missing = remove_view_result(ids.iso + 7, sheet);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "vue introuvable : " + std::to_string(ids.iso + 7));
  EXPECT_EQ(sheet, before);
  auto removed = remove_view_result(ids.front, sheet);
  ASSERT_TRUE(removed);
  // The answer names only the view asked for, although its derived views go with it.
  EXPECT_EQ(*removed, json("{\"removed\": " + std::to_string(ids.front) + "}"));
  ASSERT_EQ(sheet.views.size(), 1u);  // the side and top views were projected from the front one
  EXPECT_EQ(sheet.views[0].id, ids.iso);
}

TEST(HandlerHelpers, StudyNamesAndFeatureSummaries) {
  doc::Simulation study;
  study.supports.push_back({});
  study.supports.back().name = "Support1";
  // A name that is not text is ignored and one is generated: with Support1 already in the study,
  // the next is Support2.
  EXPECT_EQ(arg_study_item_name(json(R"({"name": 5})"), study, "Support"), "Support2");
  EXPECT_EQ(arg_study_item_name(json(R"({"name": "Left"})"), study, "Support"), "Left");

  doc::Part part;
  part.features.push_back({doc::FeatureId{4}, "Axe", false, doc::feature_kind::Sketch{}, std::nullopt});
  // No id and an id absent from the part both give no summary.
  EXPECT_EQ(feature_summary(part, std::nullopt), std::nullopt);
  EXPECT_EQ(feature_summary(part, doc::FeatureId{5}), std::nullopt);
  EXPECT_EQ(feature_summary(part, doc::FeatureId{4}), json(R"({"id": 4, "name": "Axe", "type": "Sketch"})"));

  EXPECT_EQ(solve_status_text(assembly::MateSolveStatus::FullyConstrained), "solved");
  EXPECT_EQ(solve_status_text(assembly::MateSolveStatus::UnderConstrained), "underconstrained");
  // A failed solve is reported to clients as "conflict".
  EXPECT_EQ(solve_status_text(assembly::MateSolveStatus::Unsolved), "conflict");
}

}  // namespace
}  // namespace vx::tools
