// JSON written for the application: keys in byte order, omission rules, enum forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "record_io.hpp"

namespace vx::doc {
namespace {

using testing::json_of;
// Sets only the value, leaving the other fields at their defaults; the fillet and chamfer rows
// share it and must write the same body under different names.
FinishFeature finish(double value) {
  FinishFeature f;
  f.value = value;
  return f;
}

// JSON has no notation for NaN, so the rows using it expect null in its place.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A default part still writes its empty optionals as null and its empty lists as []. The link,
// measures, properties and simulation are left out entirely while at their defaults.
TEST(WriteRecords, NewPartWritesExactlyItsFourteenKeys) {
  EXPECT_EQ(json_of(Part{}), R"({"appearance":null,"appearances":[],"bindings":[],"body_colors":[],"body_name":null,)"
                             R"("body_names":[],"color":null,"features":[],"material":null,"name":"Part1","next_id":1,)"
                             R"("parameters":[],"plane_views":[],"surface_names":[]})");
}

// Filling the optional records makes their keys appear in sorted position: link before material,
// measures before name. The simulation is untouched and stays absent.
TEST(WriteRecords, PartKeysAppearInByteOrder) {
  Part p;
  p.color = Color{1.0f, 0.5f, 0.0f};
  p.material = Material{"Acier", 7850};
  p.body_name = "Corps";
  p.body_names = {{BodyId{FeatureId{3}, 1}, "B"}};
  p.surface_names = {{"k", "n"}};
  p.link = Link{"a.vxtl", "Part2"};
  // The third member is left empty and gets no key; the measure writes only its items and name.
  p.measures = {SavedMeasure{"M", {measure_ref::Point{point_ref::Origin{}}}, {}}};
  // Of the four properties only the one filled is written, so the object holds a single key.
  p.properties.supplier = "ACME";
  EXPECT_EQ(json_of(p),
            R"({"appearance":null,"appearances":[],"bindings":[],"body_colors":[],"body_name":"Corps",)"
            R"("body_names":[[{"feature":3,"index":1},"B"]],"color":[1.0,0.5,0.0],"features":[],)"
            R"("link":{"item":"Part2","path":"a.vxtl"},"material":{"density":7850.0,"name":"Acier"},)"
            R"("measures":[{"items":[{"Point":"Origin"}],"name":"M"}],"name":"Part1","next_id":1,)"
            R"("parameters":[],"plane_views":[],"properties":{"supplier":"ACME"},"surface_names":[["k","n"]]})");
}

// Covers three things in one table: which defaults are omitted, how variants are wrapped, and how
// numbers are written. Keys are sorted whatever the declaration order, so a box given as width 40,
// depth 20, height 10 is written depth, height, width.
TEST(WriteRecords, OmissionRulesAndEnumForms) {
  const FaceRef face{"F", {1, kNaN, 3}};
  const EdgeRef edge{{"A", "A"}, {0, 0, 0}};
  MoveBodyFeature move;
  move.axis = axis_ref::Base{BaseAxis::X};
  construction::CoordinateSystem frame;
  // Negative zero compares equal to zero, so this offset counts as default and is omitted, while
  // the rotation is written because of its 90.
  frame.offset = {0, -0.0, 0};
  frame.rotation = {0, 0, 90};
  construction::CoordinateSystem frame_nan;
  // NaN differs from zero, so the offset is written, as [0.0,null,0.0]. The rotation is zero here
  // and is the one omitted.
  frame_nan.offset = {0, kNaN, 0};
  SplitFeature split;
  split.plane = plane_ref::Base{BasePlane::XY};
  split.by_sketch = true;
  PatternFeature pattern;
  pattern.first = {axis_ref::Datum{FeatureId{2}}, 3, 10};
  // The fields along and reversed keep their defaults and are expected to be absent, although the
  // fixed ones such as taper and clockwise are written even when zero or false.
  Helix3d helix;
  helix.axis = {0, 0, 1};
  helix.pitch = 2;
  helix.turns = 5;
  // Empty label, points and circle are all written, as an empty string, [] and null: omission is
  // decided field by field, not by emptiness alone.
  ExternalEdge ext{"Asm", {ComponentId{1}}, MateRef{{ComponentId{2}}, mate_element::Datum{FeatureId{4}}}, "",
                   {},    std::nullopt};
  SweepFeature sweep;
  // Integers given to floating fields come out with a decimal part: {1, 2} is written [1.0,2.0],
  // while the profile and path indices stay bare.
  sweep.profiles = {{1, 2}};
  sweep.path_curves = {"c"};

  // Variants without data are written as their name alone, those with data as an object with the
  // name as its single key. Some have a form of their own: a loft section made from a sketch is
  // just the number 7, and a sketch path has no outer name.
  const struct {
    std::string got, want;
  } cases[] = {
      {json_of(face), R"({"hint":[1.0,null,3.0],"name":"F"})"},
      {json_of(edge), R"({"faces":["A","A"],"hint":[0.0,0.0,0.0]})"},
      {json_of(ShellFeature{{}, 2.0, false, {}}), R"({"faces":[],"thickness":2.0})"},
      {json_of(split), R"({"by_sketch":true,"keep":"Both","plane":{"Base":"XY"}})"},
      {json_of(move), R"({"angle":0.0,"axis":{"Base":"X"},"copy":false,"translation":[0.0,0.0,0.0]})"},
      {json_of(pattern),
       R"({"circular":false,"first":{"axis":{"Datum":2},"count":3,"spacing":10.0},"orient":false,"path":null,"second":null})"},
      {json_of(sweep),
       R"({"op":"Union","orientation":"Perpendicular","path":0,"path_curves":["c"],"profile":0,"profiles":[[1.0,2.0]]})"},
      {json_of(SurfaceOp{surface_op::Unstitch{}}), R"("Unstitch")"},
      {json_of(SurfaceOp{surface_op::Patch{}}), R"({"Patch":{"edges":[],"sketch":null}})"},
      {json_of(ExtrudeLimit{extrude_limit::To{plane_ref::Base{BasePlane::XY}}}), R"({"To":{"Base":"XY"}})"},
      {json_of(ExtrudeLimit{extrude_limit::All{}}), R"("All")"},
      {json_of(Construction{frame}),
       R"({"CoordinateSystem":{"flip":[false,false,false],"origin":"Origin","rotation":[0.0,0.0,90.0],"x":null,"y":null,"z":null}})"},
      {json_of(Construction{frame_nan}),
       R"({"CoordinateSystem":{"flip":[false,false,false],"offset":[0.0,null,0.0],"origin":"Origin","x":null,"y":null,"z":null}})"},
      {json_of(SketchPlane{sketch_plane::Base{BasePlane::XZ, 5}}), R"({"Base":{"offset":5.0,"plane":"XZ"}})"},
      {json_of(PointRef{point_ref::Start{edge}}), R"({"Start":{"faces":["A","A"],"hint":[0.0,0.0,0.0]}})"},
      {json_of(PathRef{path_ref::Sketch{FeatureId{2}, {}}}), R"({"curves":[],"sketch":2})"},
      {json_of(LoftSection{loft_section::Sketch{FeatureId{7}}}), "7"},
      {json_of(Direction3d{direction3d::Closest{}}), R"("Closest")"},
      {json_of(Direction3d{direction3d::Line{2}}), R"({"Line":2})"},
      {json_of(Constraint3d{constraint3d::Fixed{1, {kNaN, 0, 0}}}), R"({"Fixed":{"at":[null,0.0,0.0],"point":1}})"},
      {json_of(Constraint3d{constraint3d::AlongAxis{0, 2}}), R"({"AlongAxis":{"axis":2,"line":0}})"},
      {json_of(helix), R"({"axis":[0.0,0.0,1.0],"clockwise":false,"pitch":2.0,"taper":0.0,"turns":5.0})"},
      {json_of(Cage{}), R"({"creases":[],"faces":[],"frozen":[],"isolated":[],"symmetry":"None","vertices":[]})"},
      {json_of(Symmetry{symmetry::Circular{{0, 0, 0}, {0, 0, 1}, 6}}),
       R"({"Circular":{"axis":[0.0,0.0,1.0],"count":6,"origin":[0.0,0.0,0.0]}})"},
      {json_of(ext),
       R"({"assembly":"Asm","circle":null,"host":[1],"label":"","points":[],"source":{"element":{"Datum":4},"path":[2]}})"},
      {json_of(ImportFeature{}),
       R"({"format":"Step","item":null,"op":"Union","options":{"heal":false,"tolerance":0.0},"path":""})"},
      {json_of(Feature{FeatureId{1}, "Conge1", false, feature_kind::Fillet{finish(2.0)}, std::nullopt}),
       R"({"body":null,"id":1,"kind":{"Fillet":{"edges":[],"flip":false,"style":"Equal","value":2.0,"value2":0.0}},"name":"Conge1","suppressed":false})"},
      {json_of(FeatureKind{feature_kind::Chamfer{finish(2.0)}}),
       R"({"Chamfer":{"edges":[],"flip":false,"style":"Equal","value":2.0,"value2":0.0}})"},
      {json_of(FeatureKind{feature_kind::Primitive{{primitive::Box{40, 20, 10}, {}, BooleanOp::NewBody}}}),
       R"({"Primitive":{"op":"NewBody","shape":{"Box":{"depth":20.0,"height":10.0,"width":40.0}},"translation":[0.0,0.0,0.0]}})"},
      {json_of(LinkSource{link_source::Crossing{LinkSource{link_source::BodySection{{1, 2}}}, {3, 4}}}),
       R"({"Crossing":{"near":[3.0,4.0],"source":{"BodySection":{"near":[1.0,2.0]}}}})"},
  };
  // Compares whole strings, so a changed key order or an added space fails as surely as a wrong
  // value.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// The name is accepted on reading but becomes a union there and then, so writing the value back
// does not restore the original text.
TEST(WriteRecords, XorReadsAsUnionAndWritesUnion) {
  auto op = testing::from_json<BooleanOp>(R"("Xor")");
  ASSERT_TRUE(op);
  EXPECT_EQ(*op, BooleanOp::Union);
  EXPECT_EQ(json_of(*op), R"("Union")");
}

}  // namespace
}  // namespace vx::doc
