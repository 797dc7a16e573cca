#include <gtest/gtest.h>

#include "doc-model/records/brep_form.hpp"
#include "doc-model/records/part_records.hpp"

namespace vx::doc {
namespace {

TEST(Records, DefaultsOfThePayloadsThatAreNotZero) {
  const RibFeature rib;
  EXPECT_TRUE(rib.symmetric);
  EXPECT_EQ(rib.depth, 10.0);
  const HoleFeature hole;
  EXPECT_EQ(hole.tip_angle, 118.0);
  EXPECT_EQ(hole.head_angle, 90.0);
  EXPECT_EQ(hole.plane, PlaneRef{plane_ref::Datum{}});
  EXPECT_EQ(MoveBodyFeature{}.from, PointRef{point_ref::Datum{}});
  EXPECT_EQ(CoilFeature{}.position, SectionPosition::Center);
  EXPECT_EQ(FormFeature{}.smoothness, 3u);
  EXPECT_EQ((LoftEnd{}), (LoftEnd{false, 1.0}));
  EXPECT_EQ(surface_op::Stitch{}.tolerance, 0.01);
  EXPECT_EQ(ScaleFeature{}.factors, (Vec3{1, 1, 1}));
}

TEST(Records, LinkSourceCrossingNestsAndCopiesDeeply) {
  link_source::Crossing inner{LinkSource{link_source::BodySection{{1, 2}}}, {3, 4}};
  LinkSource outer = link_source::Crossing{LinkSource{inner}, {5, 6}};
  LinkSource copy = outer;
  EXPECT_EQ(copy, outer);
  std::get<link_source::Crossing>(copy).near = {0, 0};
  EXPECT_NE(copy, outer);
}

TEST(Records, FilletAndChamferDifferOnlyInTheVariant) {
  FinishFeature f;
  f.value = 2.0;
  EXPECT_NE(FeatureKind{feature_kind::Fillet{f}}, FeatureKind{feature_kind::Chamfer{f}});
  EXPECT_EQ(FeatureKind{feature_kind::Fillet{f}}.index(), 4u);
  EXPECT_EQ(FeatureKind{feature_kind::Emboss{}}.index(), 31u);
}

}  // namespace
}  // namespace vx::doc

#include "pennox/i18n/text.hpp"

namespace vx::doc {
namespace {

TEST(MateRefFromData, ElementThenFaceThenRefusedInTheModelLanguage) {
  const FaceRef f{"F1", {1, 2, 3}};
  const MateElement datum = mate_element::Datum{FeatureId{4}};
  const std::vector<ComponentId> path{{2}, {0}};
  EXPECT_EQ(mate_ref_from_data({path, datum, f}), (MateRef{path, datum}));
  EXPECT_EQ(mate_ref_from_data({path, std::nullopt, f}), (MateRef{path, mate_element::Face{f}}));
  {
    i18n::LanguageScope en(true);
    EXPECT_EQ(mate_ref_from_data({path, {}, {}}).error(), "missing mate element");
  }
  i18n::LanguageScope fr(false);
  EXPECT_EQ(mate_ref_from_data({{}, {}, {}}).error(), "element de contrainte manquant");
}

}  // namespace
}  // namespace vx::doc
