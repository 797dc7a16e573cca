// Plane curves and DXF / SVG drawings brought into the sketch as free geometry.
#include "app/sketch/drawing_insert.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/sketch/select_tool.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

namespace pc = kernel::traits::profile;

TEST(SketchDrawingInsert, EachCurveKindBecomesSketchGeometry) {
  SketchEditor e;
  load_sketch(e, sketch::empty_sketch());
  EXPECT_EQ(add_profile_curve(e, pc::Line{{0, 0}, {10, 0}}), 1u);
  EXPECT_EQ(add_profile_curve(e, pc::Polyline{{{10, 0}, {10, 10}, {10, 10}, {0, 10}}}), 2u);  // the repeat is skipped
  EXPECT_EQ(add_profile_curve(e, pc::Arc{{20, 0}, {25, 5}, {30, 0}}), 1u);
  EXPECT_EQ(add_profile_curve(e, pc::Circle{{40, 0}, 3, false}), 1u);
  EXPECT_EQ(add_profile_curve(e, pc::Ellipse{{60, 0}, {8, 0}, 4, false}), 1u);
  EXPECT_EQ(add_profile_curve(e, pc::Circle{{40, 0}, 0, false}), 0u);
  const sketch::Sketch& s = e.sketch;
  EXPECT_EQ(s.lines.size(), 2u + 3u);  // the axes, then three sides
  EXPECT_EQ(s.lines[2].b, s.lines[3].a);  // the chain shares its corner with the line before
  EXPECT_EQ(s.arcs.size(), 1u);
  EXPECT_EQ(s.circles.size(), 1u);
  ASSERT_EQ(s.ellipses.size(), 1u);
  EXPECT_NEAR(s.ellipses[0].minor, 4, 1e-9);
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
  EXPECT_FALSE(begin_drawing_import(e, dir / "missing.svg"));
  EXPECT_EQ(e.status_kind, StatusKind::Critical);
  EXPECT_FALSE(e.drawing_import);

  ASSERT_TRUE(begin_drawing_import(e, file));
  ASSERT_TRUE(e.drawing_import);
  const sketch::Sketch before = e.sketch;
  sketch_keys(e, {.escape = true});  // Escape drops it, the sketch unchanged
  EXPECT_FALSE(e.drawing_import);
  EXPECT_EQ(e.sketch, before);

  ASSERT_TRUE(begin_drawing_import(e, file));
  const std::size_t steps = e.undo.size();
  insert_drawing_import(e);
  EXPECT_FALSE(e.drawing_import);
  // The line, and the circle as the reader gives it (an SVG circle comes as curved pieces).
  const sketch::Sketch& s = e.sketch;
  EXPECT_EQ(s.lines.size(), 3u);
  const std::size_t items = s.lines.size() - 2 + s.circles.size() + s.arcs.size() + s.splines.size() + s.ellipses.size();
  EXPECT_GE(items, 2u);
  EXPECT_EQ(e.undo.size(), steps + 1);
  EXPECT_EQ(e.status_text, std::to_string(items) + " element(s) inserted \u00b7 plate.svg");

  // The popup's unit and scale size the preview; without a layer on there is nothing to insert.
  ASSERT_TRUE(begin_drawing_import(e, file));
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
