// The file's enums (names, their order, the shape each variant carries), read through the record
// conversions (the array forms of the file-only records: file_array_forms_test.cpp).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/appearance_records.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "doc-model/records/feature_records.hpp"
#include "doc-model/records/form_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/sketch3d_records.hpp"
#include "doc-model/records/study_records.hpp"
#include "persist/journal_records.hpp"
#include "persist/tests/record_reads.hpp"
#include "record/record.hpp"
#include "sketch/records/sketch_descriptors.hpp"

namespace vx::persist {
namespace {

using record::Json;
namespace d = vx::doc;
namespace s = vx::sketch;
using testing::again;
using testing::compact;
using testing::read;
using testing::text_of;

// ---- names and shapes of every enum of the file -------------------------------------------------------

// Each name is followed by its shape: ":n" one value, ":s" named fields, ":t" several values, nothing for
// a bare name. A name without a variant of its own (BooleanOp's second name) is listed where the
// unknown-variant text lists it.
struct EnumCase {
  // Not just a trace name: for ":t" variants it becomes part of the expected text, as in
  // Constraint::Coincident, so there it must match the enum name used in the error messages.
  const char* label;
  // Gives "ok" when the text reads as the enum and the error message otherwise, so each probe
  // below compares a single string.
  std::string (*read)(std::string_view);
  // Words parted by spaces. Where a list runs over several literals, each piece but the last must
  // end in a space, or the names on either side of the break would join into one word.
  const char* variants;
};

// The order of names within an entry is checked, since it must equal the order in the
// unknown-variant text. Each entry needs at least two names, because the test below builds a
// two-key object from the first two. A new entry also has to be counted in the size check of that
// test.
const EnumCase kEnums[] = {
    {"Encoding", read<Encoding>, "text base64"},
    {"Step", read<d::Step>,
     "AddFeature:n RemoveFeature:n MoveFeature:n ReplaceFeature:n ReplacePart:n SetParameters:n SetBindings:n "
     "ReplaceAssembly:n ReplaceDocument:n ReplaceDrawing:n SetAppearance:n SetRender:n SetAppearances:n RenameItem:n ChangeDocument:n SetPartProperties:n"},
    {"Scope", read<d::Scope>, "Global Part"},
    {"Unit", read<d::Unit>, "Length Angle Scalar"},
    {"PathCurve", read<s::PathCurve>, "Line:n Circle:n Arc:n Spline:n Ellipse:n Conic:n"},
    {"TextAlign", read<s::TextAlign>, "Left Center Right"},
    {"Constraint", read<s::Constraint>,
     "Coincident:t Horizontal:n Vertical:n HorizontalPoints:t VerticalPoints:t Length:t Distance:t "
     "HorizontalDistance:t VerticalDistance:t Radius:t Diameter:t ArcRadius:t PointOnLine:t Parallel:t "
     "Perpendicular:t EqualLength:t EqualRadius:t Angle:t PointOnCircle:t PointLineDistance:t "
     "LineLineDistance:t ConcentricPointCircle:t ConcentricCircles:t Tangent:t Collinear:t Midpoint:t "
     "Symmetric:t TangentCircles:t PointOnArc:t PointOnSpline:t ArcEndpoint:t ArcTangent:t TangentRounds:t "
     "TangentRoundLine:t EqualRounds:t ConcentricRounds:t MidpointArc:t PointOnEllipse:t EllipseMajor:t "
     "EllipseMinor:t EqualEllipses:t LinearDiameter:t RadiusOffset:t Rotated:t Translated:t "
     "PerpendicularPoints:t SplineTangent:t SplineTangentRound:t PointOnConic:t ArcRotated:t ArcMirrored:t "
     "MinorEqual:t TangentAt:t TangentEllipseAt:t TangentSplineAt:t SplineJoin:t"},
    {"Round", read<s::Round>, "Circle:n Arc:n"},
    {"ArcEnd", read<s::ArcEnd>, "Start End"},
    {"AnyCurve", read<s::AnyCurve>, "Line:n Circle:n Arc:n Spline:n Ellipse:n Conic:n"},
    {"LinkShape", read<d::LinkShape>, "Point Segment Arc Circle Spline"},
    {"LinkSource", read<d::LinkSource>,
     "Edge:n Curve:s Point:n Axis:s FaceSection:s BodySection:s Crossing:s PlaneCut:s External:n"},
    {"FeatureKind", read<d::FeatureKind>,
     "Sketch:n Extrude:n Revolve:n Primitive:n Fillet:n Chamfer:n Shell:n DeleteFace:n Thread:n Rib:n "
     "RemoveBody:n Combine:n Import:n Solid:n Construction:n Sweep:n Loft:n Pipe:n Coil:n Hole:n Thicken:n "
     "PressPull:n Draft:n Split:n Scale:n Move:n Mirror:n Pattern:n Surface:n Form:n Sketch3d:n Emboss:n"},
    {"SurfaceOp", read<d::SurfaceOp>,
     "Extrude:s Revolve:s Sweep:s Loft:s Patch:s Ruled:s Offset:s Extract:s Trim:s Untrim:s Extend:s Stitch:s "
     "Unstitch ExtendEdges:s Remove:s Split:s Mirror:s UnstitchSurfaces:s Reverse:s"},
    {"Construction", read<d::Construction>,
     "OffsetPlane:s AnglePlane:s TangentPlane:s MidPlane:s TwoEdgesPlane:s ThreePointsPlane:s "
     "TangentAtPointPlane:s PathPlane:s CylinderAxis:s PerpendicularAxis:s TwoPlanesAxis:s TwoPointsAxis:s "
     "EdgeAxis:s VertexPoint:s TwoEdgesPoint:s ThreePlanesPoint:s CenterPoint:s EdgePlanePoint:s PathPoint:s "
     "CoordinatesPoint:s PlanePoint:s FacePoint:s CoordinateSystem:s External:n"},
    {"Primitive", read<d::Primitive>, "Box:s Cylinder:s Sphere:s Cone:s Torus:s"},
    {"Symmetry", read<d::Symmetry>, "None Mirror:s Circular:s"},
    {"MoveMode", read<d::MoveMode>, "Free PointToPoint Align"},
    {"RibExtent", read<d::RibExtent>, "ToNext Depth"},
    {"SweepOrientation", read<d::SweepOrientation>, "Perpendicular Parallel"},
    {"HoleKind", read<d::HoleKind>, "Simple Counterbore Countersink"},
    {"HoleFit", read<d::HoleFit>, "Tapped Clearance"},
    {"BooleanOp", read<d::BooleanOp>, "Union Xor Difference Intersection NewBody"},
    {"Section", read<d::Section>, "Circle Square TriangleOut TriangleIn"},
    {"SectionPosition", read<d::SectionPosition>, "Inside Center Outside"},
    {"SplitKeep", read<d::SplitKeep>, "Both Above Below"},
    {"FileFormat", read<d::FileFormat>, "Step Iges Stl"},
    {"Extent", read<d::Extent>, "OneSide Reversed Symmetric TwoSides"},
    {"ExtrudeLimit", read<d::ExtrudeLimit>, "Distance All To:n Next"},
    {"RevolveAxis", read<d::RevolveAxis>, "SketchX SketchY Centerline Datum:n"},
    {"BlendStyle", read<d::BlendStyle>, "Equal Variable TwoDistances DistanceAngle"},
    {"BasePlane", read<d::BasePlane>, "XY XZ YZ"},
    {"BaseAxis", read<d::BaseAxis>, "X Y Z"},
    {"PlaneRef", read<d::PlaneRef>, "Base:n Face:n Datum:n"},
    {"SketchPlane", read<d::SketchPlane>, "Base:s Face:n Datum:n"},
    {"AxisRef", read<d::AxisRef>, "Base:n Edge:n Face:n Datum:n SketchLine:s"},
    {"PointRef", read<d::PointRef>, "Origin Start:n End:n Center:n FaceCenter:n Datum:n SketchPoint:s OnEdge:s"},
    {"ExternalGeometry", read<d::ExternalGeometry>, "Plane:s Axis:s Point:n"},
    {"MeasureRef", read<d::MeasureRef>, "Face:n Edge:n Point:n"},
    {"Curve3dKind", read<d::Curve3dKind>, "Line Arc Spline Circle Helix"},
    {"Constraint3d", read<d::Constraint3d>,
     "Length:s LineLine:s AngleTo:s Distance:s PointLine:s Radius:s Diameter:s Angle:s Perpendicular:s "
     "Parallel:s PointOnCurve:s Coincident:s Midpoint:s Collinear:s Equal:s Concentric:s AtCenter:s Tangent:s "
     "Fixed:s AlongAxis:s Symmetric:s"},
    {"Element3d", read<d::Element3d>, "Plane:s Face:n"},
    {"Projected3d", read<d::Projected3d>, "Path:n Own:n"},
    {"Direction3d", read<d::Direction3d>, "Closest Axis:n Line:n Normal:n"},
    {"LinkOp3d", read<d::LinkOp3d>, "Intersect:s Project:s"},
    {"ComponentSource", read<d::ComponentSource>, "Part:n Assembly:n"},
    {"MateKind", read<d::MateKind>, "Coincident Align Coaxial Distance:n Angle:n Parallel Perpendicular Tangent"},
    {"MateElement", read<d::MateElement>, "Face:n Edge:n Vertex:s Datum:n Origin:n"},
    {"OriginElement", read<d::OriginElement>, "Point AxisX AxisY AxisZ PlaneXY PlaneXZ PlaneYZ Frame"},
    {"ColorTarget", read<d::ColorTarget>, "Body:n Surface:n"},
    {"AppearanceTarget", read<d::AppearanceTarget>, "Body:n Face:n"},
    {"Finish", read<d::Finish>, "Matte Plastic Metal Glass Emissive Wood"},
    {"RenderEnvironment", read<d::RenderEnvironment>, "Studio Outdoor Overcast Neutral Dark"},
    {"RenderBackground", read<d::RenderBackground>, "Environment Color:n"},
    {"ElementOrder", read<d::ElementOrder>, "Linear Quadratic"},
    {"SupportType", read<d::SupportType>, "Fixed Displacement:n Normal"},
    {"LoadType", read<d::LoadType>, "Force:n Pressure:n Gravity:n"},
    {"ContactType", read<d::ContactType>, "Bonded Sliding Unilateral"},
    {"SheetFormat", read<d::SheetFormat>, "A4 A3 A2 A1 A0"},
    {"DrawingSource", read<d::DrawingSource>, "Part:n Assembly:n"},
    {"DrawingStandard", read<d::DrawingStandard>, "Iso Asme"},
    {"ViewOrientation", read<d::ViewOrientation>, "Front Back Top Bottom Left Right Iso"},
    {"ViewKind", read<d::ViewKind>, "Base:s Projected:s Section:s Detail:s"},
    {"AnnotationKind", read<d::AnnotationKind>,
     "CenterMark:s CenterLine:s Text:s Leader:s Surface:s Tolerance:s Datum:s Balloon:s"},
    {"SurfaceProcess", read<d::SurfaceProcess>, "Any Removal NoRemoval"},
    {"GdtSymbol", read<d::GdtSymbol>,
     "Straightness Flatness Circularity Cylindricity LineProfile SurfaceProfile Perpendicularity Angularity "
     "Parallelism Position Concentricity Symmetry CircularRunout TotalRunout"},
    {"DimTarget", read<d::DimTarget>, "Edge:s Outline:s Axis:s Annotation:s"},
    {"DimPoint", read<d::DimPoint>, "Whole Start End Center"},
    {"DimKind", read<d::DimKind>, "Horizontal Vertical Aligned Radius Diameter Angle"},
};

// One parsed word of a variant list.
struct Variant {
  std::string name;
  char shape;  // 'u', 'n', 's' or 't'
};

// Splits a list into names and shape letters, keeping the order. "None Mirror:s Circular:s"
// becomes None with 'u', Mirror with 's' and Circular with 's'.
std::vector<Variant> variants_of(const char* list) {
  std::vector<Variant> out;
  std::istringstream in(list);
  std::string word;
  while (in >> word) {
    auto colon = word.find(':');
    // A word with no colon is a bare name and gets 'u', a letter that is not written in the lists.
    // Otherwise only the one character after the colon counts as the shape.
    if (colon == std::string::npos) out.push_back({word, 'u'});
    else out.push_back({word.substr(0, colon), word[colon + 1]});
  }
  return out;
}

// Builds the expected message from the table, so the names and their order are checked without
// writing each message out. The rejected name is put in as it is, even when empty or ending in a
// space.
std::string unknown_text(std::string_view name, const std::vector<Variant>& vs) {
  std::string out = "unknown variant `" + std::string(name) + "`, expected ";
  // Exactly two names have a wording of their own: Encoding gives "expected `text` or `base64`",
  // while three or more names use the "one of" list.
  if (vs.size() == 2) return out + "`" + vs[0].name + "` or `" + vs[1].name + "`";
  out += "one of ";
  // The separator goes before each name but the first, so the list has no trailing comma: for
  // BaseAxis it reads `X`, `Y`, `Z`.
  for (std::size_t i = 0; i < vs.size(); ++i) out += (i ? ", `" : "`") + vs[i].name + "`";
  return out;
}

// Adds the quotes but escapes nothing, which suits plain names; a name holding a quote or
// backslash would give broken JSON.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

TEST(FileEnums, NamesInOrderAndTheShapeOfEachVariant) {
  // Fails when an entry is added or removed without changing this number, so the table cannot
  // shrink unnoticed.
  EXPECT_EQ(std::size(kEnums), 69u);
  // Each enum is probed first with inputs that fail whatever its variants are, then variant by
  // variant according to the shape in the table.
  for (const auto& e : kEnums) {
    SCOPED_TRACE(e.label);
    const auto vs = variants_of(e.variants);
    // The unknown-variant text lists the names in their order; names match exactly.
    EXPECT_EQ(e.read(R"("Fre")"), unknown_text("Fre", vs));
    // An empty string is still a name, and gets the unknown-variant text and not a type error.
    EXPECT_EQ(e.read(R"("")"), unknown_text("", vs));
    // A real name with a space after it must fail, which shows that names are not trimmed before
    // the match.
    EXPECT_EQ(e.read(quoted(vs[0].name + " ")), unknown_text(vs[0].name + " ", vs));
    // A variant cannot be chosen by its position: 0 is refused as a type, even though the names
    // have a fixed order.
    EXPECT_EQ(e.read("0"), "invalid type: integer `0`, expected string or map");
    EXPECT_EQ(e.read("null"), "invalid type: null, expected string or map");
    EXPECT_EQ(e.read("{}"), "invalid value: map, expected map with a single key");
    // Both names are real, so the refusal comes from the number of keys alone. The empty object
    // above gets the same text, as both break the rule of exactly one key.
    const std::string two = "{" + quoted(vs[0].name) + ": null, " + quoted(vs[1].name) + ": null}";
    EXPECT_EQ(e.read(two), "invalid value: map, expected map with a single key");
    for (const auto& v : vs) {
      SCOPED_TRACE(v.name);
      const std::string bare = quoted(v.name);
      // The lambda is called on the spot with "null", so this is a string and not a function. For
      // Fixed it holds {"Fixed": null}; other payloads are joined by hand in the cases below.
      const std::string with = [&](std::string_view payload) {
        return "{" + bare + ": " + std::string(payload) + "}";
      }("null");
      // Each shape has its own set of accepted and refused payloads. A letter other than these
      // four would match no case and leave the variant unchecked.
      switch (v.shape) {
        case 'u':
          EXPECT_EQ(e.read(bare), "ok");
          // A bare name may also be written as an object whose value is null; both forms read as
          // the same variant.
          EXPECT_EQ(e.read(with), "ok");
          // Null is the one payload of these that a bare name takes. Zero and the empty object are
          // refused, though they too might seem to carry nothing.
          EXPECT_EQ(e.read("{" + bare + ": 0}"), "invalid type: integer `0`, expected unit");
          EXPECT_EQ(e.read("{" + bare + ": {}}"), "invalid type: map, expected unit");
          break;
        case 'n':
          // Only the bare form is checked here, because the text for a wrong payload depends on
          // the payload's type: null gives "expected struct AddFeature" for that step but
          // "expected an array of length 3" for a Color. The FileSteps tests cover such payloads.
          EXPECT_EQ(e.read(bare), "invalid type: unit variant, expected newtype variant");
          break;
        case 's':
          EXPECT_EQ(e.read(bare), "invalid type: unit variant, expected struct variant");
          // Null does not stand for an object with all fields absent; the payload is refused
          // before any field is looked for.
          EXPECT_EQ(e.read(with), "invalid type: null, expected struct variant");
          // No array form for named fields.
          EXPECT_EQ(e.read("{" + bare + ": []}"), "invalid type: sequence, expected struct variant");
          // An array with elements fails just like the empty one, so the refusal does not depend
          // on its length.
          EXPECT_EQ(e.read("{" + bare + ": [1, 2]}"), "invalid type: sequence, expected struct variant");
          break;
        case 't':
          EXPECT_EQ(e.read(bare), "invalid type: unit variant, expected tuple variant");
          // Several values can only come as an array, so null and an object are refused by type
          // before any operand is read.
          EXPECT_EQ(e.read(with), "invalid type: null, expected tuple variant");
          EXPECT_EQ(e.read("{" + bare + ": {}}"), "invalid type: map, expected tuple variant");
          // An empty array has a text of its own, which names the enum and the variant. An array
          // with some but too few operands is reported by its length, as the FileConstraints rows
          // show.
          EXPECT_EQ(e.read("{" + bare + ": []}"),
                    "invalid type: null, expected tuple variant " + std::string(e.label) + "::" + v.name);
          break;
      }
    }
  }
}

// Covers what the table cannot express: a name that reads as another variant, two variants with
// the same payload type, and one variant name used in several enums.
TEST(FileEnums, SecondNamesAndEqualPayloadsStayApart) {
  // "Xor" is read as Union and written back under the first name.
  EXPECT_EQ(again<d::BooleanOp>(R"("Xor")"), R"("Union")");
  // The second name works in the object form too, and is likewise lost on writing.
  EXPECT_EQ(again<d::BooleanOp>(R"({"Xor": null})"), R"("Union")");
  // Names are case-sensitive, and the second name is listed right after the first although it has
  // no variant of its own.
  EXPECT_EQ(read<d::BooleanOp>(R"("xor")"),
            "unknown variant `xor`, expected one of `Union`, `Xor`, `Difference`, `Intersection`, `NewBody`");
  EXPECT_EQ(read<Encoding>(R"("Text")"), "unknown variant `Text`, expected `text` or `base64`");
  // Fillet and Chamfer carry the same record; only the name tells them apart.
  auto fillet = record::from_value<d::FeatureKind>(Json::parse(R"({"Fillet": {"edges": [], "value": 1}})"));
  auto chamfer = record::from_value<d::FeatureKind>(Json::parse(R"({"Chamfer": {"edges": [], "value": 1}})"));
  // The checks below dereference both results, so a failed read has to stop the test here, with
  // its message shown.
  ASSERT_TRUE(fillet) << fillet.error().message;
  ASSERT_TRUE(chamfer) << chamfer.error().message;
  // With equal payload types the index is what separates the two values; a check of the payload
  // alone could not tell them apart.
  EXPECT_NE(fillet->index(), chamfer->index());
  // The first 12 characters are exactly the brace, the quoted name, the colon and the payload's
  // opening brace. The payload itself is left out, so its defaulted fields do not matter here.
  EXPECT_EQ(compact(*chamfer).substr(0, 12), R"({"Chamfer":{)");
  // "Base" carries a different thing in each enum.
  EXPECT_EQ(read<d::PlaneRef>(R"({"Base": "XY"})"), "ok");
  // The payload is read as a BaseAxis here, so the plane name accepted one line earlier is
  // unknown, and the message lists the axis names.
  EXPECT_EQ(read<d::AxisRef>(R"({"Base": "XY"})"), "unknown variant `XY`, expected one of `X`, `Y`, `Z`");
  // In this enum the same name has named fields, so a plain string fails on its type before its
  // text is looked at.
  EXPECT_EQ(read<d::SketchPlane>(R"({"Base": "XY"})"), "invalid type: string \"XY\", expected struct variant");
}

// ---- journal steps and feature kinds as one-value variants ---------------------------------------------

TEST(FileSteps, StepPayloadIsTheRecordOfItsName) {
  // A default feature written by the record code itself, so the rows that should succeed stay
  // complete if the record gains a field.
  const std::string f = compact(d::Feature{});
  // Owned strings, because two rows join the feature text in at run time.
  struct Case {
    std::string json, expected;
  } cases[] = {
      {R"({"AddFeature": 5})", "invalid type: integer `5`, expected struct AddFeature"},
      {R"({"AddFeature": null})", "invalid type: null, expected struct AddFeature"},
      {R"({"SetRender": "x"})", "invalid type: string \"x\", expected struct SetRender"},
      {R"({"SetAppearances": true})", "invalid type: boolean `true`, expected struct SetAppearances"},
      {R"({"AddFeature": [null, )" + f + R"(, 0]})", "ok"},
      {R"({"AddFeature": {"feature": )" + f + R"(, "label": "extra"}})", "ok"},
      {R"({"MoveFeature": {"to": 1}})", "missing field `id`"},
  };
  // An extra key in a step's object is ignored, while an absent required key is named. In the
  // array form null fills an optional place, as in the first element of the AddFeature row.
  for (const auto& c : cases) EXPECT_EQ(read<d::Step>(c.json), c.expected) << c.json;
  // Array and object forms of a step read to the same record.
  EXPECT_EQ(again<d::Step>(R"({"MoveFeature": [3, 1, null, 0]})"),
            again<d::Step>(R"({"MoveFeature": {"id": 3, "to": 1, "part": 0}})"));
  // Equality of the two forms would also hold if both failed with the same message, so the result
  // itself is checked. The array [3, 1, null, 0] is taken as id 3, to 1, from null and part 0, and
  // is written back with sorted keys.
  EXPECT_EQ(again<d::Step>(R"({"MoveFeature": [3, 1, null, 0]})"),
            R"({"MoveFeature":{"from":null,"id":3,"part":0,"to":1}})");
}

TEST(FileSteps, FeatureKindAndOtherOneValuePayloads) {
  // Each row names its own reader, so payloads of several enums can share the table.
  struct Case {
    std::string (*read)(std::string_view);
    const char* json;
    const char* expected;
  } cases[] = {
      {read<d::FeatureKind>, R"({"Surface": "Unstitch"})", "ok"},
      {read<d::FeatureKind>, R"({"Surface": "Extrude"})", "invalid type: unit variant, expected struct variant"},
      {read<d::FeatureKind>, R"({"Construction": {"OffsetPlane": {"plane": {"Base": "XY"}, "distance": 2}}})", "ok"},
      {read<d::FeatureKind>, R"({"Extrude": 5})", "invalid type: integer `5`, expected struct ExtrudeFeature"},
      {read<d::LoadType>, R"({"Force": [0, 0, -9.81]})", "ok"},
      {read<d::LoadType>, R"({"Force": [1, 2]})", "invalid length 2, expected an array of length 3"},
      {read<d::LoadType>, R"({"Force": [1, 2, 3, 4]})", "invalid length 4, expected fewer elements in array"},
      {read<d::LoadType>, R"({"Force": [0, null, 0]})", "invalid type: null, expected f64"},
      {read<d::LoadType>, R"({"Gravity": 1})", "invalid type: integer `1`, expected an array of length 3"},
      {read<d::LoadType>, R"({"Pressure": "1"})", "invalid type: string \"1\", expected f64"},
      {read<d::SupportType>, R"({"Displacement": [0, null, 0]})", "ok"},
      {read<d::SupportType>, R"({"Displacement": [0, null]})", "invalid length 2, expected an array of length 3"},
      {read<d::ExternalGeometry>, R"({"Point": [1, 2, "3"]})", "invalid type: string \"3\", expected f64"},
      {read<d::RenderBackground>, R"({"Color": [1, 0.5, null]})", "invalid type: null, expected f32"},
      {read<d::RenderBackground>, R"({"Color": null})", "invalid type: null, expected an array of length 3"},
      {read<s::Constraint>, R"({"Horizontal": 3})", "ok"},
      {read<s::Constraint>, R"({"Horizontal": -1})", "invalid value: integer `-1`, expected usize"},
      {read<s::Constraint>, R"({"Horizontal": 1.5})", "invalid type: floating point `1.5`, expected usize"},
      {read<s::Constraint>, R"({"Horizontal": [4]})", "invalid type: sequence, expected usize"},
  };
  // Fixed arrays must have exactly three elements, with separate texts for too short and too long.
  // Null is accepted inside a Displacement but not inside a Force or a Color. An integer will do
  // where a float is expected, but 1.5 is refused for an index, and a string is not converted to a
  // number.
  for (const auto& c : cases) EXPECT_EQ(c.read(c.json), c.expected) << c.json;
  // The accepted row above says only "ok". This text shows that null stays an absent value and
  // does not become zero: the first element 0 reads as Some(0.0), the second as None.
  EXPECT_EQ(text_of<d::SupportType>(R"({"Displacement": [0, null, 2]})"),
            "Displacement([Some(0.0), None, Some(2.0)])");
}

// ---- sketch constraints: operands in order ------------------------------------------------------------

TEST(FileConstraints, OperandsAreReadInOrder) {
  // The expected text is either the constraint written back or the error message. Integer input
  // for a float operand comes back with a decimal point, so 10 in a Distance is written as 10.0.
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"Coincident": [0, 1]})", R"({"Coincident":[0,1]})"},
      {R"({"Distance": [0, 1, 10]})", R"({"Distance":[0,1,10.0]})"},
      {R"({"Distance": [0, 1]})", "invalid length 2, expected tuple variant Constraint::Distance with 3 elements"},
      {R"({"Rotated": [0]})", "invalid length 1, expected tuple variant Constraint::Rotated with 4 elements"},
      {R"({"Coincident": [0, 1, 2]})", "invalid length 3, expected fewer elements in array"},
      {R"({"Coincident": [0, 1, "x"]})", "invalid length 3, expected fewer elements in array"},
      {R"({"Coincident": ["x", 1, 2]})", "invalid type: string \"x\", expected usize"},
      {R"({"Coincident": ["x"]})", "invalid type: string \"x\", expected usize"},
      {R"({"Coincident": [1.0, 2]})", "invalid type: floating point `1.0`, expected usize"},
      {R"({"Distance": [0, 1, null]})", "invalid type: null, expected f64"},
      {R"({"TangentRounds": [{"Circle": 0}, {"Arc": 1}, true]})", R"({"TangentRounds":[{"Circle":0},{"Arc":1},true]})"},
      {R"({"TangentRoundLine": ["Circle", 2]})", "invalid type: unit variant, expected newtype variant"},
      {R"({"TangentRounds": [{"Line": 0}, {"Arc": 1}, true]})", "unknown variant `Line`, expected `Circle` or `Arc`"},
      {R"({"ArcEndpoint": [3, 0, {"End": null}]})", R"({"ArcEndpoint":[3,0,"End"]})"},
      {R"({"ArcEndpoint": [3, 0, {"End": 1}]})", "invalid type: integer `1`, expected unit"},
      {R"({"SplineJoin": [0, "Start", {"Line": 2}, false]})", R"({"SplineJoin":[0,"Start",{"Line":2},false]})"},
      {R"({"SplineJoin": [0, "Start", {"Point": 2}, false]})",
       "unknown variant `Point`, expected one of `Line`, `Circle`, `Arc`, `Spline`, `Ellipse`, `Conic`"},
      {R"({"SplineJoin": [0, "Start", {"Line": 2}, 1]})", "invalid type: integer `1`, expected a boolean"},
      // Ids are not checked against the sketch's lists here.
      {R"({"PointOnConic": [99, 1000000]})", R"({"PointOnConic":[99,1000000]})"},
  };
  // Operands are read from left to right and the first fault is reported. ["x", 1, 2] fails on "x"
  // though it is also too long, while [0, 1, "x"] fails on its length, since the third element of
  // a Coincident is not read as an operand. Nested enums keep their own rules: {"End": null} is
  // accepted and written back as "End".
  for (const auto& c : cases) EXPECT_EQ(again<s::Constraint>(c.json), c.expected) << c.json;
  // The JSON shows only bare numbers, so this text checks the kind of each operand as well: the
  // first 0 is a SplineId, and the 2 under "Arc" is an ArcId.
  EXPECT_EQ(text_of<s::Constraint>(R"({"SplineJoin": [0, "End", {"Arc": 2}, true]})"),
            "SplineJoin(SplineId(0), End, Arc(ArcId(2)), true)");
}

// ---- named fields of struct variants ------------------------------------------------------------------

TEST(FileStructVariants, FieldsByKeyInAnyOrder) {
  // The reader member is again and not read, so accepted rows show the values that arrived in each
  // field and not just that the text was accepted.
  struct Case {
    std::string (*again)(std::string_view);
    const char* json;
    const char* expected;
  } cases[] = {
      {again<d::Symmetry>, R"({"Mirror": {"normal": [0, 0, 1], "origin": [0, 0, 0]}})",
       R"({"Mirror":{"normal":[0.0,0.0,1.0],"origin":[0.0,0.0,0.0]}})"},
      {again<d::Symmetry>, R"({"Mirror": {"origin": [0, 0, 0], "normal": [0, 0, 1], "extra": 5}})",
       R"({"Mirror":{"normal":[0.0,0.0,1.0],"origin":[0.0,0.0,0.0]}})"},
      {again<d::Symmetry>, R"({"Mirror": {"normal": [0, 0, 1]}})", "missing field `origin`"},
      {again<d::Symmetry>, R"({"Circular": {}})", "missing field `origin`"},
      {again<d::Symmetry>, R"({"Circular": {"origin": [0, 0, 0], "axis": [0, 0, 1]}})", "missing field `count`"},
      {again<d::Symmetry>, R"({"None": null})", R"("None")"},
      {again<d::SurfaceOp>, R"({"Unstitch": null})", R"("Unstitch")"},
      {again<d::SurfaceOp>, R"({"Unstitch": {}})", "invalid type: map, expected unit"},
      {again<d::Primitive>, R"({"Cone": {"height": 3, "top_radius": 1}})", "missing field `bottom_radius`"},
      {again<d::Primitive>, R"({"Torus": {"major_radius": 3, "minor_radius": 1}})",
       R"({"Torus":{"major_radius":3.0,"minor_radius":1.0}})"},
      {again<d::PointRef>, R"({"OnEdge": {"ratio": 0.5}})", "missing field `edge`"},
      {again<d::Constraint3d>, R"({"Symmetric": {"a": 0, "b": 1}})", "missing field `line`"},
      {again<d::Constraint3d>, R"({"AngleTo": {"line": 0, "value": 1}})", "missing field `direction`"},
      {again<d::LinkOp3d>, R"({"Project": {"sources": []}})", "missing field `target`"},
      {again<d::MateElement>, R"({"Vertex": {"end": 1}})", "missing field `edge`"},
      {again<d::ViewKind>, R"({"Section": {"parent": 0, "line": [[0, 0], [1, 0]]}})", "missing field `look`"},
      {again<d::AnnotationKind>, R"({"Tolerance": {"target": [0, 0], "at": [1, 1], "value": "0.1"}})",
       "missing field `symbol`"},
      {again<d::DimTarget>, R"({"Annotation": {"id": 4}})", R"({"Annotation":{"id":4}})"},
      {again<d::Construction>, R"({"CoordinatesPoint": {"x": 1, "z": 3}})", "missing field `y`"},
      {again<d::ExternalGeometry>, R"({"Axis": {"direction": [0, 0, 1]}})", "missing field `origin`"},
      {again<d::LinkSource>, R"({"PlaneCut": {"near": [[0, 0], [1, 1]]}})", "missing field `plane`"},
  };
  // Fields are matched by key, so both orders of "normal" and "origin" give the same text, and the
  // unknown key "extra" is dropped. Absent fields are reported one at a time: an empty Circular
  // names "origin", and once "origin" and "axis" are present it names "count". A variant without
  // fields still refuses an empty object, as the Unstitch row shows.
  for (const auto& c : cases) EXPECT_EQ(c.again(c.json), c.expected) << c.json;
}

}  // namespace
}  // namespace vx::persist
