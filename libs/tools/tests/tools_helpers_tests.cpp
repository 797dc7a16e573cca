/*
 * Checks the helpers that stand between a tool's JSON arguments and its typed values, calling them
 * directly with no application state. One test covers status chips, the size and face-count
 * readers and error entries; the other covers the discovery filter. The two readers treat bad
 * input differently: a bad size comes back as an error, while a bad face count is replaced by a
 * usable number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "tool_test_support.hpp"
#include "tools/helpers.hpp"

namespace vx::tools {
namespace {

TEST(ToolHelpers, ChipsAndFormArguments) {
  std::vector<doc::Feature> history{{doc::FeatureId{1}, "Esquisse1", false, doc::feature_kind::Sketch{}, {}},
                                    {doc::FeatureId{2}, "Esquisse2", false, doc::feature_kind::Sketch{}, {}}};
  // Only feature 1 has an outcome, so the second chip stays empty although the history has two
  // features.
  FeatureOutcomes outcomes{{doc::FeatureId{1}, features::feature_status::Ok{}}};
  auto chips = chip_feature_statuses(history, &outcomes);
  EXPECT_TRUE(chips[0] && std::holds_alternative<features::feature_status::Ok>(*chips[0]));
  EXPECT_FALSE(chips[1]);
  EXPECT_FALSE(chip_feature_statuses(history, nullptr)[0]);

  English en(true);

  // One number is spread over the count asked for, so 30 with 3 gives 30, 30, 30. A list is not
  // stretched: two entries are refused when three are wanted.
  EXPECT_EQ(*read_size_argument(json(R"({"size": 30})"), 3), (std::vector<double>{30, 30, 30}));
  EXPECT_EQ(*read_size_argument(json(R"({"size": [10, 20]})"), 2), (std::vector<double>{10, 20}));
  EXPECT_EQ(read_size_argument(json(R"({"size": [10, 20]})"), 3).error(), "size : a number or a list of 3 numbers");
  EXPECT_EQ(read_size_argument(json(R"({"size": [10, "a", 5]})"), 3).error(), "size : numbers expected");
  EXPECT_EQ(*read_size_argument(json(R"({"size": null})"), 3), (std::vector<double>{20, 20, 20}));
  EXPECT_EQ(read_faces_argument(json(R"({"faces": 0})"), 2), (std::vector<std::uint32_t>{1, 1}));
  EXPECT_EQ(read_faces_argument(json(R"({"faces": 2.5})"), 2), (std::vector<std::uint32_t>{2, 2}));
  // Entries are repaired one by one: 4 stays, 0 is raised to 1, and the text becomes 2.
  EXPECT_EQ(read_faces_argument(json(R"({"faces": [4, 0, "x"]})"), 3), (std::vector<std::uint32_t>{4, 1, 2}));
  EXPECT_EQ(read_faces_argument(json(R"({"faces": "4"})"), 3), (std::vector<std::uint32_t>{2, 2, 2}));

  EXPECT_EQ(feature_error_entry(history, 2, "profil ouvert"),
            json(R"({"id": 2, "name": "Esquisse2", "error": "profil ouvert"})"));
  // An id absent from the history still gives an entry, with a null name.
  EXPECT_EQ(feature_error_entry(history, 9, "x")["name"], nullptr);
}

TEST(ToolHelpers, DiscoveryFilter) {
  DiscoveryItem fillet{"Fillet", "Rounds edges", json(R"({"Fillet": {"radius": 2}})")};
  EXPECT_TRUE(discovery_filter_matches({}, fillet));
  // The name is compared whole but without regard to letter case, so "fillet" matches and "fill"
  // does not.
  EXPECT_TRUE(discovery_filter_matches({"fillet", std::nullopt}, fillet));
  EXPECT_FALSE(discovery_filter_matches({"fill", std::nullopt}, fillet));
  EXPECT_TRUE(discovery_filter_matches({std::nullopt, "radius"}, fillet));  // only in the value
  EXPECT_FALSE(discovery_filter_matches({std::nullopt, "chamfer"}, fillet));
}

}  // namespace
}  // namespace vx::tools
