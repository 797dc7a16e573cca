/*
 * Checks which bodies a feature history produces and which body each kind of feature acts on. The
 * BodyCombination tests build a doc::Part from sketches and extrusions, append the feature under
 * test, evaluate the whole part and then read the bodies' count, names, feature ids and volumes.
 * Feature ids are written by hand and must match across the file: an extrusion names its sketch by
 * id, and a BodyId names the feature that created the body. The last test evaluates no part and
 * asks feature_body_target directly.
 */
#include <gtest/gtest.h>

#include "features/body_combination.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/tests/modify_fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

// Flattens the body's feature ids to plain integers, in stored order, so a test can compare them
// with a literal list.
std::vector<std::uint32_t> history(const EvaluatedBody& body) {
  std::vector<std::uint32_t> ids;
  for (const auto f : body.features) ids.push_back(f.value);
  return ids;
}

TEST(BodyCombination, AnExtrusionTouchingABodyJoinsIt) {
  // The second square starts at x = 10, where the first ends, so the blocks share a face and no
  // volume: 1000 + 1000 = 2000.
  doc::Part part = part_of({sketch_feature(1, rectangle(0, 0, 10, 10)), extrude_feature(2, extrusion(1, 10)),
                            sketch_feature(3, rectangle(10, 0, 10, 10)), extrude_feature(4, extrusion(3, 10))});
  const PartEvaluation e = evaluate_ok(part);
  ASSERT_EQ(e.bodies.size(), 1u);
  EXPECT_NEAR(volume_of(e.model), 2000, 1e-6);
  // Only the extrusions 2 and 4 enter the history; the sketches 1 and 3 do not.
  EXPECT_EQ(history(e.bodies[0]), (std::vector<std::uint32_t>{2, 4}));
}

TEST(BodyCombination, AJoinOverTwoBodiesMergesThemIntoTheFirst) {
  doc::Part part = two_blocks();
  // The bar is 30 long and 10 of that lies inside the blocks, so it adds 20 × 6 × 5 = 600 to their
  // 2000.
  part.features.push_back(sketch_feature(5, rectangle(5, 2, 30, 6)));
  part.features.push_back(extrude_feature(6, extrusion(5, 5)));
  const PartEvaluation e = evaluate_ok(part);
  ASSERT_EQ(e.bodies.size(), 1u);
  EXPECT_EQ(e.bodies[0].name, "Corps1");
  // The merged body keeps the name and id of the first one, so a reference to feature 2's body
  // still resolves after the join.
  EXPECT_EQ(e.bodies[0].id, (doc::BodyId{doc::FeatureId{2}, 0}));
  EXPECT_EQ(history(e.bodies[0]), (std::vector<std::uint32_t>{2, 4, 6}));
  EXPECT_NEAR(volume_of(e.model), 2000 + 20 * 6 * 5, 1e-6);
}

TEST(BodyCombination, NewBodyAndIntersection) {
  doc::Part part = two_blocks();
  part.features.push_back(sketch_feature(5, rectangle(2, 2, 4, 4)));
  // NewBody keeps this extrusion apart from the two blocks; features 6 and 7 both use sketch 5.
  part.features.push_back(extrude_feature(6, extrusion(5, 3, doc::BooleanOp::NewBody)));
  // An intersection works on the last body: the new one.
  part.features.push_back(extrude_feature(7, extrusion(5, 1, doc::BooleanOp::Intersection)));
  const PartEvaluation e = evaluate_ok(part);
  ASSERT_EQ(e.bodies.size(), 3u);
  EXPECT_EQ(e.bodies[2].name, "Corps3");
  // The new body is 4 × 4 × 3 and the intersecting extrusion 4 × 4 × 1, which leaves 16.
  EXPECT_NEAR(volume_of(e.bodies[2].data), 16, 1e-6);
  EXPECT_EQ(history(e.bodies[2]), (std::vector<std::uint32_t>{6, 7}));
}

// Builds a Combine feature that is always a union; keep says whether the tool bodies survive it.
doc::Feature combine(std::uint32_t id, doc::BodyId target, std::vector<doc::BodyId> tools, bool keep) {
  return doc::Feature{doc::FeatureId{id}, "Combine", false,
                      doc::feature_kind::Combine{doc::CombineFeature{target, std::move(tools), doc::BooleanOp::Union, keep}},
                      std::nullopt};
}

// Two overlapping blocks kept apart as two bodies.
doc::Part overlapping_bodies() {
  // The blocks span x = 0 to 10 and 5 to 15, so 500 of their 2000 is shared. NewBody is needed on
  // the second, since a default extrusion would join the body it touches.
  return part_of({sketch_feature(1, rectangle(0, 0, 10, 10)), extrude_feature(2, extrusion(1, 10)),
                  sketch_feature(3, rectangle(5, 0, 10, 10)), extrude_feature(4, extrusion(3, 10, doc::BooleanOp::NewBody))});
}

TEST(BodyCombination, CombineAbsorbsOrKeepsItsTools) {
  const doc::BodyId first{doc::FeatureId{2}, 0}, second{doc::FeatureId{4}, 0};
  doc::Part absorbed = overlapping_bodies();
  absorbed.features.push_back(combine(5, first, {second}, false));
  const PartEvaluation a = evaluate_ok(absorbed);
  ASSERT_EQ(a.bodies.size(), 1u);
  EXPECT_NEAR(volume_of(a.model), 1500, 1e-6);
  // The target takes over the absorbed tool's history before the Combine's own id.
  EXPECT_EQ(history(a.bodies[0]), (std::vector<std::uint32_t>{2, 4, 5}));

  doc::Part kept = overlapping_bodies();
  kept.features.push_back(combine(5, first, {second}, true));
  const PartEvaluation k = evaluate_ok(kept);
  ASSERT_EQ(k.bodies.size(), 2u);
  // A kept tool stays as a second body, and its history does not mention the Combine.
  EXPECT_EQ(history(k.bodies[1]), (std::vector<std::uint32_t>{4}));

  doc::Part itself = overlapping_bodies();
  // A target given as its own tool changes nothing: both bodies remain and id 5 enters no history.
  itself.features.push_back(combine(5, first, {first}, false));
  const PartEvaluation i = evaluate_ok(itself);
  ASSERT_EQ(i.bodies.size(), 2u);
  EXPECT_EQ(history(i.bodies[0]), (std::vector<std::uint32_t>{2}));
}

TEST(BodyCombination, RemoveBody) {
  doc::Part part = two_blocks();
  part.features.push_back(doc::Feature{doc::FeatureId{5}, "Remove", false,
                                       doc::feature_kind::RemoveBody{doc::RemoveBodyFeature{{doc::BodyId{doc::FeatureId{2}, 0}}}},
                                       std::nullopt});
  const PartEvaluation e = evaluate_ok(part);
  ASSERT_EQ(e.bodies.size(), 1u);
  // Names are not renumbered after a removal: the survivor is still the second body.
  EXPECT_EQ(e.bodies[0].name, "Corps2");
}

TEST(FeatureBodyTarget, ByKind) {
  using namespace body_target;
  EXPECT_EQ(feature_body_target(doc::feature_kind::Extrude{extrusion(1, 1, doc::BooleanOp::Difference)}),
            FeatureBodyTarget(Operation{doc::BooleanOp::Difference}));
  // Default-built features show the operation that goes with the kind: a rib adds material, a hole
  // removes it.
  EXPECT_EQ(feature_body_target(doc::feature_kind::Rib{}), FeatureBodyTarget(Operation{doc::BooleanOp::Union}));
  EXPECT_EQ(feature_body_target(doc::feature_kind::Hole{}), FeatureBodyTarget(Operation{doc::BooleanOp::Difference}));
  doc::FinishFeature fillet;
  fillet.edges = {doc::EdgeRef{{"a", "b"}, {}}};
  // References holds faces first and edges second; a finish feature fills only the edges.
  EXPECT_EQ(feature_body_target(doc::feature_kind::Chamfer{fillet}), FeatureBodyTarget(References{{}, fillet.edges}));
  doc::ThreadFeature thread;
  thread.face = doc::FaceRef{"F2/C0", {}};
  EXPECT_EQ(feature_body_target(doc::feature_kind::Thread{thread}), FeatureBodyTarget(References{{thread.face}, {}}));
  doc::MoveBodyFeature move;
  // A move that refers to no geometry applies to each body.
  EXPECT_EQ(feature_body_target(doc::feature_kind::Move{move}), FeatureBodyTarget(EachBody{}));
  // In PointToPoint mode the start point decides: an edge's end point leads to the body with that
  // edge, while the origin belongs to no body and gives EachBody again.
  move.mode = doc::MoveMode::PointToPoint;
  move.from = doc::point_ref::End{doc::EdgeRef{{"x", "y"}, {}}};
  EXPECT_EQ(feature_body_target(doc::feature_kind::Move{move}),
            FeatureBodyTarget(References{{}, {doc::EdgeRef{{"x", "y"}, {}}}}));
  move.from = doc::point_ref::Origin{};
  EXPECT_EQ(feature_body_target(doc::feature_kind::Move{move}), FeatureBodyTarget(EachBody{}));
  // In Align mode the reference is taken from align_from, and a face lands in the first list.
  move.mode = doc::MoveMode::Align;
  move.align_from = doc::axis_ref::Face{doc::FaceRef{"f", {}}};
  EXPECT_EQ(feature_body_target(doc::feature_kind::Move{move}), FeatureBodyTarget(References{{doc::FaceRef{"f", {}}}, {}}));
  EXPECT_EQ(feature_body_target(doc::feature_kind::Surface{}), FeatureBodyTarget(EachBody{}));
  EXPECT_EQ(feature_body_target(doc::feature_kind::Sketch{}), FeatureBodyTarget(NoBody{}));
  EXPECT_EQ(feature_body_target(doc::feature_kind::Form{}), FeatureBodyTarget(Operation{doc::BooleanOp::Union}));
}

}  // namespace
}  // namespace vx::features
