// The file form of construction geometry, primitives, drawing view and annotation kinds, dimension
// targets, sketch link sources, the tagged enum rule and the enum readers; the part, feature, 3D sketch
// and assembly writers; the new part that stands for a linked one. Each reading case gives the value
// read, written back compactly, or the error text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/tests/record_cases.hpp"

namespace vx::doc {
namespace {

using testing::json_of;
using testing::reread;
using testing::text_of;

using Case = testing::ReadFnCase;
// Forwards a half-open range, so `last` must point one past the final row; the tables below are
// local arrays and pass `std::begin` and `std::end`. Each row holds a function that reads one
// type, the JSON input, and the text that must come back.
void run(const Case* first, const Case* last) { testing::run_cases(first, last); }

// NaN is equal to nothing, itself included, and JSON has no number for it. The tests use it both
// to break equality with a default and to pin that the writer puts `null` in its place.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A face whose hint is whole numbers, so in the expected JSON it reads
// `{"hint":[0.0,0.0,1.0],"name":"F"}`: floats keep their `.0`, and keys come in alphabetical
// order, not in the order given here.
const FaceRef kFace{"F", {0, 0, 1}};
const EdgeRef kEdge{{"A", "B"}, {0, 0, 0}};

// Compares a fresh part with a default one that differs only in its name, then pins the defaults
// that this comparison can't catch, and last the exact keys that reach the file.
TEST(FilePayloadsAndWriters, NewPartHoldsOnlyItsName) {
  const Part p = new_part("Bride");
  Part want;
  want.name = "Bride";
  // Whole-record equality: if `new_part` set anything besides the name, this would fail even for a
  // field that the JSON leaves out.
  EXPECT_EQ(p, want);
  // Checked on its own because `want` takes its counter from the same default. If that default
  // changed, both sides would move together and the equality above would still hold.
  EXPECT_EQ(p.next_id, 1u);
  // Ties the default study to the JSON below, which has no `simulation` key; a study that differs
  // from the default is written, as the next test shows.
  EXPECT_TRUE(simulation_is_default(p.simulation));
  // An empty name stays empty; no placeholder takes its place.
  EXPECT_EQ(new_part("").name, "");
  // Link, study, measures and properties are left out; the four optional values are null.
  EXPECT_EQ(json_of(new_part("")),
            R"({"appearance":null,"appearances":[],"bindings":[],"body_colors":[],"body_name":null,)"
            R"("body_names":[],"color":null,"features":[],"material":null,"name":"","next_id":1,)"
            R"("parameters":[],"plane_views":[],"surface_names":[]})");
  // The counterpart of the full text above: once a link is set, the `link` key must appear. Only
  // the fragment is searched for, so the rest of the part's JSON isn't pinned twice.
  Part linked = new_part("Bride");
  linked.link = Link{"bride.vxtl", "Part1"};
  EXPECT_NE(json_of(linked).find(R"("link":{"item":"Part1","path":"bride.vxtl"})"), std::string::npos);
  // Empty properties don't show in the part's JSON, so they are checked through the text form,
  // which prints each field even when it is an empty string.
  EXPECT_EQ(text_of(new_part("B").properties),
            R"(PartProperties { designation: "", reference: "", supplier: "", supplier_reference: "" })");
}

// The study is written whole or not at all. One changed setting is enough to bring out the entire
// object, including values that still have their defaults, such as `curvature`, and the empty
// `loads` list.
TEST(FilePayloadsAndWriters, PartWriterKeepsAStudyThatDiffersInOneSetting) {
  Part p = new_part("P");
  // The fragment expected below starts at `"simulation"` and stops just after `grading`, so it
  // proves both that the key is there and that `mesh` sits behind `loads` and `material`, without
  // fixing the rest of the study.
  p.simulation.mesh.grading = 0.31;
  EXPECT_NE(json_of(p).find(R"("simulation":{"loads":[],"material":null,"mesh":{"curvature":2.0,"grading":0.31,)"),
            std::string::npos);
  // Starts again from a fresh part. Without this, the grading set above would already force the
  // study out and the NaN case would prove nothing about its own effect.
  p = new_part("P");
  p.simulation.topology.threshold = kNaN;  // never equal to the default study
  // Two things are needed for this text to appear: the study has to count as changed, and the NaN
  // has to become `null` rather than an unreadable token.
  EXPECT_NE(json_of(p).find(R"("threshold":null)"), std::string::npos);
  p = new_part("P");
  // Colour channels are 32-bit floats, widened to double when written. 0.5 is exact in both and
  // stays `0.5`, while `0.1f` shows its rounding as `0.10000000149011612`; a NaN channel becomes
  // `null` without dropping the colour.
  p.color = Color{0.5f, std::numeric_limits<float>::quiet_NaN(), 0.1f};
  EXPECT_NE(json_of(p).find(R"("color":[0.5,null,0.10000000149011612])"), std::string::npos);
}

// Pins the order in which errors surface. Present fields are read first, in alphabetical key
// order: with `offset` 1 and `flip` "x" both wrong, `flip` is reported. Only then are missing
// fields looked for, so `{"distance":"5"}` gives the type error and not the missing `plane`.
// Unknown keys such as `colour` are ignored.
TEST(FilePayloadsAndWriters, ConstructionPayloads) {
  // Struct variants such as `MidPlane` take only a map, but a record held inside a variant also
  // takes a list of its fields in order: `External` reads `["A",[1],null,"L",...]` as assembly,
  // host, source, label, geometry. Either way it is written back as a map. Optional fields that
  // are absent, like `flip` or `anchor`, come back filled with their defaults.
  const Case cases[] = {
      {reread<Construction>, R"({"OffsetPlane":{"distance":-3,"plane":{"Base":"XY"},"colour":1}})",
       R"({"OffsetPlane":{"distance":-3.0,"plane":{"Base":"XY"}}})"},
      {reread<Construction>, R"({"OffsetPlane":{}})", "missing field `plane`"},
      {reread<Construction>, R"({"OffsetPlane":{"distance":"5"}})", R"(invalid type: string "5", expected f64)"},
      {reread<Construction>, R"({"OffsetPlane":{"distance":null,"plane":{"Base":"XY"}}})",
       "invalid type: null, expected f64"},
      {reread<Construction>, R"({"CoordinateSystem":{"origin":"Origin","offset":1,"flip":"x"}})",
       R"(invalid type: string "x", expected an array of length 3)"},
      {reread<Construction>, R"({"CoordinateSystem":{"origin":"Origin","offset":[1,-2,3.5],"y":{"Base":"Y"}}})",
       R"({"CoordinateSystem":{"flip":[false,false,false],"offset":[1.0,-2.0,3.5],"origin":"Origin","x":null,"y":{"Base":"Y"},"z":null}})"},
      {reread<Construction>, R"({"CoordinateSystem":{"origin":"Origin","rotation":[1,"a",3]}})",
       R"(invalid type: string "a", expected f64)"},
      {reread<Construction>, R"({"CoordinateSystem":{"origin":"Origin","z":5}})",
       "invalid type: integer `5`, expected string or map"},
      {reread<Construction>, R"({"FacePoint":{"face":{"name":"F","hint":[0,0,1]},"at":[1,2,3]}})",
       R"({"FacePoint":{"anchor":[0.0,0.0,0.0],"at":[1.0,2.0,3.0],"face":{"hint":[0.0,0.0,1.0],"name":"F"}}})"},
      {reread<Construction>, R"({"FacePoint":{"face":{"name":"F","hint":[0,0,1]}}})", "missing field `at`"},
      {reread<Construction>, R"({"TangentPlane":{"face":"F"}})",
       R"(invalid type: string "F", expected struct FaceRef)"},
      {reread<Construction>, R"({"PathPoint":{"path":5,"ratio":0.5}})",
       "data did not match any variant of untagged enum PathRef"},
      {reread<Construction>, R"({"PathPlane":{"path":[["a","b"],[0,0,0]],"ratio":1}})",
       R"({"PathPlane":{"path":{"faces":["a","b"],"hint":[0.0,0.0,0.0]},"ratio":1.0}})"},
      {reread<Construction>, R"("MidPlane")", "invalid type: unit variant, expected struct variant"},
      {reread<Construction>, R"({"MidPlane":[{"Base":"XY"},{"Base":"XZ"}]})",
       "invalid type: sequence, expected struct variant"},
      {reread<Construction>, R"({"External":["A",[1],null,"L",{"Point":[0,0,1]}]})",
       R"({"External":{"assembly":"A","geometry":{"Point":[0.0,0.0,1.0]},"host":[1],"label":"L","source":null}})"},
      {reread<Construction>, R"({"External":5})", "invalid type: integer `5`, expected struct ExternalRef"},
  };
  run(std::begin(cases), std::end(cases));
  // The text form differs from the JSON: it names the members `a` and `b` and keeps the
  // `FeatureId` wrapper around the number, where the JSON would show a bare 4.
  EXPECT_EQ(
      text_of(Construction{construction::MidPlane{plane_ref::Base{BasePlane::XY}, plane_ref::Datum{FeatureId{4}}}}),
      "MidPlane { a: Base(XY), b: Datum(FeatureId(4)) }");
}

// The reader checks shape and type, not geometry: a radius of -5 and a torus with a minor radius
// of 5 around a major radius of 1 both pass unchanged. Limits on sizes therefore don't come from
// reading the file.
TEST(FilePayloadsAndWriters, PrimitivePayloads) {
  // `{"Box":{}}` names `width`, although `depth` is first when written: missing fields are
  // reported in the record's own order, wrong types in alphabetical key order. The `Cone` row with
  // two bad radii shows the second rule, since `bottom_radius` is reported although `top_radius`
  // comes first in the input.
  const Case cases[] = {
      {reread<Primitive>, R"({"Box":{"height":5,"width":10,"depth":20}})",
       R"({"Box":{"depth":20.0,"height":5.0,"width":10.0}})"},
      {reread<Primitive>, R"({"Box":{}})", "missing field `width`"},
      {reread<Primitive>, R"({"Cone":{"bottom_radius":2}})", "missing field `top_radius`"},
      {reread<Primitive>, R"({"Sphere":{"radius":-5,"color":"red"}})", R"({"Sphere":{"radius":-5.0}})"},
      {reread<Primitive>, R"({"Sphere":{"radius":null}})", "invalid type: null, expected f64"},
      {reread<Primitive>, R"({"Sphere":[5]})", "invalid type: sequence, expected struct variant"},
      {reread<Primitive>, R"({"Box":{"width":"x"}})", R"(invalid type: string "x", expected f64)"},
      {reread<Primitive>, R"({"Cone":{"top_radius":"x","bottom_radius":"y","height":1}})",
       R"(invalid type: string "y", expected f64)"},
      {reread<Primitive>, R"({"Torus":{"major_radius":1,"minor_radius":5}})",
       R"({"Torus":{"major_radius":1.0,"minor_radius":5.0}})"},
      {reread<Primitive>, R"("Ball")",
       "unknown variant `Ball`, expected one of `Box`, `Cylinder`, `Sphere`, `Cone`, `Torus`"},
  };
  run(std::begin(cases), std::end(cases));
}

// Integer fields are stricter than float fields. A float field takes `8` and writes `8.0`, but
// `look` and `parent` refuse `1.0` as a wrong type. A whole number outside the range is a wrong
// value instead, so -1 fails for `parent` while 4294967295, the largest u32, passes.
TEST(FilePayloadsAndWriters, DrawingViewKindPayloads) {
  // Absent and `null` aren't the same. Without `letter` a detail view gets an empty string, yet
  // `"letter":null` is an error. The `side` pair also keeps its integers, `[-1,0]`, while points
  // such as `center` turn into floats.
  const Case cases[] = {
      {reread<ViewKind>, R"({"Base":{}})", "missing field `orientation`"},
      {reread<ViewKind>, R"({"Projected":{"parent":1,"side":[-1,0]}})", R"({"Projected":{"parent":1,"side":[-1,0]}})"},
      {reread<ViewKind>, R"({"Projected":{"parent":1,"side":[1]}})", "invalid length 1, expected an array of length 2"},
      {reread<ViewKind>, R"({"Section":{"parent":2,"line":[[0,-40],[0,40]],"look":1,"letter":"A"}})",
       R"({"Section":{"letter":"A","line":[[0.0,-40.0],[0.0,40.0]],"look":1,"parent":2}})"},
      {reread<ViewKind>, R"({"Section":{"parent":2,"line":[[0,-40],[0,40]],"look":1,"letter":null}})",
       "invalid type: null, expected a string"},
      {reread<ViewKind>, R"({"Section":{"parent":2,"line":[[0,-40],[0,40]],"look":1.0}})",
       "invalid type: floating point `1.0`, expected i8"},
      {reread<ViewKind>, R"({"Section":{"parent":2,"line":[[0,-40],5],"look":1}})",
       "invalid type: integer `5`, expected an array of length 2"},
      {reread<ViewKind>, R"({"Section":{"parent":2}})", "missing field `line`"},
      {reread<ViewKind>, R"({"Section":{"look":1}})", "missing field `parent`"},
      {reread<ViewKind>, R"({"Section":{"parent":2,"look":"up"}})", R"(invalid type: string "up", expected i8)"},
      {reread<ViewKind>, R"({"Detail":{"parent":1,"center":[12.5,0],"radius":8}})",
       R"({"Detail":{"center":[12.5,0.0],"letter":"","parent":1,"radius":8.0}})"},
      {reread<ViewKind>, R"({"Detail":{"parent":1,"center":[12.5,0]}})", "missing field `radius`"},
      {reread<ViewKind>, R"({"Detail":{"parent":-1,"center":[0,0],"radius":8}})",
       "invalid value: integer `-1`, expected u32"},
      {reread<ViewKind>, R"({"Detail":{"parent":4294967295,"center":[0,0],"radius":8}})",
       R"({"Detail":{"center":[0.0,0.0],"letter":"","parent":4294967295,"radius":8.0}})"},
      {reread<ViewKind>, R"({"Detail":{"parent":1.0}})", "invalid type: floating point `1.0`, expected u32"},
      {reread<ViewKind>, R"({"Detail":{"radius":"r","center":"c","parent":1}})",
       R"(invalid type: string "c", expected an array of length 2)"},
      {reread<ViewKind>, R"("Base")", "invalid type: unit variant, expected struct variant"},
      {reread<ViewKind>, R"("Top")", "unknown variant `Top`, expected one of `Base`, `Projected`, `Section`, `Detail`"},
  };
  run(std::begin(cases), std::end(cases));
}

// Fixed-length arrays fail in two different ways. Too few items gives the length that was
// expected, while a third coordinate in `to` gives "expected fewer elements in array". `extra`,
// `all_around` and `diameter` may be left out and come back as zeros or false.
TEST(FilePayloadsAndWriters, DrawingAnnotationKindPayloads) {
  // The shared, unclosed start of three inputs. It ends in a comma, so each user must add one more
  // member and then close all three levels of braces it needs to be valid JSON.
  const char* tolerance = R"({"Tolerance":{"target":[0,0],"at":[1,1],"symbol":"Position","value":"0.05",)";
  // These three strings differ only in `datums`: a good list, a plain string where a list is
  // needed, and a list whose second item has the wrong type. They must be declared before the
  // table and outlive the run, because the rows hold only the pointers from `c_str()`.
  const std::string with_datums = std::string(tolerance) + R"("datums":["A","B"]}})";
  const std::string datums_text = std::string(tolerance) + R"("datums":"A"}})";
  const std::string datums_number = std::string(tolerance) + R"("datums":["A",1]}})";
  // Enum names must match exactly, letter case included: `removal` is refused although `Removal`
  // is a variant. Text fields don't take numbers either, so a roughness of 3.2 or a balloon part
  // of 3 has to be quoted.
  const Case cases[] = {
      {reread<AnnotationKind>, R"({"Text":{"at":[20,15],"text":"NOTE","height":5}})",
       R"({"Text":{"at":[20.0,15.0],"height":5.0,"text":"NOTE"}})"},
      {reread<AnnotationKind>, R"({"Text":{"at":[20,15],"text":"NOTE","height":null}})",
       "invalid type: null, expected f64"},
      {reread<AnnotationKind>, R"({"Text":{"at":[20,15]}})", "missing field `text`"},
      {reread<AnnotationKind>, R"({"Text":{}})", "missing field `at`"},
      {reread<AnnotationKind>, R"({"CenterMark":{"center":[0,0],"radius":10}})",
       R"({"CenterMark":{"center":[0.0,0.0],"extra":[0.0,0.0,0.0,0.0],"radius":10.0}})"},
      {reread<AnnotationKind>, R"({"CenterMark":{"center":[0,0],"radius":10,"extra":5}})",
       "invalid type: integer `5`, expected an array of length 4"},
      {reread<AnnotationKind>, R"({"CenterLine":{"from":[0,0],"to":[0,50,0]}})",
       "invalid length 3, expected fewer elements in array"},
      {reread<AnnotationKind>, R"({"Surface":{"target":[0,0],"at":[1,1],"process":"Removal","roughness":"3.2"}})",
       R"({"Surface":{"all_around":false,"at":[1.0,1.0],"process":"Removal","roughness":"3.2","target":[0.0,0.0]}})"},
      {reread<AnnotationKind>, R"({"Surface":{"process":"removal"}})",
       "unknown variant `removal`, expected one of `Any`, `Removal`, `NoRemoval`"},
      {reread<AnnotationKind>, R"({"Surface":{"roughness":3.2}})",
       "invalid type: floating point `3.2`, expected a string"},
      {reread<AnnotationKind>, with_datums.c_str(),
       R"({"Tolerance":{"at":[1.0,1.0],"datums":["A","B"],"diameter":false,"symbol":"Position","target":[0.0,0.0],"value":"0.05"}})"},
      {reread<AnnotationKind>, datums_text.c_str(), R"(invalid type: string "A", expected a sequence)"},
      {reread<AnnotationKind>, datums_number.c_str(), "invalid type: integer `1`, expected a string"},
      {reread<AnnotationKind>, R"({"Tolerance":{"symbol":"Nope","value":5}})",
       "unknown variant `Nope`, expected one of `Straightness`, `Flatness`, `Circularity`, `Cylindricity`, "
       "`LineProfile`, `SurfaceProfile`, `Perpendicularity`, `Angularity`, `Parallelism`, `Position`, "
       "`Concentricity`, `Symmetry`, `CircularRunout`, `TotalRunout`"},
      {reread<AnnotationKind>, R"({"Balloon":{"target":[5,5],"at":[15,5],"part":"3"}})",
       R"({"Balloon":{"at":[15.0,5.0],"part":"3","target":[5.0,5.0]}})"},
      {reread<AnnotationKind>, R"({"Balloon":{"target":[5,5],"at":[15,5],"part":3}})",
       "invalid type: integer `3`, expected a string"},
      {reread<AnnotationKind>, R"({"Leader":{"text":5}})", "invalid type: integer `5`, expected a string"},
  };
  run(std::begin(cases), std::end(cases));
}

// `side` is an i8, so 2 is accepted, 128 is one past the top of the range at 127 and is a wrong
// value, and -1.0 is a wrong type even though it is whole.
TEST(FilePayloadsAndWriters, DimensionTargetPayloads) {
  // The edge inside a target may be a list of faces and hint, but the target variant itself may
  // not: `{"Axis":[["F",[0,0,0]]]}` fails at the outer list before the face in it is considered.
  const Case cases[] = {
      {reread<DimTarget>, R"({"Edge":{"edge":[["a","b"],[0,0,0]],"point":"Center"}})",
       R"({"Edge":{"edge":{"faces":["a","b"],"hint":[0.0,0.0,0.0]},"point":"Center"}})"},
      {reread<DimTarget>, R"({"Edge":{"edge":[["a","b"],[0,0,0]],"point":"center"}})",
       "unknown variant `center`, expected one of `Whole`, `Start`, `End`, `Center`"},
      {reread<DimTarget>, R"({"Edge":{}})", "missing field `edge`"},
      {reread<DimTarget>, R"({"Outline":{"face":{"name":"F","hint":[0,0,0]},"side":2}})",
       R"({"Outline":{"face":{"hint":[0.0,0.0,0.0],"name":"F"},"side":2}})"},
      {reread<DimTarget>, R"({"Outline":{"side":128}})", "invalid value: integer `128`, expected i8"},
      {reread<DimTarget>, R"({"Outline":{"side":-1.0}})", "invalid type: floating point `-1.0`, expected i8"},
      {reread<DimTarget>, R"({"Outline":{"side":"left"}})", R"(invalid type: string "left", expected i8)"},
      {reread<DimTarget>, R"({"Axis":{"face":"F"}})", R"(invalid type: string "F", expected struct FaceRef)"},
      {reread<DimTarget>, R"({"Annotation":{"id":-4}})", "invalid value: integer `-4`, expected u32"},
      {reread<DimTarget>, R"({"Annotation":{}})", "missing field `id`"},
      {reread<DimTarget>, R"("Axis")", "invalid type: unit variant, expected struct variant"},
      {reread<DimTarget>, R"({"Axis":[["F",[0,0,0]]]})", "invalid type: sequence, expected struct variant"},
  };
  run(std::begin(cases), std::end(cases));
}

// Covers the sources a sketch link can follow and the geometry stored for external ones. The
// message for a bare name tells how the variant is built: `"Edge"` wants a single value and says
// newtype variant, while `"Curve"` wants named fields and says struct variant.
TEST(FilePayloadsAndWriters, LinkSourceAndExternalGeometryPayloads) {
  // `near` depends on the variant: `BodySection` takes one 2D point, so three numbers are too
  // many, while `PlaneCut` takes a pair of points, so `[[0,0]]` is one short. `Crossing` holds
  // another source, and the nested row checks that reading and writing both recurse and keep each
  // level's own `near`.
  const Case cases[] = {
      {reread<LinkSource>, R"({"Curve":{"sketch":3,"curve":"L2"}})", R"({"Curve":{"curve":"L2","sketch":3}})"},
      {reread<LinkSource>, R"({"Curve":{"curve":"L2"}})", "missing field `sketch`"},
      {reread<LinkSource>, R"({"Curve":{"sketch":-3,"curve":"L2"}})", "invalid value: integer `-3`, expected u32"},
      {reread<LinkSource>, R"({"Curve":{"curve":2}})", "invalid type: integer `2`, expected a string"},
      {reread<LinkSource>, R"({"BodySection":{"near":[12,4,0]}})",
       "invalid length 3, expected fewer elements in array"},
      {reread<LinkSource>, R"({"PlaneCut":{"plane":{"Base":"XY"},"near":[[0,0],[10,0]]}})",
       R"({"PlaneCut":{"near":[[0.0,0.0],[10.0,0.0]],"plane":{"Base":"XY"}}})"},
      {reread<LinkSource>, R"({"PlaneCut":{"plane":{"Base":"XY"},"near":[[0,0]]}})",
       "invalid length 1, expected an array of length 2"},
      {reread<LinkSource>, R"({"Axis":{"axis":2,"span":[0,10]}})", R"({"Axis":{"axis":2,"span":[0.0,10.0]}})"},
      {reread<LinkSource>,
       R"({"Crossing":{"source":{"Crossing":{"source":{"Point":"Origin"},"near":[1,1]}},"near":[5,5]}})",
       R"({"Crossing":{"near":[5.0,5.0],"source":{"Crossing":{"near":[1.0,1.0],"source":{"Point":"Origin"}}}}})"},
      {reread<LinkSource>, R"("Edge")", "invalid type: unit variant, expected newtype variant"},
      {reread<LinkSource>, R"("Curve")", "invalid type: unit variant, expected struct variant"},
      {reread<LinkSource>, R"({"Point":5})", "invalid type: integer `5`, expected string or map"},
      {reread<LinkSource>, R"({"External":5})", "invalid type: integer `5`, expected struct ExternalEdge"},
      {reread<LinkSource>, R"({"FaceSection":{"face":5,"near":[0,0]}})",
       "invalid type: integer `5`, expected struct FaceRef"},
      {reread<ExternalGeometry>, R"({"Plane":{"origin":[0,0,0],"x":[1,0,0],"y":[0,1,0]}})",
       R"({"Plane":{"origin":[0.0,0.0,0.0],"x":[1.0,0.0,0.0],"y":[0.0,1.0,0.0]}})"},
      {reread<ExternalGeometry>, R"({"Plane":{"origin":[0,0,0],"x":[1,0,0]}})", "missing field `y`"},
      {reread<ExternalGeometry>, R"({"Plane":{"y":[0],"x":[1]}})", "invalid length 1, expected an array of length 3"},
      {reread<ExternalGeometry>, R"({"Point":[0,0,25]})", R"({"Point":[0.0,0.0,25.0]})"},
      {reread<ExternalGeometry>, R"({"Point":{"x":0}})", "invalid type: map, expected an array of length 3"},
      {reread<ExternalGeometry>, R"("Point")", "invalid type: unit variant, expected newtype variant"},
      {reread<ExternalGeometry>, R"({"Axis":[[0,0,0],[0,0,1]]})", "invalid type: sequence, expected struct variant"},
  };
  run(std::begin(cases), std::end(cases));
}

// A variant without data may be a bare name or a map with that name and `null`; both are written
// back as the bare name. Nothing else will do as its content, not even 0 or an empty map, and a
// map with two keys is refused whatever the keys are.
TEST(FilePayloadsAndWriters, TaggedEnumRuleAndEnumReaders) {
  // Untagged types such as `LoftSection` try each form and give one general message when none
  // fits, so 4294967296 doesn't produce a u32 range error as it would in a plain id field. For
  // tagged enums the wording depends on the number of variants: two are joined by "or", three or
  // more are listed after "one of".
  const Case cases[] = {
      {reread<MoveMode>, R"({"Free":null})", R"("Free")"},
      {reread<MoveMode>, R"({"Free":0})", "invalid type: integer `0`, expected unit"},
      {reread<MoveMode>, R"({"Free":{}})", "invalid type: map, expected unit"},
      {reread<MoveMode>, R"({"Nope":null,"Free":null})", "invalid value: map, expected map with a single key"},
      {reread<MoveMode>, R"("free")", "unknown variant `free`, expected one of `Free`, `PointToPoint`, `Align`"},
      {reread<MoveMode>, R"(" Free")", "unknown variant ` Free`, expected one of `Free`, `PointToPoint`, `Align`"},
      {reread<MoveMode>, "null", "invalid type: null, expected string or map"},
      {reread<MoveMode>, "true", "invalid type: boolean `true`, expected string or map"},
      {reread<MoveMode>, "3", "invalid type: integer `3`, expected string or map"},
      {reread<MoveMode>, "2.5", "invalid type: floating point `2.5`, expected string or map"},
      {reread<MoveMode>, "[]", "invalid type: sequence, expected string or map"},
      {reread<MoveMode>, R"("Align")", R"("Align")"},
      {reread<RibExtent>, R"({"Depth":null})", R"("Depth")"},
      {reread<RibExtent>, R"("depth")", "unknown variant `depth`, expected `ToNext` or `Depth`"},
      {reread<HoleKind>, R"("Counterbore")", R"("Counterbore")"},
      {reread<Curve3dKind>, R"("Helix")", R"("Helix")"},
      {reread<SweepOrientation>, R"("Sideways")", "unknown variant `Sideways`, expected `Perpendicular` or `Parallel`"},
      {reread<Unit>, R"("Radius")", "unknown variant `Radius`, expected one of `Length`, `Angle`, `Scalar`"},
      {reread<ColorTarget>, R"("Colour")", "unknown variant `Colour`, expected `Body` or `Surface`"},
      {reread<ColorTarget>, R"("Surface")", "invalid type: unit variant, expected newtype variant"},
      {reread<ColorTarget>, R"({"Surface":5})", "invalid type: integer `5`, expected a string"},
      {reread<ColorTarget>, R"({"Surface":"Top"})", R"({"Surface":"Top"})"},
      {reread<ColorTarget>, R"({"Body":[3,0]})", R"({"Body":{"feature":3,"index":0}})"},
      {reread<LinkOp3d>, R"("Intersect")", "invalid type: unit variant, expected struct variant"},
      {reread<LinkOp3d>, R"({"Intersect":[1,2]})", "invalid type: sequence, expected struct variant"},
      {reread<MateKind>, R"({"Distance":10})", R"({"Distance":10.0})"},
      {reread<MateKind>, R"({"Distance":"10"})", R"(invalid type: string "10", expected f64)"},
      {reread<MateKind>, R"({"Distance":null})", "invalid type: null, expected f64"},
      {reread<MateKind>, R"("Angle")", "invalid type: unit variant, expected newtype variant"},
      {reread<ComponentSource>, R"({"Part":2})", R"({"Part":2})"},
      {reread<ComponentSource>, R"({"Part":-1})", "invalid value: integer `-1`, expected usize"},
      {reread<ComponentSource>, R"({"Part":2.0})", "invalid type: floating point `2.0`, expected usize"},
      {reread<MeasureRef>, R"({"Edge":[["a","b"],[0,0,0]]})", R"({"Edge":{"faces":["a","b"],"hint":[0.0,0.0,0.0]}})"},
      {reread<FeatureKind>, R"("Rib")", "invalid type: unit variant, expected newtype variant"},
      {reread<LoftSection>, "4294967295", "4294967295"},
      {reread<LoftSection>, "4294967296", "data did not match any variant of untagged enum LoftSection"},
      {reread<LoftSection>, R"([3,["L1"]])", "data did not match any variant of untagged enum LoftSection"},
      {reread<LoftSection>, R"([[["a","b"],[0,0,0]]])", R"([{"faces":["a","b"],"hint":[0.0,0.0,0.0]}])"},
      {reread<MateRef>, R"([[1],null,{"name":"F","hint":[0,0,0]}])",
       R"({"element":{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}},"path":[1]})"},
  };
  run(std::begin(cases), std::end(cases));
}

// Each record is built with a few fields set and the rest at their defaults, so the expected text
// also pins the defaults and which fields are dropped from the file. Changing a default in one of
// these records shows up here.
TEST(FilePayloadsAndWriters, FeatureRecordWriters) {
  ThreadFeature thread;
  thread.face = kFace;
  SplitFeature split;
  split.plane = plane_ref::Datum{FeatureId{2}};
  split.by_sketch = true;
  split.sketch = FeatureId{12};
  // `align_from` and `align_to` are set to different kinds of axis, a datum and a base one, so a
  // writer that swapped the two would be noticed.
  MoveBodyFeature align;
  align.axis = axis_ref::Base{BaseAxis::Z};
  align.mode = MoveMode::Align;
  align.align_from = axis_ref::Datum{FeatureId{3}};
  align.align_to = axis_ref::Base{BaseAxis::X};
  PipeFeature pipe;
  pipe.end_limit = plane_ref::Base{BasePlane::XY};
  HoleFeature hole;
  // The row for this record compares only the tail of its JSON. Keys are alphabetical, so cutting
  // at `"standard"` leaves that object, `through` and `tip_angle`. If the key weren't there,
  // `find` would return `npos` and `substr` would throw, which also fails the test.
  hole.standard = HoleStandard{HoleFit::Clearance, 6.4, 1.0, true};
  LoftFeature loft;
  // The two section forms are written differently: a whole sketch becomes the bare number 3, while
  // a choice of curves stays a map with `curves` and `sketch`, even when the list is empty.
  loft.sections = {loft_section::Sketch{FeatureId{3}}, loft_section::Curves{FeatureId{4}, {}}};
  // The `false` flag between the thickness and the list of walls has no key in the expected text,
  // so a false value there is left out. That isn't a general rule: `closed` and `ruled` in the
  // loft are written when false.
  ShellFeature shell{{kFace}, 2.0, false, {FaceThickness{kFace, 3.0}}};
  RibFeature rib;
  rib.sketch = FeatureId{5};
  rib.web = true;

  // Both sides are owned strings because `json_of` results and their `substr` pieces are
  // temporaries that must last until the loop below.
  const struct {
    std::string got, want;
  } cases[] = {
      {json_of(thread),
       R"({"diameter":0.0,"entry_chamfer":false,"face":{"hint":[0.0,0.0,1.0],"name":"F"},"left_hand":false,"length":0.0,"offset":0.0,"pitch":0.0})"},
      {json_of(split), R"({"by_sketch":true,"keep":"Both","plane":{"Datum":2},"sketch":12})"},
      {json_of(align),
       R"({"align_from":{"Datum":3},"align_to":{"Base":"X"},"angle":0.0,"axis":{"Base":"Z"},"copy":false,"mode":"Align","translation":[0.0,0.0,0.0]})"},
      {json_of(pipe),
       R"({"end_limit":{"Base":"XY"},"hollow":false,"op":"Union","path":0,"section":"Circle","size":0.0,"wall":1.0})"},
      {json_of(hole).substr(json_of(hole).find("\"standard\"")),
       R"("standard":{"diameter":6.4,"fit":"Clearance","modeled":true,"pitch":1.0},"through":false,"tip_angle":118.0})"},
      {json_of(loft),
       R"({"centerline":null,"closed":false,"end":{"tangent":false,"weight":1.0},"op":"Union","rails":[],"ruled":false,"sections":[3,{"curves":[],"sketch":4}],"start":{"tangent":false,"weight":1.0}})"},
      {json_of(shell),
       R"({"faces":[{"hint":[0.0,0.0,1.0],"name":"F"}],"thickness":2.0,"walls":[{"face":{"hint":[0.0,0.0,1.0],"name":"F"},"thickness":3.0}]})"},
      {json_of(FeatureKind{feature_kind::Rib{rib}}),
       R"({"Rib":{"depth":10.0,"draft":0.0,"extent":"ToNext","fillet":0.0,"flip":false,"from_top":false,"other_side":false,"sketch":5,"symmetric":true,"thickness":0.0,"web":true}})"},
      {json_of(SurfaceOp{surface_op::Extrude{FeatureId{1}, 5.0, Extent::Symmetric, 0.0, {}}}),
       R"({"Extrude":{"depth":5.0,"depth2":0.0,"extent":"Symmetric","sketch":1}})"},
      {json_of(SurfaceOp{surface_op::Remove{{}, false}}), R"({"Remove":{"faces":[],"whole":false}})"},
      {json_of(SolidFeature{}).substr(json_of(SolidFeature{}).find("\"op\"")), R"("op":"Union","source":""})"},
  };
  // `EXPECT_EQ` rather than `ASSERT_EQ`, so one wrong record doesn't hide the results for those
  // after it.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Builds a 3D sketch in two steps: first without links, where the full text must show no `links`
// key, then with two links whose parts are searched for.
TEST(FilePayloadsAndWriters, Sketch3dRecordWriters) {
  Sketch3dFeature sk;
  // Empty optionals aren't all handled alike. A point without an anchor writes `"anchor":null`,
  // but the curve on the next line, also given `std::nullopt`, writes no `helix` key at all.
  sk.points = {Point3d{{1, 2, 3}, std::nullopt}};
  sk.curves = {Curve3d{Curve3dKind::Line, {0, 1}, false, std::nullopt}};
  // A length that is NaN is written as `"value":null`; the relation and its line index are kept.
  sk.relations = {Relation3d{constraint3d::Length{0, kNaN}, false, {0, 0, 0}}};
  EXPECT_EQ(
      json_of(sk),
      R"({"curves":[{"construction":false,"kind":"Line","points":[0,1]}],"points":[{"anchor":null,"position":[1.0,2.0,3.0]}],)"
      R"("relations":[{"constraint":{"Length":{"line":0,"value":null}},"driven":false,"shift":[0.0,0.0,0.0]}]})");
  // Covers both link operations. The first also lists curve 3 as its result and uses `Closest`,
  // which holds no data and so is written as a bare string, unlike `Own` and `Face`, which become
  // maps.
  sk.links = {
      Link3d{link_op3d::Project{{projected3d::Own{2}}, element3d::Face{kFace}, direction3d::Closest{}}, {3}},
      Link3d{link_op3d::Intersect{element3d::Plane{plane_ref::Base{BasePlane::XY}, 0.0}, element3d::Face{kFace}}, {}}};
  EXPECT_NE(
      json_of(sk).find(
          R"("links":[{"curves":[3],"op":{"Project":{"direction":"Closest","sources":[{"Own":2}],"target":{"Face":)"),
      std::string::npos);
  EXPECT_NE(json_of(sk).find(R"("op":{"Intersect":{"a":{"Plane":{"offset":0.0,"plane":{"Base":"XY"}}})"),
            std::string::npos);
  // Sets only two fields, so the expected text also pins the zero and false defaults of the
  // others, and shows that a helix which is present is nested under its own key beside `kind`.
  Helix3d helix;
  helix.along = 4;
  helix.reversed = true;
  EXPECT_EQ(
      json_of(Curve3d{Curve3dKind::Helix, {}, true, helix}),
      R"({"construction":true,"helix":{"along":4,"axis":[0.0,0.0,0.0],"clockwise":false,"pitch":0.0,"reversed":true,"taper":0.0,"turns":0.0},"kind":"Helix","points":[]})");
}

// Checks an assembly with one grounded component and one distance mate against its full text,
// including nested references and the default name `Assembly1`.
TEST(FilePayloadsAndWriters, AssemblyRecordWriters) {
  Assembly a;
  // The list is assigned directly, so the id counters don't move: the component has id 1 and the
  // file still says `"next_component":1`. The writer stores the counters as they are and doesn't
  // work them out from the lists.
  a.components = {Component{ComponentId{1}, "C", component_source::Part{1}, {}, true}};
  // The two sides differ on purpose. `a` goes through component 1 to an origin axis, giving
  // `"path":[1]`, while `b` has an empty path, which must be written as `[]` and not dropped. The
  // limits 0 and 10 come out as a pair of floats.
  a.mates = {Mate{1, "D", mate_kind::Distance{5}, MateRef{{ComponentId{1}}, mate_element::Origin{OriginElement::AxisZ}},
                  MateRef{{}, mate_element::Face{kFace}}, false, Vec2{0, 10}}};
  EXPECT_EQ(
      json_of(a),
      R"({"components":[{"grounded":true,"id":1,"name":"C","source":{"Part":1},)"
      R"("transform":{"rotation":[0.0,0.0,0.0,0.0],"translation":[0.0,0.0,0.0]}}],)"
      R"("mates":[{"a":{"element":{"Origin":"AxisZ"},"path":[1]},)"
      R"("b":{"element":{"Face":{"hint":[0.0,0.0,1.0],"name":"F"}},"path":[]},"id":1,"kind":{"Distance":5.0},)"
      R"("limits":[0.0,10.0],"name":"D","suppressed":false}],"name":"Assembly1","next_component":1,"next_mate":1})");
  // A NaN inside a tagged value turns only the value into `null`; the `Angle` tag stays, so the
  // kind of mate can still be told from the file.
  EXPECT_EQ(json_of(MateKind{mate_kind::Angle{kNaN}}), R"({"Angle":null})");
}

}  // namespace
}  // namespace vx::doc
