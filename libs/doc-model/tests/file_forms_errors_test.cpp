// The document file's forms of references, feature options, sketch links, constructions, drawing,
// solid, study, appearance and render records and the freeform cage: JSON text in, the value read
// written back compactly (or the reading error), and values written from the model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/tests/record_cases.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "record/record.hpp"
#include "sketch/records/sketch_descriptors.hpp"

namespace vx::doc {
namespace {

using testing::as;
using testing::json_of;
using testing::reread;

// Feeds tables of JSON inputs to the readers of the document's record types and checks the text
// that results. In a table case, as names the type, the second string is the input, and the third
// is either the value written back or the exact reading error. Values JSON cannot spell, or whose
// exact fields matter, are built in C++ and passed through json_of instead. The tests share no
// state except the constants below. Expected objects list their keys in alphabetical order
// whatever the input order, so a new expectation must be sorted too.
void run(const std::vector<testing::ReadCase>& cases) { testing::run_cases(cases); }

// JSON has no literal for NaN or infinity, so a reading case cannot supply either. Tests that need
// one assign it to a model field and expect the writer to put null in its place.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sets out how a tagged enum may be spelled. A variant without content is its bare name or an
// object holding that name with null, and both are written back as the bare name. A variant with
// content is an object with exactly one key, so an empty object and one with two keys fail with
// the same message. Variant names are case-sensitive: "origin" is unknown although "Origin" is
// valid.
TEST(FileReferences, EnumFormsAndErrors) {
  // The error tells which kind of content is absent: a bare "Datum" wants a newtype variant, since
  // its content is a single value, while a bare "OnEdge" wants a struct variant with named fields.
  // Fixed arrays report the two length errors differently: for an edge's pair of faces, one name
  // gives "expected an array of length 2" and three give "expected fewer elements in array".
  // Unknown keys such as "comment" are skipped and lost on writing, and an absent "circle" is
  // written as null.
  run({
      {as<PlaneRef>(), R"({"Datum":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {as<PlaneRef>(), R"({"Base":"xy"})", "unknown variant `xy`, expected one of `XY`, `XZ`, `YZ`"},
      {as<SketchPlane>(), R"({"Base":{"plane":"XY","offset":0}})", R"({"Base":{"offset":0.0,"plane":"XY"}})"},
      {as<SketchPlane>(), R"("Base")", "invalid type: unit variant, expected struct variant"},
      {as<SketchPlane>(), R"({"Base":{"plane":"XY"}})", "missing field `offset`"},
      {as<PointRef>(), R"("Origin")", R"("Origin")"},
      {as<PointRef>(), R"({"Origin":null})", R"("Origin")"},
      {as<PointRef>(), R"({"Origin":0})", "invalid type: integer `0`, expected unit"},
      {as<PointRef>(), R"({})", "invalid value: map, expected map with a single key"},
      {as<PointRef>(), R"({"Origin":null,"Start":null})", "invalid value: map, expected map with a single key"},
      {as<PointRef>(), R"("Datum")", "invalid type: unit variant, expected newtype variant"},
      {as<PointRef>(), R"("OnEdge")", "invalid type: unit variant, expected struct variant"},
      {as<PointRef>(), R"({"OnEdge":[1,2]})", "invalid type: sequence, expected struct variant"},
      {as<PointRef>(), R"("origin")",
       "unknown variant `origin`, expected one of `Origin`, `Start`, `End`, `Center`, `FaceCenter`, `Datum`, "
       "`SketchPoint`, `OnEdge`"},
      {as<PointRef>(), "true", "invalid type: boolean `true`, expected string or map"},
      {as<PointRef>(), "5", "invalid type: integer `5`, expected string or map"},
      {as<PointRef>(), "-5", "invalid type: integer `-5`, expected string or map"},
      {as<PointRef>(), "1.5", "invalid type: floating point `1.5`, expected string or map"},
      {as<PointRef>(), "null", "invalid type: null, expected string or map"},
      {as<PointRef>(), "[]", "invalid type: sequence, expected string or map"},
      {as<PointRef>(), R"({"SketchPoint":{"sketch":2}})", "missing field `point`"},
      {as<PointRef>(), R"({"OnEdge":{"edge":{"faces":["a","b"],"hint":[0,0,0]},"ratio":0.25,"comment":1}})",
       R"({"OnEdge":{"edge":{"faces":["a","b"],"hint":[0.0,0.0,0.0]},"ratio":0.25}})"},
      {as<AxisRef>(), R"({"SketchLine":{"sketch":1}})", "missing field `curve`"},
      {as<AxisRef>(), R"({"Base":"Y"})", R"({"Base":"Y"})"},
      {as<ExternalGeometry>(), R"("Plane")", "invalid type: unit variant, expected struct variant"},
      {as<ExternalGeometry>(), R"("Point")", "invalid type: unit variant, expected newtype variant"},
      {as<ExternalGeometry>(), R"({"Point":{}})", "invalid type: map, expected an array of length 3"},
      {as<ExternalGeometry>(), R"({"Point":[1,2]})", "invalid length 2, expected an array of length 3"},
      {as<ExternalGeometry>(), R"({"Axis":{"origin":[0,0,0]}})", "missing field `direction`"},
      {as<ExternalGeometry>(), R"({"Plane":{"origin":[0,0,0],"x":[1,0,0]}})", "missing field `y`"},
      {as<EdgeRef>(), R"({"faces":["a","b","c"],"hint":[0,0,0]})",
       "invalid length 3, expected fewer elements in array"},
      {as<EdgeRef>(), R"({"faces":["a"],"hint":[0,0,0]})", "invalid length 1, expected an array of length 2"},
      {as<ExternalEdge>(),
       R"({"assembly":"A","host":[],"source":{"path":[1],"element":{"Datum":2}},"label":"L","points":[]})",
       R"({"assembly":"A","circle":null,"host":[],"label":"L","points":[],"source":{"element":{"Datum":2},"path":[1]}})"},
  });
}

// These enums carry no variant name, so the reader picks a variant by which shape fits. Whatever
// goes wrong inside the candidates, the caller gets one general message naming the enum, so a
// short hint or a negative sketch number cannot be told apart from the error text.
TEST(FileReferences, UntaggedPathsAndSections) {
  // Order decides when an object fits both shapes. With valid "faces" and "hint" beside "sketch"
  // and "curves", the edge form wins and the sketch keys are dropped. Cut the hint to [1,2] and
  // the edge form fails, so the same object reads as the sketch form. Trying the sketch form first
  // would change what the first of these inputs means. The edge form also accepts a positional
  // array, but the sketch form does not: [3,[]] matches nothing.
  run({
      {as<PathRef>(), R"({"faces":["a","b"],"hint":[1,2,3]})", R"({"faces":["a","b"],"hint":[1.0,2.0,3.0]})"},
      {as<PathRef>(), R"([["a","b"],[1,2,3]])", R"({"faces":["a","b"],"hint":[1.0,2.0,3.0]})"},
      {as<PathRef>(), R"({"sketch":3,"curves":[]})", R"({"curves":[],"sketch":3})"},
      {as<PathRef>(), "[3,[]]", "data did not match any variant of untagged enum PathRef"},
      {as<PathRef>(), R"({"faces":["a","b"],"hint":[1,2,3],"sketch":3,"curves":["c"]})",
       R"({"faces":["a","b"],"hint":[1.0,2.0,3.0]})"},
      {as<PathRef>(), R"({"faces":["a","b"],"hint":[1,2],"sketch":3,"curves":["c"]})",
       R"({"curves":["c"],"sketch":3})"},
      {as<PathRef>(), R"({"sketch":-1,"curves":[]})", "data did not match any variant of untagged enum PathRef"},
      {as<PathRef>(), R"({"sketch":4294967296,"curves":[]})",
       "data did not match any variant of untagged enum PathRef"},
      {as<PathRef>(), R"({"sketch":3.0,"curves":[]})", "data did not match any variant of untagged enum PathRef"},
      {as<PathRef>(), R"({"faces":["a","b","c"],"hint":[1,2,3]})",
       "data did not match any variant of untagged enum PathRef"},
      {as<PathRef>(), "null", "data did not match any variant of untagged enum PathRef"},
      {as<PathRef>(), "true", "data did not match any variant of untagged enum PathRef"},
      {as<PathRef>(), R"("x")", "data did not match any variant of untagged enum PathRef"},
      {as<LoftSection>(), "7", "7"},
      {as<LoftSection>(), "[]", "[]"},
      {as<LoftSection>(), R"([{"faces":["a","b"],"hint":[0,0,0]}])", R"([{"faces":["a","b"],"hint":[0.0,0.0,0.0]}])"},
      {as<LoftSection>(), R"({"sketch":2,"curves":[]})", R"({"curves":[],"sketch":2})"},
      {as<LoftSection>(), R"("x")", "data did not match any variant of untagged enum LoftSection"},
  });
}

// Pins which feature fields may be left out and what they then become. The writer puts the
// defaults out in full, so an extrusion given only its sketch, depth, extent, op and profiles
// comes back with "limit" as "Distance" and 0.0 for depth2, start, end_offset and taper. Changing
// a default would change how shorter input is read.
TEST(FileFeatureOptions, EnumsAndRecords) {
  // Enums nest, and an error comes from the level that failed: {"To":"XY"} is refused with the
  // names Base, Face and Datum, because "To" was accepted and its content was then read as a plane
  // reference. The full spelling is {"To":{"Base":"XY"}}. A missing op, edges or value is an
  // error, not a default.
  run({
      {as<Extent>(), R"("Symmetric")", R"("Symmetric")"},
      {as<Extent>(), R"("symmetric")",
       "unknown variant `symmetric`, expected one of `OneSide`, `Reversed`, `Symmetric`, `TwoSides`"},
      {as<ExtrudeLimit>(), R"({"To":"XY"})", "unknown variant `XY`, expected one of `Base`, `Face`, `Datum`"},
      {as<ExtrudeLimit>(), R"({"To":{"Base":"XY"}})", R"({"To":{"Base":"XY"}})"},
      {as<ExtrudeLimit>(), R"("To")", "invalid type: unit variant, expected newtype variant"},
      {as<ExtrudeLimit>(), R"({"All":null})", R"("All")"},
      {as<RevolveAxis>(), R"("Datum")", "invalid type: unit variant, expected newtype variant"},
      {as<RevolveAxis>(), R"({"Datum":3})", R"({"Datum":3})"},
      {as<BlendStyle>(), R"("DistanceAngle")", R"("DistanceAngle")"},
      {as<ExtrudeFeature>(), R"({"sketch":1,"depth":10,"extent":"OneSide","op":"Union","profiles":[[1,2],[3,4]]})",
       R"({"depth":10.0,"depth2":0.0,"end_offset":0.0,"extent":"OneSide","limit":"Distance","op":"Union","profiles":[[1.0,2.0],[3.0,4.0]],"sketch":1,"start":0.0,"taper":0.0})"},
      {as<ExtrudeFeature>(), R"({"sketch":1,"depth":10,"extent":"OneSide"})", "missing field `op`"},
      {as<RevolveFeature>(), R"({"sketch":1,"axis":"SketchX","angle":360})", "missing field `op`"},
      {as<RevolveFeature>(), R"({"sketch":1,"axis":"SketchX","op":"Union"})", "missing field `angle`"},
      {as<RevolveFeature>(), R"({"sketch":1,"axis":"SketchY","angle":90,"op":"Union"})",
       R"({"angle":90.0,"axis":"SketchY","op":"Union","sketch":1})"},
      {as<FinishFeature>(), R"({"edges":[],"value":1})",
       R"({"edges":[],"flip":false,"style":"Equal","value":1.0,"value2":0.0})"},
      {as<FinishFeature>(), R"({"value":1})", "missing field `edges`"},
      {as<FinishFeature>(), R"({"edges":[]})", "missing field `value`"},
      {as<CombineFeature>(),
       R"({"target":{"feature":1,"index":0},"tools":[{"feature":2,"index":1}],"op":"Difference","keep_tools":true})",
       R"({"keep_tools":true,"op":"Difference","target":{"feature":1,"index":0},"tools":[{"feature":2,"index":1}]})"},
      {as<PrimitiveFeature>(), R"({"shape":{"Sphere":{"radius":2}},"translation":[0,0,0],"op":"NewBody"})",
       R"({"op":"NewBody","shape":{"Sphere":{"radius":2.0}},"translation":[0.0,0.0,0.0]})"},
      {as<ImportFeature>(),
       R"({"path":"a.step","format":"Step","item":null,"options":{"heal":true,"tolerance":0.1},"op":"NewBody"})",
       R"({"format":"Step","item":null,"op":"NewBody","options":{"heal":true,"tolerance":0.1},"path":"a.step"})"},
      {as<EdgeSet>(), R"({"edges":[],"value":2})", R"({"edges":[],"value":2.0})"},
  });
}

// Covers where a sketch link takes its geometry from and the shape it yields. A source can contain
// another source, so the reader and writer must recurse.
TEST(FileSketchLinks, SourcesShapesAndFeature) {
  const char* edge = R"({"faces":["a","b"],"hint":[0,0,0]})";
  // Two Crossing levels surround an Edge, so the inner source has to pass through the same reader
  // as the outer one. The five closing braces match the five objects opened before the edge text:
  // two for each Crossing with its wrapper, and one for the object around Edge.
  const std::string nested =
      std::string(R"({"Crossing":{"near":[0,0],"source":{"Crossing":{"near":[1,1],"source":{"Edge":)") + edge + "}}}}}";
  // In the BodySection case "face" is not one of the variant's fields, so its empty object is
  // skipped without being read and is gone from the output. FaceSection does read "face" and keeps
  // it. The "near" of a PlaneCut is a pair of points, unlike the single point of the section
  // sources, so a list holding one point fails with length 1.
  run({
      {as<LinkSource>(), nested,
       R"({"Crossing":{"near":[0.0,0.0],"source":{"Crossing":{"near":[1.0,1.0],"source":{"Edge":{"faces":["a","b"],"hint":[0.0,0.0,0.0]}}}}}})"},
      {as<LinkSource>(), R"({"BodySection":{"near":[1,2],"face":{}}})", R"({"BodySection":{"near":[1.0,2.0]}})"},
      {as<LinkSource>(), R"("Edge")", "invalid type: unit variant, expected newtype variant"},
      {as<LinkSource>(), R"("Curve")", "invalid type: unit variant, expected struct variant"},
      {as<LinkSource>(), R"({"Curve":{"sketch":1}})", "missing field `curve`"},
      {as<LinkSource>(), R"({"Axis":{"span":[0,1]}})", "missing field `axis`"},
      {as<LinkSource>(), R"({"PlaneCut":{"plane":{"Datum":1},"near":[[0,0]]}})",
       "invalid length 1, expected an array of length 2"},
      {as<LinkSource>(), R"({"PlaneCut":{"plane":{"Datum":1},"near":[[0,0],[1,1]]}})",
       R"({"PlaneCut":{"near":[[0.0,0.0],[1.0,1.0]],"plane":{"Datum":1}}})"},
      {as<LinkShape>(), R"("Polyline")",
       "unknown variant `Polyline`, expected one of `Point`, `Segment`, `Arc`, `Circle`, `Spline`"},
      {as<LinkShape>(), R"({"Arc":null})", R"("Arc")"},
      {as<SketchLink>(),
       R"({"shape":"Segment","source":{"FaceSection":{"face":{"name":"F","hint":[0,0,0]},"near":[1.5,2]}}})",
       R"({"shape":"Segment","source":{"FaceSection":{"face":{"hint":[0.0,0.0,0.0],"name":"F"},"near":[1.5,2.0]}}})"},
  });
}

// Checks that a coordinate system needs only its origin: the axes x, y and z come back as null and
// flip as three false values. Rotation and offset follow another rule, being left out of the
// output when they are zero.
TEST(FileConstructions, VariantsDefaultsAndOmissions) {
  // The omission test is for exact zero, without a tolerance. A rotation of [0,0,1e-300] is
  // therefore still written, while the offset [0,0,0] in the same input disappears. The long
  // unknown-variant message pins the full list of variant names and their order, so adding,
  // renaming or moving a construction means updating it here.
  run({
      {as<Construction>(), R"({"CoordinateSystem":{"origin":"Origin"}})",
       R"({"CoordinateSystem":{"flip":[false,false,false],"origin":"Origin","x":null,"y":null,"z":null}})"},
      {as<Construction>(), R"({"CoordinateSystem":{"origin":"Origin","rotation":[0,0,1e-300],"offset":[0,0,0]}})",
       R"({"CoordinateSystem":{"flip":[false,false,false],"origin":"Origin","rotation":[0.0,0.0,1e-300],"x":null,"y":null,"z":null}})"},
      {as<Construction>(), R"({"CoordinateSystem":{"x":null}})", "missing field `origin`"},
      {as<Construction>(), R"({"MidPlane":{"a":{"Base":"XY"}}})", "missing field `b`"},
      {as<Construction>(), R"({"OffsetPlane":{"plane":{"Base":"XY"}}})", "missing field `distance`"},
      {as<Construction>(), R"({"FacePoint":{"face":{"name":"F","hint":[0,0,0]}}})", "missing field `at`"},
      {as<Construction>(), R"({"CoordinatesPoint":{"x":0,"y":10,"z":5}})",
       R"({"CoordinatesPoint":{"x":0.0,"y":10.0,"z":5.0}})"},
      {as<Construction>(), R"({"EdgeAxis":{"edge":{"Datum":7}}})", R"({"EdgeAxis":{"edge":{"Datum":7}}})"},
      {as<Construction>(), R"("External")", "invalid type: unit variant, expected newtype variant"},
      {as<Construction>(), R"("OffsetPlane")", "invalid type: unit variant, expected struct variant"},
      {as<Construction>(), R"("PlaneXY")",
       "unknown variant `PlaneXY`, expected one of `OffsetPlane`, `AnglePlane`, `TangentPlane`, `MidPlane`, "
       "`TwoEdgesPlane`, `ThreePointsPlane`, `TangentAtPointPlane`, `PathPlane`, `CylinderAxis`, "
       "`PerpendicularAxis`, `TwoPlanesAxis`, `TwoPointsAxis`, `EdgeAxis`, `VertexPoint`, `TwoEdgesPoint`, "
       "`ThreePlanesPoint`, `CenterPoint`, `EdgePlanePoint`, `PathPoint`, `CoordinatesPoint`, `PlanePoint`, "
       "`FacePoint`, `CoordinateSystem`, `External`"},
  });
  // Starts from a default coordinate system, whose origin is written as "Origin", and changes only
  // the offset. NaN is not equal to zero, so the offset must not be treated as omitted: [0, NaN,
  // 0] is written as [0.0,null,0.0]. A rule that dropped the key for such a value would hide that
  // an offset had been set.
  Construction nan_offset = construction::CoordinateSystem{};
  std::get<construction::CoordinateSystem>(nan_offset).offset = {0.0, kNaN, 0.0};
  EXPECT_EQ(
      json_of(nan_offset),
      R"({"CoordinateSystem":{"flip":[false,false,false],"offset":[0.0,null,0.0],"origin":"Origin","x":null,"y":null,"z":null}})");
}

// Records can be read from an object or from an array that lists the fields by position, so [1,2]
// as a BodyId gives feature 1 and index 2. Output uses the object form in both cases. The
// positions make field order part of the accepted format: swapping two fields of the same type
// would silently change what an array means.
TEST(FileRecordEntries, WrongKindsAndArrayForms) {
  // Other kinds of value are refused with the record's name and no namespace, which is why the
  // Link types of the document and of the sketch give identical text. An array that is too short
  // names the record and the count it needs, as with the empty MirrorFeature, while one that is
  // too long only says that fewer elements were expected.
  run({
      {as<Feature>(), R"("abc")", R"(invalid type: string "abc", expected struct Feature)"},
      {as<BodyId>(), "5", "invalid type: integer `5`, expected struct BodyId"},
      {as<BodyId>(), "-5", "invalid type: integer `-5`, expected struct BodyId"},
      {as<BodyId>(), "2.5", "invalid type: floating point `2.5`, expected struct BodyId"},
      {as<BodyId>(), "5.0", "invalid type: floating point `5.0`, expected struct BodyId"},
      {as<BodyId>(), "[1,2,3]", "invalid length 3, expected fewer elements in array"},
      {as<BodyId>(), "[1,2]", R"({"feature":1,"index":2})"},
      {as<Link>(), "5", "invalid type: integer `5`, expected struct Link"},
      {as<sketch::Link>(), "5", "invalid type: integer `5`, expected struct Link"},
      {as<MirrorFeature>(), "[]", "invalid length 0, expected struct MirrorFeature with 1 element"},
      {as<Part>(), "null", "invalid type: null, expected struct Part"},
      {as<FaceRef>(), R"(["F",[1,2,3]])", R"({"hint":[1.0,2.0,3.0],"name":"F"})"},
      {as<FaceRef>(), R"({"name":"F","hint":[1,2,3],"comment":"x"})", R"({"hint":[1.0,2.0,3.0],"name":"F"})"},
  });
}

// Fixes how the offending value is quoted in an error, using BodyId merely as a type that refuses
// all these inputs.
TEST(FileRecordEntries, DescriptionsOfTheValueFound) {
  // Floating-point values switch notation with their size: 1000000000000000.0 is shown in plain
  // digits but 1e16 with an exponent, and 0.00001 plainly but 2.5e-7 with an exponent. The sign of
  // -0.0 survives. Strings are decoded while parsing and escaped again for the message, so quotes,
  // backslashes, tabs and line ends appear as they did in the input.
  run({
      {as<BodyId>(), "1e16", "invalid type: floating point `1e16`, expected struct BodyId"},
      {as<BodyId>(), "1.5e20", "invalid type: floating point `1.5e20`, expected struct BodyId"},
      {as<BodyId>(), "0.00001", "invalid type: floating point `0.00001`, expected struct BodyId"},
      {as<BodyId>(), "2.5e-7", "invalid type: floating point `2.5e-7`, expected struct BodyId"},
      {as<BodyId>(), "1000000000000000.0", "invalid type: floating point `1000000000000000.0`, expected struct BodyId"},
      {as<BodyId>(), "-0.0", "invalid type: floating point `-0.0`, expected struct BodyId"},
      {as<BodyId>(), R"("a\"b\\\t\r\n")", R"(invalid type: string "a\"b\\\t\r\n", expected struct BodyId)"},
  });
}

// Covers constraints, whose content is mostly a positional tuple, and sketch records that write
// some keys only when they hold something.
TEST(FileSketchRecords, ConstraintsAndConditionalKeys) {
  using sketch::Constraint;
  // Tuple elements are checked by position, each against its own type: in TangentRounds the first
  // two are tagged curves and the third a boolean, so a 1 in third place is refused and not taken
  // as true. For text, "align" and "path" are absent from the output when the input lacks them,
  // whereas defaults such as a line spacing of 1.6 are written. A point's null link is dropped in
  // the same way, but its "fixed" flag must be given.
  run({
      {as<Constraint>(), R"({"Horizontal":4})", R"({"Horizontal":4})"},
      {as<Constraint>(), R"("Horizontal")", "invalid type: unit variant, expected newtype variant"},
      {as<Constraint>(), R"({"Coincident":[]})", "invalid type: null, expected tuple variant Constraint::Coincident"},
      {as<Constraint>(), R"({"Coincident":[1,2],"Horizontal":3})",
       "invalid value: map, expected map with a single key"},
      {as<Constraint>(), "7", "invalid type: integer `7`, expected string or map"},
      {as<Constraint>(), R"({"Coincident":[1.5,2]})", "invalid type: floating point `1.5`, expected usize"},
      {as<Constraint>(), R"({"TangentRounds":[{"Circle":0},{"Arc":2},1]})",
       "invalid type: integer `1`, expected a boolean"},
      {as<Constraint>(), R"({"TangentRounds":["Circle",{"Arc":2},true]})",
       "invalid type: unit variant, expected newtype variant"},
      {as<Constraint>(), R"({"TangentRounds":[{"Square":0},{"Arc":2},true]})",
       "unknown variant `Square`, expected `Circle` or `Arc`"},
      {as<Constraint>(), R"({"SplineJoin":[1,"End",{"Conic":0},false]})",
       R"({"SplineJoin":[1,"End",{"Conic":0},false]})"},
      {as<Constraint>(), R"({"Translated":[1,2,3]})",
       "invalid length 3, expected tuple variant Constraint::Translated with 4 elements"},
      {as<sketch::TextAlign>(), R"({"Right":null})", R"("Right")"},
      {as<sketch::TextAlign>(), R"({"Right":0})", "invalid type: integer `0`, expected unit"},
      {as<sketch::Text>(), R"({"anchor":0,"content":"A","height":2})",
       R"({"anchor":0,"angle":0.0,"bold":false,"content":"A","font":"","height":2.0,"italic":false,"line_spacing":1.6,"spacing":1.0})"},
      {as<sketch::Text>(), R"({"anchor":0,"content":"A","height":2,"align":"Center","path":{"curve":{"Arc":3}}})",
       R"({"align":"Center","anchor":0,"angle":0.0,"bold":false,"content":"A","font":"","height":2.0,"italic":false,"line_spacing":1.6,"path":{"curve":{"Arc":3},"flip":false},"spacing":1.0})"},
      {as<sketch::Text>(), R"({"anchor":0,"height":2})", "missing field `content`"},
      {as<sketch::Point>(), R"({"pos":[1,2],"fixed":true,"link":{"source":3,"slot":1}})",
       R"({"fixed":true,"link":{"slot":1,"source":3},"pos":[1.0,2.0]})"},
      {as<sketch::Point>(), R"({"pos":[1,2],"fixed":true,"link":null})", R"({"fixed":true,"pos":[1.0,2.0]})"},
      {as<sketch::Point>(), R"({"pos":[1,2]})", "missing field `fixed`"},
  });
}

// Probes each integer width at its limits and separates two failures: a whole number outside the
// range is an "invalid value", while a fraction, a string or a number written as 5.0 is an
// "invalid type".
TEST(FileNumbers, WidthsRangesAndKinds) {
  // The text stops right after the "precision" key, so that the value under test can be appended
  // as the last field.
  const char* dim = R"({"id":1,"view":1,"kind":"Horizontal","refs":[],"at":[0,0],"text":"","precision":)";
  // Appends the value as raw JSON and closes the object. The quotes are therefore up to the
  // caller: 300 becomes a number, while "7" with its quotes becomes a string.
  auto with = [](const char* head, const char* value) { return std::string(head) + value + "}"; };
  const std::string p300 = with(dim, "300"), pm1 = with(dim, "-1"), p255 = with(dim, "255"), p5f = with(dim, "5.0"),
                    ptext = with(dim, R"("7")");
  // Limits are tested from both sides where it matters. For u8, 255 passes and 300 fails; for i8,
  // -128 passes while -129 and 128 fail; for i64, -9223372036854775808 passes but the same digits
  // without the minus sign are one too many. The usize case at 18446744073709551615 relies on a
  // 64-bit size. Floating-point fields do accept whole numbers, so a pressure of 1 is written as
  // 1.0. A texture size of 1e40 lies beyond the f32 range of about 3.4e38, and instead of failing
  // it is written as null.
  run({
      {as<Dimension>(), p300, "invalid value: integer `300`, expected u8"},
      {as<Dimension>(), pm1, "invalid value: integer `-1`, expected u8"},
      {as<Dimension>(), p5f, "invalid type: floating point `5.0`, expected u8"},
      {as<Dimension>(), ptext, R"(invalid type: string "7", expected u8)"},
      {as<Dimension>(), p255,
       R"({"at":[0.0,0.0],"id":1,"kind":"Horizontal","precision":255,"refs":[],"text":"","tolerance":null,"view":1})"},
      {as<ViewKind>(), R"({"Section":{"parent":1,"line":[[0,0],[1,1]],"look":-129,"letter":"A"}})",
       "invalid value: integer `-129`, expected i8"},
      {as<ViewKind>(), R"({"Section":{"parent":1,"line":[[0,0],[1,1]],"look":128,"letter":"A"}})",
       "invalid value: integer `128`, expected i8"},
      {as<ViewKind>(), R"({"Section":{"parent":1,"line":[[0,0],[1,1]],"look":-128,"letter":"A"}})",
       R"({"Section":{"letter":"A","line":[[0.0,0.0],[1.0,1.0]],"look":-128,"parent":1}})"},
      {as<AxisEnd>(), R"({"key":[9223372036854775808,0],"extra":[0,0]})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {as<AxisEnd>(), R"({"key":[-9223372036854775808,0],"extra":[0,0]})",
       R"({"extra":[0.0,0.0],"key":[-9223372036854775808,0]})"},
      {as<Feature>(), R"({"id":4294967296,"name":"","suppressed":false,"kind":{"Mirror":{"plane":{"Datum":1}}}})",
       "invalid value: integer `4294967296`, expected u32"},
      {as<BrepForm>(), R"({"hash":18446744073709551615,"text":"x"})", R"({"hash":18446744073709551615,"text":"x"})"},
      {as<BrepForm>(), R"({"hash":-1,"text":"x"})", "invalid value: integer `-1`, expected u64"},
      {as<BodyId>(), R"({"feature":1,"index":-1})", "invalid value: integer `-1`, expected usize"},
      {as<BodyId>(), R"({"feature":1,"index":18446744073709551615})", R"({"feature":1,"index":18446744073709551615})"},
      {as<AppearanceTexture>(), R"({"file":"f","material":"m","size":1e40})",
       R"({"file":"f","material":"m","size":null})"},
      {as<LoadType>(), R"({"Pressure":1})", R"({"Pressure":1.0})"},
      {as<sketch::Point>(), R"({"pos":[1],"fixed":false})", "invalid length 1, expected struct DVec2"},
      {as<sketch::Point>(), R"({"pos":[1,2,3],"fixed":false})", "invalid length 3, expected fewer elements in array"},
      {as<sketch::Point>(), R"({"pos":[1,"2"],"fixed":false})", R"(invalid type: string "2", expected f64)"},
      {as<sketch::Point>(), R"({"pos":{},"fixed":false})", "invalid type: map, expected struct DVec2"},
      {as<Part>(), R"({"name":"P","features":null,"next_id":1})", "invalid type: null, expected a sequence"},
  });
}

// Covers fixed groups, booleans, optional values and the two ways a mate side can name its
// element.
TEST(FileListsAndOptionals, GroupsBooleansAndMateReferences) {
  // A mate side may carry "element", the older-shaped "face", or both. Side a has both and keeps
  // Datum 3, dropping the face. Side b of the same case has only a face, which becomes
  // {"Face":...} under "element". A side with neither is an error for the mate, although
  // MateRefData on its own accepts it and writes both keys as null. Booleans are strict here too:
  // 1 is not accepted for "vertical".
  run({
      {as<Dimension>(),
       R"({"id":1,"view":1,"kind":"Radius","refs":[],"at":[0,0],"precision":2,"tolerance":[3.5],"text":""})",
       "invalid length 1, expected an array of length 2"},
      {as<Dimension>(),
       R"({"id":1,"view":1,"kind":"Radius","refs":[],"at":[0,0],"precision":2,"tolerance":[1,2,3],"text":""})",
       "invalid length 3, expected fewer elements in array"},
      {as<Dimension>(),
       R"({"id":1,"view":1,"kind":"Radius","refs":[],"at":[0,0],"precision":2,"tolerance":"x","text":""})",
       R"(invalid type: string "x", expected an array of length 2)"},
      {as<ViewBreak>(), R"({"vertical":1,"start":0,"end":1})", "invalid type: integer `1`, expected a boolean"},
      {as<Part>(), R"({"name":"P","features":[],"next_id":1,"parameters":{}})",
       "invalid type: map, expected a sequence"},
      {as<MateRefData>(), R"({"path":[1]})", R"({"element":null,"face":null,"path":[1]})"},
      {as<Mate>(),
       R"({"id":1,"name":"m","kind":"Coincident","a":{"path":[1]},"b":{"path":[2],"element":{"Datum":1}},"suppressed":false})",
       "missing mate element"},
      {as<Mate>(),
       R"({"id":1,"name":"m","kind":"Coincident","a":{"path":[1],"element":{"Datum":3},"face":{"name":"F","hint":[0,0,0]}},"b":{"path":[2],"face":{"name":"G","hint":[0,0,0]}},"suppressed":false})",
       R"({"a":{"element":{"Datum":3},"path":[1]},"b":{"element":{"Face":{"hint":[0.0,0.0,0.0],"name":"G"}},"path":[2]},"id":1,"kind":"Coincident","name":"m","suppressed":false})"},
  });
  // An object left open after a comma, holding name, features and next_id, so that whatever the
  // appended field does is the only thing that can fail.
  const char* part = R"({"name":"P","features":[],"next_id":1,)";
  // Completes the part from a tail that is a whole key and value, such as "body_name":5, and adds
  // the closing brace.
  auto in_part = [&](const char* tail) { return std::string(part) + tail + "}"; };
  const std::string color = in_part(R"("color":"x")"), body_name = in_part(R"("body_name":5)"),
                    body_names = in_part(R"("body_names":[5])"), surface_short = in_part(R"("surface_names":[["a"]])"),
                    surface_kind = in_part(R"("surface_names":[["a",5]])"),
                    surface_long = in_part(R"("surface_names":[["a","b","c"]])");
  // Errors name the innermost value that failed. For surface_names, [["a"]] reports a pair of
  // length 1, and [["a",5]] reports the integer inside the pair and not the list around it. The
  // two spline handles are optional one by one: [null,2] is kept as given, and leaving the key out
  // gives [null,null], but a single-element array is still a length error.
  run({
      {as<Part>(), color, R"(invalid type: string "x", expected an array of length 3)"},
      {as<Part>(), body_name, "invalid type: integer `5`, expected a string"},
      {as<Part>(), body_names, "invalid type: integer `5`, expected a tuple of size 2"},
      {as<Part>(), surface_short, "invalid length 1, expected a tuple of size 2"},
      {as<Part>(), surface_kind, "invalid type: integer `5`, expected a string"},
      {as<Part>(), surface_long, "invalid length 3, expected fewer elements in array"},
      {as<LocalSize>(), R"({"name":"L","faces":[1],"size":2})", "invalid type: integer `1`, expected struct SimFace"},
      {as<SplitFeature>(), R"({"plane":{"Datum":1},"curves":[1]})", "invalid type: integer `1`, expected a string"},
      {as<FaceRef>(), R"({"name":"F","hint":[1,2]})", "invalid length 2, expected an array of length 3"},
      {as<Construction>(), R"({"CoordinateSystem":{"origin":"Origin","flip":[true]}})",
       "invalid length 1, expected an array of length 3"},
      {as<Construction>(), R"({"CoordinateSystem":{"origin":"Origin","flip":[1,0,0]}})",
       "invalid type: integer `1`, expected a boolean"},
      {as<sketch::Ellipse>(), R"({"center":0,"major":1,"minor":1,"ends":"x"})",
       R"(invalid type: string "x", expected an array of length 2)"},
      {as<sketch::Ellipse>(), R"({"center":0,"major":1,"minor":1,"ends":[1]})",
       "invalid length 1, expected an array of length 2"},
      {as<sketch::Ellipse>(), R"({"center":0,"major":1,"minor":1,"ends":[1,2,3]})",
       "invalid length 3, expected fewer elements in array"},
      {as<sketch::Spline>(), R"({"points":[],"handles":[1]})", "invalid length 1, expected an array of length 2"},
      {as<sketch::Spline>(), R"({"points":[],"handles":"x"})",
       R"(invalid type: string "x", expected an array of length 2)"},
      {as<sketch::Spline>(), R"({"points":[],"inner":[[1]]})", "invalid length 1, expected an array of length 2"},
      {as<sketch::Spline>(), R"({"points":[],"inner":[[1,2]]})",
       R"({"closed":false,"construction":false,"control":false,"degree":3,"handles":[null,null],"inner":[[1,2]],"points":[]})"},
      {as<sketch::Spline>(), R"({"points":[],"handles":[null,2]})",
       R"({"closed":false,"construction":false,"control":false,"degree":3,"handles":[null,2],"points":[]})"},
  });
  // Set only after both tables, because the "missing mate element" case above expects the English
  // text. The false argument selects French, as the next expectation shows. Tables added below
  // this line would be compared under the French setting.
  i18n::LanguageScope french(false);
  EXPECT_EQ(reread<Mate>(R"({"id":1,"name":"m","kind":"Align","a":{"path":[]},"b":{"path":[]},"suppressed":false})"),
            "element de contrainte manquant");
}

// Covers sheets, views, dimensions and annotations. The unknown-variant message depends on how
// many names there are: two are joined as `Iso` or `Asme`, while longer lists such as the sheet
// formats begin with "one of".
TEST(FileDrawings, EnumsAndRecords) {
  // The sheet case gives an empty "title" object and gets all six title fields back as empty
  // strings, so each of them may be omitted. Its unknown "extra" key is dropped. Struct variants
  // accept only an object: {"Base":["Front"]} is refused, unlike a plain record, which can be read
  // from an array.
  run({
      {as<SheetFormat>(), R"("A3")", R"("A3")"},
      {as<SheetFormat>(), R"({"A3":null})", R"("A3")"},
      {as<SheetFormat>(), R"("a3")", "unknown variant `a3`, expected one of `A4`, `A3`, `A2`, `A1`, `A0`"},
      {as<SheetFormat>(), R"({"A4":1})", "invalid type: integer `1`, expected unit"},
      {as<SheetFormat>(), R"({"A4":null,"A3":null})", "invalid value: map, expected map with a single key"},
      {as<SheetFormat>(), "7", "invalid type: integer `7`, expected string or map"},
      {as<ViewOrientation>(), R"("Iso")", R"("Iso")"},
      {as<DrawingStandard>(), R"("ISO")", "unknown variant `ISO`, expected `Iso` or `Asme`"},
      {as<ViewKind>(), R"("Base")", "invalid type: unit variant, expected struct variant"},
      {as<ViewKind>(), R"({"Base":["Front"]})", "invalid type: sequence, expected struct variant"},
      {as<DrawingSource>(), R"("Part")", "invalid type: unit variant, expected newtype variant"},
      {as<DrawingSource>(), R"({"Assembly":2})", R"({"Assembly":2})"},
      {as<DrawingSource>(), R"("Sheet")", "unknown variant `Sheet`, expected `Part` or `Assembly`"},
      {as<DimTarget>(), R"({"Annotation":{"id":3}})", R"({"Annotation":{"id":3}})"},
      {as<AnnotationKind>(),
       R"({"Tolerance":{"target":[0,0],"at":[1,1],"symbol":"Flatness","value":"0.1","diameter":false,"datums":["A"]}})",
       R"({"Tolerance":{"at":[1.0,1.0],"datums":["A"],"diameter":false,"symbol":"Flatness","target":[0.0,0.0],"value":"0.1"}})"},
      {as<Sheet>(),
       R"({"name":"S","format":"A3","portrait":false,"title":{},"views":[],"next_view":1,"annotations":[],"dimensions":[],"tables":[],"extra":1})",
       R"({"annotations":[],"dimensions":[],"format":"A3","name":"S","next_view":1,"portrait":false,"tables":[],"title":{"author":"","company":"","date":"","number":"","revision":"","title":""},"views":[]})"},
  });
  // Writes a default view with only scale and kind changed, so the expected text also pins the
  // defaults: centers and tangent are true, hidden and shaded are false, and the lists are empty.
  // The NaN scale keeps its key and becomes null.
  DrawingView view;
  view.scale = kNaN;
  view.kind = view_kind::Section{1, {{{0, 0}, {1, 1}}}, -1, "A"};
  EXPECT_EQ(
      json_of(view),
      R"({"at":[0.0,0.0],"axis_ends":[],"breaks":[],"centers":true,"hidden":false,"id":0,"kind":{"Section":{"letter":"A","line":[[0.0,0.0],[1.0,1.0]],"look":-1,"parent":1}},"label":"","mark_ends":[],"scale":null,"shaded":false,"tangent":true})");
  // Replaces the variant in the same view, so the scale is still NaN. Only the "kind" part is
  // searched for, as the other fields were compared in full just above. The side components are
  // written as the integers -1 and 0, without a decimal point.
  view.kind = view_kind::Projected{2, {-1, 0}};
  EXPECT_NE(json_of(view).find(R"("kind":{"Projected":{"parent":2,"side":[-1,0]}})"), std::string::npos);
}

// Covers enums of solids, sketch curves, studies, appearance and rendering, including variants
// whose content is an array, a number or a record.
TEST(FileSolidStudyRenderEnums, NamesContentsAndErrors) {
  // Reading and writing need not use the same name: "Xor" is accepted as a BooleanOp and comes
  // back as "Union". A Displacement takes three components, each of which may be null, and the
  // nulls are kept apart from zero. The Body target holds a BodyId, so the positional [3,1] is
  // accepted and written as feature 3, index 1, whereas Box names its own fields and refuses an
  // array. The messages also reveal precision: background colors are f32, loads f64.
  run({
      {as<BooleanOp>(), R"("Xor")", R"("Union")"},
      {as<BooleanOp>(), R"("union")",
       "unknown variant `union`, expected one of `Union`, `Xor`, `Difference`, `Intersection`, `NewBody`"},
      {as<Section>(), R"("Circle")", R"("Circle")"},
      {as<sketch::AnyCurve>(), R"("Circle")", "invalid type: unit variant, expected newtype variant"},
      {as<sketch::AnyCurve>(), R"({"Line":12})", R"({"Line":12})"},
      {as<ElementOrder>(), R"({"Quadratic":null})", R"("Quadratic")"},
      {as<ElementOrder>(), R"({"Quadratic":1})", "invalid type: integer `1`, expected unit"},
      {as<SupportType>(), R"({})", "invalid value: map, expected map with a single key"},
      {as<SupportType>(), R"({"Fixed":null,"Normal":null})", "invalid value: map, expected map with a single key"},
      {as<SupportType>(), R"({"Displacement":[null,0.5,null]})", R"({"Displacement":[null,0.5,null]})"},
      {as<SupportType>(), R"({"Displacement":[1,2]})", "invalid length 2, expected an array of length 3"},
      {as<SupportType>(), R"({"Displacement":[1,2,3,4]})", "invalid length 4, expected fewer elements in array"},
      {as<SupportType>(), R"("Displacement")", "invalid type: unit variant, expected newtype variant"},
      {as<LoadType>(), R"({"Pressure":3})", R"({"Pressure":3.0})"},
      {as<LoadType>(), R"({"Pressure":"x"})", R"(invalid type: string "x", expected f64)"},
      {as<LoadType>(), R"({"Force":{}})", "invalid type: map, expected an array of length 3"},
      {as<LoadType>(), R"({"Gravity":[0,0,"x"]})", R"(invalid type: string "x", expected f64)"},
      {as<RenderBackground>(), R"({"Color":[0.1,0.2,"x"]})", R"(invalid type: string "x", expected f32)"},
      {as<RenderBackground>(), R"({"Color":[1,0,0]})", R"({"Color":[1.0,0.0,0.0]})"},
      {as<RenderBackground>(), R"({"Environment":null})", R"("Environment")"},
      {as<Primitive>(), R"({"Box":{"width":1,"depth":2}})", "missing field `height`"},
      {as<Primitive>(), R"({"Box":{"width":1,"depth":2,"height":3,"radius":4}})",
       R"({"Box":{"depth":2.0,"height":3.0,"width":1.0}})"},
      {as<Primitive>(), R"({"Box":[1,2,3]})", "invalid type: sequence, expected struct variant"},
      {as<Primitive>(), R"("Box")", "invalid type: unit variant, expected struct variant"},
      {as<Primitive>(), R"({"Sphere":{"radius":"r"}})", R"(invalid type: string "r", expected f64)"},
      {as<AppearanceTarget>(), R"({"Body":[3,1]})", R"({"Body":{"feature":3,"index":1}})"},
      {as<Finish>(), "true", "invalid type: boolean `true`, expected string or map"},
      {as<HoleFit>(), "[]", "invalid type: sequence, expected string or map"},
      {as<RenderEnvironment>(), "null", "invalid type: null, expected string or map"},
  });
  // The initializer follows declaration order, bottom radius, top radius, height, while the output
  // is sorted by key. Infinity therefore lands in "height", which appears as null between the two
  // radii.
  Primitive cone = primitive::Cone{5.0, 2.0, kInf};
  EXPECT_EQ(json_of(cone), R"({"Cone":{"bottom_radius":5.0,"height":null,"top_radius":2.0}})");
}

// Checks which keys may be absent on reading and which are dropped on writing; the two sets are
// not the same. An empty object is a complete Simulation, and its nested mesh settings are filled
// in and written out.
TEST(FileStudyAppearanceRender, OmittedKeys) {
  // The iteration count 61 differs by one from the default of 60 seen below, which proves that the
  // given value is used and not the default. An empty "path" is left out of SimFace and StudyBody,
  // while [2] is written. SimFace also words some errors its own way: null is a "unit value", and
  // four hint numbers give "expected 3 elements in sequence", where other fixed arrays say that
  // fewer elements were expected.
  run({
      {as<Simulation>(), "{}",
       R"({"loads":[],"material":null,"mesh":{"curvature":2.0,"grading":0.3,"order":"Quadratic","size":0.0,"thin_layers":1.0},"supports":[]})"},
      {as<Topology>(), R"({"max_iterations":61})",
       R"({"filter_radius":0.0,"keep_conditions":true,"kept_depth":0.0,"max_iterations":61,"patch_size":0.0,"threshold":0.5,"volume_fraction":0.3})"},
      {as<SimFace>(), R"({"name":"F","hint":[0,0,0],"path":[]})", R"({"hint":[0.0,0.0,0.0],"name":"F"})"},
      {as<SimFace>(), R"({"name":"F","path":[]})", "missing field `hint`"},
      {as<SimFace>(), R"({"name":"F","hint":[0,0]})", "invalid length 2, expected an array of length 3"},
      {as<SimFace>(), R"({"name":"F","hint":[0,0,0,0]})", "invalid length 4, expected 3 elements in sequence"},
      {as<SimFace>(), R"({"name":null,"hint":[0,0,0]})", "invalid type: unit value, expected a string"},
      {as<SimFace>(), R"({"name":"F","hint":[0,0,0],"path":[2],"other":1})",
       R"({"hint":[0.0,0.0,0.0],"name":"F","path":[2]})"},
      {as<HoleStandard>(), R"({"fit":"Clearance","diameter":6,"pitch":1,"modeled":true})",
       R"({"diameter":6.0,"fit":"Clearance","modeled":true,"pitch":1.0})"},
      {as<Appearance>(), R"({"name":"A","finish":"Metal","color":[1,0,0]})",
       R"({"color":[1.0,0.0,0.0],"emission":0.0,"finish":"Metal","name":"A","roughness":0.0})"},
      {as<Appearance>(), R"({"name":"A","finish":"Metal"})", "missing field `color`"},
      {as<BodyMaterial>(), R"({"material":{"name":"m","e":1,"nu":0.3,"density":1,"fy":1}})", "missing field `body`"},
      {as<StudyBody>(), R"({"path":[],"body":{"feature":1,"index":0}})", R"({"body":{"feature":1,"index":0}})"},
  });
  // A default Topology with one NaN: the key stays and holds null, and the remaining defaults,
  // among them 60 iterations and a threshold of 0.5, are pinned with it.
  Topology t;
  t.volume_fraction = kNaN;
  EXPECT_EQ(
      json_of(t),
      R"({"filter_radius":0.0,"keep_conditions":true,"kept_depth":0.0,"max_iterations":60,"patch_size":0.0,"threshold":0.5,"volume_fraction":null})");
  Appearance a;
  // Roughness is stored in single precision and widened to double for writing. The nearest float
  // to 0.1 is not the nearest double, so the digits are 0.10000000149011612 and not 0.1. Rounding
  // to the shorter form would change the written text.
  a.roughness = 0.1f;
  EXPECT_NE(json_of(a).find(R"("roughness":0.10000000149011612)"), std::string::npos) << json_of(a);
  const std::string render = json_of(RenderSettings{});
  EXPECT_EQ(std::count(render.begin(), render.end(), ':'), 13) << render;
}

// Covers the symmetry enum of the freeform cage, which mixes a plain name with struct variants,
// and the cage's own lists.
TEST(FileCage, SymmetryAndLists) {
  run({
      {as<Symmetry>(), R"("None")", R"("None")"},
      {as<Symmetry>(), R"({"None":null})", R"("None")"},
      {as<Symmetry>(), R"({"None":1})", "invalid type: integer `1`, expected unit"},
      {as<Symmetry>(), R"("Circular")", "invalid type: unit variant, expected struct variant"},
      {as<Symmetry>(), R"({"Mirror":[1]})", "invalid type: sequence, expected struct variant"},
      {as<Symmetry>(), R"("x")", "unknown variant `x`, expected one of `None`, `Mirror`, `Circular`"},
      {as<Symmetry>(), R"({"Mirror":{"origin":[0,0,0],"normal":[1,0,0]}})",
       R"({"Mirror":{"normal":[1.0,0.0,0.0],"origin":[0.0,0.0,0.0]}})"},
      {as<Symmetry>(), R"({"Circular":{"origin":[0,0,0],"axis":[0,0,1],"count":6}})",
       R"({"Circular":{"axis":[0.0,0.0,1.0],"count":6,"origin":[0.0,0.0,0.0]}})"},
      {as<Symmetry>(), R"({"Circular":{"origin":[0,0,0],"axis":[0,0,1]}})", "missing field `count`"},
  });
  // Only the vertices are set, so the expected text shows that empty lists are written as [] and
  // not omitted, and that symmetry defaults to "None". A NaN coordinate becomes null in its own
  // place, leaving the vertex with three elements.
  Cage cage;
  cage.vertices = {{0.0, kNaN, 1.0}};
  EXPECT_EQ(json_of(cage),
            R"({"creases":[],"faces":[],"frozen":[],"isolated":[],"symmetry":"None","vertices":[[0.0,null,1.0]]})");
}

// Writes values straight from the model, without reading any JSON, to pin number formatting and
// nested variants.
TEST(FileFieldWriting, NumbersAndOptionals) {
  // NaN and infinity both turn into null, so the output no longer tells them apart. Negative zero
  // is finite and keeps its sign, as -0.0.
  FaceRef face{"F", {kNaN, kInf, -0.0}};
  EXPECT_EQ(json_of(face), R"({"hint":[null,null,-0.0],"name":"F"})");
  // The two pairs have different number types: the key is made of integers and is written as
  // [-3,0], while the extra values are floating point, giving 1.5 and null for minus infinity.
  AxisEnd end{{-3, 0}, {1.5, -kInf}};
  EXPECT_EQ(json_of(end), R"({"extra":[1.5,null],"key":[-3,0]})");
  // The edge's hint is left to its empty initializer and is written as three zeros, so it is not
  // an optional key. The NaN ratio keeps its key with null.
  PointRef on_edge = point_ref::OnEdge{EdgeRef{{"a", "b"}, {}}, kNaN};
  EXPECT_EQ(json_of(on_edge), R"({"OnEdge":{"edge":{"faces":["a","b"],"hint":[0.0,0.0,0.0]},"ratio":null}})");
  // Each enum level adds its own single-key object, and the innermost plain variant ends the chain
  // as a bare string: Normal holds a plane reference, which holds Base, which holds "XY".
  Direction3d normal = direction3d::Normal{plane_ref::Base{BasePlane::XY}};
  EXPECT_EQ(json_of(normal), R"({"Normal":{"Base":"XY"}})");
  EXPECT_EQ(json_of(Extent::OneSide), R"("OneSide")");
  SavedMeasure m;
  m.name = "M";
  // The list mixes two variants to show that each item carries its own tag and that order is kept.
  // Point holds another enum, whose Origin has no content, so it shrinks to {"Point":"Origin"}.
  m.items = {measure_ref::Face{FaceRef{"F", {}}}, measure_ref::Point{point_ref::Origin{}}};
  EXPECT_EQ(json_of(m), R"({"items":[{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}},{"Point":"Origin"}],"name":"M"})");
}

}  // namespace
}  // namespace vx::doc
