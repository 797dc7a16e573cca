/*
 * Evaluates small parts built from the fixtures and checks what comes out: the status of a
 * feature, the frames of sketches, the bodies and their volumes. A test appends features to a base
 * part, runs the whole part through a new cache and looks results up by feature id. Error texts
 * are strings in the language active during evaluation, so a language scope has to be in place
 * before the part is evaluated. Volumes are compared with figures worked out from the 40 x 30 x 10
 * plate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "features/evaluate.hpp"
#include "features/quoted_names.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;
namespace fs = feature_status;

// The cache lives for one call, so no result from an earlier part or an earlier language can come
// back.
PartEvaluation evaluate(const doc::Part& part) {
  EvaluationCache cache;
  return evaluate_part(cache, part, {});
}

// Any status other than Failed reads as ok, and an id without a status reads as missing. A feature
// that was skipped altogether therefore can't pass for one that succeeded.
std::string status_text(const PartEvaluation& e, std::uint32_t id) {
  for (const auto& [fid, status] : e.statuses) {
    if (fid.value != id) continue;
    if (const auto* f = std::get_if<fs::Failed>(&status)) return f->text;
    return "ok";
  }
  return "missing";
}

void expect_near(Point3 a, Point3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(SketchPlacement, BaseAndFacePlanes) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, rectangle(0, 0, 1, 1), doc::sketch_plane::Base{doc::BasePlane::XZ, 10}));
  // The plate's side face swept by its line from (40, 0) to (40, 30) faces +X.
  part.features.push_back(sketch_feature(4, rectangle(0, 0, 1, 1), doc::sketch_plane::Face{doc::FaceRef{"F2/L3", {40, 15, 5}}}));
  part.features.push_back(sketch_feature(5, rectangle(0, 0, 1, 1), doc::sketch_plane::Face{doc::FaceRef{"F2/end", {}}}));
  const PartEvaluation e = evaluate(part);
  const SketchFrame xz = e.sketch_frames.at(doc::FeatureId{3});
  // The frame's normal is X cross Z, which is -Y, so an offset of 10 puts the origin at y = -10.
  expect_near(xz.origin, {0, -10, 0});
  expect_near(xz.x_axis, {1, 0, 0});
  expect_near(xz.y_axis, {0, 0, 1});
  const SketchFrame side = e.sketch_frames.at(doc::FeatureId{4});
  // The origin is the foot of the world origin on the plane x = 40, not the hint (40, 15, 5)
  // stored in the face reference.
  expect_near(side.origin, {40, 0, 0});
  expect_near(side.x_axis, {0, 1, 0});
  // X cross Y must give the outward normal +X. With x_axis along +Y this fixes y_axis as +Z.
  expect_near(cross(side.x_axis, side.y_axis), {1, 0, 0});
  const SketchFrame top = e.sketch_frames.at(doc::FeatureId{5});
  expect_near(top.origin, {0, 0, 10});
  expect_near(top.x_axis, {1, 0, 0});
}

TEST(SketchPlacement, Failures) {
  doc::Part shaft_part = shaft();
  shaft_part.features.push_back(sketch_feature(3, circle(0, 0, 1), doc::sketch_plane::Face{doc::FaceRef{"F2/C0", {}}}));
  shaft_part.features.push_back(sketch_feature(4, circle(0, 0, 1), doc::sketch_plane::Face{doc::FaceRef{"F9/x", {}}}));
  shaft_part.features.push_back(sketch_feature(5, circle(0, 0, 1), doc::sketch_plane::Datum{doc::FeatureId{8}}));
  // The face name is one that exists on a plate, but no body comes before this sketch, so the
  // missing body is reported and not the missing face.
  doc::Part empty = part_of({sketch_feature(1, circle(0, 0, 1), doc::sketch_plane::Face{doc::FaceRef{"F2/end", {}}})});
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // Evaluated again on each pass, because the texts take the language of the scope above.
    const PartEvaluation e = evaluate(shaft_part);
    EXPECT_EQ(status_text(e, 3), english ? "the sketch face is not planar" : "la face support n'est pas plane");
    EXPECT_EQ(status_text(e, 4), english ? "face not found: F9/x" : "face introuvable : F9/x");
    EXPECT_EQ(status_text(e, 5), english ? "plane F8 unavailable" : "plan F8 indisponible");
    EXPECT_EQ(status_text(evaluate(empty), 1),
              english ? "no body to host the sketch" : "aucun solide pour porter l'esquisse");
  }
}

TEST(TargetDispatch, ToolKindsAndTheirFailures) {
  // Features 3, 4 and 7 fail on purpose between ones that succeed: a failure is recorded against
  // its own id and the evaluation goes on to the next feature.
  doc::Part part = plate();
  doc::RevolveFeature revolve;
  revolve.sketch = doc::FeatureId{1};
  revolve.axis = doc::revolve_axis::Centerline{};
  revolve.angle = 90;
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Revolve", false, doc::feature_kind::Revolve{revolve}, std::nullopt});
  // The depth is left unset, which leads to the zero depth failure below.
  doc::EmbossFeature emboss;
  emboss.sketch = doc::FeatureId{1};
  emboss.face = doc::FaceRef{"F2/end", {}};
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Emboss", false, doc::feature_kind::Emboss{emboss}, std::nullopt});
  // Placed at x = 100, well clear of the plate, as a body of its own; it becomes bodies[1].
  doc::PrimitiveFeature box{doc::primitive::Box{2, 2, 2}, {100, 0, 0}, doc::BooleanOp::NewBody};
  part.features.push_back(doc::Feature{doc::FeatureId{5}, "Box", false, doc::feature_kind::Primitive{box}, std::nullopt});
  doc::Feature cut = extrude_feature(6, extrusion(1, 5, doc::BooleanOp::Intersection));
  // Names the plate's body as the target, since the box has added a second one by now.
  cut.body = doc::BodyId{doc::FeatureId{2}, 0};
  part.features.push_back(cut);
  // No feature of this part has id 9, hence the text "sketch not found".
  doc::Feature far = extrude_feature(7, extrusion(9, 5));
  part.features.push_back(far);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    const PartEvaluation e = evaluate(part);
    EXPECT_EQ(status_text(e, 3), english ? "no axis line in the sketch" : "aucun trait d'axe dans l'esquisse");
    EXPECT_EQ(status_text(e, 4), english ? "zero depth" : "profondeur nulle");
    EXPECT_EQ(status_text(e, 5), "ok");
    EXPECT_EQ(status_text(e, 6), "ok");
    EXPECT_EQ(status_text(e, 7), english ? "sketch not found" : "esquisse introuvable");
    ASSERT_EQ(e.bodies.size(), 2u);
    // The same name is expected on both passes: body names don't follow the language.
    EXPECT_EQ(e.bodies[1].name, "Corps2");
    EXPECT_TRUE(e.bodies[1].data->topology.names[0].starts_with("F5/"));
    // Intersecting the plate, 10 thick, with a 5 deep extrusion of its own sketch leaves half of
    // it: 40 * 30 * 5 = 6000.
    EXPECT_NEAR(kernel::adapter::measure_volume(e.bodies[0].data->shape).volume, 40.0 * 30.0 * 5.0, 1e-6);
  }
}

TEST(TargetDispatch, ModifyingKindsWithNothingToDoLeaveTheTarget) {
  doc::Part part = plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Fillet", false, doc::feature_kind::Fillet{}, std::nullopt});
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Shell", false, doc::feature_kind::Shell{}, std::nullopt});
  part.features.push_back(doc::Feature{doc::FeatureId{5}, "Delete", false, doc::feature_kind::DeleteFace{}, std::nullopt});
  const PartEvaluation e = evaluate(part);
  for (std::uint32_t id : {3u, 4u, 5u}) EXPECT_EQ(status_text(e, id), "ok") << id;
  // Fillet, shell and face deletion with empty settings succeed and pass the snapshot of feature 2
  // on. The body's feature list below doesn't gain their ids either.
  EXPECT_EQ(e.snapshots.at(doc::FeatureId{5}), e.snapshots.at(doc::FeatureId{2}));
  EXPECT_EQ(e.bodies[0].features, (std::vector<doc::FeatureId>{doc::FeatureId{2}}));
}

TEST(TargetDispatch, EmbossRaisesAndEngravesUnderTheProfiles) {
  for (const bool engrave : {false, true}) {
    doc::Part part = plate();
    // The profile lies at z = 10, in the plane of the plate's top face.
    part.features.push_back(sketch_feature(3, rectangle(5, 5, 4, 4), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
    doc::EmbossFeature emboss;
    emboss.sketch = doc::FeatureId{3};
    emboss.face = doc::FaceRef{"F2/end", {20, 15, 10}};
    emboss.depth = 1;
    emboss.engrave = engrave;
    part.features.push_back(doc::Feature{doc::FeatureId{4}, "Emboss", false, doc::feature_kind::Emboss{emboss}, std::nullopt});
    const PartEvaluation e = evaluate(part);
    // Stops here on failure, since the volume below tells something only if the emboss took place.
    ASSERT_EQ(status_text(e, 4), "ok") << engrave;
    // The 4 x 4 profile at depth 1 adds or removes 16 from the plate's 40 * 30 * 10 = 12000.
    EXPECT_NEAR(kernel::adapter::measure_volume(e.model->shape).volume, 12000.0 + (engrave ? -16.0 : 16.0), 1e-4);
  }
}

TEST(TargetDispatch, DeleteFaceRemovesAndReportsMissingFaces) {
  doc::Part part = drilled_plate();
  part.features.push_back(doc::Feature{doc::FeatureId{5}, "Delete", false,
                                       doc::feature_kind::DeleteFace{doc::DeleteFaceFeature{{doc::FaceRef{"F4/C0", {}}}}},
                                       std::nullopt});
  const PartEvaluation e = evaluate(part);
  ASSERT_EQ(status_text(e, 5), "ok");
  EXPECT_NEAR(kernel::adapter::measure_volume(e.model->shape).volume, 12000.0, 1e-3);  // the hole closed again
  doc::Part missing = plate();
  missing.features.push_back(doc::Feature{doc::FeatureId{3}, "Delete", false,
                                          doc::feature_kind::DeleteFace{doc::DeleteFaceFeature{{doc::FaceRef{"F9/x", {}}}}},
                                          std::nullopt});
  // This scope lasts to the end of the test, so both evaluations below give English texts.
  i18n::LanguageScope english(true);
  EXPECT_EQ(status_text(evaluate(missing), 3), "face not found: F9/x");
  // Neither the top nor a side closes again from its neighbours: each is quoted, for the panel to read back.
  doc::Part open = plate();
  open.features.push_back(doc::Feature{
      doc::FeatureId{3}, "Delete", false,
      doc::feature_kind::DeleteFace{doc::DeleteFaceFeature{{doc::FaceRef{"F2/end", {}}, doc::FaceRef{"F2/L2", {}}}}},
      std::nullopt});
  const std::string failed = status_text(evaluate(open), 3);
  EXPECT_EQ(failed, "cannot delete \u00abF2/end\u00bb, \u00abF2/L2\u00bb: the neighbouring faces do not extend to close "
                    "the body");
  // Ties the message to its reader: if the text stopped putting face names between guillemets,
  // quoted_names would no longer return them.
  EXPECT_EQ(quoted_names(failed), (std::vector<std::string>{"F2/end", "F2/L2"}));
}

}  // namespace
}  // namespace vx::features
