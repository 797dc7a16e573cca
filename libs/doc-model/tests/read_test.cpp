// Reading records from JSON: defaults of absent keys, object and array forms, variant forms, error texts.
// Each case gives the value read, written back compactly, or the error text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "doc-model/records/part_records.hpp"
#include "pennox/i18n/text.hpp"
#include "record_io.hpp"

namespace vx::doc {
namespace {

using testing::reread;

// One row of a table. The reader is a plain function pointer, an instantiation of reread for the
// type under test, so a single table can mix record types. The expected text is either JSON or an
// error message and nothing marks which, so a read that starts to fail, or stops failing, shows up
// as a text mismatch. Both texts are only pointed to and must outlive the run.
struct Case {
  std::string (*read)(std::string_view);
  const char* in;
  const char* want;
};

// Walks a range of rows given by two pointers, so tables of any length fit. A mismatch is recorded
// without stopping, so the later rows still run. The input is added to the message because each
// row fails at this same source line. Texts are compared exactly: a different key order or 10
// instead of 10.0 is a failure.
void run(const Case* first, const Case* last) {
  for (; first != last; ++first) EXPECT_EQ(first->read(first->in), first->want) << first->in;
}

constexpr const char* kFace = R"({"name":"F","hint":[0,0,1]})";

// Many defaults are not zero: a rib gets depth 10 and symmetric true, a hole a tip angle of 118, a
// form a smoothness of 3. Changing one changes what a file without the key means. Unknown keys
// such as colour are skipped without an error. Expected keys are in alphabetical order whatever
// the input order, and a real number given as 2 comes back as 2.0, while ids and counts stay
// integers.
TEST(ReadRecords, AbsentKeysTakeTheirDefaults) {
  const Case cases[] = {
      {reread<SplitFeature>, R"({"plane":{"Datum":4}})", R"({"keep":"Both","plane":{"Datum":4}})"},
      {reread<RibFeature>, R"({"sketch":1,"thickness":2})",
       R"({"depth":10.0,"draft":0.0,"extent":"ToNext","fillet":0.0,"flip":false,"from_top":false,"other_side":false,"sketch":1,"symmetric":true,"thickness":2.0})"},
      {reread<HoleFeature>, R"({"sketch":1,"diameter":5,"depth":10})",
       R"({"depth":10.0,"diameter":5.0,"flip":false,"head_angle":90.0,"head_depth":0.0,"head_diameter":0.0,"kind":"Simple","plane":{"Datum":0},"points":[],"sketch":1,"through":false,"tip_angle":118.0})"},
      {reread<PipeFeature>, R"({"path":1,"size":2,"op":"Union"})",
       R"({"hollow":false,"op":"Union","path":1,"section":"Circle","size":2.0,"wall":1.0})"},
      {reread<FormFeature>, R"({"cage":{"vertices":[],"faces":[]},"op":"Union"})",
       R"({"cage":{"creases":[],"faces":[],"frozen":[],"isolated":[],"symmetry":"None","vertices":[]},"op":"Union","smoothness":3})"},
      {reread<ScaleFeature>, R"({"factor":2,"point":null})",
       R"({"center":[0.0,0.0,0.0],"factor":2.0,"factors":[1.0,1.0,1.0],"non_uniform":false})"},
      {reread<LoftFeature>, R"({"sections":[],"op":"Xor"})",
       R"({"centerline":null,"closed":false,"end":{"tangent":false,"weight":1.0},"op":"Union","rails":[],"ruled":false,"sections":[],"start":{"tangent":false,"weight":1.0}})"},
      {reread<ThreadFeature>, R"({"face":{"name":"F","hint":[0,0,0]},"pitch":1.5,"colour":"red"})",
       R"({"diameter":0.0,"entry_chamfer":false,"face":{"hint":[0.0,0.0,0.0],"name":"F"},"left_hand":false,"length":0.0,"offset":0.0,"pitch":1.5})"},
      {reread<BodyId>, R"({"feature":3})", R"({"feature":3,"index":0})"},
      {reread<ExtrudeFeature>, R"({"sketch":1,"depth":10,"extent":"OneSide","op":"Union"})",
       R"({"depth":10.0,"depth2":0.0,"end_offset":0.0,"extent":"OneSide","limit":"Distance","op":"Union","sketch":1,"start":0.0,"taper":0.0})"},
      {reread<ExternalEdge>, R"({"assembly":"A","host":[],"points":[]})",
       R"({"assembly":"A","circle":null,"host":[],"label":"","points":[],"source":null})"},
      {reread<HoleStandard>, R"({"fit":"Tapped","diameter":6,"pitch":1,"standard":"M6"})",
       R"({"diameter":6.0,"fit":"Tapped","pitch":1.0})"},
      {reread<PartProperties>, R"({"supplier":"S"})", R"({"supplier":"S"})"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":0})",
       R"({"appearance":null,"appearances":[],"bindings":[],"body_colors":[],"body_name":null,"body_names":[],"color":null,"features":[],"material":null,"name":"P","next_id":0,"parameters":[],"plane_views":[],"surface_names":[]})"},
      {reread<SurfaceOp>, R"({"Stitch":{"op":"Union"}})", R"({"Stitch":{"faces":[],"op":"Union","tolerance":0.01}})"},
      {reread<SurfaceOp>, R"({"Patch":{"sketch":null}})", R"({"Patch":{"edges":[],"sketch":null}})"},
      {reread<SurfaceOp>, R"({"Extrude":{"sketch":3,"depth":10}})",
       R"({"Extrude":{"depth":10.0,"depth2":0.0,"extent":"OneSide","sketch":3}})"},
      {reread<SurfaceOp>, R"({"Unstitch":null})", R"("Unstitch")"},
      {reread<Element3d>, R"({"Plane":{"plane":{"Base":"XY"}}})", R"({"Plane":{"offset":0.0,"plane":{"Base":"XY"}}})"},
      {reread<LinkOp3d>, R"({"Project":{"sources":[],"target":{"Face":{"name":"F","hint":[0,0,0]}}}})",
       R"({"Project":{"direction":"Closest","sources":[],"target":{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}}}})"},
      {reread<Construction>, R"({"CoordinateSystem":{"origin":"Origin","x":null}})",
       R"({"CoordinateSystem":{"flip":[false,false,false],"origin":"Origin","x":null,"y":null,"z":null}})"},
      {reread<Construction>, R"({"OffsetPlane":{"plane":{"Base":"XY"},"distance":10}})",
       R"({"OffsetPlane":{"distance":10.0,"plane":{"Base":"XY"}}})"},
  };
  // What is written for an unset value differs from record to record. A loft without a centerline
  // gives null, whereas a split without a sketch and a scale whose point is null leave the key
  // out. Two inputs come back in another form: the operation Xor is read as Union, and Unstitch
  // with a null content is written as the bare string.
  run(std::begin(cases), std::end(cases));
}

// The order of checks decides which error is reported when there are several. Present keys are
// read first, in alphabetical order: with name 5 and bindings 7 the complaint is about bindings,
// and with a bad factor and a bad center it is about center. Only then are missing fields looked
// for, in the order of declaration: an empty Part lacks name first, although features sorts before
// it. So a bad taper is reported even though sketch is missing too.
TEST(ReadRecords, ObjectFormErrors) {
  const Case cases[] = {
      {reread<Part>, "{}", "missing field `name`"},
      {reread<Part>, R"({"name":"P","features":[]})", "missing field `next_id`"},
      {reread<Part>, R"({"name":5,"bindings":7})", "invalid type: integer `7`, expected a sequence"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":-1})", "invalid value: integer `-1`, expected u32"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":3.0})", "invalid type: floating point `3.0`, expected u32"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":1,"simulation":null})",
       "invalid type: null, expected struct Simulation"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":1,"color":[1,0]})",
       "invalid length 2, expected an array of length 3"},
      {reread<Parameter>, R"({"name":"a","expression":"1","unit":"Mass"})",
       "unknown variant `Mass`, expected one of `Length`, `Angle`, `Scalar`"},
      {reread<MirrorFeature>, "{}", "missing field `plane`"},
      {reread<CoilFeature>, "{}", "missing field `axis`"},
      {reread<MoveBodyFeature>, R"({"translation":[0,0,0],"axis":{"Base":"X"},"from":null})",
       "invalid type: null, expected string or map"},
      {reread<ScaleFeature>, R"({"factor":"x","center":[1]})", "invalid length 1, expected an array of length 3"},
      {reread<SplitFeature>, R"({"plane":{"Datum":1},"sketch":-1})", "invalid value: integer `-1`, expected u32"},
      {reread<SplitFeature>, R"({"plane":{"Datum":1},"sketch":2.5})",
       "invalid type: floating point `2.5`, expected u32"},
      {reread<LoftFeature>, R"({"sections":[],"op":"Union","start":{"tangent":true}})", "missing field `weight`"},
      {reread<ShellFeature>, R"({"faces":[],"thickness":1,"outward":null})", "invalid type: null, expected a boolean"},
      {reread<ShellFeature>, R"({"faces":[],"thickness":1,"walls":[{"face":{"name":"F","hint":[0,0,0]}}]})",
       "missing field `thickness`"},
      {reread<Cage>, R"({"vertices":[]})", "missing field `faces`"},
      {reread<Cage>, R"({"vertices":[],"faces":[[4294967296]]})", "invalid value: integer `4294967296`, expected u32"},
      {reread<PressPullFeature>, R"("x")", R"(invalid type: string "x", expected struct PressPullFeature)"},
      {reread<ExtrudeFeature>, R"({"taper":"x","depth":1})", R"(invalid type: string "x", expected f64)"},
      {reread<ExtrudeFeature>, R"({"Depth":1,"sketch":1})", "missing field `depth`"},
      {reread<ImportFeature>, R"({"path":"a","format":"Step","item":-1})",
       "invalid value: integer `-1`, expected usize"},
      {reread<SketchFeature>, R"({"plane":{"Datum":1},"sketch":{},"links":null})",
       "invalid type: null, expected a sequence"},
      {reread<CombineFeature>, R"({"target":null})", "invalid type: null, expected struct BodyId"},
      {reread<EdgeRef>, R"({"faces":["a","b","c"],"hint":[0,0,0]})",
       "invalid length 3, expected fewer elements in array"},
      {reread<EdgeRef>, R"({"faces":[1,2],"hint":[0,0,0]})", "invalid type: integer `1`, expected a string"},
      {reread<Link3d>, R"({"op":{"Intersect":{}},"curves":[2.5]})",
       "invalid type: floating point `2.5`, expected usize"},
      {reread<Link3d>, R"({"curves":[-1]})", "invalid value: integer `-1`, expected usize"},
      {reread<HoleStandard>, R"({"pitch":null})", "invalid type: null, expected f64"},
      {reread<HoleStandard>, R"({"fit":"tapped"})", "unknown variant `tapped`, expected `Tapped` or `Clearance`"},
      {reread<FaceRef>, R"({"name":"F"})", "missing field `hint`"},
  };
  // Null is not the same as an absent key: simulation, links and outward have defaults when left
  // out but refuse null. Key names are case sensitive, so Depth is skipped as unknown and depth is
  // then missing. For whole numbers, a value outside the range is an invalid value, as with -1 or
  // 4294967296, one more than u32 can hold, while 3.0 is an invalid type even though it has no
  // fraction.
  run(std::begin(cases), std::end(cases));
}

// A variant without content is a bare string, and one with content is an object with exactly one
// key, so an empty object and one with two keys are both refused. A struct variant takes its
// fields as an object only: Box with [40,20,10] fails. A newtype variant hands its content to the
// inner type, which may accept more forms. This is why Rib with 5 names RibFeature as expected,
// while Construction with 5 asks for a string or map.
TEST(ReadRecords, VariantFormsAndTheirErrors) {
  const Case cases[] = {
      {reread<SketchPlane>, R"({"Base":{"plane":"XY"}})", "missing field `offset`"},
      {reread<AxisRef>, R"({"SketchLine":{"sketch":3,"curve":7}})", "invalid type: integer `7`, expected a string"},
      {reread<PointRef>, R"({"SketchPoint":{"sketch":4294967296,"point":0}})",
       "invalid value: integer `4294967296`, expected u32"},
      {reread<PointRef>, R"({"SketchPoint":{"sketch":1,"point":-1}})", "invalid value: integer `-1`, expected usize"},
      {reread<PointRef>, R"("OnEdge")", "invalid type: unit variant, expected struct variant"},
      {reread<PointRef>, R"("Origin")", R"("Origin")"},
      {reread<MateElement>, R"({"Vertex":{"edge":{"faces":["a","b"],"hint":[0,0,0]},"end":256}})",
       "invalid value: integer `256`, expected u8"},
      {reread<MateElement>, R"({"Vertex":{"edge":{"faces":["a","b"],"hint":[0,0,0]},"end":1.0}})",
       "invalid type: floating point `1.0`, expected u8"},
      {reread<Projected3d>, R"("Own")", "invalid type: unit variant, expected newtype variant"},
      {reread<Primitive>, R"("Box")", "invalid type: unit variant, expected struct variant"},
      {reread<Primitive>, R"({"Box":[40,20,10]})", "invalid type: sequence, expected struct variant"},
      {reread<Primitive>, R"({"Box":{"width":40,"height":10}})", "missing field `depth`"},
      {reread<Primitive>, R"({"Box":5})", "invalid type: integer `5`, expected struct variant"},
      {reread<Primitive>, R"({"Sphere":{"radius":true}})", "invalid type: boolean `true`, expected f64"},
      {reread<ExternalGeometry>, R"({"Point":[1,2]})", "invalid length 2, expected an array of length 3"},
      {reread<LinkSource>, R"({"PlaneCut":{"plane":{"Base":"XY"},"near":[0,0]}})",
       "invalid type: integer `0`, expected an array of length 2"},
      {reread<LinkSource>, R"({"Crossing":{"source":"BodySection","near":[5,5]}})",
       "invalid type: unit variant, expected struct variant"},
      {reread<LinkSource>, R"({"Edge":4})", "invalid type: integer `4`, expected struct EdgeRef"},
      {reread<Construction>, R"({"OffsetPlane":null})", "invalid type: null, expected struct variant"},
      {reread<Construction>, R"("External")", "invalid type: unit variant, expected newtype variant"},
      {reread<Construction>, R"({"CoordinateSystem":{"origin":"Origin","flip":[true,false]}})",
       "invalid length 2, expected an array of length 3"},
      {reread<Construction>, R"({"CoordinateSystem":{"origin":"Origin","flip":[true,false,true,true]}})",
       "invalid length 4, expected fewer elements in array"},
      {reread<Construction>, R"({"CoordinateSystem":{"origin":"Origin","flip":[true,0,false]}})",
       "invalid type: integer `0`, expected a boolean"},
      {reread<Construction>, R"("Plane")",
       "unknown variant `Plane`, expected one of `OffsetPlane`, `AnglePlane`, `TangentPlane`, `MidPlane`, "
       "`TwoEdgesPlane`, `ThreePointsPlane`, `TangentAtPointPlane`, `PathPlane`, `CylinderAxis`, "
       "`PerpendicularAxis`, `TwoPlanesAxis`, `TwoPointsAxis`, `EdgeAxis`, `VertexPoint`, `TwoEdgesPoint`, "
       "`ThreePlanesPoint`, `CenterPoint`, `EdgePlanePoint`, `PathPoint`, `CoordinatesPoint`, `PlanePoint`, "
       "`FacePoint`, `CoordinateSystem`, `External`"},
      {reread<SurfaceOp>, R"("extrude")",
       "unknown variant `extrude`, expected one of `Extrude`, `Revolve`, `Sweep`, `Loft`, `Patch`, `Ruled`, "
       "`Offset`, `Extract`, `Trim`, `Untrim`, `Extend`, `Stitch`, `Unstitch`, `ExtendEdges`, `Remove`, "
       "`Split`, `Mirror`, `UnstitchSurfaces`, `Reverse`"},
      {reread<SurfaceOp>, R"({"Unstitch":1})", "invalid type: integer `1`, expected unit"},
      {reread<SurfaceOp>, R"({"Unstitch":{}})", "invalid type: map, expected unit"},
      {reread<Symmetry>, R"({"Circular":{"origin":[0,0,0],"axis":[0,0,1],"count":6.0}})",
       "invalid type: floating point `6.0`, expected u32"},
      {reread<Symmetry>, R"({"Mirror":[[0,0,0],[0,0,1]]})", "invalid type: sequence, expected struct variant"},
      {reread<Symmetry>, "5", "invalid type: integer `5`, expected string or map"},
      {reread<BooleanOp>, "{}", "invalid value: map, expected map with a single key"},
      {reread<BooleanOp>, R"({"Union":null,"NewBody":null})", "invalid value: map, expected map with a single key"},
      {reread<BooleanOp>, R"("Or")",
       "unknown variant `Or`, expected one of `Union`, `Xor`, `Difference`, `Intersection`, `NewBody`"},
      {reread<FeatureKind>, R"("Extrude")", "invalid type: unit variant, expected newtype variant"},
      {reread<FeatureKind>, R"({"Extrude":null})", "invalid type: null, expected struct ExtrudeFeature"},
      {reread<FeatureKind>, R"({"Rib":5})", "invalid type: integer `5`, expected struct RibFeature"},
      {reread<FeatureKind>, R"({"Move":true})", "invalid type: boolean `true`, expected struct MoveBodyFeature"},
      {reread<FeatureKind>, R"({"Construction":5})", "invalid type: integer `5`, expected string or map"},
      {reread<FeatureKind>, R"({"Surface":null})", "invalid type: null, expected string or map"},
      {reread<FeatureKind>, R"({"RemoveBody":[[[4,0]]]})", R"({"RemoveBody":{"bodies":[{"feature":4,"index":0}]}})"},
      {reread<Constraint3d>, R"({"PointLine":{"point":"x"}})", R"(invalid type: string "x", expected usize)"},
      {reread<Constraint3d>, R"({"Symmetric":{"a":0,"b":1}})", "missing field `line`"},
      {reread<Constraint3d>, R"({"AlongAxis":{"line":0,"axis":7}})", R"({"AlongAxis":{"axis":7,"line":0}})"},
  };
  // The RemoveBody row shows array forms nested in a variant. In [[[4,0]]] the outer array is the
  // record with its single field, the next is the list of bodies, and [4,0] is a body with feature
  // 4 and index 0. Variant names are case sensitive, so extrude is unknown, and the message lists
  // the accepted names in a fixed order: adding, renaming or moving a variant changes these texts.
  run(std::begin(cases), std::end(cases));
}

// These types carry no tag, so the first form that can be read wins. An object with faces and hint
// as well as sketch and curves becomes an edge, and its other two keys are dropped. When no form
// fits, the reasons of the single attempts are lost and one general message is given, as for a
// curve list holding the number 1.
TEST(ReadRecords, UntaggedFormsAreTriedInOrder) {
  const Case cases[] = {
      {reread<LoftSection>, "7", "7"},
      {reread<LoftSection>, "7.5", "data did not match any variant of untagged enum LoftSection"},
      {reread<LoftSection>, "7.0", "data did not match any variant of untagged enum LoftSection"},
      {reread<LoftSection>, "-1", "data did not match any variant of untagged enum LoftSection"},
      {reread<LoftSection>, "[]", "[]"},
      {reread<LoftSection>, R"({"sketch":1,"curves":["a"],"x":0})", R"({"curves":["a"],"sketch":1})"},
      {reread<LoftSection>, R"({"sketch":1})", "data did not match any variant of untagged enum LoftSection"},
      {reread<PathRef>, R"({"faces":["a","b"],"hint":[0,0,0],"sketch":1,"curves":[]})",
       R"({"faces":["a","b"],"hint":[0.0,0.0,0.0]})"},
      {reread<PathRef>, R"([["a","b"],[0,0,0]])", R"({"faces":["a","b"],"hint":[0.0,0.0,0.0]})"},
      {reread<PathRef>, R"({"sketch":2,"curves":["L1","L2"]})", R"({"curves":["L1","L2"],"sketch":2})"},
      {reread<PathRef>, R"({"sketch":2})", "data did not match any variant of untagged enum PathRef"},
      {reread<PathRef>, R"([2,["L1"]])", "data did not match any variant of untagged enum PathRef"},
      {reread<PathRef>, R"({"sketch":2,"curves":[1]})", "data did not match any variant of untagged enum PathRef"},
  };
  // The forms are not equally lenient. A bare section number must be a non-negative integer, so 7
  // passes and 7.0 does not. The object form needs both sketch and curves but tolerates an extra
  // key. An edge can also be given by position, as [["a","b"],[0,0,0]], whereas the sketch form of
  // a path is accepted only as an object, so [2,["L1"]] fails.
  run(std::begin(cases), std::end(cases));
}

// An array gives the fields by position, in the order of declaration. Positions after its end take
// their defaults, and the first one without a default is the error. The length in that message is
// the index of this field, not the size of the input: a pipe given 3 values reports 5, because
// positions 3 and 4 have defaults and 5 has none. For the same reason an empty pattern reports 1.
TEST(ReadRecords, ArrayForms) {
  // All 18 fields of a Part by position, from the name to next_id, which is 1 here. As next_id is
  // last and has no default, no shorter array can be read: two elements give the error with length
  // 17. Only 14 keys come back, since four fields are not written at these values. The string must
  // live until the rows have run, because the table keeps a pointer into it.
  const std::string part18 = R"(["Part1",[],[],[],null,null,null,[],null,[],[],[],[],null,[],[],[],1])";
  const Case cases[] = {
      {reread<PatternDirection>, R"([{"Base":"X"},4,10])", R"({"axis":{"Base":"X"},"count":4,"spacing":10.0})"},
      {reread<PatternDirection>, R"([{"Base":"X"},4])",
       "invalid length 2, expected struct PatternDirection with 3 elements"},
      {reread<PatternDirection>, R"([{"Base":"X"},-4,10])", "invalid value: integer `-4`, expected usize"},
      {reread<PatternFeature>, "[]", "invalid length 1, expected struct PatternFeature with 5 elements"},
      {reread<PatternFeature>, "[true]", "invalid length 1, expected struct PatternFeature with 5 elements"},
      {reread<RibFeature>, "[4,2]",
       R"({"depth":10.0,"draft":0.0,"extent":"ToNext","fillet":0.0,"flip":false,"from_top":false,"other_side":false,"sketch":4,"symmetric":true,"thickness":2.0})"},
      {reread<EmbossFeature>, "[3,[[1,2]]]", "invalid length 2, expected struct EmbossFeature with 5 elements"},
      {reread<DeleteFaceFeature>, "[]", "invalid length 0, expected struct DeleteFaceFeature with 1 element"},
      {reread<DeleteFaceFeature>, "[[]]", R"({"faces":[]})"},
      {reread<LoftFeature>, "[[],false,true]", "invalid length 3, expected struct LoftFeature with 8 elements"},
      {reread<LoftFeature>, R"([[],false,false,"Union",[]])",
       "invalid length 0, expected struct LoftEnd with 2 elements"},
      {reread<PipeFeature>, R"([2,"Square",3.5])", "invalid length 5, expected struct PipeFeature with 10 elements"},
      {reread<CoilFeature>, R"([{"Base":"Z"},0,10,2,5,0,"Circle"])",
       "invalid length 7, expected struct CoilFeature with 12 elements"},
      {reread<HoleFeature>, R"([1,"Counterbore",5,10,false,118,0,0,90,false,[],null])",
       "invalid type: null, expected string or map"},
      {reread<Curve3d>, R"(["Line"])", "invalid length 1, expected struct Curve3d with 4 elements"},
      {reread<Curve3d>, R"(["Line",[0,1.5]])", "invalid type: floating point `1.5`, expected usize"},
      {reread<Helix3d>, "[[0,0,1],2,5,0,false,-1]", "invalid value: integer `-1`, expected usize"},
      {reread<Part>, R"(["Part1",[]])", "invalid length 17, expected struct Part with 18 elements"},
      {reread<Part>, part18.c_str(),
       R"({"appearance":null,"appearances":[],"bindings":[],"body_colors":[],"body_name":null,"body_names":[],"color":null,"features":[],"material":null,"name":"Part1","next_id":1,"parameters":[],"plane_views":[],"surface_names":[]})"},
      {reread<PartProperties>, "[]", "{}"},
      {reread<PartProperties>, R"(["a","b","c","d","e"])", "invalid length 5, expected fewer elements in array"},
      {reread<PartProperties>, "[null]", "invalid type: null, expected a string"},
      {reread<BodyId>, "[7]", R"({"feature":7,"index":0})"},
      {reread<BodyId>, "[]", "invalid length 0, expected struct BodyId with 2 elements"},
      {reread<BodyId>, "[4294967296]", "invalid value: integer `4294967296`, expected u32"},
      {reread<PlaneView>, "[3,[0,0],[10]]", "invalid length 1, expected an array of length 2"},
      {reread<BodyColor>, R"([{"Surface":"s"},[1,0.5,0,1]])", "invalid length 4, expected fewer elements in array"},
      {reread<Feature>, R"([1,"E",false,"Extrude"])", "invalid type: unit variant, expected newtype variant"},
      {reread<ExternalEdge>, R"(["A",[],null])", "invalid length 4, expected struct ExternalEdge with 6 elements"},
      {reread<ExternalEdge>, R"(["A",[],null,"L",[]])",
       R"({"assembly":"A","circle":null,"host":[],"label":"L","points":[],"source":null})"},
      {reread<ExternalEdge>, R"(["A",[],"x","L",[]])", R"(invalid type: string "x", expected struct MateRefData)"},
      {reread<ExternalRef>, R"(["A",[],null,"L"])", "invalid length 4, expected struct ExternalRef with 5 elements"},
      {reread<ExtrudeFeature>, R"([1,10,"OneSide","Union",null])", "invalid type: null, expected f64"},
      {reread<ImportFeature>, R"(["a","Step",null,[true,0.1],"Union"])",
       R"({"format":"Step","item":null,"op":"Union","options":{"heal":true,"tolerance":0.1},"path":"a"})"},
  };
  // Extra elements are an error, unlike extra keys in an object: five values for PartProperties
  // are refused, and so are four numbers for a colour. A default covers a position past the end,
  // not a null in its place, so a null after the operation of an extrusion is refused where
  // leaving it out would do. Null passes where the field is optional, as for the item of an
  // import. A wrong element is reported as soon as it is reached, such as the -4 for a count.
  run(std::begin(cases), std::end(cases));
}

// An entry of body_names is a pair of body and name, not a record, so it has no keys and an object
// is refused. The pairs are read inside an otherwise complete Part, so that the error can only
// come from them. In the first row [3] is a valid body, with its index left to the default, and B
// is its name; the third element is what makes the pair too long.
TEST(ReadRecords, BodyNamePairs) {
  const Case cases[] = {
      {reread<Part>, R"({"name":"P","features":[],"next_id":1,"body_names":[[[3],"B",1]]})",
       "invalid length 3, expected fewer elements in array"},
      {reread<Part>, R"({"name":"P","features":[],"next_id":1,"body_names":[{"a":1}]})",
       "invalid type: map, expected a tuple of size 2"},
  };
  run(std::begin(cases), std::end(cases));
}

// A mate reference has to say which element it points at, either directly or as a face. This
// message is looked up in the language in force when the record is read, so the test sets the
// language itself, while the other tables expect their English texts without setting one.
TEST(ReadRecords, MateReferenceNeedsAnElementInTheModelLanguage) {
  // The other required fields are present, so the missing element is the only possible error.
  const char* no_element = R"({"assembly":"A","host":[],"points":[],"source":{"path":[2]}})";
  {
    // The block ends the English scope before the French one starts.
    i18n::LanguageScope en(true);
    EXPECT_EQ(reread<ExternalEdge>(no_element), "missing mate element");
    // The same lack in array form: the source [[2,0]] holds just its path.
    EXPECT_EQ(reread<ExternalRef>(R"(["A",[],[[2,0]],"",{"Point":[0,0,0]}])"), "missing mate element");
  }
  i18n::LanguageScope fr(false);
  EXPECT_EQ(reread<ExternalEdge>(no_element), "element de contrainte manquant");
  // Read by itself, MateRefData accepts a path alone and gives null for both element and face; the
  // check applies when it becomes the source of an external edge or reference. There a lone face
  // is turned into a Face element, and when both are given, Datum 4 is kept and the face dropped.
  // What is written back holds an element and no face key.
  const Case cases[] = {
      {reread<MateRefData>, "[[2,0]]", R"({"element":null,"face":null,"path":[2,0]})"},
      // The element wins over the older face form.
      {reread<ExternalRef>,
       R"({"assembly":"A","host":[1],"geometry":{"Point":[0,0,0]},"source":{"path":[2],"element":{"Datum":4},"face":{"name":"F","hint":[0,0,0]}}})",
       R"({"assembly":"A","geometry":{"Point":[0.0,0.0,0.0]},"host":[1],"label":"","source":{"element":{"Datum":4},"path":[2]}})"},
      {reread<ExternalRef>,
       R"({"assembly":"A","host":[1],"geometry":{"Point":[0,0,0]},"source":{"path":[2],"face":{"name":"F","hint":[0,0,0]}}})",
       R"({"assembly":"A","geometry":{"Point":[0.0,0.0,0.0]},"host":[1],"label":"","source":{"element":{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}},"path":[2]}})"},
  };
  run(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace vx::doc
