#include <gtest/gtest.h>

#include <cmath>

#include "app/rebuild/rebuild.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;

RebuildEvaluated evaluated_with_preview(doc::Part part, std::uint32_t edited) {
  RebuildState state;
  EXPECT_EQ(launch_rebuild(state, std::move(part), std::nullopt, nullptr, true, doc::FeatureId{edited}), true);
  std::vector<RebuildUpdate> updates = receive_rebuild(state, true);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
  if (updates.empty()) return {};
  return std::move(std::get<rebuild_update::EvaluatedReady>(updates[0]).evaluated);
}

TEST(RebuildPreview, TheEditedExtrusionAloneOrNothing) {
  // The cut's tool is previewed as a solid of its own, not as the hole it makes.
  const RebuildEvaluated cut = evaluated_with_preview(drilled_plate(), 4);
  ASSERT_NE(cut.preview, nullptr);
  EXPECT_FALSE(cut.preview->triangles.empty());
  EXPECT_NE(cut.stats.preview, Duration{});
  for (const auto& p : cut.preview->positions) {
    EXPECT_LE(std::hypot(p[0] - 20.0, p[1] - 15.0), 5.001);
    EXPECT_GE(p[2], -0.001);
    EXPECT_LE(p[2], 10.001);
  }
  // Not an extrusion: no preview and no message.
  const RebuildEvaluated sketch = evaluated_with_preview(drilled_plate(), 3);
  EXPECT_EQ(sketch.preview, nullptr);
}

}  // namespace
}  // namespace vx::app
