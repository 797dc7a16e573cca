// The keys, defaults and error texts of the part, assembly, sketch and feature records as a document
// file holds them. Each case gives the value read, written back compactly, or the error text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/tests/record_cases.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/records/sketch_descriptors.hpp"

namespace vx::doc {
namespace {

using testing::from_json;
using testing::reread;
using testing::text_of;

using Case = testing::ReadFnCase;
void run(const Case* first, const Case* last) { testing::run_cases(first, last); }

constexpr const char* kSketchKeys =
    R"("points":[],"lines":[],"circles":[],"arcs":[],"splines":[],"constraints":[],"driven":[],"origin":0)";

std::string sketch_with(std::string_view more) {
  return reread<sketch::Sketch>("{" + std::string(kSketchKeys) + std::string(more) + "}");
}

// The pairs of ids and the label offsets of a sketch are fixed arrays of two in the file: their errors
// say "an array of length 2", while they still write as plain arrays and print as pairs.
TEST(FileSketchRecords, PairsOfIdsAndOffsetsAreArraysOfTwo) {
  struct Pair {
    std::string got;
    const char* want;
  };
  const Pair cases[] = {
      {sketch_with(R"(,"axes":[0])"), "invalid length 1, expected an array of length 2"},
      {sketch_with(R"(,"axes":[0,1,2])"), "invalid length 3, expected fewer elements in array"},
      {sketch_with(R"(,"axes":null)"), "invalid type: null, expected an array of length 2"},
      {sketch_with(R"(,"axes":[1.5,2])"), "invalid type: floating point `1.5`, expected usize"},
      {sketch_with(R"(,"axes":[3,4])"),
       R"({"arcs":[],"axes":[3,4],"circles":[],"conics":[],"constraints":[],"driven":[],"ellipses":[],"labels":[],"lines":[],"origin":0,"points":[],"splines":[],"texts":[]})"},
      {reread<sketch::Spline>(R"({"points":[0,1],"handles":[null,4]})"),
       R"({"closed":false,"construction":false,"control":false,"degree":3,"handles":[null,4],"points":[0,1]})"},
      {reread<sketch::Spline>(R"({"points":[],"handles":null})"), "invalid type: null, expected an array of length 2"},
      {reread<sketch::Spline>(R"({"points":[],"handles":[null]})"), "invalid length 1, expected an array of length 2"},
      {reread<sketch::Spline>(R"({"points":[],"handles":[1,2,3]})"),
       "invalid length 3, expected fewer elements in array"},
      {reread<sketch::Spline>(R"({"points":[0,1,2],"inner":[[1,5]]})"),
       R"({"closed":false,"construction":false,"control":false,"degree":3,"handles":[null,null],"inner":[[1,5]],"points":[0,1,2]})"},
      {reread<sketch::Spline>(R"({"points":[],"inner":[[1]]})"), "invalid length 1, expected an array of length 2"},
      {reread<sketch::Spline>(R"({"points":[],"inner":[{"a":1}]})"),
       "invalid type: map, expected an array of length 2"},
      {reread<sketch::Ellipse>(R"({"center":0,"major":1,"minor":2,"ends":[2,3]})"),
       R"({"center":0,"construction":false,"ends":[2,3],"major":1,"minor":2.0})"},
      {reread<sketch::Ellipse>(R"({"center":0,"major":1,"minor":2,"ends":null})"),
       R"({"center":0,"construction":false,"ends":null,"major":1,"minor":2.0})"},
      {reread<sketch::Ellipse>(R"({"center":0,"major":1,"minor":2,"ends":5})"),
       "invalid type: integer `5`, expected an array of length 2"},
      {reread<sketch::Ellipse>(R"({"center":0,"major":1,"minor":2,"ends":[2]})"),
       "invalid length 1, expected an array of length 2"},
      {reread<sketch::DimLabel>(R"({"key":"d1","shift":[0,0]})"), R"({"key":"d1","shift":[0.0,0.0]})"},
      {reread<sketch::DimLabel>(R"({"key":"d1","shift":[1]})"), "invalid length 1, expected an array of length 2"},
      {reread<sketch::DimLabel>(R"({"key":"d1","shift":{"x":1}})"), "invalid type: map, expected an array of length 2"},
      {reread<sketch::DimLabel>(R"({"key":"d1","shift":[1,2,3]})"),
       "invalid length 3, expected fewer elements in array"},
      // A point's position keeps the 2D vector's own texts.
      {reread<sketch::Point>(R"({"pos":[1],"fixed":true})"), "invalid length 1, expected struct DVec2"},
  };
  for (const Pair& c : cases) EXPECT_EQ(c.got, c.want);

  // In the text form id pairs print as lists of two, offsets as vectors.
  auto spline = from_json<sketch::Spline>(R"({"points":[0,1],"handles":[null,4],"inner":[[1,5]]})");
  ASSERT_TRUE(spline);
  const std::string t = text_of(*spline);
  EXPECT_NE(t.find("handles: [None, Some(PointId(4))]"), std::string::npos) << t;
  EXPECT_NE(t.find("inner: [[PointId(1), PointId(5)]]"), std::string::npos) << t;
  auto label = from_json<sketch::DimLabel>(R"({"key":"d1","shift":[1,2]})");
  ASSERT_TRUE(label);
  EXPECT_EQ(text_of(*label), R"(DimLabel { key: "d1", shift: DVec2(1.0, 2.0) })");
}

TEST(FileSketchRecords, KeysAndDefaults) {
  const Case cases[] = {
      {reread<sketch::Sketch>, R"({"points":[],"axes":[0,1]})", "missing field `lines`"},
      {reread<sketch::Sketch>, R"({"points":[],"lines":[],"circles":[],"arcs":[],"splines":[],"constraints":[]})",
       "missing field `driven`"},
      {reread<sketch::Sketch>, R"({"origin":1.0})", "invalid type: floating point `1.0`, expected usize"},
      {reread<sketch::Sketch>, R"({"origin":-1})", "invalid value: integer `-1`, expected usize"},
      {reread<sketch::Line>, R"({"a":500,"b":1,"construction":true})",
       R"({"a":500,"b":1,"centerline":false,"construction":true})"},
      {reread<sketch::Point>, R"({"pos":[1,2],"fixed":false,"link":null})", R"({"fixed":false,"pos":[1.0,2.0]})"},
      {reread<sketch::Point>, R"({"pos":[1,2],"fixed":false,"link":{"source":0}})", "missing field `slot`"},
      {reread<sketch::Point>, R"({"pos":[1,2],"fixed":false,"link":7})",
       "invalid type: integer `7`, expected struct Link"},
      {reread<sketch::Point>, R"({"pos":[1,2],"fixed":false,"link":[0]})",
       "invalid length 1, expected struct Link with 2 elements"},
      {reread<sketch::Arc>, R"({"center":0,"radius":1,"start":0})", "missing field `end`"},
      {reread<sketch::Conic>, R"({"start":0,"end":1,"apex":2,"rho":7})",
       R"({"apex":2,"construction":false,"end":1,"rho":7.0,"start":0})"},
      {reread<sketch::Text>, R"({"anchor":3,"content":"A","height":2})",
       R"({"anchor":3,"angle":0.0,"bold":false,"content":"A","font":"","height":2.0,"italic":false,"line_spacing":1.6,"spacing":1.0})"},
      {reread<sketch::Text>, R"({"anchor":3,"content":"A","height":2,"font":null})",
       "invalid type: null, expected a string"},
      {reread<sketch::Text>, R"({"anchor":3,"content":"A","height":2,"path":{"curve":{"Arc":2}},"align":"Right"})",
       R"({"align":"Right","anchor":3,"angle":0.0,"bold":false,"content":"A","font":"","height":2.0,"italic":false,"line_spacing":1.6,"path":{"curve":{"Arc":2},"flip":false},"spacing":1.0})"},
      {reread<sketch::TextPath>, R"({"curve":"Arc"})", "invalid type: unit variant, expected newtype variant"},
  };
  run(std::begin(cases), std::end(cases));
}

TEST(FilePartRecords, KeysAndDefaults) {
  const Case cases[] = {
      {reread<Part>, R"({"name":"P","features":[],"next_id":1,"properties":null})",
       "invalid type: null, expected struct PartProperties"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":1,"parameters":null})",
       "invalid type: null, expected a sequence"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":4294967295,"color":[1,0.5,0]})",
       R"({"appearance":null,"appearances":[],"bindings":[],"body_colors":[],"body_name":null,"body_names":[],"color":[1.0,0.5,0.0],"features":[],"material":null,"name":"P","next_id":4294967295,"parameters":[],"plane_views":[],"surface_names":[]})"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":1,"surface_names":[["k"]]})",
       "invalid length 1, expected a tuple of size 2"},
      {reread<PartProperties>, R"({"designation":null})", "invalid type: null, expected a string"},
      {reread<Material>, R"({"name":"Steel","density":7850})", R"({"density":7850.0,"name":"Steel"})"},
      {reread<SavedMeasure>, R"({"name":"m","items":[]})", R"({"items":[],"name":"m"})"},
      {reread<SavedMeasure>, R"({"name":"m","values":[]})", "missing field `items`"},
      {reread<Feature>, R"({"id":1,"name":"F","kind":{"Mirror":{"plane":{"Datum":2}}}})", "missing field `suppressed`"},
      {reread<Feature>, R"({"id":1,"name":"F","suppressed":false,"body":null,"kind":{"Mirror":{"plane":{"Datum":2}}}})",
       R"({"body":null,"id":1,"kind":{"Mirror":{"plane":{"Datum":2}}},"name":"F","suppressed":false})"},
      {reread<PlaneView>, R"({"feature":1,"center":[0,0]})", "missing field `half`"},
      {reread<Binding>, R"({"feature":2,"expression":"a"})", "missing field `field`"},
      {reread<BodyColor>, R"({"target":{"Surface":"s"},"color":[1,0]})",
       "invalid length 2, expected an array of length 3"},
      {reread<Link>, R"({"item":"A"})", "missing field `path`"},
      {reread<Assembly>, R"({"name":"A","next_component":1,"next_mate":1})", "missing field `components`"},
      {reread<Component>,
       R"({"id":1,"name":"C","source":{"Part":0},"transform":{"translation":[0,0,0],"rotation":[0,0,0,1]}})",
       "missing field `grounded`"},
      {reread<Transform>, R"({"translation":[0,0,0],"rotation":[0,0,1]})",
       "invalid length 3, expected an array of length 4"},
      {reread<Mate>,
       R"({"id":1,"name":"M","kind":{"Distance":5},"a":{"path":[1],"element":{"Datum":2}},"b":{"path":[2],"face":{"name":"F","hint":[0,0,0]}},"suppressed":false,"limits":[0,10]})",
       R"({"a":{"element":{"Datum":2},"path":[1]},"b":{"element":{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}},"path":[2]},"id":1,"kind":{"Distance":5.0},"limits":[0.0,10.0],"name":"M","suppressed":false})"},
      {reread<Mate>, R"({"id":1,"name":"M","kind":"Coincident","a":{"path":[]},"b":{"path":[]}})",
       "missing mate element"},
      {reread<Mate>, R"({"id":1,"name":"M","kind":"Coincident","a":7})",
       "invalid type: integer `7`, expected struct MateRefData"},
  };
  i18n::LanguageScope english(true);
  run(std::begin(cases), std::end(cases));
}

TEST(FileFeatureRecords, KeysAndDefaults) {
  const Case cases[] = {
      {reread<MoveBodyFeature>, R"({"translation":[0,0,0],"axis":{"Base":"X"}})",
       R"({"angle":0.0,"axis":{"Base":"X"},"copy":false,"translation":[0.0,0.0,0.0]})"},
      {reread<MoveBodyFeature>, R"({"angle":1})", "missing field `translation`"},
      {reread<PatternDirection>, R"({"axis":{"Base":"X"},"count":-1,"spacing":1})",
       "invalid value: integer `-1`, expected usize"},
      {reread<PatternDirection>, R"({"axis":{"Base":"X"},"count":3.0,"spacing":1})",
       "invalid type: floating point `3.0`, expected usize"},
      {reread<PatternFeature>, R"({"first":{"axis":{"Base":"X"},"count":3,"spacing":1},"second":null,"path":null})",
       R"({"circular":false,"first":{"axis":{"Base":"X"},"count":3,"spacing":1.0},"orient":false,"path":null,"second":null})"},
      {reread<FormFeature>, R"({"cage":{"vertices":[],"faces":[]},"op":"Union","smoothness":2.0})",
       "invalid type: floating point `2.0`, expected u32"},
      {reread<Cage>, R"({"vertices":[],"faces":[],"creases":[[0,1,2]]})",
       "invalid length 3, expected fewer elements in array"},
      {reread<SolidFeature>, R"({"brep":{"hash":1},"op":"Union"})", "missing field `data`"},
      {reread<SolidFeature>, R"({"brep":{"hash":1,"blob":"nope","text":""},"op":"Union"})",
       "stored shape nope missing from the document"},
      {reread<SolidFeature>, R"({"brep":{"data":"QQ=="},"op":"Union"})", "missing field `hash`"},
      {reread<SolidFeature>, R"({"brep":"x","op":"Union"})", R"(invalid type: string "x", expected struct BrepForm)"},
      {reread<HoleFeature>, R"({"sketch":1,"diameter":5,"depth":10,"plane":null})",
       "invalid type: null, expected string or map"},
      {reread<HoleFeature>, R"({"sketch":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {reread<HoleFeature>, R"({"sketch":1,"diameter":5,"depth":10,"standard":null})",
       R"({"depth":10.0,"diameter":5.0,"flip":false,"head_angle":90.0,"head_depth":0.0,"head_diameter":0.0,"kind":"Simple","plane":{"Datum":0},"points":[],"sketch":1,"through":false,"tip_angle":118.0})"},
      {reread<CoilFeature>, R"({"axis":{"Base":"Z"},"diameter":10,"pitch":2,"turns":3,"size":1,"op":"Union"})",
       R"({"axis":{"Base":"Z"},"clockwise":false,"diameter":10.0,"offset":0.0,"op":"Union","pitch":2.0,"position":"Center","section":"Circle","size":1.0,"taper":0.0,"turns":3.0})"},
      {reread<RibFeature>, R"({"sketch":3,"thickness":2.5,"symmetric":null})",
       "invalid type: null, expected a boolean"},
      {reread<LoftFeature>, R"({"sections":[],"op":"Union","start":{}})", "missing field `tangent`"},
      {reread<LoftFeature>, R"({"sections":[7,[],{"sketch":7,"curves":[]}],"op":"Union"})",
       R"({"centerline":null,"closed":false,"end":{"tangent":false,"weight":1.0},"op":"Union","rails":[],"ruled":false,"sections":[7,[],{"curves":[],"sketch":7}],"start":{"tangent":false,"weight":1.0}})"},
      {reread<LoftFeature>, R"({"sections":["7"],"op":"Union"})",
       "data did not match any variant of untagged enum LoftSection"},
      {reread<EmbossFeature>, R"({"sketch":1,"profiles":[[1,2,3]],"face":{"name":"F","hint":[0,0,0]},"depth":1})",
       "invalid length 3, expected fewer elements in array"},
      {reread<Sketch3dFeature>, R"({"points":[],"curves":[]})", R"({"curves":[],"points":[],"relations":[]})"},
      {reread<Curve3d>, R"({"kind":"Line","points":[-1]})", "invalid value: integer `-1`, expected usize"},
      {reread<Curve3d>, R"({"kind":"Helix","points":[0],"helix":{"axis":[0,0,1],"pitch":1,"turns":2,"along":null}})",
       R"({"construction":false,"helix":{"axis":[0.0,0.0,1.0],"clockwise":false,"pitch":1.0,"taper":0.0,"turns":2.0},"kind":"Helix","points":[0]})"},
      {reread<Relation3d>, R"({"constraint":{"Length":{"line":0,"value":5}},"shift":[1,2]})",
       "invalid length 2, expected an array of length 3"},
      {reread<Point3d>, R"({"position":[1,2,3],"anchor":null})", R"({"anchor":null,"position":[1.0,2.0,3.0]})"},
      {reread<CombineFeature>, R"({"target":{"feature":1},"tools":[],"op":"NewBody"})",
       R"({"keep_tools":false,"op":"NewBody","target":{"feature":1,"index":0},"tools":[]})"},
      {reread<FinishFeature>, R"({"edges":[],"value":1,"style":null})", "invalid type: null, expected string or map"},
      {reread<RevolveFeature>, R"({"sketch":1,"axis":"SketchX","op":"Union"})", "missing field `angle`"},
      {reread<BodyId>, R"({"index":1})", "missing field `feature`"},
      {reread<BodyId>, R"({"feature":3.0})", "invalid type: floating point `3.0`, expected u32"},
      {reread<ExternalEdge>, R"({"assembly":"A","host":[],"points":[],"source":{"path":[1]}})", "missing mate element"},
      {reread<MirrorFeature>, R"({"plane":{"Datum":1},"extra":{"a":[[1],[2]]}})", R"({"plane":{"Datum":1}})"},
  };
  i18n::LanguageScope english(true);
  run(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace vx::doc
