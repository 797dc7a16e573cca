/*
 * Feeds small SVG and DXF texts to the drawing import and checks the curves, layer names, unit
 * factor and error texts that come back. The SVG tests work on the text reader itself, where each
 * curve is paired with an index into the layer list, y is mirrored so that it points up, and
 * coordinates stay in pixels until they are multiplied by the unit factor. The import tests write
 * scratch files first, because the format is chosen from the file name and further checks run on
 * the curves read. Expected messages are compared in a chosen language, so a language scope has to
 * be alive before the reader is called.
 */
#include "io/drawing/drawing_import.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "io/drawing/svg_document.hpp"
#include "io/drawing/svg_reader.hpp"
#include "io/plot/svg_writer.hpp"
#include "outside_tools.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::io {
namespace {

namespace pc = kernel::traits::profile;
using Curves = std::vector<std::pair<std::uint32_t, ProfileCurve>>;

// The attributes are pasted straight after the namespace, so a non-empty string has to begin with
// a space. A failed read is reported without stopping the test and gives back an empty drawing,
// which is why callers that index into the curves usually assert their number first.
DrawingImport svg_ok(const std::string& body, const std::string& svg_attributes = "") {
  const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"" + svg_attributes + ">" + body + "</svg>";
  auto r = read_svg_drawing(text);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return r ? *r : DrawingImport{};
}

// The tolerance is absolute and applies to x and y separately, not to the distance between the
// points.
void expect_near(Point2 a, Point2 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST(SvgDrawing, SquareInAFrameGroup) {
  const auto r = svg_ok(R"svg(<g id="frame"><path d="M 0 0 L 10 0 L 10 10 L 0 10 Z"/></g>)svg");
  // The id of the group becomes the layer name, and the curves refer to it by its index, 0 here.
  EXPECT_EQ(r.layers, (std::vector<std::string>{"frame"}));
  // The SVG corner (10, 10) comes back as (10, -10) because y is mirrored. The path draws three
  // lines, and Z supplies the fourth, back to the start.
  const Curves expected = {{0, pc::Line{{0, 0}, {10, 0}}},
                           {0, pc::Line{{10, 0}, {10, -10}}},
                           {0, pc::Line{{10, -10}, {0, -10}}},
                           {0, pc::Line{{0, -10}, {0, 0}}}};
  EXPECT_EQ(r.curves, expected);
  // The factor is 25.4 / 96, the millimetres in one CSS pixel.
  EXPECT_DOUBLE_EQ(r.unit_to_mm, 0.26458333333333334);
}

TEST(SvgDrawing, ArcsWithNumbersTooLargeForTheCentreBecomeLines) {
  // Radii or ends whose squares overflow would give a NaN sweep: the arc becomes a straight segment.
  for (const char* d : {"M0 0 A1e200 2 10 1 0 1 1", "M0 0 L7 3e300 A3 2 10 1 0 1 1", "M0 0 A3 2 1e400 1 0 1 1"}) {
    const auto r = svg_ok(std::string("<path d=\"") + d + "\"/>");
    // Calling back() on an empty vector is undefined, so the test has to stop here when nothing
    // was drawn. In the second path the last curve is the one that stands for the arc, after the
    // ordinary line before it.
    ASSERT_FALSE(r.curves.empty()) << d;
    EXPECT_TRUE(std::holds_alternative<pc::Line>(r.curves.back().second)) << d;
  }
}

TEST(SvgDrawing, SegmentsAndClosing) {
  // The L0 0 goes nowhere and gives no curve, so a single line remains.
  EXPECT_EQ(svg_ok(R"svg(<path d="M0 0 L0 0 L10 0"/>)svg").curves, (Curves{{0, pc::Line{{0, 0}, {10, 0}}}}));
  // The last L already returns to the start, so Z would add a line of no length and the count
  // stays at three.
  EXPECT_EQ(svg_ok(R"svg(<path d="M0 0 L10 0 L10 10 L0 0 Z"/>)svg").curves.size(), 3u);  // no closing line
  // Relative commands, implicit lines after a move, H and V, a quadratic and a cubic.
  const auto r = svg_ok(R"svg(<path d="m1 1 2 0 h2 v2 q1 1 2 0 c1 0 1 1 0 1 z"/>)svg");
  // Traced in SVG coordinates: the pen starts at (1, 1), the implicit line goes to (3, 1), h2 to
  // (5, 1) and v2 to (5, 3). The quadratic has its control at (6, 4) and ends at (7, 3), the cubic
  // ends at (7, 4), and z returns to (1, 1). The points below have y negated. The control points
  // of c are all relative to the point where the command starts, not to one another.
  const Curves expected = {
      {0, pc::Line{{1, -1}, {3, -1}}},
      {0, pc::Line{{3, -1}, {5, -1}}},
      {0, pc::Line{{5, -1}, {5, -3}}},
      {0, pc::Bezier{{{5, -3}, {6, -4}, {7, -3}}, {1, 1, 1}}},
      {0, pc::Bezier{{{7, -3}, {8, -3}, {8, -4}, {7, -4}}, {1, 1, 1, 1}}},
      {0, pc::Line{{7, -4}, {1, -1}}},
  };
  EXPECT_EQ(r.curves, expected);
  // An arc becomes cubics whose ends lie on the circle.
  const auto arc = svg_ok(R"svg(<path d="M10 0 A10 10 0 0 1 -10 0"/>)svg");
  // The half turn is split into two cubics of a quarter turn, so the first one ends exactly
  // halfway.
  ASSERT_EQ(arc.curves.size(), 2u);
  const auto& first = std::get<pc::Bezier>(arc.curves[0].second);
  expect_near(first.points.back(), {0, -10}, 1e-9);  // through the bottom in SVG, y mirrored
  expect_near(std::get<pc::Bezier>(arc.curves[1].second).points.back(), {-10, 0});
  // Data after an error is dropped; the part before it stays.
  EXPECT_EQ(svg_ok(R"svg(<path d="M0 0 L5 0 L oops 9 9"/>)svg").curves.size(), 1u);
}

TEST(SvgDrawing, LayersVisibilityAndTransforms) {
  const auto r = svg_ok(R"svg(
    <path d="M0 0 L1 0"/>
    <g id="a"><g id="b"><path d="M0 0 L2 0"/></g><path d="M0 0 L3 0" visibility="hidden"/></g>
    <g id="c" style="display:none"><path d="M0 0 L4 0"/></g>
    <g id="d" transform="translate(10 20) scale(2)"><rect x="0" y="0" width="1" height="1"/></g>
    <g visibility="hidden"><path d="M0 0 L5 0"/><path d="M0 0 L6 0" style="visibility: visible"/></g>)svg");
  // The outermost group with an id names the layer: the path inside b lands on "a". Curves outside
  // such a group go to the empty name. The undisplayed group c leaves no layer name behind.
  EXPECT_EQ(r.layers, (std::vector<std::string>{"", "a", "d"}));
  // One line on the unnamed layer, one in a, four sides of the rectangle in d, and the line that
  // turns itself visible again inside a hidden group.
  ASSERT_EQ(r.curves.size(), 7u);
  EXPECT_EQ(r.curves[0], (std::pair<std::uint32_t, ProfileCurve>{0, pc::Line{{0, 0}, {1, 0}}}));
  EXPECT_EQ(r.curves[1], (std::pair<std::uint32_t, ProfileCurve>{1, pc::Line{{0, 0}, {2, 0}}}));
  // The scale applies before the translation: the corner (1, 0) becomes (2, 0), then (12, 20),
  // then (12, -20) once y is mirrored.
  EXPECT_EQ(r.curves[2], (std::pair<std::uint32_t, ProfileCurve>{2, pc::Line{{10, -20}, {12, -20}}}));
  // The fourth side runs from (0, 1) back to (0, 0), that is from (10, 22) to (10, 20) before
  // mirroring.
  EXPECT_EQ(r.curves[5].second, ProfileCurve(pc::Line{{10, -22}, {10, -20}}));
  EXPECT_EQ(r.curves[6], (std::pair<std::uint32_t, ProfileCurve>{0, pc::Line{{0, 0}, {6, 0}}}));
}

TEST(SvgDrawing, ViewBoxScalesToTheDocumentSize) {
  // 100 mm wide over a viewBox of 10 units: one unit is 10 mm, in pixels of 96 per inch.
  const auto r = svg_ok(R"svg(<line x1="1" y1="1" x2="2" y2="1"/>)svg", R"svg( width="100mm" height="100mm" viewBox="0 0 10 10")svg");
  ASSERT_EQ(r.curves.size(), 1u);
  const auto& l = std::get<pc::Line>(r.curves[0].second);
  // The curve itself is held in pixels. Ten millimetres are about 37.795 pixels, and multiplying
  // by 25.4 / 96 gives the 10 back.
  expect_near({l.start.x * r.unit_to_mm, l.start.y * r.unit_to_mm}, {10, -10});
  expect_near({l.end.x * r.unit_to_mm, l.end.y * r.unit_to_mm}, {20, -10});
}

TEST(SvgDrawing, ShapesBecomePaths) {
  // The circle and the ellipse give four cubics each, the open polyline two lines, and the polygon
  // three with its closing side. The rectangle has no ry, which then takes the value of rx: two
  // corners of 0.5 fill the height of 1, leaving four corners and two straight sides.
  const auto r = svg_ok(R"svg(<circle cx="5" cy="5" r="2"/><ellipse cx="0" cy="0" rx="3" ry="1"/>
    <polyline points="0,0 1,0 1,1"/><polygon points="0 0 2 0 2 2"/><rect width="2" height="1" rx="0.5"/>)svg");
  // The rounded rectangle is as high as its corners: its two side lines have no length.
  ASSERT_EQ(r.curves.size(), 4u + 4u + 2u + 3u + 6u);
  // The circle starts at its rightmost point, (5 + 2, 5) with y mirrored, and its fourth cubic
  // ends there again.
  expect_near(std::get<pc::Bezier>(r.curves[0].second).points.front(), {7, -5});
  expect_near(std::get<pc::Bezier>(r.curves[3].second).points.back(), {7, -5});
}

TEST(SvgDrawing, ErrorsAndLimits) {
  // True selects the English messages and false the French ones, as the expected texts below show.
  i18n::LanguageScope english(true);
  // Finding the prefix at position 0 tests how the message starts. The rest is left open, since it
  // describes the parse failure in detail.
  EXPECT_EQ(read_svg_drawing("<svg").error().rfind("unreadable SVG: ", 0), 0u);
  EXPECT_EQ(read_svg_drawing("<html/>").error(), "unreadable SVG: the root element is not svg");
  std::string deep = "<svg>";
  // 300 levels go past the limit of 256, and the groups are closed properly so that the depth is
  // the reason for the refusal.
  for (int i = 0; i < 300; ++i) deep += "<g>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  deep += "</svg>";
  EXPECT_EQ(read_svg_drawing(deep).error(), "unreadable SVG: groups nested more than 256 levels deep");
  i18n::LanguageScope french(false);
  EXPECT_EQ(read_svg_drawing("<svg><g></svg>").error().rfind("SVG illisible : ", 0), 0u);
}

TEST(SvgDrawing, TransformLists) {
  const auto t = svg::parse_transform("translate(10, 5) rotate(90) scale(2 3)");
  // The rightmost item applies first: (1, 1) scales to (2, 3), turns to (-3, 2), then moves to (7,
  // 7). No mirroring of y takes place at this level.
  expect_near(t.apply({1, 1}), {10 - 3, 5 + 2});
  // The turn is about (1, 1): the offset (1, 0) becomes (0, 1), which gives (1, 2).
  expect_near(svg::parse_transform("rotate(90 1 1)").apply({2, 1}), {1, 2});
  expect_near(svg::parse_transform("matrix(1 0 0 1 4 5)").apply({0, 0}), {4, 5});
  // An unknown function name leaves the default transform instead of raising an error.
  EXPECT_EQ(svg::parse_transform("bogus(1)"), svg::Transform{});
}

// A sheet the writer exported comes back as the same strokes in millimetres.
TEST(SvgDrawing, ExportedSheetReadsBack) {
  const PlotPage page{{plot::Polyline{{{10, 20}, {30, 40}, {50, 20}}, 0.35}, plot::Text{"x", {5, 5}, 3, 0}}, 210, 297};
  auto r = read_svg_drawing(write_svg(page));
  ASSERT_TRUE(r.has_value());
  // The white background rectangle, then the two strokes.
  ASSERT_EQ(r->curves.size(), 4u + 2u);
  // An empty list of switches keeps every layer. The scale brings the pixel coordinates back to
  // millimetres.
  const auto back = curves_on_layers(r->curves, {}, r->unit_to_mm);
  // Indices 0 to 3 are the sides of the background rectangle, so the strokes begin at 4. The text
  // on the page adds no curve.
  const auto& l1 = std::get<pc::Line>(back[4]);
  const auto& l2 = std::get<pc::Line>(back[5]);
  // The sheet height of 297 shows up as an offset: a point 20 above the bottom of the page lies
  // 277 below the top in SVG, hence y = -277 after mirroring.
  expect_near(l1.start, {10, 20 - 297}, 1e-9);
  expect_near(l1.end, {30, 40 - 297}, 1e-9);
  expect_near(l2.end, {50, 20 - 297}, 1e-9);
}

TEST(DrawingImport, ByExtensionAfterReading) {
  i18n::LanguageScope english(true);
  test::ScratchDir dir;
  const std::string line = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n";
  // The extension is matched without regard to case.
  EXPECT_TRUE(import_drawing(dir.write("A.DXF", line)).has_value());
  // Only the last extension counts, so the inner .dxf does not help.
  EXPECT_EQ(import_drawing(dir.write("a.dxf.bak", line)).error(), "unknown drawing format (DXF or SVG)");
  EXPECT_EQ(import_drawing(dir.write("noext", line)).error(), "unknown drawing format (DXF or SVG)");
  // For std::filesystem a name made of a leading dot and letters has no extension, so this file
  // has no known format.
  EXPECT_EQ(import_drawing(dir.write(".dxf", line)).error(), "unknown drawing format (DXF or SVG)");
  // The system's error wins over the unknown extension, because the file is read before its format
  // is decided.
  EXPECT_EQ(import_drawing(dir.path() / "missing.txt").error(), "No such file or directory");
  // A drawing without curves is an error at this level, although the DXF reader itself accepts
  // such a text and returns an empty result.
  EXPECT_EQ(import_drawing(dir.write("empty.dxf", "0\nEOF\n")).error(), "no curve in the drawing");
  EXPECT_EQ(import_drawing(dir.write("texts.svg", "<svg><text>hi</text></svg>")).error(), "no curve in the drawing");
  EXPECT_EQ(import_drawing(dir.write("bad.dxf", "x\ny\n")).error(), "unreadable DXF (binary or corrupted)");
  // Invalid UTF-8 in a DXF reads with replacement characters, never as an error.
  const auto latin = import_drawing(dir.write("latin.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nM\xE9tal\n10\n0\n20\n0\n11\n1\n21\n1\n"));
  ASSERT_TRUE(latin.has_value());
  // The byte E9 followed by a plain letter is not valid UTF-8, and it is replaced by the three
  // bytes of U+FFFD. The layer name is otherwise unchanged.
  EXPECT_EQ(latin->layers, (std::vector<std::string>{"M\xEF\xBF\xBDtal"}));
  // A sparse file past the limit is refused without being read.
  const auto huge = dir.write("huge.dxf", "");
  // Growing an empty file to one byte past 512 MiB sets its size without writing that much data
  // from the test.
  std::filesystem::resize_file(huge, max_drawing_file_bytes + 1);
  EXPECT_EQ(import_drawing(huge).error(), "file too large (536870913 bytes, limit 536870912)");
  i18n::LanguageScope french(false);
  EXPECT_EQ(import_drawing(dir.write("x.png", line)).error(), "format de dessin non reconnu (DXF ou SVG)");
  EXPECT_EQ(import_drawing(dir.write("e.svg", "<svg/>")).error(), "aucune courbe dans le dessin");
}

// Geometry no model can hold enters no sketch: a coordinate or radius beyond a kilometre, or one a
// transform made infinite, and a polyline declaring vertices it does not give, are refused.
TEST(DrawingImport, CoordinatesBeyondTheModelAndCountsNotHeldAreRefused) {
  i18n::LanguageScope english(true);
  test::ScratchDir dir;
  const auto dxf = [](const std::string& entity) { return "0\nSECTION\n2\nENTITIES\n" + entity + "0\nENDSEC\n"; };
  const auto svg = [](const std::string& body) { return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>"; };
  // These numbers pass the reader and are refused once curves exist, so the messages count curves.
  // Two nested scales of 1e308 are finite as written, but their product overflows to infinity. The
  // circle of radius 2e6 is refused though its centre is at the origin.
  const struct {
    const char* name;
    std::string text;
    std::string why;
  } cases[] = {
      {"far.dxf", dxf("0\nLINE\n10\n1e300\n20\n0\n11\n-1e300\n21\n0\n"),
       "curve 1 of the drawing: 1e+300 mm is beyond the model's bound (+/-1e+06 mm)"},
      {"wide.dxf", dxf("0\nCIRCLE\n10\n0\n20\n0\n40\n2e6\n"),
       "curve 1 of the drawing: 2e+06 mm is beyond the model's bound (+/-1e+06 mm)"},
      {"scaled.svg", svg(R"svg(<g transform="scale(1e308)"><g transform="scale(1e308)"><path d="M0 0 L1 1"/></g></g>)svg"),
       "curve 1 of the drawing: a coordinate is not a finite number"},
      {"huge.svg", svg(R"svg(<circle cx="0" cy="0" r="1e309"/>)svg"), "curve 1 of the drawing: a coordinate is not a finite number"},
      {"declared.dxf", dxf("0\nLWPOLYLINE\n90\n2000000000\n10\n0\n20\n0\n10\n1\n20\n0\n"),
       "line 5: LWPOLYLINE declares 2e+09 vertices and gives 2"},
  };
  for (const auto& c : cases) {
    const auto r = import_drawing(dir.write(c.name, c.text));
    // Asking for the error of a successful result is not valid, so an unexpected success ends the
    // test here.
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error(), c.why) << c.name;
  }
  // Within the bound, and a polyline giving what it declares, read.
  EXPECT_TRUE(import_drawing(dir.write("near.dxf", dxf("0\nLINE\n10\n-1e6\n20\n0\n11\n1e6\n21\n0\n"))));
  // Code 90 declares two vertices and two coordinate pairs follow, so the counts agree.
  EXPECT_TRUE(import_drawing(dir.write("held.dxf", dxf("0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\n1\n20\n0\n"))));
}

// A drawing that yields no curve because it draws by reference says so, naming the first reference
// (a block or use that loops is never followed); a number that is not finite names its element and line.
TEST(DrawingImport, ReferencesAndNumbersNotFiniteAreNamed) {
  i18n::LanguageScope english(true);
  test::ScratchDir dir;
  const std::string looping_blocks =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nINSERT\n2\nA\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nA\n0\nINSERT\n2\nB\n0\nENDSEC\n0\nEOF\n";
  const std::string svg_head = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
  // The message names the first offender with its line and then gives the total. In loop.svg the
  // use inside defs is left out of the count; in laughs.svg all three drawn ones are counted. A
  // number written as not finite is stronger than either notice: nan.svg is refused as a whole
  // although its first path is good.
  const struct {
    const char* name;
    std::string text;
    std::string why;
  } cases[] = {
      {"radius.dxf", "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n0\n20\n0\n40\n-5\n0\nLINE\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n",
       "no curve in the drawing: entities that make no curve are passed over (CIRCLE at line 5: radius -5, which is "
       "not positive, 2 in all)"},
      {"blocks.dxf", looping_blocks,
       "no curve in the drawing: block references are not read (INSERT of block \"A\" at line 21, 2 in all)"},
      {"loop.svg", svg_head + "<defs><g id=\"a\"><use href=\"#a\"/></g></defs>\n<use id=\"u\" href=\"#a\"/>\n</svg>",
       "no curve in the drawing: use elements are not read (use \"u\" to \"#a\" at line 3, 1 in all)"},
      {"laughs.svg", svg_head + "<g id=\"b\"><use xlink:href=\"#a\"/><use xlink:href=\"#a\"/></g>\n<use xlink:href=\"#b\"/></svg>",
       "no curve in the drawing: use elements are not read (use to \"#a\" at line 2, 3 in all)"},
      {"rect.svg", svg_head + "<rect id=\"r\" x=\"0\" y=\"0\" width=\"-10\" height=\"5\"/>\n<circle r=\"-3\"/></svg>",
       "no curve in the drawing: elements that make no curve are passed over (rect \"r\" at line 2: width -10, which "
       "is not positive, 2 in all)"},
      {"circle.svg", svg_head + "<circle cx=\"1\" r=\"-3\"/></svg>",
       "no curve in the drawing: elements that make no curve are passed over (circle at line 2: radius -3, which is "
       "not positive, 1 in all)"},
      {"ellipse.svg", svg_head + "<use href=\"#a\"/>\n<ellipse rx=\"4\" ry=\"0\"/></svg>",
       "no curve in the drawing: use elements are not read (use to \"#a\" at line 2, 1 in all); elements that make no "
       "curve are passed over (ellipse at line 3: ry 0, which is not positive, 1 in all)"},
      {"nan.svg", svg_head + "<path d=\"M0 0 L5 0\"/>\n<path id=\"p\" d=\"M0 0 L NaN 5\"/></svg>",
       "unreadable SVG: path \"p\" at line 3: attribute d holds a number that is not finite (NaN)"},
      {"inf.svg", svg_head + "<circle cx=\"1\" cy=\"1\" r=\"-Infinity\"/></svg>",
       "unreadable SVG: circle at line 2: attribute r holds a number that is not finite (Infinity)"},
      {"group.svg", svg_head + "\n<g transform=\"scale(inf)\"><path d=\"M0 0 L1 1\"/></g></svg>",
       "unreadable SVG: g at line 3: attribute transform holds a number that is not finite (inf)"},
  };
  for (const auto& c : cases) {
    const auto r = import_drawing(dir.write(c.name, c.text));
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error(), c.why) << c.name;
  }
  // A drawing with curves beside its references reads; a text never counts as a reference.
  EXPECT_TRUE(import_drawing(dir.write("mixed.svg", svg_head + "<use href=\"#a\"/><path d=\"M0 0 L1 0\"/></svg>")));
  // Neither the attribute nor the content of a text element is checked for finite numbers, so the
  // plain message without a reason appears.
  EXPECT_EQ(import_drawing(dir.write("text.svg", svg_head + "<text x=\"NaN\">inf</text></svg>")).error(),
            "no curve in the drawing");
  i18n::LanguageScope french(false);
  EXPECT_EQ(import_drawing(dir.write("blocks.dxf", looping_blocks)).error(),
            "aucune courbe dans le dessin : les references de bloc ne sont pas lues (INSERT du bloc \"A\" ligne 21, 2 en "
            "tout)");
  // The path has no id here, so the message identifies it by element name and line alone.
  EXPECT_EQ(import_drawing(dir.write("nan.svg", svg_head + "<path d=\"M0 0 L nan 5\"/></svg>")).error(),
            "SVG illisible : path ligne 2 : l'attribut d porte un nombre non fini (nan)");
}

TEST(DrawingImport, LayerSwitchesAndScale) {
  const Curves curves = {{0, pc::Circle{{1, 1}, 5, false}},
                         {1, pc::Line{{0, 0}, {1, 0}}},
                         {2, pc::Ellipse{{1, 0}, {2, 1}, 0.5, true}},
                         {7, pc::Spline{{{1, 1}, {2, 2}}, {0, 1}, 1, true}}};
  // The switches are indexed by layer: index 1 is off, and layers 2 and 7 lie past the end of the
  // list and are kept.
  const auto kept = curves_on_layers(curves, {true, false}, 2);
  // Lengths are doubled, including the minor radius of the ellipse (0.5 to 1). Knots, degree and
  // flags are not lengths and stay as they were.
  const std::vector<ProfileCurve> expected = {pc::Circle{{2, 2}, 10, false}, pc::Ellipse{{2, 0}, {4, 2}, 1, true},
                                              pc::Spline{{{2, 2}, {4, 4}}, {0, 1}, 1, true}};
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(scale_profile_curve(pc::Arc{{1, 0}, {0, 1}, {-1, 0}}, 3), ProfileCurve(pc::Arc{{3, 0}, {0, 3}, {-3, 0}}));
  // The weight 0.5 stays the same while the point changes sign with the negative factor.
  EXPECT_EQ(scale_profile_curve(pc::Bezier{{{1, 2}}, {0.5}}, -1), ProfileCurve(pc::Bezier{{{-1, -2}}, {0.5}}));
  EXPECT_EQ(scale_profile_curve(pc::Polyline{{{1, 2}, {3, 4}}}, 0.5), ProfileCurve(pc::Polyline{{{0.5, 1}, {1.5, 2}}}));
}

}  // namespace
}  // namespace vx::io
