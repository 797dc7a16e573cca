#include "app/rebuild/body_workers.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

features::SharedBody evaluated(const doc::Part& part) {
  features::EvaluationCache cache;
  return features::evaluate_part(cache, part, {}).snapshot;
}

TEST(BodyWorkers, MeshEveryBodyWithItsRefinerSeed) {
  std::vector<BodyItem> items{{1, evaluated(plate())}, {2, evaluated(shaft())}, {3, evaluated(two_blocks())}};
  auto meshed = tessellate_bodies(items, 3);
  std::sort(meshed.begin(), meshed.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  ASSERT_EQ(meshed.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(meshed[i].key, i + 1);
    EXPECT_EQ(meshed[i].body, items[i].body);
    EXPECT_FALSE(meshed[i].mesh->triangles.empty());
    ASSERT_TRUE(meshed[i].seed);
    EXPECT_TRUE(std::holds_alternative<tessellate::FreshSeed>(*meshed[i].seed));
  }
  EXPECT_TRUE(tessellate_bodies({}, 4).empty());
}

TEST(BodyWorkers, MassPropertiesPerBodyWithAFlagForFailures) {
  std::vector<BodyItem> items{
      {1, evaluated(plate())},
      {2, features::share(features::BodyData{{}, kernel::bridge::compound_to_shape(kernel::bridge::new_compound())})}};
  auto records = measure_bodies(items, 2);
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].computed);
  EXPECT_NEAR(records[0].properties[0], 12000, 1e-6);
  EXPECT_FALSE(records[1].computed);
}

}  // namespace
}  // namespace vx::app
