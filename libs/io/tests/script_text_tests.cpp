/*
 * Checks the text that goes into generated Python and VBA scripts, and the sketch geometry those
 * scripts draw. The first group covers literals, numbers and names. The second builds small
 * sketches, places them in model space with frame_sketch, and checks which points, lines and
 * dimensions are emitted. An empty sketch already holds three points and two lines for its axes,
 * so the first added point has index 3 and the first added line index 2.
 */
#include "io/cad_export/script_text.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "io/cad_export/sketch_emitters.hpp"
#include "sketch/model/model.hpp"

namespace vx::io {
namespace {

TEST(ScriptText, PythonStringLiterals) {
  EXPECT_EQ(python_string_literal(""), "''");
  EXPECT_EQ(python_string_literal("a\r\nb\r\n"), "'a\\nb\\n'");
  EXPECT_EQ(python_string_literal("it's a \\ path"), "'it\\'s a \\\\ path'");
  // Python refuses a source holding a NUL byte; every control character is written as an escape.
  EXPECT_EQ(python_string_literal(std::string_view("a\0b\x1b\tc\x7f", 7)), "'a\\x00b\\x1b\\x09c\\x7f'");
  // Accented letters stay as UTF-8, and double quotes need no escape because the literal is
  // delimited by single ones.
  EXPECT_EQ(python_string_literal("pi\xC3\xA8" "ce \"x\""), "'pi\xC3\xA8" "ce \"x\"'");
}

TEST(ScriptText, PythonPointNames) {
  EXPECT_EQ(python_point_name(0), "'P0'");
  EXPECT_EQ(python_point_name(37), "'P37'");
  EXPECT_EQ(python_point_name(std::nullopt), "None");
}

TEST(ScriptText, Numbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The two languages differ for very small and very large values: Python keeps the exponent,
  // while VBA gets plain digits with twelve decimals. Whole numbers gain ".0", and values that are
  // not finite turn into zero so that the script still parses.
  const struct {
    double value;
    const char* python;
    const char* vba;
  } cases[] = {
      {10, "10.0", "10.0"},
      {0.1, "0.1", "0.1"},
      {2.5, "2.5", "2.5"},
      {-3, "-3.0", "-3.0"},
      {0, "0.0", "0.0"},
      {1e-5, "1e-5", "0.000010000000"},
      {2e-5, "2e-5", "0.000020000000"},
      {1.5e16, "1.5e16", "15000000000000000.000000000000"},
      {0.0001, "0.0001", "0.0001"},
      {123456.789, "123456.789", "123456.789"},
      {1e15, "1000000000000000.0", "1000000000000000.0"},
      {nan, "0.0", "0"},
      {inf, "0.0", "0"},
      {-inf, "0.0", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(python_number_text(c.value), c.python) << c.value;
    EXPECT_EQ(vba_number_text(c.value), c.vba) << c.value;
  }
}

TEST(ScriptText, AsciiAndFolderNames) {
  EXPECT_EQ(vba_ascii_text("\"\xC3\xA9t\xC3\xA9\" \xC3\x80 \xC3\x87\xC3\xAA\xC3\xAF\xC3\xB6\xC3\xBC"), "'ete' A Ceiou");
  // Each unsupported character becomes one underscore, even the euro sign with its three bytes.
  EXPECT_EQ(vba_ascii_text("a\nb\tc\xE2\x82\xAC~"), "a_b_c_~");
  EXPECT_EQ(vba_ascii_text("\xC3\x9F"), "_");  // ß has no base letter in the table
  EXPECT_EQ(script_folder_name("Bracket 2"), "Bracket_2");
  EXPECT_EQ(script_folder_name("Ma pi\xC3\xA8" "ce"), "Ma_pi\xC3\xA8" "ce");
  // Separators, dots and hyphens become underscores, while letters and numeric characters beyond
  // ASCII are kept.
  EXPECT_EQ(script_folder_name("a/b\\c.d-e_f\xE2\x82\x82"), "a_b_c_d_e_f\xE2\x82\x82");  // subscript two is numeric
}

// Maps a sketch point (u, v) to (1, 2 + u, 3 + v) in the model. The three offsets differ, so
// swapped axes or a forgotten origin show up in the results.
SketchExport frame_sketch(sketch::Sketch s) {
  SketchExport e;
  e.sketch = std::move(s);
  e.origin = {1, 2, 3};
  e.x_axis = {0, 1, 0};
  e.y_axis = {0, 0, 1};
  return e;
}

TEST(SketchEmitters, PointsAndDimensions) {
  EXPECT_EQ(vba_point_text({1, -2.5, 1e-5}), "1.0, -2.5, 0.000010000000");
  EXPECT_EQ(python_point_text({1, -2.5, 1e-5}), "(1.0, -2.5, 1e-5)");

  sketch::Sketch s = sketch::empty_sketch();
  EXPECT_TRUE(drawn_sketch_points(frame_sketch(s)).empty());
  EXPECT_TRUE(drawn_sketch_lines(s).empty());

  const auto p = sketch::add_point(s, 4, 4);
  const auto l = sketch::add_line(s, p, p);  // no length
  s.constraints.push_back(sketch::kind::Length{l, 0});
  s.constraints.push_back(sketch::kind::Coincident{p, p});
  s.constraints.push_back(sketch::kind::Parallel{l, l});
  // Holds a copy of the sketch as it is now; constraints added to s later do not reach e, which is
  // why the later check builds a new export.
  const auto e = frame_sketch(s);
  const auto d = script_dimension(e, s.constraints[0]);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->kind, "length");
  EXPECT_EQ(d->references, (std::vector<std::string>{"L2"}));
  EXPECT_EQ(d->text_position, (Vec3d{1, 6, 7}));  // the midpoint, model frame
  // Coincident and parallel constraints carry no value to display, so they give no dimension.
  EXPECT_FALSE(script_dimension(e, s.constraints[1]).has_value());
  EXPECT_FALSE(script_dimension(e, s.constraints[2]).has_value());
  EXPECT_EQ(drawn_sketch_points(e), (std::vector<std::uint64_t>{3}));

  // An axis line named by a constraint is drawn, with its far end.
  s.constraints.push_back(sketch::kind::Horizontal{s.axes.first});
  EXPECT_EQ(drawn_sketch_lines(s), (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(drawn_sketch_points(frame_sketch(s)), (std::vector<std::uint64_t>{0, 1, 3}));

  // A dimension naming a point outside the sketch has no description.
  EXPECT_FALSE(script_dimension(e, sketch::kind::Distance{p, sketch::PointId{99}, 1}).has_value());
}

TEST(SketchEmitters, AngleValueAndEllipsePoints) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 0, 0), b = sketch::add_point(s, 10, 0), c = sketch::add_point(s, 0, 10);
  const auto l1 = sketch::add_line(s, a, b), l2 = sketch::add_line(s, a, c);
  // An angle of 270 degrees is expected as 90, while the 60 degrees below stay as they are.
  const sketch::Constraint angle = sketch::kind::Angle{l1, l2, 3 * M_PI / 2};
  EXPECT_NEAR(angle_dimension_value(s, angle), 90, 1e-9);
  EXPECT_NEAR(angle_dimension_value(s, sketch::kind::Angle{l1, l2, M_PI / 3}), 60, 1e-9);

  const auto centre = sketch::add_point(s, 5, 5);
  // Centre and second point coincide, so the ellipse has no axis direction; both script points
  // must still come out, and be equal.
  s.ellipses.push_back(sketch::Ellipse{centre, centre, 2, false, std::nullopt});
  const auto pts = ellipse_script_points(frame_sketch(s), 0);
  EXPECT_EQ(pts.major, pts.minor);
  const auto [arc, p0, p1] = sketch::add_arc(s, a, 2, 0, M_PI);
  const auto ap = arc_script_points(frame_sketch(s), arc.index);
  EXPECT_NEAR(ap.mid[1], 2, 1e-12);  // (0, 2) in the plane: x along model y, y along model z
  EXPECT_NEAR(ap.mid[2], 5, 1e-12);
}

TEST(SketchEmitters, SectionOutlines) {
  // Subtracts what an empty sketch already holds. Circles weigh 10, so one number tells the shapes
  // apart: 10 is one circle without lines, 4 is four lines.
  const auto counts = [](doc::Section section) {
    sketch::Sketch s = sketch::empty_sketch();
    add_section_outline(section, s, 6);
    return std::pair(s.points.size() - 3, s.lines.size() - 2 + 10 * s.circles.size());
  };
  EXPECT_EQ(counts(doc::Section::Circle), (std::pair<std::size_t, std::size_t>{1, 10}));
  EXPECT_EQ(counts(doc::Section::Square), (std::pair<std::size_t, std::size_t>{4, 4}));
  EXPECT_EQ(counts(doc::Section::TriangleOut), (std::pair<std::size_t, std::size_t>{3, 3}));
  sketch::Sketch s = sketch::empty_sketch();
  // An equilateral triangle with side √3 has circumradius 1, which puts its first corner, point 3,
  // at x = -1.
  add_section_outline(doc::Section::TriangleIn, s, std::sqrt(3.0));
  EXPECT_NEAR(s.points[3].pos.x, -1, 1e-12);  // mirrored in x, circumradius 1
  sketch::Sketch empty = sketch::empty_sketch();
  // An empty corner list must add nothing, leaving the three initial points.
  add_closed_polygon(empty, {});
  EXPECT_EQ(empty.points.size(), 3u);
}

}  // namespace
}  // namespace vx::io
