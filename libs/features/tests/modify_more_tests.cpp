/*
 * Checks three separate operations by known geometry: the text given when a thickening exceeds a
 * face's curvature radius, the bodies made by a linear pattern, and the moving of a bore's wall.
 * Parts are evaluated with evaluate_ok, which reports any failed feature, and the expected volumes
 * are worked out by hand from the plate's 12000.
 */
#include <gtest/gtest.h>

#include "features/modify/face_offset.hpp"
#include "features/modify/shell.hpp"
#include "features/tests/modify_fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

TEST(ThickenFailureText, CylinderOfRadiusThree) {
  const PartEvaluation e =
      evaluate_ok(part_of({sketch_feature(1, circle(0, 0, 3)), extrude_feature(2, extrusion(1, 10))}));
  const BodyTopology& t = e.model->topology;
  // The cylinder has one curved face, kind 1; the flat ends are kind 0.
  std::uint64_t side = 0;
  for (std::size_t i = 0; i < t.faces.size(); ++i) {
    if (t.faces[i].kind == 1) side = i;
  }
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // The thickness is passed as −5 but shown as 5: the sign only gives the side. It is refused
    // because 5 is more than the radius 3.
    EXPECT_EQ(thicken_failure_text(t, {side}, -5, "E"),
              english
                  ? "E: the thickness (5) reaches the smallest curvature radius of the faces (3); the offset faces "
                    "cross each other: reduce the thickness or flip the side"
                  : "E : l'epaisseur (5) atteint le plus petit rayon de courbure des faces (3) ; les faces decalees "
                    "se recoupent : reduire l'epaisseur ou changer de sens");
  }
}

TEST(Pattern, LinearCopiesApartBecomeBodiesOfTheirOwn) {
  doc::Part part = plate();
  doc::PatternFeature r;
  // Three copies every 50 along X leave gaps of 10 between plates 40 wide, so they stay three
  // bodies with 3 · 12000 = 36000.
  r.first = doc::PatternDirection{doc::axis_ref::Base{doc::BaseAxis::X}, 3, 50};
  part.features.push_back(feature(3, doc::feature_kind::Pattern{r}));
  const PartEvaluation e = evaluate_ok(part);
  EXPECT_EQ(e.bodies.size(), 3u);
  EXPECT_NEAR(volume_of(e.model), 36000, 1e-6);
  EXPECT_EQ(count_named(e.model->topology, "F2/end#2.0"), 1u);
  // A grid of copies apart, each set beside the others.
  r.second = doc::PatternDirection{doc::axis_ref::Base{doc::BaseAxis::Y}, 2, 40};
  part.features.back() = feature(3, doc::feature_kind::Pattern{r});
  const PartEvaluation grid = evaluate_ok(part);
  EXPECT_EQ(grid.bodies.size(), 6u);
  EXPECT_NEAR(volume_of(grid.model), 72000, 1e-6);
  // Back to a single row, so that only the spacing differs from the first case.
  r.second.reset();
  // Spaced by the plate's own width, the copies touch and fuse.
  r.first.spacing = 40;
  part.features.back() = feature(3, doc::feature_kind::Pattern{r});
  const PartEvaluation fused = evaluate_ok(part);
  // Copies that merely touch share no volume, so the total stays 36000 although one body is left.
  EXPECT_EQ(fused.bodies.size(), 1u);
  EXPECT_NEAR(volume_of(fused.model), 36000, 1e-6);
}

TEST(FaceOffset, ABorePulledIntoTheMaterialWidens) {
  const PartEvaluation e = evaluate_ok(drilled_plate());
  std::size_t bore = 0;
  for (std::size_t i = 0; i < e.model->topology.faces.size(); ++i) {
    if (e.model->topology.faces[i].kind == 1) bore = i;
  }
  // A negative distance moves the wall into the material: the radius goes from 5 to 7, which
  // leaves 12000 − π · 49 · 10, about 10461.
  FaceOffset wider = offset_face(doc::FeatureId{7}, e.model, bore, -2);
  ASSERT_TRUE(std::holds_alternative<face_offset::Moved>(wider));
  const SharedBody& b = std::get<face_offset::Moved>(wider).body;
  EXPECT_NEAR(volume_of(b), 12000 - M_PI * 49 * 10, 1e-3);
  // The same number of names means the wall was moved without adding or losing a face.
  EXPECT_EQ(b->topology.names.size(), e.model->topology.names.size());
}

}  // namespace
}  // namespace vx::features
