/*
 * Checks how DXF text, given as alternating lines of group code and value, turns into curves,
 * layer names and a unit factor. Most tests build the text in memory from short pairs and call the
 * reader directly, without a file. The last two read output of the project's own writer and of a
 * Python library, to cover text not written by hand. Coordinates keep their sign here and stay in
 * the drawing's unit, with the factor to millimetres reported beside them.
 */
#include "io/drawing/dxf_reader.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "io/plot/dxf_writer.hpp"
#include "outside_tools.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::io {
namespace {

namespace pc = kernel::traits::profile;

// A file from "code value" pairs, one pair per string, LF line ends.
std::string dxf(std::initializer_list<const char*> pairs) {
  std::string out;
  for (const char* p : pairs) {
    std::string s(p);
    const std::size_t space = s.find(' ');
    out += s.substr(0, space) + "\n" + (space == std::string::npos ? "" : s.substr(space + 1)) + "\n";
  }
  return out;
}

// Wraps the pairs in an ENTITIES section, the part of the file from which curves are taken, and
// ends it with EOF.
std::string entities(std::initializer_list<const char*> pairs) {
  return dxf({"0 SECTION", "2 ENTITIES"}) + dxf(pairs) + dxf({"0 ENDSEC", "0 EOF"});
}

// A refusal is recorded as a failure and an empty drawing is returned, so the calling test runs
// on. Indexing into the curves therefore relies on a size check or on a successful read.
DrawingImport read_ok(const std::string& text) {
  auto r = read_dxf_drawing(text);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return r ? *r : DrawingImport{};
}

void expect_near(Point2 a, Point2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(DxfReader, ErrorsAndEmptyFiles) {
  i18n::LanguageScope english(true);
  EXPECT_EQ(read_dxf_drawing("").error(), "empty DXF file");
  // A lone carriage return does not end a line: the whole text is one line, which makes no
  // complete pair.
  EXPECT_EQ(read_dxf_drawing("0\rSECTION\r2\rENTITIES\r").error(), "empty DXF file");
  EXPECT_EQ(read_dxf_drawing("AutoCAD Binary DXF\r\n\x1a\x00").error(), "unreadable DXF (binary or corrupted)");
  EXPECT_EQ(read_dxf_drawing("0\nSECTION\n2\nENTITIES\nx1\nLINE\n").error(),
            "unreadable DXF (binary or corrupted)");
  // The code has to fit an integer; eleven nines do not, and the file is refused as corrupted.
  EXPECT_EQ(read_dxf_drawing("0\nA\n99999999999\nB\n").error(), "unreadable DXF (binary or corrupted)");
  {
    i18n::LanguageScope french(false);
    // One line is half a pair, so this counts as empty and not as corrupted.
    EXPECT_EQ(read_dxf_drawing("x").error(), "fichier DXF vide");
    EXPECT_EQ(read_dxf_drawing("1.5\nx\n").error(), "DXF illisible (binaire ou corrompu)");
  }
  // The last value needs no line break after it. A well-formed file without curves is a success
  // here.
  const auto only_eof = read_ok("0\nEOF");
  EXPECT_TRUE(only_eof.curves.empty());
  EXPECT_TRUE(only_eof.layers.empty());
  EXPECT_EQ(only_eof.unit_to_mm, 1.0);
  // Leading spaces and a plus sign on codes, CR LF ends, an odd last line.
  const auto spaced = read_ok("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n+0\r\nLINE\r\n 10\r\n0\r\n20\r\n0\r\n11\r\n1\r\n21\r\n1\r\n0");
  // The unpaired 0 at the end is dropped without an error, and the line before it is still
  // completed.
  EXPECT_EQ(spaced.curves.size(), 1u);
}

TEST(DxfReader, Units) {
  // The values are the unit codes of the $INSUNITS header: 1 is the inch, 2 the foot, 5 the
  // centimetre, 6 the metre. Codes without a factor of their own, such as 3, 7, 10 or -1, fall
  // back to 1. Spaces around the value are accepted.
  const struct {
    const char* value;
    double mm;
  } cases[] = {{"1", 25.4}, {"0", 1}, {"4.0", 1}, {"2", 304.8}, {"3", 1}, {"5", 10}, {"6", 1000},
               {"7", 1}, {"8", 0.0000254}, {"9", 0.0254}, {"10", 1}, {" 6 ", 1000}, {"-1", 1}};
  for (const auto& c : cases) {
    const std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + std::string(c.value) + "\n0\nENDSEC\n";
    EXPECT_DOUBLE_EQ(read_ok(text).unit_to_mm, c.mm) << c.value;
  }
  // The variable name is the last pair of the file, so there is no value to read and the factor
  // keeps its default of 1.
  EXPECT_EQ(read_ok("9\n$INSUNITS\n").unit_to_mm, 1.0);  // no following pair
}

TEST(DxfReader, LinesCirclesAndArcs) {
  const auto r = read_ok(entities({
      "0 LINE", "8 WALLS", "10 0", "20 0", "11 3", "21 4",
      "0 LINE", "10 abc", "10 1", "20 0", "11 3", "21 4",  // the first 10 does not read: skipped
      "0 LINE", "10 1", "20 1", "11 1", "21 1",             // zero length: skipped
      "0 TEXT", "8 NOTES", "10 0", "20 0", "1 hello",
      "0 CIRCLE", "8 WALLS", "10 1", "20 2", "40 5",
      "0 CIRCLE", "10 1", "20 2", "40 0",
      "0 ARC", "8 B", "10 0", "20 0", "40 10", "50 0", "51 90",
      "0 ARC", "8 B", "10 0", "20 0", "40 10", "50 350", "51 10",
      "0 ARC", "8 B", "10 0", "20 0", "40 10", "50 30", "51 30",
  }));
  // One line, one circle and three arcs. The text, the line with the unreadable coordinate, the
  // line of no length and the circle of radius 0 give nothing.
  ASSERT_EQ(r.curves.size(), 5u);
  // A layer is listed when a curve first uses it, in that order. NOTES holds just a text and does
  // not appear.
  EXPECT_EQ(r.layers, (std::vector<std::string>{"WALLS", "B"}));
  EXPECT_EQ(r.curves[0], (std::pair<std::uint32_t, ProfileCurve>{0, pc::Line{{0, 0}, {3, 4}}}));
  EXPECT_EQ(r.curves[1], (std::pair<std::uint32_t, ProfileCurve>{0, pc::Circle{{1, 2}, 5, false}}));
  const auto& quarter = std::get<pc::Arc>(r.curves[2].second);
  EXPECT_EQ(r.curves[2].first, 1u);
  expect_near(quarter.start, {10, 0});
  // Arcs are stored by three points. The middle one lies at half the sweep, here 45 degrees on a
  // radius of 10.
  expect_near(quarter.mid, {7.0710678118654755, 7.0710678118654755});
  expect_near(quarter.end, {0, 10});
  const auto& across = std::get<pc::Arc>(r.curves[3].second);
  expect_near(across.mid, {10, 0});  // 350 to 10 degrees sweeps 20 degrees through 0
  const auto& full = std::get<pc::Arc>(r.curves[4].second);
  // Equal start and end angles mean a full turn, not an empty arc. The middle point then lies
  // opposite the start, at 30 + 180 = 210 degrees.
  expect_near(full.start, full.end);
  expect_near(full.mid, {-10 * std::cos(30 * M_PI / 180), -10 * std::sin(30 * M_PI / 180)});
}

TEST(DxfReader, Polylines) {
  // Code 42 is the bulge of the segment leaving the vertex just given, the tangent of a quarter of
  // its angle. A bulge of 1 is a half circle, and a positive one runs counterclockwise, so going
  // from (0, 0) to (2, 0) it passes below, through (1, -1).
  const auto open_arc = read_ok(entities({"0 LWPOLYLINE", "8 P", "70 0", "10 0", "20 0", "42 1", "10 2", "20 0"}));
  ASSERT_EQ(open_arc.curves.size(), 1u);
  const auto& a = std::get<pc::Arc>(open_arc.curves[0].second);
  expect_near(a.start, {0, 0});
  expect_near(a.mid, {1, -1});
  expect_near(a.end, {2, 0});
  const auto closed = read_ok(entities({"0 LWPOLYLINE", "70 1", "10 0", "20 0", "42 1", "10 2", "20 0"}));
  ASSERT_EQ(closed.curves.size(), 2u);
  // Flag 1 in code 70 closes the polyline. The last vertex has no bulge, so the closing segment is
  // straight.
  EXPECT_EQ(closed.curves[1].second, ProfileCurve(pc::Line{{2, 0}, {0, 0}}));
  // An entity that gives no layer belongs to layer "0".
  EXPECT_EQ(closed.layers, (std::vector<std::string>{"0"}));

  // The old form: the curves take the POLYLINE's layer whatever the vertices say.
  const auto old = read_ok(entities({"0 POLYLINE", "8 A", "70 0", "0 VERTEX", "8 V", "10 0", "20 0", "0 VERTEX",
                                     "8 V", "10 10", "20 0", "0 SEQEND", "8 V"}));
  ASSERT_EQ(old.curves.size(), 1u);
  EXPECT_EQ(old.curves[0], (std::pair<std::uint32_t, ProfileCurve>{0, pc::Line{{0, 0}, {10, 0}}}));
  EXPECT_EQ(old.layers, (std::vector<std::string>{"A"}));
  // A polyline left open at the end of the file is dropped; a vertex without a polyline is ignored.
  EXPECT_TRUE(read_ok(entities({"0 VERTEX", "10 0", "20 0", "0 POLYLINE", "0 VERTEX", "10 0", "20 0", "0 VERTEX",
                                "10 1", "20 0"}))
                  .curves.empty());
}

TEST(DxfReader, EllipsesAndSplines) {
  const auto whole = read_ok(entities({"0 ELLIPSE", "10 1", "20 1", "11 4", "21 0", "40 0.5", "41 0", "42 6.283185307179586"}));
  // Codes 11 and 21 give the major axis relative to the centre, and 40 is the ratio of the axes:
  // 0.5 times 4 makes the minor radius 2. A parameter range of a full turn keeps the curve an
  // ellipse.
  EXPECT_EQ(whole.curves[0].second, ProfileCurve(pc::Ellipse{{1, 1}, {4, 0}, 2, false}));
  const auto half = read_ok(entities({"0 ELLIPSE", "10 0", "20 0", "11 4", "21 0", "40 0.5", "41 0", "42 3.141592653589793"}));
  const auto& poly = std::get<pc::Polyline>(half.curves[0].second).points;
  // A partial ellipse becomes a polyline: 24 steps over half a turn, hence 25 points. Point 12 is
  // the quarter turn, at the end of the minor axis.
  ASSERT_EQ(poly.size(), 25u);
  expect_near(poly.front(), {4, 0});
  expect_near(poly[12], {0, 2});
  expect_near(poly.back(), {-4, 0});

  // Builds a spline with four control points and no knots, then returns the degree chosen. A null
  // argument leaves out code 71 altogether.
  const auto degree_of = [](const char* seventy_one) {
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n";
    if (seventy_one) text += std::string("71\n") + seventy_one + "\n";
    for (int i = 0; i < 4; ++i) text += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i * i) + "\n";
    text += "0\nENDSEC\n";
    auto r = read_dxf_drawing(text);
    return std::get<pc::Spline>(r->curves.at(0).second).degree;
  };
  // Without code 71 the degree is 3. A given degree is brought into range: 5 drops to 3, the
  // highest that four control points can carry, while 0 and -4 rise to 1.
  EXPECT_EQ(degree_of(nullptr), 3u);
  EXPECT_EQ(degree_of("5"), 3u);
  EXPECT_EQ(degree_of("0"), 1u);
  EXPECT_EQ(degree_of("2"), 2u);
  EXPECT_EQ(degree_of("-4"), 1u);
  const auto fit = read_ok(entities({"0 SPLINE", "70 1", "10 9", "20 9", "11 0", "21 0", "11 5", "21 1", "11 9", "21 0"}));
  // Fit points, codes 11 and 21, take precedence over the control point at (9, 9). The closed flag
  // repeats the first fit point at the end.
  EXPECT_EQ(fit.curves[0].second, ProfileCurve(pc::Polyline{{{0, 0}, {5, 1}, {9, 0}, {0, 0}}}));
  const auto controls = std::get<pc::Spline>(
      read_ok(entities({"0 SPLINE", "70 1", "10 0", "20 0", "10 1", "20 1", "40 0"})).curves[0].second);
  // With control points the closed flag is passed on as periodic. A single knot cannot serve two
  // control points, so the knot list is left empty.
  EXPECT_TRUE(controls.periodic);
  EXPECT_TRUE(controls.knots.empty());
  // The second point has no y, which leaves one complete control point and no curve.
  EXPECT_TRUE(read_ok(entities({"0 SPLINE", "10 0", "20 0", "10 1"})).curves.empty());
}

TEST(DxfReader, OnlyTheEntitiesSectionCounts) {
  // The same kind of line stands in a block, in the entities and after the section has ended.
  // Their end points differ, so the curve that survives shows which one was read.
  const auto r = read_ok(dxf({"0 SECTION", "2 BLOCKS", "0 LINE", "10 0", "20 0", "11 1", "21 1", "0 ENDSEC",
                              "0 SECTION", "2 ENTITIES", "0 LINE", "10 0", "20 0", "11 2", "21 2", "0 ENDSEC",
                              "0 LINE", "10 0", "20 0", "11 3", "21 3"}));
  ASSERT_EQ(r.curves.size(), 1u);
  EXPECT_EQ(r.curves[0].second, ProfileCurve(pc::Line{{0, 0}, {2, 2}}));
}

TEST(DxfReader, HugePolylineIsRefusedWithItsLine) {
  i18n::LanguageScope english(true);
  std::string text = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n";
  text.reserve(text.size() + (max_polyline_vertices + 1) * 12);
  for (std::size_t i = 0; i <= max_polyline_vertices; ++i) text += "10\n1\n20\n2\n";
  const auto r = read_dxf_drawing(text);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "DXF: polyline with more than 1000000 vertices (line 5)");
}

// A coordinate that is not a finite number is refused with its line, before any curve is made of it.
TEST(DxfReader, NonFiniteNumbersAreRefusedWithTheirLine) {
  i18n::LanguageScope english(true);
  for (const char* value : {"NaN", "-inf", "1e999"}) {
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n" + std::string(value) + "\n11\n1\n21\n1\n0\nENDSEC\n";
    const auto r = read_dxf_drawing(text);
    ASSERT_FALSE(r.has_value()) << value;
    EXPECT_EQ(r.error(), "DXF: number not finite at line 10 (" + std::string(value) + ")");
  }
  // Outside the entities, and in a text value, any word may stand.
  EXPECT_TRUE(read_dxf_drawing("0\nSECTION\n2\nHEADER\n40\nNaN\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nNaN\n0\nENDSEC\n"));
}

// What the writer exports comes back: its strokes as lines and circles on their layers.
TEST(DxfReader, ExportedSheetReadsBack) {
  const PlotPage page{{
                          plot::Polyline{{{10, 10}, {100, 10}, {100, 60.25}}, 0.5},
                          plot::Circle{{300, 150}, 12.5, 0.25, false},
                          plot::Polygon{{{200, 200}, {220, 200}, {210, 230}}},
                          plot::Text{"x", {0, 0}, 3, 0},
                      },
                      420, 297};
  const auto r = read_ok(write_dxf(page));
  EXPECT_EQ(r.unit_to_mm, 1.0);
  // The stroke of width 0.5 comes back on EPAIS and the one of 0.25 on FIN. The filled polygon and
  // the text bring neither curves nor layers.
  EXPECT_EQ(r.layers, (std::vector<std::string>{"EPAIS", "FIN"}));
  // A polyline of three points returns as two separate lines. The positions are those of the page,
  // with no offset by the sheet height as in the SVG round trip.
  const std::vector<std::pair<std::uint32_t, ProfileCurve>> expected = {
      {0, pc::Line{{10, 10}, {100, 10}}},
      {0, pc::Line{{100, 10}, {100, 60.25}}},
      {1, pc::Circle{{300, 150}, 12.5, false}},
  };
  EXPECT_EQ(r.curves, expected);
}

// A file from another program: ezdxf writes arcs, bulged polylines, splines and ellipses.
TEST(DxfReader, ReadsWhatEzdxfWrites) {
  test::ScratchDir dir;
  const auto file = dir.path() / "ezdxf.dxf";
  // The script stays at the left margin because indentation has meaning in Python. It sets the
  // unit to 5, centimetres, and gives no layer to the spline and the ellipse.
  const std::string script = R"(
import sys, ezdxf
doc = ezdxf.new('R2010')
doc.header['$INSUNITS'] = 5
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'L1'})
msp.add_arc((0, 0), 5, 0, 90, dxfattribs={'layer': 'L2'})
msp.add_lwpolyline([(0, 0, 0, 0, 1), (2, 0)], format='xyseb', close=True, dxfattribs={'layer': 'L1'})
msp.add_spline_control_frame([(0, 0), (1, 2), (3, 2), (4, 0)], degree=3)
msp.add_ellipse((0, 0), major_axis=(4, 0), ratio=0.5, start_param=0, end_param=3.141592653589793)
msp.add_text('ignored', dxfattribs={'layer': 'T'})
doc.saveas(sys.argv[1])
)";
  // With -c, the argument after the script arrives as sys.argv[1], the path the document is saved
  // to. The interpreter needs the ezdxf package.
  const auto run = test::run_tool({VX_IO_PYTHON, "-c", script, file.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto bytes = test::read_bytes(file);
  const auto r = read_ok(bytes);
  EXPECT_DOUBLE_EQ(r.unit_to_mm, 10.0);
  // The spline and the ellipse fall on the default layer "0". Layer T holds just a text and is not
  // listed.
  EXPECT_EQ(r.layers, (std::vector<std::string>{"L1", "L2", "0"}));
  // A line, an arc, two segments of the closed polyline, a spline and an ellipse.
  ASSERT_EQ(r.curves.size(), 6u);
  EXPECT_EQ(r.curves[0].second, ProfileCurve(pc::Line{{0, 0}, {10, 0}}));
  expect_near(std::get<pc::Arc>(r.curves[1].second).end, {0, 5});
  expect_near(std::get<pc::Arc>(r.curves[2].second).mid, {1, -1});
  EXPECT_EQ(r.curves[3].second, ProfileCurve(pc::Line{{2, 0}, {0, 0}}));
  // Either form is accepted, since the result depends on whether the file stores the spline by fit
  // points or by control points.
  EXPECT_TRUE(std::holds_alternative<pc::Polyline>(r.curves[4].second) ||
              std::holds_alternative<pc::Spline>(r.curves[4].second));
  // The half ellipse arrives as a polyline, whose last point is the far end of the major axis.
  expect_near(std::get<pc::Polyline>(r.curves[5].second).points.back(), {-4, 0});
}

}  // namespace
}  // namespace vx::io
