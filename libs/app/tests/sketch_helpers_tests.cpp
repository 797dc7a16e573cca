/*
 * Tests sketch and document helpers by building a small sketch or list, calling one helper and
 * comparing with values worked out by hand. The cases lean on bad or extreme input as well: a NaN
 * coordinate, ids past the end, a zero count, a radius that never fits. Fixed indices count on the
 * points and axis lines an empty sketch already holds, which come before the drawn ones. The
 * profile test also depends on order: edits are committed with commit_sketch_step before the loops
 * are read again, save for the copied editor at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <vector>

#include "app/document/record_builders.hpp"
#include "app/sketch/profiles.hpp"
#include "app/sketch/sketch_helpers.hpp"
#include "app/sketch/tool_options.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;

TEST(StarterSketch, FullyConstrainedRectangle) {
  const sketch::Sketch s = starter_sketch();
  // Three points and two axis lines come with an empty sketch; four corners make 7 points and four
  // sides make 6 lines. The corners therefore start at index 3, and the assertion stops the test
  // before the loop could read past the end.
  ASSERT_EQ(s.points.size(), 7u);
  EXPECT_EQ(s.lines.size(), 6u);
  const DVec2 corners[] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(s.points[3 + i].pos.x, corners[i].x, 1e-9) << i;
    EXPECT_NEAR(s.points[3 + i].pos.y, corners[i].y, 1e-9) << i;
  }
  EXPECT_TRUE(s.points[3].fixed);
  EXPECT_FALSE(s.points[4].fixed);
  // Needed before the next line: with fewer than two constraints, size() - 2 would wrap round to a
  // huge index.
  ASSERT_GE(s.constraints.size(), 2u);
  // The two dimensions are expected last, horizontal before vertical. get_if gives null for
  // another kind, so both pointers are asserted before they are read. The values follow from the
  // corners: 40 - 10 = 30 and 30 - 10 = 20.
  const auto* h = std::get_if<sketch::kind::HorizontalDistance>(&s.constraints[s.constraints.size() - 2]);
  const auto* v = std::get_if<sketch::kind::VerticalDistance>(&s.constraints.back());
  ASSERT_TRUE(h && v);
  EXPECT_EQ(h->v, 30.0);
  EXPECT_EQ(v->v, 20.0);
}

TEST(SketchGeometryCenter, BoxOfDrawnGeometry) {
  sketch::Sketch s = sketch::empty_sketch();
  EXPECT_EQ(sketch_geometry_center(s), (DVec2{0, 0}));  // the axes do not count
  const auto c = sketch::add_point(s, 3, 4);
  sketch::add_circle(s, c, 5);
  EXPECT_EQ(sketch_geometry_center(s), (DVec2{3, 4}));

  sketch::Sketch arc = sketch::empty_sketch();
  const auto o = sketch::add_point(arc, 0, 0);
  // The square about the centre runs from -2 to 2 both ways. With the line at x = 6 from y = -2 to
  // 6, the box is -2 to 6 on both axes, so its centre is (2, 2).
  sketch::add_arc(arc, o, 2, 0.0, 0.5);  // a short arc still counts as its full square
  const auto far = sketch::add_point(arc, 6, 6);
  const auto far2 = sketch::add_point(arc, 6, -2);
  sketch::add_line(arc, far, far2);
  EXPECT_EQ(sketch_geometry_center(arc), (DVec2{2, 2}));

  // Only the bad coordinate is dropped, not the whole point: y = 6 of the same point must still
  // set the top. Without it y would span -2 to 2 and the centre would fall to y = 0. The right
  // edge at 6 now comes from the line's other end.
  arc.points[far.index].pos.x = std::nan("");  // a NaN coordinate is passed over
  EXPECT_EQ(sketch_geometry_center(arc), (DVec2{2, 2}));
  arc.lines.push_back(sketch::Line{sketch::PointId{99}, sketch::PointId{98}});  // ids past the points
  EXPECT_EQ(sketch_geometry_center(arc), (DVec2{2, 2}));
}

TEST(SketchEntityPolyline, SamplesTheCurveOrNothing) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 0, 0);
  const auto b = sketch::add_point(s, 10, 0);
  const auto line = sketch::add_line(s, a, b);
  sketch::add_circle(s, a, 3);
  const auto pts = sketch_entity_polyline(s, 0, line.index);
  ASSERT_GE(pts.size(), 2u);
  EXPECT_EQ(pts.front(), (DVec2{0, 0}));
  EXPECT_EQ(pts.back(), (DVec2{10, 0}));
  const auto circle = sketch_entity_polyline(s, 1, 0);
  ASSERT_GT(circle.size(), 8u);
  // The circle's centre is the point at (0, 0), so the distance from the origin is the radius.
  for (const DVec2& p : circle) EXPECT_NEAR(std::hypot(p.x, p.y), 3.0, 1e-9);
  // An index past the one circle, a kind with no entity here and an unknown kind all give an empty
  // list instead of an error.
  EXPECT_TRUE(sketch_entity_polyline(s, 1, 1).empty());
  EXPECT_TRUE(sketch_entity_polyline(s, 2, 0).empty());
  EXPECT_TRUE(sketch_entity_polyline(s, 9, 0).empty());
}

TEST(SketchToolOptions, Defaults) {
  const SketchToolOptions o = sketch_tool_options_default();
  EXPECT_EQ(o.text_content, "Text");
  EXPECT_EQ(o.text_font, "Geist");
  EXPECT_EQ(o.text_height, 5.0);
  EXPECT_EQ(o.text_line_spacing, 1.6);
  EXPECT_FALSE(o.text_bold || o.text_italic || o.text_on_curve || o.ellipse_radius_fixed[0] || o.ellipse_radius_fixed[1] || o.circular_symmetric ||
               o.grid_symmetric);
  EXPECT_EQ(o.conic_rho, 0.5);
  EXPECT_EQ(o.ellipse_radii[0], 20.0);
  EXPECT_EQ(o.ellipse_radii[1], 10.0);
  EXPECT_EQ(o.chamfer_mode, ChamferMode::Equal);
  EXPECT_EQ(o.chamfer_distance2, 3.0);
  EXPECT_EQ(o.chamfer_angle, 45.0);
  EXPECT_EQ(o.offset_distance, 2.0);
  EXPECT_EQ(o.scale_factor, 2.0);
  EXPECT_EQ(o.move_dx + o.move_dy + o.move_rotation, 0.0);
  EXPECT_EQ(o.circular_count, 6u);
  EXPECT_EQ(o.circular_angle, 360.0);
  EXPECT_EQ(o.grid_count_x, 3u);
  EXPECT_EQ(o.grid_count_y, 1u);
  EXPECT_EQ(o.grid_extent_x, 40.0);
  EXPECT_EQ(o.grid_extent_y, 20.0);
  EXPECT_EQ(o.fillet_continuity, FilletContinuity::Tangent);
  EXPECT_EQ(o.polygon_kind, PolygonKind::Circumscribed);
  EXPECT_EQ(o.slot_kind, SlotKind::CenterToCenter);
  EXPECT_EQ(o.dimension_orientation, LineOrientation::Aligned);
  EXPECT_EQ(o.spline_degree, 3u);
}

TEST(RecordBuilders, EvenSamples) {
  std::vector<int> points(100);
  for (int i = 0; i < 100; ++i) points[i] = i;
  // Eight steps give nine samples, both ends included. Sample k takes index k * 99 / 8 rounded
  // down: k = 2 gives 24.75, so 24, and k = 7 gives 86.625, so 86.
  EXPECT_EQ(even_samples<int>(points, 8, 0, 8), (std::vector<int>{0, 12, 24, 37, 49, 61, 74, 86, 99}));
  // The last two arguments pick a range of sample numbers, both inclusive: samples 2 and 3 of the
  // nine above.
  EXPECT_EQ(even_samples<int>(points, 8, 2, 3), (std::vector<int>{24, 37}));
  // Zero steps would leave nothing to divide by; the answer is an empty list.
  EXPECT_TRUE(even_samples<int>(points, 0, 0, 8).empty());
  EXPECT_EQ(even_samples<int>(points, 8, 7, 20), (std::vector<int>{86, 99}));  // nothing past the last point
  const std::vector<int> three = {5, 6, 7};
  EXPECT_EQ(even_samples<int>(three, 2, 0, 2), three);
}

TEST(RecordBuilders, JoinRadiusSearchTriesLargerThenSmaller) {
  std::vector<double> tried;
  const auto works_below = [&](double limit) {
    // The inner lambda outlives the call that makes it, so it copies limit, while tried is held by
    // reference to record the radii in the test's own vector.
    return [&tried, limit](double r) {
      tried.push_back(r);
      return r <= limit;
    };
  };
  // Step k tries 5 * 1.25^k, then 5 / 1.25^k. Here 6.25 fails and 4.0 fits, so the search ends
  // after two tries; the starting radius itself is not among them.
  JoinSearch found = join_radius_search(5.0, 1, 40, works_below(4.0));
  EXPECT_TRUE(found.found);
  EXPECT_DOUBLE_EQ(found.radius, 4.0);
  ASSERT_EQ(tried.size(), 2u);
  EXPECT_DOUBLE_EQ(tried[0], 6.25);
  tried.clear();
  // Nothing fits under a negative limit, so steps 1 to 3 run out with two tries each, six in all.
  // The radius reported is then the last one tried, 5 / 1.25^3 = 2.56.
  const JoinSearch none = join_radius_search(5.0, 1, 3, works_below(-1.0));
  EXPECT_FALSE(none.found);
  EXPECT_EQ(tried.size(), 6u);
  EXPECT_DOUBLE_EQ(none.radius, 5.0 / std::pow(1.25, 3));

  // On a sketch: the fillet that the search found stays in it.
  sketch::Sketch s = sketch::empty_sketch();
  const auto p0 = sketch::add_point(s, 0, 0), p1 = sketch::add_point(s, 10, 0), p2 = sketch::add_point(s, 10, 10);
  const auto l1 = sketch::add_line(s, p0, p1), l2 = sketch::add_line(s, p1, p2);
  const std::size_t arcs = s.arcs.size();
  // This overload works on the sketch itself, given the two lines and a place on each. One arc
  // more than before shows that the search leaves a single fillet behind, however many radii it
  // tried.
  const JoinSearch joined = join_radius_search(s, {sketch::FilletKind::Line, l1.index},
                                               {sketch::FilletKind::Line, l2.index}, {8, 0}, {10, 2}, 1e6, 1, 40);
  EXPECT_TRUE(joined.found);
  EXPECT_EQ(s.arcs.size(), arcs + 1);
}

TEST(RecordBuilders, ExportComponentEntries) {
  doc::Part plain;
  plain.name = "Plain";
  doc::Part red;
  red.name = "Red";
  red.color = doc::Color{1.0f, 0.0f, 0.5f};
  const std::vector<doc::Part> parts = {plain, red};
  std::vector<doc::Component> components(4);
  components[0].source = doc::component_source::Part{1};
  components[1].source = doc::component_source::Part{0};
  components[2].source = doc::component_source::Part{9};      // past the parts
  components[3].source = doc::component_source::Assembly{0};  // a sub-assembly
  // Entries follow the order of the components, not of the parts, and the two that name no usable
  // part are left out.
  const auto entries = export_component_entries(components, parts);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Red");
  // Exact comparison works because 1, 0 and 0.5 convert from float to double without rounding.
  EXPECT_EQ(entries[0].color, (std::array<double, 3>{1.0, 0.0, 0.5}));
  // The entry points into the caller's vector, so components must outlive the entries and must not
  // reallocate meanwhile.
  EXPECT_EQ(entries[0].component, &components[0]);
  EXPECT_EQ(entries[1].name, "Plain");
  // A part without a colour of its own gets this default.
  EXPECT_EQ(entries[1].color, (std::array<double, 3>{0.72, 0.75, 0.80}));
}

// The shaded profiles are chained again only when the geometry changes: the same loops while only
// constraints or dimensions change and nothing moves.
TEST(SketchProfiles, ChainedAgainOnlyWhenTheGeometryChanges) {
  SketchEditor e = new_sketch_editor();
  // The address is kept, not a copy: the same address later shows that the loops were reused. It
  // is compared only until the geometry changes.
  const auto* first = &sketch_profiles(e);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(&sketch_profiles(e), first);
  const SketchProfiles* chained = e.profiles.get();
  e.sketch.driven.push_back(sketch::kind::Length{sketch::LineId{2}, 1.0});  // a reference dimension: nothing moves
  commit_sketch_step(e);
  EXPECT_EQ(&sketch_profiles(e), first);
  EXPECT_EQ(e.profiles.get(), chained) << "a change of dimensions alone chained the profiles again";
  e.sketch.lines[2].construction = true;  // the same points, but a side no longer bounds the profile
  commit_sketch_step(e);
  EXPECT_TRUE(sketch_profiles(e).empty());
  e.sketch.lines[2].construction = false;
  commit_sketch_step(e);
  ASSERT_EQ(sketch_profiles(e).size(), 1u);
  e.sketch.lines.pop_back();  // the rectangle opens
  commit_sketch_step(e);
  EXPECT_TRUE(sketch_profiles(e).empty());
  // A copy of the editor chains its own sketch.
  SketchEditor copy = e;
  // The sketch is swapped with no commit, so the loops must be matched to the sketch now in the
  // copy: one loop, where e has none.
  copy.sketch = new_sketch_editor().sketch;
  EXPECT_EQ(sketch_profiles(copy).size(), 1u);
}

// The open-end analysis: the chain ends no other end meets. A closed rectangle has none, nor a circle; an
// open polyline has its two ends, a branch its third; ends within the tolerance meet, ends 1e-3 apart do not.
TEST(SketchOpenEnds, TheEndsNoOtherEndMeets) {
  using sketch::add_line;
  using sketch::add_point;
  const auto lines = [](std::vector<std::pair<DVec2, DVec2>> segments) {
    sketch::Sketch s = sketch::empty_sketch();
    // Segments never share a point id, so ends can meet only by position.
    for (const auto& [a, b] : segments) add_line(s, add_point(s, a.x, a.y), add_point(s, b.x, b.y));
    return s;
  };
  struct Case {
    const char* what;
    sketch::Sketch sketch;
    std::vector<DVec2> open;
  };
  sketch::Sketch circle = sketch::empty_sketch();
  sketch::add_circle(circle, add_point(circle, 5, 5), 3);
  sketch::Sketch construction = lines({{{0, 0}, {10, 0}}});
  construction.lines.back().construction = true;
  const std::vector<Case> cases{
      {"the closed starter rectangle", new_sketch_editor().sketch, {}},
      {"a circle", circle, {}},
      {"an open polyline of separate points meeting exactly", lines({{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}}),
       {{0, 0}, {10, 5}}},
      {"a gap of 1e-3", lines({{{0, 0}, {10, 0}}, {{10.001, 0}, {10, 5}}}), {{0, 0}, {10, 0}, {10.001, 0}, {10, 5}}},
      {"ends within the tolerance meet", lines({{{0, 0}, {10, 0}}, {{10 + 1e-8, 0}, {10, 5}}}), {{0, 0}, {10, 5}}},
      {"a branch", lines({{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}, {{10, 0}, {20, 0}}}), {{0, 0}, {10, 5}, {20, 0}}},
      {"a construction line counts", construction, {{0, 0}, {10, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<DVec2> open = open_sketch_ends(c.sketch);
    // The helper's order is not part of the test, so both lists are sorted by x, then y. In the
    // 1e-3 gap case this moves (10, 5) ahead of (10.001, 0) in the expected list too.
    const auto order = [](DVec2 a, DVec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::vector<DVec2> want = c.open;
    std::sort(open.begin(), open.end(), order);
    std::sort(want.begin(), want.end(), order);
    // Stops before the loop could index past the shorter list.
    ASSERT_EQ(open.size(), want.size()) << c.what;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(open[k].x, want[k].x, 1e-9) << c.what;
      EXPECT_NEAR(open[k].y, want[k].y, 1e-9) << c.what;
    }
  }
}

}  // namespace
}  // namespace vx::app
