// Plane curves and DXF / SVG drawings brought into the sketch as fixed geometry.
#include "app/sketch/drawing_insert.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include "app/sketch/projection.hpp"
#include "app/sketch/select_tool.hpp"
#include "io/drawing/dxf_reader.hpp"
#include "features/made/mappings.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

namespace pc = kernel::traits::profile;

// Every kind of plane curve a drawing or a projection brings goes in as fixed geometry, sharing the points
// already at its ends; a curve that makes nothing adds nothing.
TEST(SketchDrawingInsert, EachCurveKindBecomesFixedSketchGeometry) {
  SketchEditor e;
  load_sketch(e, sketch::empty_sketch());
  const sketch::Sketch& s = e.sketch;
  EXPECT_TRUE(add_projected_curve(e, pc::Line{{0, 0}, {10, 0}}, std::nullopt));
  // Points through which a spline runs (a fitted DXF spline, an elliptical arc), not a chain of lines.
  EXPECT_TRUE(add_projected_curve(e, pc::Polyline{{{10, 0}, {10, 10}, {10, 10}, {0, 10}}}, std::nullopt));
  ASSERT_EQ(s.splines.size(), 1u);
  EXPECT_EQ(s.splines[0].points.size(), 3u);  // the repeat is skipped
  EXPECT_EQ(s.splines[0].points.front(), s.lines[2].b);  // shared with the line's end
  EXPECT_TRUE(add_projected_curve(e, pc::Arc{{20, 0}, {25, 5}, {30, 0}}, std::nullopt));
  EXPECT_TRUE(add_projected_curve(e, pc::Circle{{40, 0}, 3, false}, std::nullopt));
  EXPECT_TRUE(add_projected_curve(e, pc::Ellipse{{60, 0}, {8, 0}, 4, false}, std::nullopt));
  EXPECT_TRUE(add_projected_curve(e, pc::Bezier{{{80, 0}, {85, 5}, {90, 0}}, {}}, std::nullopt));
  EXPECT_TRUE(add_projected_curve(e, pc::Spline{{{0, 20}, {5, 25}, {10, 20}, {15, 25}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3, false},
                                  std::nullopt));
  const std::size_t points = s.points.size();
  EXPECT_FALSE(add_projected_curve(e, pc::Circle{{40, 0}, 0, false}, std::nullopt));
  EXPECT_FALSE(add_projected_curve(e, pc::Arc{{0, 40}, {5, 40}, {10, 40}}, std::nullopt));
  EXPECT_FALSE(add_projected_curve(e, pc::Polyline{{{3, 3}}}, std::nullopt));
  EXPECT_EQ(s.lines.size(), 3u);  // the axes and the line
  EXPECT_EQ(s.arcs.size(), 1u);
  ASSERT_EQ(s.circles.size(), 1u);
  ASSERT_EQ(s.ellipses.size(), 1u);
  EXPECT_NEAR(s.ellipses[0].minor, 4, 1e-9);
  std::size_t minor_held = 0;
  for (const auto& c : s.constraints) minor_held += std::holds_alternative<sketch::kind::EllipseMinor>(c);
  EXPECT_EQ(minor_held, 1u);
  ASSERT_EQ(s.splines.size(), 3u);
  EXPECT_TRUE(s.splines[1].control);  // the control polygon, one degree below its point count
  EXPECT_EQ(s.splines[1].degree, 2u);
  EXPECT_FALSE(s.splines[2].control);
  EXPECT_GE(s.splines[2].points.size(), 2u);
  // Every point the curves brought is fixed, but the arc's free centre.
  for (std::uint64_t i = 0; i < s.points.size(); ++i) {
    if (i != s.origin.index && !sketch::is_axis_end(s, i) && i != s.arcs[0].center.index) {
      EXPECT_TRUE(s.points[i].fixed) << i;
    }
  }
  EXPECT_EQ(s.points.size(), points) << "the refused curves left no point behind";
}

TEST(SketchDrawingInsert, ADrawingWaitsThenGoesInAsOneStepOrIsDropped) {
  i18n::LanguageScope english(true);
  const auto dir = std::filesystem::temp_directory_path() / "vx-sketch-drawing-insert";
  std::filesystem::create_directories(dir);
  const auto file = dir / "plate.svg";
  std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                         "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\"/><circle cx=\"20\" cy=\"10\" r=\"2\"/></svg>";
  SketchEditor e;
  load_sketch(e, sketch::empty_sketch());
  const auto begin = [&] {
    auto drawing = io::import_drawing(file);
    ASSERT_TRUE(drawing) << drawing.error();
    begin_drawing_import(e, "plate.svg", std::move(*drawing));
  };

  begin();
  ASSERT_TRUE(e.drawing_import);
  const sketch::Sketch before = e.sketch;
  sketch_keys(e, {.escape = true});  // Escape drops it, the sketch unchanged
  EXPECT_FALSE(e.drawing_import);
  EXPECT_EQ(e.sketch, before);

  begin();
  const std::size_t steps = e.undo.size();
  insert_drawing_import(e);
  EXPECT_FALSE(e.drawing_import);
  // The line, and the circle as the reader gives it (an SVG circle comes as curved pieces).
  const sketch::Sketch& s = e.sketch;
  EXPECT_EQ(s.lines.size(), 3u);
  const std::size_t items = s.lines.size() - 2 + s.circles.size() + s.arcs.size() + s.splines.size() + s.ellipses.size();
  EXPECT_GE(items, 2u);
  EXPECT_EQ(e.undo.size(), steps + 1);
  const std::string n = std::to_string(items);
  EXPECT_EQ(e.status_text, n + " element(s) inserted \u00b7 plate.svg");

  // The popup's unit and scale size the preview; without a layer on there is nothing to insert.
  begin();
  ASSERT_TRUE(e.drawing_import);
  PendingDrawingImport& p = *e.drawing_import;
  const auto width = [&] {
    double lo = 1e300, hi = -1e300;
    for (const auto& line : drawing_import_preview(p))
      for (const auto q : line) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
    return hi - lo;
  };
  const double one = width();
  p.unit_factor = 10.0;
  p.scale = 2.0;
  EXPECT_NEAR(width(), one / p.drawing.unit_to_mm * 20.0, 1e-6);
  EXPECT_EQ(drawing_import_size_text(p).substr(drawing_import_size_text(p).size() - 3), " mm");
  if (!p.layers.empty()) {
    std::fill(p.layers.begin(), p.layers.end(), false);
    if (!p.drawing.curves.empty() && p.drawing.curves[0].first < p.layers.size()) {
      EXPECT_EQ(drawing_import_size_text(p), "no curve");
    }
  }
  cancel_drawing_import(e);
  std::filesystem::remove_all(dir);
}

// The preview and the size line follow the whole of each curve that will go in (a line to its end, a
// circle closed): shown layers (a layer beyond the switches counts as shown), at unit times scale.
TEST(SketchDrawingInsert, ThePreviewAndSizeSpanTheShownCurves) {
  i18n::LanguageScope english(true);
  PendingDrawingImport p;
  p.drawing.curves = {{0, pc::Line{{0, 0}, {10, 0}}},
                      {1, pc::Circle{{100, 100}, 5, false}},
                      {4, pc::Polyline{{{-3, 7}, {2, 4}}}}};
  p.layers = {true, false};
  p.unit_factor = 2.0;
  p.scale = 1.5;
  const auto preview = drawing_import_preview(p);
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(preview[0], (std::vector<sketch::DVec2>{{0, 0}, {30, 0}}));
  EXPECT_EQ(preview[1], (std::vector<sketch::DVec2>{{-9, 21}, {6, 12}}));
  const auto box = imported_curves_bounds(p);
  ASSERT_TRUE(box);
  EXPECT_NEAR((*box)[0], -9.0, 1e-9);
  EXPECT_NEAR((*box)[1], 0.0, 1e-9);
  EXPECT_NEAR((*box)[2], 30.0, 1e-9);
  EXPECT_NEAR((*box)[3], 21.0, 1e-9);
  EXPECT_EQ(drawing_import_size_text(p), "39.00 \u00d7 21.00 mm");
  p.layers[1] = true;
  EXPECT_NEAR((*imported_curves_bounds(p))[3], 315.0, 1e-6);
  const auto circle = drawing_import_preview(p)[1];
  EXPECT_EQ(circle.front(), circle.back());
  p.drawing.curves.pop_back();
  p.layers = {false, false};
  EXPECT_FALSE(imported_curves_bounds(p));
  EXPECT_EQ(drawing_import_size_text(p), "no curve");
}

// The index finds the very point the search through every point finds: the first within the radius,
// never an axis's far end, across the cells' borders, far out and for points added after its last look.
TEST(SketchDrawingInsert, ThePointIndexFindsWhatTheFullSearchFinds) {
  sketch::Sketch s = sketch::empty_sketch();
  const std::size_t far_end = s.lines[s.axes.first.index].b.index;
  const sketch::DVec2 axis_end = s.points[far_end].pos;
  const std::vector<sketch::DVec2> points{{5, 5},     {5, 5},          {5 + 4e-7, 5}, {0.0009999999, 2}, {0.0010000003, 2},
                                          {-0.0005, -0.0005}, {1e300, -1e300}, {1e300, -1e300}, axis_end,
                                          {3, 3 + 9.9e-7}, {std::nan(""), 1}};
  for (const sketch::DVec2 p : points) s.points.push_back({p, false, std::nullopt});
  SketchPointIndex index;
  const std::vector<sketch::DVec2> queries{{5, 5},      {5 + 5e-7, 5}, {5 + 2e-6, 5},   {0.001, 2},   {0.0010000006, 2},
                                           {-0.0005, -0.0005 + 1e-6}, {1e300, -1e300}, axis_end, {3, 3},
                                           {0, 0},      {std::nan(""), 1}, {INFINITY, 0}, {7, 7}};
  for (const sketch::DVec2 q : queries)
    EXPECT_EQ(index.find(s, q, 1e-6), features::nearest_sketch_point(s, 0, {q.x, q.y}, 1e-6)) << q.x << " " << q.y;
  EXPECT_EQ(index.find(s, axis_end, 1e-6), std::optional<std::size_t>(s.points.size() - 3));
  EXPECT_NE(index.find(s, axis_end, 1e-6), std::optional<std::size_t>(far_end));
  // Points added after a look are found at the next.
  s.points.push_back({{7, 7}, false, std::nullopt});
  EXPECT_EQ(index.find(s, {7, 7 + 1e-7}, 1e-6), std::optional<std::size_t>(s.points.size() - 1));
  // An arc's ends as the sketch model finds them, at its own radius.
  EXPECT_EQ(index.find(s, {5 + 5e-8, 5}, 1e-7), features::nearest_sketch_point(s, 0, {5 + 5e-8, 5}, 1e-7));
}

// One insert adds at most so many points: a drawing past it is refused with its counts and stays pending,
// the sketch untouched; with a layer turned off it goes in, its chain sharing each joint once.
TEST(SketchDrawingInsert, AnInsertPastItsBoundIsRefusedWithTheCount) {
  i18n::LanguageScope english(true);
  SketchEditor e;
  load_sketch(e, sketch::empty_sketch());
  io::DrawingImport drawing;
  drawing.layers = {"chain", "polylines"};
  constexpr std::size_t chain = 20'000, polylines = 200, vertices = 60;
  for (std::size_t i = 0; i < chain; ++i)
    drawing.curves.emplace_back(0, pc::Line{{double(i), 0}, {double(i + 1), 0}});
  for (std::size_t i = 0; i < polylines; ++i) {
    pc::Polyline p;
    for (std::size_t k = 0; k < vertices; ++k) p.points.push_back({double(k), 50.0 + double(i)});
    drawing.curves.emplace_back(1, std::move(p));
  }
  EXPECT_FALSE(drawing_too_large(drawing));
  begin_drawing_import(e, "big.dxf", std::move(drawing));
  const sketch::Sketch before = e.sketch;
  const std::size_t steps = e.undo.size();
  insert_drawing_import(e);
  EXPECT_EQ(e.status_text, fmt::format("drawing too large for one insert: {} curves, up to {} points (at most {})",
                                       chain + polylines, 2 * chain + polylines * vertices, max_inserted_points));
  EXPECT_EQ(e.status_kind, StatusKind::Critical);
  ASSERT_TRUE(e.drawing_import);
  EXPECT_EQ(e.sketch, before);
  EXPECT_EQ(e.undo.size(), steps);

  e.drawing_import->layers[1] = false;
  insert_drawing_import(e);
  EXPECT_FALSE(e.drawing_import);
  EXPECT_EQ(e.sketch.lines.size(), before.lines.size() + chain);
  EXPECT_EQ(e.sketch.points.size(), before.points.size() + chain);  // the chain's start is the origin
  EXPECT_EQ(e.undo.size(), steps + 1);
  EXPECT_TRUE(e.status_text.starts_with(fmt::format("{} element(s) inserted", chain))) << e.status_text;

  // More curves than that is refused as soon as the drawing is read, before any layer is chosen.
  io::DrawingImport many;
  many.curves.assign(max_inserted_curves + 1, {0, pc::Line{{0, 0}, {1, 0}}});
  EXPECT_EQ(drawing_too_large(many), fmt::format("drawing too large for one insert: {} curves (at most {})",
                                                 max_inserted_curves + 1, max_inserted_curves));
  many.curves.pop_back();
  EXPECT_FALSE(drawing_too_large(many));

  // The model's bound, which the read checked at the file's unit, holds at the unit and scale chosen since.
  io::DrawingImport far;
  far.curves.emplace_back(0, pc::Line{{0, 0}, {2000, 0}});
  begin_drawing_import(e, "far.dxf", std::move(far));
  e.drawing_import->unit_factor = 1000.0;  // metres
  const sketch::Sketch held = e.sketch;
  insert_drawing_import(e);
  EXPECT_EQ(e.status_text, "drawing beyond the model's bound at this unit and scale: 2e+06 mm (+/-1e+06 mm)");
  EXPECT_EQ(e.status_kind, StatusKind::Critical);
  ASSERT_TRUE(e.drawing_import);
  EXPECT_EQ(e.sketch, held);
  {
    i18n::LanguageScope french(false);
    e.drawing_import->scale = 1e4;
    insert_drawing_import(e);
    EXPECT_EQ(e.status_text,
              "dessin au-dela de la limite du modele a cette unite et cette echelle : 2e+10 mm (+/-1e+06 mm)");
  }
  e.drawing_import->scale = 0.5;
  insert_drawing_import(e);
  EXPECT_FALSE(e.drawing_import);
  EXPECT_EQ(e.sketch.lines.size(), held.lines.size() + 1);
}

// What a drawing file holds goes in, or the status says what it may lack: a DXF arc whose end angle is
// its start angle is the whole circle, and a DXF that stops inside its ENTITIES section is said to be cut.
TEST(SketchDrawingInsert, ADxfInsertsWhatItHoldsOrSaysItIsCut) {
  i18n::LanguageScope english(true);
  const auto insert = [](const std::string& text) {
    auto e = std::make_unique<SketchEditor>();
    load_sketch(*e, sketch::empty_sketch());
    auto drawing = io::read_dxf_drawing(text);
    EXPECT_TRUE(drawing) << drawing.error();
    begin_drawing_import(*e, "part.dxf", std::move(*drawing));
    insert_drawing_import(*e);
    return e;
  };
  const std::string arc = "0\nARC\n10\n5\n20\n0\n40\n2\n50\n30\n51\n30\n";
  const auto whole = insert("0\nSECTION\n2\nENTITIES\n" + arc + "0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(whole->status_text, "1 element(s) inserted \u00b7 part.dxf");
  ASSERT_EQ(whole->sketch.circles.size(), 1u);
  EXPECT_NEAR(whole->sketch.circles[0].radius, 2.0, 1e-9);
  const sketch::DVec2 centre = whole->sketch.points[whole->sketch.circles[0].center.index].pos;
  EXPECT_NEAR(centre.x, 5.0, 1e-9);
  EXPECT_NEAR(centre.y, 0.0, 1e-9);

  // Cut inside a LINE: the lines read go in, and the status names the cut.
  const auto cut = insert("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n4\n21\n0\n0\nLINE\n10\n0\n20\n");
  EXPECT_EQ(cut->status_text, "1 element(s) inserted \u00b7 part.dxf \u00b7 DXF cut short: the file ends at line 19 inside "
                              "the ENTITIES section, before its ENDSEC");
  EXPECT_EQ(cut->status_kind, StatusKind::Warn);
  const auto whole_file = insert("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n4\n21\n0\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(whole_file->status_text, "1 element(s) inserted \u00b7 part.dxf");
}

TEST(SketchDrawingInsert, UnitNames) {
  const auto& inch = import_units()[3];
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    EXPECT_EQ(import_unit_text(25.4), english ? "inch" : "pouce");
    EXPECT_EQ(import_unit_text(2.5), english ? "2.5000 mm" : "2,5000 mm");
    EXPECT_EQ(import_unit_entry(inch, 25.4), english ? "inch (read)" : "pouce (lue)");
    EXPECT_EQ(import_unit_entry(inch, 1.0), english ? "inch" : "pouce");
  }
}

}  // namespace
}  // namespace vx::app
