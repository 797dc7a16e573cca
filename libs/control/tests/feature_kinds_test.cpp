// Kind names of features and of the catalogue's examples, and the field names an example fills.
#include "control/feature_kinds.hpp"

#include <gtest/gtest.h>

#include "doc-model/records/app_values.hpp"
#include "record/parser.hpp"

namespace vx::control {
namespace {

using record::Json;
using Names = std::vector<std::string>;

// The parse result is dereferenced without a check, so each text passed here must be valid JSON.
Json parsed(std::string_view text) { return *record::parse(text); }

TEST(FeatureKinds, Names) {
  EXPECT_EQ(feature_kind_name(doc::feature_kind::Sketch{}), "Sketch");
  EXPECT_EQ(feature_kind_name(doc::feature_kind::Extrude{}), "Extrude");
  EXPECT_EQ(feature_kind_name(doc::feature_kind::Sketch3d{}), "Sketch3d");
  EXPECT_EQ(feature_kind_name(doc::feature_kind::PressPull{}), "PressPull");
  // A kind nested in a group is named by both keys joined with a slash; the fields inside add
  // nothing to the name.
  EXPECT_EQ(
      example_kind_name(parsed(R"({"Construction":{"OffsetPlane":{"distance":-3,"plane":{"Base":"XY"}}}})")),
      "Construction/OffsetPlane");
  EXPECT_EQ(example_kind_name(parsed(R"({"Surface":"Unstitch"})")), "Surface/Unstitch");
  EXPECT_EQ(example_kind_name(doc::feature_kind_to_value_app(doc::feature_kind::Revolve{})), "Revolve");
  // Two kinds in one object, or an unknown name in either form, give an empty name. So does the
  // last text: Extrude is a known kind, but its sketch is a string here.
  for (const char* text : {"42", "[]", "{}", R"({"Extrude":{},"Revolve":{}})", R"({"Nope":{}})", R"("Nope")",
                           R"({"Extrude":{"sketch":"x"}})"})
    EXPECT_EQ(example_kind_name(parsed(text)), "") << text;
}

TEST(FeatureKinds, ExampleFieldNames) {
  struct Case {
    const char* example;
    // Compared as a vector, so order counts: sketch then depth in the example must come out as
    // depth, sketch.
    Names want;
  };
  // A sole field holding an object is stepped into, so K/V yields x and y, while Pattern stops at
  // count because 3 is no object.
  const Case cases[] = {
      {R"({"Extrude":{"sketch":1,"depth":10}})", {"depth", "sketch"}},
      {R"({"K":{"V":{"y":5,"x":0}}})", {"x", "y"}},
      {R"({"Pattern":{"count":3}})", {"count"}},
      {R"({"K":{"V":{}}})", {}},
      {R"("Sketch")", {}},
      {"{}", {}},
      {R"({"Sketch":null})", {}},
      {R"({"Sketch":{}})", {}},
      {"[1]", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(example_field_names(parsed(c.example)), c.want) << c.example;
}

}  // namespace
}  // namespace vx::control
