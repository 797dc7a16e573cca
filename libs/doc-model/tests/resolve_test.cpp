#include "doc-model/document/resolve.hpp"

#include <gtest/gtest.h>

#include "doc-model/tests/doc_fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::doc {
namespace {

using test::document_with;
using test::three_feature_part;

double depth_of(const Part& p) { return std::get<feature_kind::Extrude>(p.features[1].kind).value.depth; }

TEST(ResolvePart, WithoutBindingsIsAnExactCopy) {
  const Document d = document_with(three_feature_part());
  const auto r = resolve_part(d, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->part, d.parts[0]);
  EXPECT_TRUE(r->messages.empty());
  EXPECT_EQ(resolve_part(d, 1).error(), FeatureOrderError(edit_error::PartNotFound{}));
  EXPECT_FALSE(part_parameter_values(d, 5));
}

TEST(ResolvePart, BindingsSeeGlobalsAndPartParametersHideThem) {
  Document d = document_with(three_feature_part());
  d.parameters = {{"h", "10", Unit::Length}, {"w", "h * 2", Unit::Length}};
  d.parts[0].bindings = {{feature_id(2), "depth", "w + 1"}};
  auto r = resolve_part(d, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(depth_of(r->part), 21);
  EXPECT_EQ(depth_of(d.parts[0]), 10);  // the stored part is untouched

  d.parts[0].parameters = {{"w", "3", Unit::Length}};
  r = resolve_part(d, 0);
  EXPECT_EQ(depth_of(r->part), 4);
  EXPECT_EQ(r->values.values.at("h"), 10);
}

TEST(ResolvePart, FailedBindingsBecomeMessagesAndKeepTheStoredValue) {
  Document d = document_with(three_feature_part());
  d.parts[0].bindings = {{feature_id(2), "depth", "1 +"},
                         {feature_id(2), "depth", "1 / 0"},
                         {feature_id(2), "nope", "5"},
                         {feature_id(77), "depth", "bad +"},  // no such feature: ignored
                         {feature_id(0), "mesh.whatever", "1"}};
  {
    i18n::LanguageScope fr(false);
    const auto r = resolve_part(d, 0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->messages.size(), 4u);
    EXPECT_EQ(depth_of(r->part), 10);
    EXPECT_EQ(r->messages[0], "Etude.mesh.whatever : champ inconnu");  // sorts before Extrusion1
    EXPECT_EQ(r->messages[3], "Extrusion1.nope : champ inconnu");
    EXPECT_TRUE(r->messages[1].starts_with("Extrusion1.depth = 1 ")) << r->messages[1];
    EXPECT_TRUE(r->messages[2].starts_with("Extrusion1.depth = 1 ")) << r->messages[2];
  }
  i18n::LanguageScope en(true);
  const auto r = resolve_part(d, 0);
  ASSERT_EQ(r->messages.size(), 4u);
  EXPECT_EQ(r->messages[3], "Study.mesh.whatever: unknown field");  // sorts after Extrusion1
  EXPECT_EQ(r->messages[2], "Extrusion1.nope: unknown field");
}

TEST(ResolvePart, GlobalErrorsStayReported) {
  i18n::LanguageScope en(true);
  Document d = document_with(three_feature_part());
  d.parts.push_back(three_feature_part());
  d.parameters = {{"g", "1 +", Unit::Scalar}};
  d.parts[1].parameters = {{"g", "2", Unit::Scalar}};
  for (Index p : {Index{0}, Index{1}}) {
    const auto r = resolve_part(d, p);
    ASSERT_EQ(r->messages.size(), 1u) << p;
    EXPECT_TRUE(r->messages[0].starts_with("g: ")) << r->messages[0];
  }
  // The part's own valid value is still what its bindings see.
  d.parts[1].bindings = {{feature_id(2), "depth", "g"}};
  EXPECT_EQ(depth_of(resolve_part(d, 1)->part), 2);
}

}  // namespace
}  // namespace vx::doc
