/*
 * Builds one export that holds the operations the two CAD script writers must handle, runs it
 * through the SolidWorks macro writer and the Fusion 360 script writer, and compares the generated
 * text with exact expected lines. Helpers cut the generated body out of the surrounding library
 * code and strip its indentation, so a check sees one bare statement per entry. Further tests
 * confirm that generated lines call routines the bundled library defines, that names and notes
 * stay inside their string literals, and that files and folders are written, or cleaned up, as
 * promised. The expected strings depend on the fixture's insertion order, because points, lines
 * and sketches are referred to by number.
 */
#include "io/cad_export/cad_script_writers.hpp"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "io/cad_export/script_text.hpp"
#include "outside_tools.hpp"
#include "sketch/model/model.hpp"

namespace vx::io {
namespace {

namespace k = sketch::kind;

}  // namespace
// Cuts the text at each occurrence of end, which is dropped. Empty lines in the middle are kept,
// but a terminator at the very end adds no empty entry: "a\n\nb\n" gives "a", "" and "b". It sits
// outside the unnamed namespaces, so it has external linkage and its signature must stay unique in
// vx::io within the test binary.
std::vector<std::string> split_lines(const std::string& text, const std::string& end) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
    out.push_back(text.substr(at, next - at));
  // A last line without a terminator still counts as a line.
  if (at < text.size()) out.push_back(text.substr(at));
  return out;
}
namespace {

// The generated lines of the macro (those between "Sub PartN()" and "End Sub"), without CheckError.
std::vector<std::string> macro_lines(const CadExport& x) {
  const std::string macro = write_solidworks_macro(x);
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& line : split_lines(macro, "\r\n")) {
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // "Sub Build()" does not match, so its list of PartN calls stays out of the result.
    if (line.rfind("Sub Part", 0) == 0) inside = true;
    else if (line == "End Sub") inside = false;
    else if (inside && line != "    On Error Resume Next" && line != "    CheckError") out.push_back(line.substr(4));
  }
  return out;
}

// A sketch of every kind of entity, with dimensions of both lists, a bound expression and a text.
std::shared_ptr<SketchExport> rich_sketch(std::uint32_t index) {
  // Callers pass the index that later operations use to refer to this sketch, such as the 0 in the
  // extrusions.
  auto e = std::make_shared<SketchExport>();
  sketch::Sketch& s = e->sketch;
  // The sketch does not start blank: P0 to P2 and L0, L1 are already taken, so the first point
  // added below is P3 and the first line is L2. Adding or reordering geometry here shifts the
  // names the Fusion test expects, for example P6 for the circle's centre and P12 to P14 for the
  // spline points.
  s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 0, 0), b = sketch::add_point(s, 20, 0), c = sketch::add_point(s, 20, 10);
  const auto l0 = sketch::add_line(s, a, b), l1 = sketch::add_line(s, b, c);
  s.lines[l1.index].construction = true;
  const auto circle = sketch::add_circle(s, sketch::add_point(s, 5, 5), 2);
  // The arc uses up three point numbers, its centre and its two ends, which is why the ellipse
  // points that follow are P10 and P11.
  const auto [arc, p0, p1] = sketch::add_arc(s, sketch::add_point(s, 30, 0), 3, 0, 3.141592653589793 / 2);
  (void)p0;
  (void)p1;
  const auto ec = sketch::add_point(s, 40, 0), em = sketch::add_point(s, 44, 0);
  // Centre (40, 0), major end (44, 0) and minor radius 2: the macro has to work out the minor end
  // itself, as (40, 2) in the sketch.
  s.ellipses.push_back(sketch::Ellipse{ec, em, 2, false, std::nullopt});
  s.ellipses.push_back(sketch::Ellipse{ec, em, 1, true, std::pair{em, em}});
  const auto s0 = sketch::add_point(s, 0, 20), s1 = sketch::add_point(s, 5, 25), s2 = sketch::add_point(s, 10, 20);
  s.splines.push_back(sketch::Spline{{s0, s1, s2}, true, 2, false, false, {}, {}});
  s.splines.push_back(sketch::Spline{{s0, s1, s2}, false, 3, true, false, {}, {}});
  s.conics.push_back(sketch::Conic{s0, s2, s1, 0.5, false});
  sketch::add_point(s, -5, -5);  // isolated
  sketch::Text text;
  text.anchor = a;
  text.content = "Vextrel";
  text.height = 3;
  s.texts.push_back(text);
  const std::size_t length_index = s.constraints.size();  // after the arc's two end ties
  s.constraints.push_back(k::Length{l0, 20});
  s.constraints.push_back(k::Radius{circle, 2});
  s.constraints.push_back(k::Angle{l0, l1, 3.141592653589793 / 2});
  // This dimension is not carried over to the macro. It must come back as a note that counts one
  // dropped dimension.
  s.constraints.push_back(k::EllipseMinor{sketch::EllipseId{0}, 2});
  s.constraints.push_back(k::Horizontal{l0});
  // Point a is already an end of l0, so this tie says nothing new and the Fusion script must leave
  // it out. The next one, on c, is a real constraint and must appear.
  s.constraints.push_back(k::PointOnLine{a, l0});
  s.constraints.push_back(k::PointOnLine{c, l0});
  s.constraints.push_back(k::Rotated{a, b, c, 1});
  s.constraints.push_back(k::Translated{a, b, 1, 1});
  s.constraints.push_back(k::SplineJoin{sketch::SplineId{0}, sketch::ArcEnd::End, sketch::path_curve::Line{l0}, false});
  // Driven dimensions live in their own list and reach the macro with the flag True. The value is
  // the rounded distance from (0, 0) to (20, 10), the square root of 500.
  s.driven.push_back(k::Distance{a, c, 22.36});
  // Expressions are keyed by position in s.constraints, so length_index means the Length and the
  // next index the Radius. Inserting a constraint between those two would attach "r" to the wrong
  // dimension.
  e->dimension_expressions[length_index] = "L * 2 + 3 mm";
  e->dimension_expressions[length_index + 1] = "r";
  e->name = "Esquisse \"1\"";
  e->index = index;
  e->plane = script_plane::Base{BasePlane::XZ};
  e->origin = {0, 0, 0};
  // These axes send sketch point (x, y) to (x, 0, y) in space, and their cross product gives the
  // normal (0, -1, 0).
  e->x_axis = {1, 0, 0};
  e->y_axis = {0, 0, 1};
  (void)arc;
  return e;
}

// Operations refer to sketches by index, so a sketch's index and the numbers in the Extrude,
// Revolve, Sweep and Coil entries must change together. Between them the entries reach the cases
// where the writers choose between forms: present or absent expressions, base, offset and oblique
// planes, and empty or filled point lists.
CadExport every_operation() {
  CadExport x;
  // The literal is split after \xA8 because a hex escape takes in every hex digit that follows,
  // and the "c" and "e" of "ce" are hex digits.
  x.part_name = "Pi\xC3\xA8" "ce 'A' \\ \"B\"";
  x.notes = {"Conge1 : variante non reprise", "Note \"x\" \xC3\xA9t\xC3\xA9\nsuite"};
  x.parameters = {{"L", "12.5 mm", "mm", 12.5}, {"\xC3\xA9paisseur", "2 mm", "mm", 2}, {"n", "4", "", 4}};
  auto s0 = rich_sketch(0);
  // The axis is given in space rather than in sketch coordinates. Its name "X0" is what the
  // Revolve entry below uses to find it.
  s0->axis_lines.push_back({"X0", {0, 0, -10}, {0, 0, 10}});
  x.operations.push_back(export_op::Sketch{s0});
  // The direction is the sketch normal (0, -1, 0). The cut that follows runs the opposite way and
  // carries a second expression with the value 3, which both writers append as extra trailing
  // arguments.
  x.operations.push_back(export_op::Extrude{"Extrusion1", "L", std::nullopt, "join", 0, 10, {0, -1, 0}, 0, false});
  x.operations.push_back(export_op::Extrude{"Extrusion2", std::nullopt, "3 mm", "cut", 0, 5, {0, 1, 0}, 3, false});
  x.operations.push_back(export_op::Revolve{"Revolution1", "X0", "90 deg", "new", 0, 90});
  x.operations.push_back(export_op::FilletOrChamfer{"Conge1", std::nullopt, std::nullopt, 1, false});
  x.operations.push_back(export_op::FilletOrChamfer{"Chanfrein1", std::vector<Vec3d>{{1, 2, 3}}, "0.5 mm", 0.5, true});
  x.operations.push_back(export_op::Shell{"Coque1", {{0, 0, 10}}, std::nullopt, 1.5});
  auto path = std::make_shared<SketchExport>();
  path->sketch = sketch::empty_sketch();
  sketch::add_line(path->sketch, sketch::add_point(path->sketch, 0, 0), sketch::add_point(path->sketch, 0, 50));
  path->name = "Trajectoire";
  path->index = 1;
  // No origin or axes are set for this sketch, so the expected BeginSketchOnFace line also pins
  // the defaults of SketchExport.
  path->plane = script_plane::Face{{0, 0, 10}};
  x.operations.push_back(export_op::Sketch{path});
  auto section = std::make_shared<SketchExport>();
  section->sketch = sketch::empty_sketch();
  sketch::add_circle(section->sketch, sketch::add_point(section->sketch, 0, 0), 2);
  section->name = "Tuyau1 (section)";
  section->index = 2;
  // The first number is the index of the path sketch, whose line runs along Y. The axes set below
  // have the cross product (0, 1, 0), so the section faces along that line.
  section->plane = script_plane::PathNormal{1, {0, 2.5, 0}};
  section->x_axis = {1, 0, 0};
  section->y_axis = {0, 0, -1};
  x.operations.push_back(export_op::Sketch{section});
  x.operations.push_back(export_op::Sweep{"Tuyau1", "join", 2, 1});
  auto helix = std::make_shared<SketchExport>();
  helix->sketch = sketch::empty_sketch();
  helix->name = "Spire1 (helice)";
  helix->index = 3;
  // With an oblique x axis no base plane fits, which forces the macro to define the plane by three
  // points.
  helix->plane = script_plane::General{};
  helix->x_axis = {0.6, 0.8, 0};
  helix->y_axis = {0, 0, 1};
  x.operations.push_back(export_op::Sketch{helix});
  x.operations.push_back(export_op::Coil{"Spire1", "join", 3, 4, {0, 0, 1}, 5, 3, 0, 2, false});
  // The three splits cover three kinds of plane: XY shifted by 5, XY itself, and an oblique one
  // away from the origin.
  x.operations.push_back(export_op::Split{true, {0, 0, 9}, "Scission1", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}});
  x.operations.push_back(export_op::Split{false, {}, "Scission2", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  x.operations.push_back(export_op::Split{false, {}, "Scission3", {1, 1, 1}, {0.6, 0.8, 0}, {0, 0, 1}});
  x.operations.push_back(export_op::RemoveBodies{"Suppression1", {{5, 5, 5}}});
  x.operations.push_back(export_op::MoveBodies{"Deplacement1", {}, {10, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0, false});
  x.operations.push_back(export_op::MoveBodies{"Deplacement2", {{1, 1, 1}}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 45, true});
  return x;
}

// An export without operations must still give a macro with an empty Build and one sketch slot. A
// long one must be spread over several PartN routines that Build calls in order.
TEST(SolidWorksMacro, EmptyExportAndChunks) {
  CadExport empty;
  empty.part_name = "P";
  const std::string macro = write_solidworks_macro(empty);
  EXPECT_EQ(macro.rfind("Const PART_NAME = \"P\"\r\nConst SKETCH_COUNT = 1\r\n\r\n' Macro generee par Vextrel", 0), 0u);
  EXPECT_NE(macro.find("\r\nSub Build()\r\nEnd Sub\r\n"), std::string::npos);
  EXPECT_EQ(macro.find("Sub Part0"), std::string::npos);

  CadExport many;
  // 151 notes are one more than a routine takes: n0 to n149 fill Part0, and n150 is left alone in
  // Part1.
  for (int i = 0; i < 151; ++i) many.notes.push_back("n" + std::to_string(i));
  const std::string big = write_solidworks_macro(many);
  EXPECT_NE(big.find("Sub Build()\r\n    Part0\r\n    Part1\r\nEnd Sub\r\n"), std::string::npos);
  EXPECT_NE(big.find("\r\nSub Part1()\r\n    On Error Resume Next\r\n    Note \"n150\"\r\n    CheckError\r\nEnd Sub\r\n"),
            std::string::npos);
  // Each line feed must follow a carriage return. The assertion stops at the first bare one, so a
  // single mistake does not flood the output.
  for (std::size_t i = 0; i < big.size(); ++i)
    if (big[i] == '\n') {
      ASSERT_EQ(big[i - 1], '\r') << i;
    }
}

TEST(SolidWorksMacro, OperationLines) {
  // The first entries are compared by position, which pins the order: two notes, three parameters,
  // then the first sketch at index 5. The rest are looked up anywhere in the list, but as complete
  // lines.
  const auto lines = macro_lines(every_operation());
  const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_EQ(lines[0], "Note \"Conge1 : variante non reprise\"");
  // Macro text is reduced to plain characters: double quotes become apostrophes, accents are
  // dropped and the line break turns into an underscore. The Fusion script keeps the same note
  // intact by escaping it.
  EXPECT_EQ(lines[1], "Note \"Note 'x' ete_suite\"");
  EXPECT_EQ(lines[3], "Param \"epaisseur\", 2.0, \"mm\"");
  EXPECT_EQ(lines[4], "Param \"n\", 4.0, \"\"");
  EXPECT_EQ(lines[5], "BeginSketch 0, BasePlane(1)");
  // The isolated point (-5, -5) shows the mapping to space: sketch y becomes Z and Y stays 0.
  EXPECT_TRUE(has("SkPoint -5.0, 0.0, -5.0"));
  EXPECT_TRUE(has("SkLine 0.0, 0.0, 0.0, 20.0, 0.0, 0.0, False"));
  EXPECT_TRUE(has("SkLine 20.0, 0.0, 0.0, 20.0, 0.0, 10.0, True"));
  EXPECT_TRUE(has("Keep \"L3\""));
  EXPECT_TRUE(has("SetAxis 0, \"X0\", SkLine(0.0, 0.0, -10.0, 0.0, 0.0, 10.0, True)"));
  EXPECT_TRUE(has("SkCircle 5.0, 0.0, 5.0, 2.0, False"));
  EXPECT_TRUE(has("SkEllipse 40.0, 0.0, 0.0, 44.0, 0.0, 0.0, 40.0, 0.0, 2.0, False"));
  // The label stands off the midpoint of the measured segment by 0.15 of its length: for the 20
  // long line from (0, 0) to (20, 0) that is (10, 3), written as 10, 0, 3 in space.
  EXPECT_TRUE(has("DimMake \"length\", 10.0, 0.0, 3.0, 20.0, False, \"\"\"L\"\" * 2 + 3 mm\""));
  // The label lies 2.6 from the centre (5, 5) at 45 degrees, and 2.6 times 0.7071 is 1.8385, hence
  // 6.838 on both axes.
  EXPECT_TRUE(has("DimMake \"radius\", 6.8384776310850235, 0.0, 6.8384776310850235, 2.0, False, \"\"\"r\"\"\""));
  // The same 0.15 offset on a slanted segment: midpoint (10, 5) plus 0.15 times the perpendicular
  // (-10, 20) gives (8.5, 8).
  EXPECT_TRUE(has("DimMake \"aligned\", 8.5, 0.0, 8.0, 22.36, True, \"\""));
  EXPECT_TRUE(has("Note \"Esquisse '1' : 1 cote(s) d'ellipse, de diametre lineaire ou d'ecart de rayons non reprise(s)\""));
  EXPECT_TRUE(has("Note \"Esquisse '1' : textes non repris\""));
  EXPECT_TRUE(has("EndSketch 0, \"Esquisse '1'\""));
  EXPECT_TRUE(has("MakeExtrude \"Extrusion1\", 0, 10.0, 0.0, -1.0, 0.0, False, \"join\""));
  EXPECT_TRUE(has("MakeExtrude \"Extrusion2\", 0, 5.0, 0.0, 1.0, 0.0, False, \"cut\", 3.0"));
  EXPECT_TRUE(has("MakeRevolve \"Revolution1\", 0, \"X0\", 90.0, \"new\""));
  EXPECT_TRUE(has("SelAllEdges"));
  EXPECT_TRUE(has("SelEdge 1.0, 2.0, 3.0"));
  EXPECT_TRUE(has("MakeChamfer \"Chanfrein1\", 0.5"));
  EXPECT_TRUE(has("BeginSketchOnFace 1, 0.0, 0.0, 10.0, 0.0, 0.0, 0.0, 10.0, 0.0, 0.0, 0.0, 10.0, 0.0"));
  // The normal comes from the cross product of the section's axes, and 0 times -1 makes its first
  // component a negative zero. The text is compared exactly, so the sign belongs to the expected
  // line.
  EXPECT_TRUE(has("Expect -0.0, 1.0, 0.0, 0.0, 0.0, 0.0"));
  EXPECT_TRUE(has("BeginSketch 2, NormalPlane(gFeat(1), 0.0, 0.0, 0.0, 0.0, 2.5, 0.0, 10.0, 0.0, 0.0, 0.0, 0.0, -10.0)"));
  EXPECT_TRUE(has("MakeSweep \"Tuyau1\", 2, 1, \"join\""));
  // The second and third points are the origin plus ten times each axis: (0.6, 0.8, 0) gives 6, 8,
  // 0.
  EXPECT_TRUE(has("BeginSketch 3, ThreePointPlane(0.0, 0.0, 0.0, 6.0, 8.0, 0.0, 0.0, 0.0, 10.0)"));
  EXPECT_TRUE(has("MakeCoil \"Spire1\", 3, 4, 0.0, 0.0, 1.0, 5.0, 3.0, 0.0, False, 2.0, \"join\""));
  EXPECT_TRUE(has("MakeSplit \"Scission1\", OffsetPlane(BasePlane(0), 5.0), True, 0.0, 0.0, 9.0"));
  EXPECT_TRUE(has("MakeSplit \"Scission2\", BasePlane(0), False, 0.0, 0.0, 0.0"));
  // The factor ten applies from the plane's own origin: (1, 1, 1) plus (6, 8, 0) is (7, 9, 1), and
  // plus (0, 0, 10) is (1, 1, 11). With no point to keep, the macro gets False and three zeros
  // where the Fusion script gets None.
  EXPECT_TRUE(has("MakeSplit \"Scission3\", ThreePointPlane(1.0, 1.0, 1.0, 7.0, 9.0, 1.0, 1.0, 1.0, 11.0), False, 0.0, 0.0, 0.0"));
  EXPECT_TRUE(has("MakeMove \"Deplacement1\", 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, False, False"));
  EXPECT_TRUE(has("MakeMove \"Deplacement2\", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 45.0, True, True"));
  const std::string macro = write_solidworks_macro(every_operation());
  // Five slots cover the sketches 0 to 3 and the index 4 that the coil names.
  EXPECT_NE(macro.find("Const PART_NAME = \"Piece 'A' \\ 'B'\"\r\nConst SKETCH_COUNT = 5\r\n"), std::string::npos);
}

// Variables must come out in quotes, and a quote inside a Visual Basic string is written twice, so
// L becomes ""L"" within the literal. Function names, pi, units after a number and the exponent in
// 2e3 must stay unquoted. The last case holds a line break and quotes: the break becomes an
// underscore and the quotes are doubled, so the whole text remains one string.
TEST(SolidWorksMacro, ExpressionLiterals) {
  const struct {
    const char* expression;
    const char* literal;
  } cases[] = {
      {"L * 2 + 3 mm", "\"\"\"L\"\" * 2 + 3 mm\""},
      {"sin(a)", "\"sin(\"\"a\"\")\""},
      {"2e3", "\"2e3\""},
      {"10mm", "\"10mm\""},
      {"pi * d_1 / 2 deg", "\"pi * \"\"d_1\"\" / 2 deg\""},
      {"\xC3\xA9paisseur * 2", "\"\"\"epaisseur\"\" * 2\""},
      {"a\nMsgBox \"x\"", "\"\"\"a\"\"_\"\"MsgBox\"\" \"\"\"\"x\"\"\"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(solidworks_expression_literal(c.expression), c.literal) << c.expression;
}

// The cast matters because isalnum is undefined for negative values, which a plain char can hold
// for bytes above 0x7F.
bool ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every routine a generated line calls is one the library defines.
TEST(SolidWorksMacro, EveryCalledRoutineIsDefined) {
  // Definitions are found by text alone: a line must begin with "Sub " or "Function " in its first
  // column, and the name must be followed directly by a parenthesis. A routine written with a
  // modifier in front would be reported as undefined.
  const std::string library(solidworks_macro_library());
  std::set<std::string> defined;
  for (const std::string& line : split_lines(library, "\n"))
    for (const char* head : {"Sub ", "Function "})
      if (line.rfind(head, 0) == 0) {
        std::size_t at = std::string(head).size(), end = at;
        while (end < line.size() && ident(line[end])) ++end;
        if (end < line.size() && line[end] == '(') defined.insert(line.substr(at, end - at));
      }
  for (const char* name : {"main", "Note", "CheckError", "Done", "Param", "BasePlane", "OffsetPlane", "ThreePointPlane",
                           "NormalPlane", "SelectPathStart", "EndsAt", "InSketch", "SketchOpened", "Expect",
                           "BeginSketch", "BeginSketchOnFace", "EndSketch", "TX", "Construction", "Direct", "Mm",
                           "SkPoint", "SkLine", "SetAxis", "SkCircle", "SkArc", "SkEllipse", "Keep", "DimStart",
                           "DimSeg", "DimPt", "DimMake", "Equate", "SplineStart", "SplinePoint", "SplineEnd",
                           "MakeExtrude", "MakeSweep", "SweepAlong", "SweepSelect", "Failure", "MakeCoil", "MakeSplit",
                           "Pt", "GapTo", "NearestBody", "NearestFace", "NearestEdge", "SelBody", "MakeDeleteBody",
                           "MakeMove", "MakeRevolve", "SelEdge", "SelAllEdges", "SelFace", "MakeFillet", "MakeChamfer",
                           "MakeShell"})
    EXPECT_TRUE(defined.count(name)) << name;
  for (const std::string& line : macro_lines(every_operation())) {
    std::size_t end = 0;
    while (end < line.size() && ident(line[end])) ++end;
    const std::string first = line.substr(0, end);
    // Such a line calls a method on the model object directly, so there is no library routine to
    // look up.
    if (first == "swModel") continue;
    EXPECT_TRUE(defined.count(first)) << line;
    // Calls inside the arguments, outside the strings.
    bool quoted = false;
    for (std::size_t i = end; i < line.size(); ++i) {
      // A doubled quote inside a string flips the flag twice and leaves it as it was, so escaped
      // quotes need no special case.
      if (line[i] == '"') quoted = !quoted;
      if (quoted || line[i] != '(') continue;
      // Walk back from the parenthesis to collect the name before it. In "NormalPlane(gFeat(1)"
      // the first one yields NormalPlane and the second gFeat, which is an array and is therefore
      // allowed by name. A parenthesis with no name before it is plain grouping.
      std::size_t from = i;
      while (from > 0 && ident(line[from - 1])) --from;
      if (from < i) {
        EXPECT_TRUE(defined.count(line.substr(from, i - from)) || line.substr(from, i - from) == "gFeat") << line;
      }
    }
  }
  EXPECT_EQ(library.rfind("' Macro generee par Vextrel : reconstruit la piece et son historique dans\n", 0), 0u);
  EXPECT_NE(library.find("\nDim gFeat() As Object\n"), std::string::npos);
  // The library text must be printable ASCII with bare line feeds, so tabs, carriage returns and
  // accented letters all fail here.
  for (char c : library) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

// Everything after the header of build is taken as its body, so build has to be the last thing in
// the script. The 15 skipped characters are the length of the search text, both line breaks
// included, and substr(4) removes the indentation.
std::vector<std::string> script_lines(const CadExport& x) {
  const std::string script = write_fusion_script(x);
  const std::size_t at = script.find("\ndef build(b):\n");
  std::vector<std::string> out;
  for (const std::string& line : split_lines(script.substr(at + 15), "\n")) out.push_back(line.substr(4));
  return out;
}

TEST(FusionScript, OperationLines) {
  const auto lines = script_lines(every_operation());
  const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_EQ(lines[0], "b.problem('Conge1 : variante non reprise')");
  EXPECT_EQ(lines[1], "b.problem('Note \"x\" \xC3\xA9t\xC3\xA9\\nsuite')");
  EXPECT_EQ(lines[2], "b.parameter('L', '12.5 mm', 'mm', 12.5)");
  // Sketches are keyed "K" plus their index, and later calls such as extrude and sweep refer to
  // them by that key.
  EXPECT_EQ(lines[5], "s = b.sketch('K0', 'Esquisse \"1\"', b.base_plane('XZ'), (1.0, 0.0, 0.0), (0.0, 0.0, 1.0))");
  EXPECT_FALSE(has("s.point('P0', (0.0, 0.0, 0.0), True)"));  // the unused origin
  EXPECT_TRUE(has("s.point('P3', (0.0, 0.0, 0.0), False)"));
  EXPECT_TRUE(has("s.line('L2', 'P3', 'P4', False, False)"));
  EXPECT_TRUE(has("s.line('L3', 'P4', 'P5', True, False)"));
  // An axis line needs ends of its own, so two points are made from its name with the suffixes a
  // and b before the line that joins them.
  EXPECT_TRUE(has("s.point('X0a', (0.0, 0.0, -10.0), True)"));
  EXPECT_TRUE(has("s.point('X0b', (0.0, 0.0, 10.0), True)"));
  EXPECT_TRUE(has("s.line('X0', 'X0a', 'X0b', True, True)"));
  EXPECT_TRUE(has("s.circle('C0', 'P6', 2.0, False)"));
  EXPECT_TRUE(has("s.spline('S0', ['P12', 'P13', 'P14'], True, 2, False, False)"));
  EXPECT_TRUE(has("b.problem('Esquisse \"1\" : textes non repris')"));
  EXPECT_TRUE(has("s.dimension('length', ['L2'], (10.0, 0.0, 3.0), 'L * 2 + 3 mm', 20.0, 'mm')"));
  EXPECT_TRUE(has("s.constrain('horizontal', 'L2')"));
  EXPECT_TRUE(has("s.constrain('coincident', 'P5', 'L2')"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "s.constrain('coincident', 'P3', 'L2')"), 0);
  // Constraints with no counterpart are counted rather than dropped in silence. The count is
  // exact, so teaching the writer a new constraint changes it.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "s.skipped += 1"), 3);
  EXPECT_TRUE(has("b.extrude('Extrusion1', 'K0', 'L', 10.0, (0.0, -1.0, 0.0), False, 'join')"));
  EXPECT_TRUE(has("b.extrude('Extrusion2', 'K0', None, 5.0, (0.0, 1.0, 0.0), False, 'cut', '3 mm', 3.0)"));
  EXPECT_TRUE(has("b.revolve('Revolution1', 'K0', 'X0', '90 deg', 90.0, 'new')"));
  EXPECT_TRUE(has("b.fillet('Conge1', None, None, 1.0)"));
  EXPECT_TRUE(has("b.chamfer('Chanfrein1', [(1.0, 2.0, 3.0)], '0.5 mm', 0.5)"));
  EXPECT_TRUE(has("b.shell('Coque1', [(0.0, 0.0, 10.0)], None, 1.5)"));
  EXPECT_TRUE(has("s = b.sketch('K2', 'Tuyau1 (section)', b.normal_plane('K1', (0.0, 0.0, 0.0), (-0.0, 1.0, 0.0), "
                  "(10.0, 0.0, 0.0), (0.0, 0.0, -10.0)), (1.0, 0.0, 0.0), (0.0, 0.0, -1.0))"));
  EXPECT_TRUE(has("b.sweep('Tuyau1', 'K2', 'K1', 'join')"));
  // The coil yields a reported problem instead of a feature, while its circle is still drawn by
  // the preceding sketch. The apostrophe is escaped because the text sits in single quotes.
  EXPECT_TRUE(has("b.problem('Spire1 : spire non reprise dans Fusion 360 (cercle de l\\'helice dessine)')"));
  EXPECT_TRUE(has("b.split('Scission1', b.offset_plane('XY', (0.0, 0.0, 5.0)), (0.0, 0.0, 9.0))"));
  EXPECT_TRUE(has("b.split('Scission2', b.base_plane('XY'), None)"));
  EXPECT_TRUE(has("b.remove('Suppression1', [(5.0, 5.0, 5.0)])"));
  EXPECT_TRUE(has("b.move('Deplacement1', (10.0, 0.0, 0.0), (0.0, 0.0, 0.0), (0.0, 0.0, 1.0), 0.0, False, [])"));
  EXPECT_EQ(lines.back(), "return b");
  const std::string script = write_fusion_script(every_operation());
  EXPECT_EQ(script.rfind("# -*- coding: utf-8 -*-\n# Script genere par Vextrel", 0), 0u);
  EXPECT_NE(script.find("\n\nPART_NAME = 'Pi\xC3\xA8" "ce \\'A\\' \\\\ \"B\"'\n\n\ndef build(b):\n"), std::string::npos);
}

// Python compiles the whole script, and every method the generated lines call on the builder and the
// sketch builder is one the library defines.
TEST(FusionScript, CompilesAndCallsOnlyDefinedMethods) {
  test::ScratchDir dir;
  const auto file = dir.write("part.py", write_fusion_script(every_operation()));
  // Parses the script without running it, then collects the method names of each class. Within
  // build, calls on b are checked against Builder and calls on s against SketchBuilder; calls on
  // other names are ignored. Whatever is absent is printed sorted, so a failure names the methods.
  const std::string check = R"(
import ast, sys
tree = ast.parse(open(sys.argv[1], encoding='utf-8').read())
import py_compile
py_compile.compile(sys.argv[1], doraise=True)
classes = {n.name: {f.name for f in n.body if isinstance(f, ast.FunctionDef)} for n in tree.body if isinstance(n, ast.ClassDef)}
build = [n for n in tree.body if isinstance(n, ast.FunctionDef) and n.name == 'build'][0]
missing = set()
for node in ast.walk(build):
    if isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and isinstance(node.func.value, ast.Name):
        owner = {'b': 'Builder', 's': 'SketchBuilder'}.get(node.func.value.id)
        if owner and node.func.attr not in classes[owner]:
            missing.add(owner + '.' + node.func.attr)
names = {n.name for n in tree.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
for needed in ['_model', '_dot', '_safe', '_guard', '_chain', '_probe', '_inside', 'Builder', 'SketchBuilder', 'run', 'build']:
    if needed not in names:
        missing.add(needed)
print('missing', sorted(missing))
)";
  const auto run = test::run_tool({VX_IO_PYTHON, "-c", check, file.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "missing []\n");
  const std::string library(fusion_script_library());
  EXPECT_EQ(library.rfind("# Script genere par Vextrel : reconstruit la piece et son historique dans\n", 0), 0u);
  // A part name cannot leave its string.
  CadExport hostile;
  // The quote and line break would end the string and begin a new statement if they were copied as
  // they are, and the final backslash would swallow the closing quote.
  hostile.part_name = "x'\n__import__('os').system('echo pwned')\n#\\";
  hostile.notes = {"a'\r\nb\\'"};
  const auto bad = dir.write("hostile.py", write_fusion_script(hostile));
  // The file is parsed but not executed. Its last two statements must be the PART_NAME assignment
  // and build; text that had left its string would show up as another statement or as a syntax
  // error.
  const auto compiled = test::run_tool({VX_IO_PYTHON, "-c",
                                        "import ast,sys; t=ast.parse(open(sys.argv[1]).read()); "
                                        "print([type(n).__name__ for n in t.body][-2:])",
                                        bad.string()});
  EXPECT_EQ(compiled.output, "['Assign', 'FunctionDef']\n") << compiled.output;
}

// The flag picks the target: true writes a single macro at the given path, false makes a folder
// named after the file that holds a script and a manifest of the same name. The returned path is
// what was made, so it can differ from the one requested.
TEST(CadScriptDispatch, FilesAndFolders) {
  test::ScratchDir dir;
  CadExport x;
  x.part_name = "Ma \"pi\xC3\xA8" "ce\" \\ 2";
  const auto macro = write_cad_script(true, x, dir.path() / "part.swb");
  ASSERT_TRUE(macro.has_value());
  EXPECT_EQ(*macro, dir.path() / "part.swb");
  EXPECT_EQ(test::read_bytes(*macro), write_solidworks_macro(x));

  const auto folder = write_cad_script(false, x, dir.path() / "Ma pi\xC3\xA8" "ce.py");
  ASSERT_TRUE(folder.has_value());
  // The extension is removed and the space becomes an underscore, while the accented letter is
  // kept. Folder, script and manifest must share this cleaned name.
  EXPECT_EQ(*folder, dir.path() / "Ma_pi\xC3\xA8" "ce");
  EXPECT_EQ(test::read_bytes(*folder / "Ma_pi\xC3\xA8" "ce.py"), write_fusion_script(x));
  const std::string manifest = test::read_bytes(*folder / "Ma_pi\xC3\xA8" "ce.manifest");
  EXPECT_EQ(manifest,
            "{\n  \"autodeskProduct\": \"Fusion\",\n  \"type\": \"script\",\n  \"author\": \"Vextrel\",\n"
            "  \"description\": {\n    \"\": \"Reconstruit la piece Ma \\\"pi\xC3\xA8" "ce\\\" \\\\ 2 et son historique "
            "(export Vextrel).\"\n  },\n  \"supportedOS\": \"windows|mac\",\n  \"editEnabled\": true\n}\n");
  // Reading the manifest with a real JSON parser shows that the escaped quotes and backslash turn
  // back into the original part name.
  const auto parsed = test::run_tool({VX_IO_PYTHON, "-c", "import json,sys; print(json.load(open(sys.argv[1]))['description'][''])",
                                      (*folder / "Ma_pi\xC3\xA8" "ce.manifest").string()});
  EXPECT_EQ(parsed.output, "Reconstruit la piece Ma \"pi\xC3\xA8" "ce\" \\ 2 et son historique (export Vextrel).\n");

  // Appending an empty component leaves a path without a file name, which makes the writer fall
  // back to a default one.
  const auto unnamed = write_cad_script(false, x, dir.path() / "");
  ASSERT_TRUE(unnamed.has_value());
  EXPECT_EQ(unnamed->filename(), "Vextrel");
  EXPECT_TRUE(std::filesystem::exists(*unnamed / "Vextrel.manifest"));

  // A script the disk refuses takes away the folders made for it: nothing is left behind.
  {
    // The limit holds until the end of this block, and 16 bytes is far less than the script needs,
    // so the failure comes after the folders have been created.
    const test::FileSizeLimit limit(16);
    const auto refused = write_cad_script(false, x, dir.path() / "new" / "deeper" / "p.py");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), std::errc::file_too_large);
  }
  // The topmost folder is the one to check: removing just the innermost would leave "new" behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "new"));

  // A folder that cannot be made: its parent is a file.
  dir.write("blocker", "x");
  const auto blocked = write_cad_script(false, x, dir.path() / "blocker" / "p.py");
  EXPECT_FALSE(blocked.has_value());
  // The single file form has to report the same obstacle as an error too.
  EXPECT_FALSE(write_cad_script(true, x, dir.path() / "blocker" / "p.swb").has_value());
}

}  // namespace
}  // namespace vx::io
