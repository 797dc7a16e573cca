#include "doc-model/document/resolve.hpp"

#include <gtest/gtest.h>

#include "doc-model/tests/doc_fixtures.hpp"
#include "expr/error.hpp"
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

// A binding to a parameter that failed gives that parameter's own reason, wherever the parameter stands.
TEST(ResolvePart, ABindingToAFailedParameterGivesItsReason) {
  i18n::LanguageScope en(true);
  Document d = document_with(three_feature_part());
  d.parameters = {{"a", "b + 1", Unit::Length}, {"b", "a * 2", Unit::Length}};
  d.parts[0].parameters = {{"z", "1 / 0", Unit::Length}};
  d.parts[0].bindings = {{feature_id(2), "depth", "a"}, {feature_id(2), "depth", "z + 1"}, {feature_id(2), "depth", "q"}};
  const auto r = resolve_part(d, 0);
  ASSERT_TRUE(r);
  const auto message = [&](std::string_view head) {
    for (const std::string& m : r->messages)
      if (m.starts_with(head)) return m;
    return std::string();
  };
  EXPECT_EQ(message("Extrusion1.depth = a: "), "Extrusion1.depth = a: " + expr::expression_error_text(r->values.errors.at("a")));
  EXPECT_NE(message("Extrusion1.depth = a: ").find("circular dependency"), std::string::npos) << message("Extrusion1.depth = a");
  EXPECT_EQ(message("Extrusion1.depth = z + 1: "), "Extrusion1.depth = z + 1: non-finite result");
  // A name no table holds is still unknown.
  EXPECT_EQ(message("Extrusion1.depth = q: "), "Extrusion1.depth = q: unknown parameter \"q\"");
  EXPECT_EQ(depth_of(r->part), 10);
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
