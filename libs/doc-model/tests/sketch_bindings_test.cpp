// Bindings on sketch dimensions: the "c" fields and the solve that follows a changed dimension. They
// need the sketch payload with its constraints; with a payload that has none they are skipped.
#include <cmath>
#include <type_traits>

#include <gtest/gtest.h>

#include "doc-model/document/feature_fields.hpp"
#include "doc-model/document/resolve.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::doc {
namespace {

// p0 (0, 0), p1 (10, 0), p2 (0, 5); l0 = p0-p1, l1 = p0-p2. Constraints: Horizontal l0, Distance
// p0-p1 10, Angle l0-l1, Distance p0-p2 10 (not yet met: a solve moves p2).
template <class S>
S corner_sketch() {
  using namespace sketch;
  S s;
  s.points = {Point{{0, 0}, true, {}}, Point{{10, 0}, false, {}}, Point{{0, 5}, false, {}}};
  s.lines = {Line{PointId{0}, PointId{1}}, Line{PointId{0}, PointId{2}}};
  s.constraints = {kind::Horizontal{LineId{0}}, kind::Distance{PointId{0}, PointId{1}, 10.0},
                   kind::Angle{LineId{0}, LineId{1}, 0.0}, kind::Distance{PointId{0}, PointId{2}, 10.0}};
  return s;
}

// The payload seen as S, so that code reading it compiles only for a payload of that form.
template <class S>
S& as(SketchData& d) {
  return d;
}
template <class S>
const S& as(const SketchData& d) {
  return d;
}

template <class S>
FeatureKind sketch_kind(S s) {
  SketchFeature f;
  f.sketch = std::move(s);
  return feature_kind::Sketch{std::move(f)};
}

template <class S>
void constraint_fields() {
  if constexpr (requires(S s) { s.constraints; }) {
    FeatureKind k = sketch_kind(corner_sketch<S>());
    EXPECT_FALSE(set_feature_field(k, "c0", 1));  // Horizontal has no value
    EXPECT_FALSE(set_feature_field(k, "c4", 1));
    EXPECT_TRUE(set_feature_field(k, "c+1", 12));
    EXPECT_EQ(feature_field_value(k, "c1"), 12.0);
    for (double deg : {0.0, 30.0, 90.0, 135.0, 180.0}) {
      ASSERT_TRUE(set_feature_field(k, "c2", deg));
      EXPECT_NEAR(*feature_field_value(k, "c2"), deg, 1e-9) << deg;
    }
    ASSERT_TRUE(set_feature_field(k, "c2", 270));
    EXPECT_NEAR(*feature_field_value(k, "c2"), 90, 1e-9);

    // An angle on a line that is not there is no bindable value.
    auto broken = corner_sketch<S>();
    broken.constraints[2] = sketch::kind::Angle{sketch::LineId{0}, sketch::LineId{7}, 0.0};
    FeatureKind b = sketch_kind(broken);
    EXPECT_EQ(feature_field_value(b, "c2"), std::nullopt);
    EXPECT_FALSE(set_feature_field(b, "c2", 10));
  } else {
    GTEST_SKIP() << "the sketch payload holds no constraints";
  }
}

template <class S>
void resolution_solves_changed_sketches() {
  if constexpr (requires(S s) { s.constraints; }) {
    Document d = new_document();
    Part& p = d.parts[0];
    p.features.push_back(Feature{feature_id(1), "Esquisse1", false, sketch_kind(corner_sketch<S>()), {}});
    const auto p2 = [](const Part& part) {
      return as<S>(std::get<feature_kind::Sketch>(part.features[0].kind).value.sketch).points[2].pos;
    };
    p.bindings = {{feature_id(1), "c1", "10 + 1e-13"}};
    auto r = resolve_part(d, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(p2(r->part).y, 5.0);  // written, but too small a change to solve again

    p.bindings = {{feature_id(1), "c1", "11"}, {feature_id(1), "c3", "10"}};
    r = resolve_part(d, 0);
    EXPECT_TRUE(r->messages.empty());
    EXPECT_NEAR(std::hypot(p2(r->part).x, p2(r->part).y), 10.0, 1e-6);
    EXPECT_EQ(p2(d.parts[0]).y, 5.0);

    // A sketch whose ids are out of range is not solved.
    auto broken = corner_sketch<S>();
    broken.lines[1].b = sketch::PointId{40};
    p.features[0].kind = sketch_kind(broken);
    p.bindings = {{feature_id(1), "c1", "11"}};
    r = resolve_part(d, 0);
    EXPECT_EQ(p2(r->part).y, 5.0);
  } else {
    GTEST_SKIP() << "the sketch payload holds no constraints";
  }
}

template <class S>
void prune_links() {
  if constexpr (requires(S s) { s.points; }) {
    SketchFeature f;
    f.links.resize(3);
    f.links[2].shape = LinkShape::Arc;
    f.sketch = corner_sketch<S>();
    as<S>(f.sketch).points[1].link = sketch::Link{2, 0};
    as<S>(f.sketch).points[2].link = sketch::Link{2, 1};
    prune_sketch_links(f);
    ASSERT_EQ(f.links.size(), 1u);
    EXPECT_EQ(f.links[0].shape, LinkShape::Arc);
    EXPECT_EQ(as<S>(f.sketch).points[1].link->source, 0u);
    EXPECT_EQ(as<S>(f.sketch).points[2].link->slot, 1u);
    as<S>(f.sketch).points[0].link = sketch::Link{9, 0};  // beyond the list
    prune_sketch_links(f);
    EXPECT_FALSE(as<S>(f.sketch).points[0].link);
    EXPECT_EQ(f.links.size(), 1u);
  } else {
    GTEST_SKIP() << "the sketch payload holds no points";
  }
}

TEST(SketchBindings, ConstraintFields) { constraint_fields<SketchData>(); }
TEST(SketchBindings, ResolutionSolvesChangedSketches) { resolution_solves_changed_sketches<SketchData>(); }
TEST(SketchBindings, PruneSketchLinks) { prune_links<SketchData>(); }

}  // namespace
}  // namespace vx::doc
