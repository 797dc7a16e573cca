// A sketch picked as a path gives its curves as one chain, whether they close on themselves or not.
#include <gtest/gtest.h>

#include "app/selection/selection_refs.hpp"
#include "app/tests/part_state.hpp"
#include "features/profile_chains.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

// The two lines share point b, so they join end to end, while a and c stay free. This is the shape
// that does not close on itself.
sketch::Sketch open_polyline() {
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 0, 0);
  const auto b = sketch::add_point(s, 30, 0);
  const auto c = sketch::add_point(s, 30, 20);
  sketch::add_line(s, a, b);
  sketch::add_line(s, b, c);
  return s;
}

TEST(FeatureCurveChain, EverySketchShapeGivesOneChainOfItsCurves) {
  struct Case {
    const char* what;
    sketch::Sketch sketch;
    std::size_t curves;
  };
  // The circle closes on itself with a single curve, the rectangle closes through four, and the
  // polyline stays open with two. The counts are those of the sketch's curves, not of its points.
  const Case cases[] = {
      {"one circle", circle(0, 0, 5), 1},
      {"a rectangle", rectangle(0, 0, 40, 30), 4},
      {"two lines end to end", open_polyline(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState app = test::state_of(part_of({sketch_feature(1, c.sketch)}));
    const std::optional<doc::PathRef> chain = feature_curve_chain(app, doc::FeatureId{1});
    ASSERT_TRUE(chain);
    const auto* path = std::get_if<doc::path_ref::Sketch>(&*chain);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->sketch, doc::FeatureId{1});
    EXPECT_EQ(path->curves.size(), c.curves);
    // A right count could still hold wrong names, so each name in the path is looked up among
    // those the sketch gives its curves.
    std::vector<std::string> all = features::sketch_curve_names(c.sketch);
    for (const std::string& name : path->curves) EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
  }
}

}  // namespace
}  // namespace vx::app
