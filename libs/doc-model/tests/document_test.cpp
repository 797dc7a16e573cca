#include "doc-model/document/document.hpp"

#include <gtest/gtest.h>

#include "doc-model/tests/doc_fixtures.hpp"

namespace vx::doc {
namespace {

TEST(NewDocument, HoldsOneDefaultPart) {
  const Document d = new_document();
  ASSERT_EQ(d.parts.size(), 1u);
  EXPECT_EQ(d.parts[0].name, "Part1");
  EXPECT_EQ(id_number(d.parts[0].next_id), 1u);
  EXPECT_EQ(d.active, 0u);
  EXPECT_TRUE(d.parameters.empty() && d.assemblies.empty() && d.drawings.empty());
  EXPECT_EQ(d.render.width, 1920u);
  EXPECT_EQ(d.render.height, 1080u);
  EXPECT_EQ(d.render.passes, 256u);
  EXPECT_EQ(unique_part_name(d), "Part2");
}

TEST(UniqueNames, FillGapsAndCompareBytes) {
  Document d = new_document();
  d.parts.emplace_back().name = "Part3";
  EXPECT_EQ(unique_part_name(d), "Part2");
  EXPECT_EQ(unique_assembly_name(d), "Assemblage1");

  Part p;
  p.features = {test::extrude_feature(1, "Extrusion1", 0), test::extrude_feature(2, "Extrusion2", 0),
                test::extrude_feature(3, "extrusion4", 0)};
  EXPECT_EQ(unique_feature_name(p, "Extrusion"), "Extrusion3");
  p.features[0].name = "extrusion1";
  EXPECT_EQ(unique_feature_name(p, "Extrusion"), "Extrusion1");
}

TEST(DefaultFeatureName, DependsOnKindAndPayload) {
  RibFeature web;
  web.web = true;
  PatternFeature path_pattern;
  path_pattern.circular = true;
  path_pattern.path = path_ref::Sketch{};
  PatternFeature circular;
  circular.circular = true;
  PrimitiveFeature torus;
  torus.shape = primitive::Torus{};
  construction::External ext_axis;
  ext_axis.value.geometry = external_geometry::Axis{};

  const std::vector<std::pair<FeatureKind, std::string>> cases = {
      {feature_kind::Sketch{}, "Esquisse"},
      {feature_kind::Rib{web}, "Ame"},
      {feature_kind::Rib{}, "Nervure"},
      {feature_kind::Pattern{path_pattern}, "ReseauTrajectoire"},
      {feature_kind::Pattern{circular}, "ReseauCirculaire"},
      {feature_kind::Pattern{}, "ReseauRectangulaire"},
      {feature_kind::Primitive{torus}, "Tore"},
      {feature_kind::Primitive{}, "Boite"},
      {feature_kind::Construction{construction::PathPlane{}}, "Plan"},
      {feature_kind::Construction{construction::CylinderAxis{}}, "Axe"},
      {feature_kind::Construction{construction::EdgeAxis{}}, "Axe"},
      {feature_kind::Construction{construction::VertexPoint{}}, "Point"},
      {feature_kind::Construction{construction::FacePoint{}}, "Point"},
      {feature_kind::Construction{construction::CoordinateSystem{}}, "Repere"},
      {feature_kind::Construction{ext_axis}, "Axe"},
      {feature_kind::Surface{surface_op::Unstitch{}}, "Decoudre"},
      {feature_kind::Surface{surface_op::UnstitchSurfaces{}}, "Decoudre"},
      {feature_kind::Surface{surface_op::Reverse{}}, "InverserNormale"},
      {feature_kind::Sketch3d{}, "Esquisse3D"},
      {feature_kind::Emboss{}, "Gaufrage"},
  };
  for (const auto& [kind, name] : cases) EXPECT_EQ(default_feature_name(kind), name) << name;
}

TEST(DefaultFeatureName, SharedBaseStaysUnique) {
  Part p;
  const FeatureKind a = feature_kind::Surface{surface_op::Unstitch{}};
  const FeatureKind b = feature_kind::Surface{surface_op::UnstitchSurfaces{}};
  p.features.push_back({feature_id(1), unique_feature_name(p, default_feature_name(a)), false, FeatureKind(a), {}});
  p.features.push_back({feature_id(2), unique_feature_name(p, default_feature_name(b)), false, FeatureKind(b), {}});
  EXPECT_EQ(p.features[0].name, "Decoudre1");
  EXPECT_EQ(p.features[1].name, "Decoudre2");
}

TEST(FeatureIds, PrintAndFind) {
  EXPECT_EQ(feature_id_text(feature_id(12)), "F12");
  EXPECT_EQ(feature_id_text(feature_id(0)), "F0");
  EXPECT_EQ(feature_id_text(feature_id(4294967295u)), "F4294967295");
  Part p = test::three_feature_part();
  p.features.push_back(test::sketch_feature(2, "Duplicate"));
  ASSERT_NE(find_feature(p, feature_id(2)), nullptr);
  EXPECT_EQ(find_feature(p, feature_id(2))->name, "Extrusion1");
  EXPECT_EQ(find_feature(p, feature_id(9)), nullptr);
  EXPECT_EQ(feature_position(p, feature_id(9)), p.features.size());
}

}  // namespace
}  // namespace vx::doc
