#include "app/sketch/sketch_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "app/sketch/constraints.hpp"
#include "app/sketch/profiles.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/settle.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::app {
namespace {

using sketch::DVec2;

constexpr ViewRect kRect{0, 0, 800, 600};

// An editor on the XY plane whose camera frames about 60 units; clicks are given in sketch units and
// go through the screen like the window's. The grid is off unless a test turns it on.
struct Canvas {
  SketchEditor e;
  explicit Canvas(sketch::Sketch s = sketch::empty_sketch()) {
    load_sketch(e, std::move(s));
    EXPECT_TRUE(prepare_sketch_view(e, xy_plane_frame, kRect));
    e.show[static_cast<std::size_t>(SketchLayer::Snap)] = false;
  }
  void click(DVec2 at, bool ctrl = false) {
    const ScreenPoint p = sketch_to_screen(e, at.x, at.y, kRect);
    sketch_viewport_input(e, kRect, p[0], p[1], ctrl);
  }
  template <class K>
  std::size_t count() const {
    std::size_t n = 0;
    for (const auto& c : e.sketch.constraints) n += std::holds_alternative<K>(c);
    return n;
  }
};

TEST(SketchClicks, APolylineClosedOnItsFirstCornerWithCtrl) {
  Canvas c;
  set_sketch_tool(c.e, SketchTool::Polyline);
  for (DVec2 p : {DVec2{10, 10}, DVec2{50, 10}, DVec2{50, 35}, DVec2{10, 35}}) c.click(p);
  c.click({10.3, 10.2}, true);  // Ctrl: onto the first corner, no horizontal or vertical
  const sketch::Sketch& s = c.e.sketch;
  ASSERT_EQ(s.lines.size(), 6u);
  EXPECT_EQ(s.points.size(), 7u);  // the corners were reused
  EXPECT_EQ(s.lines[5].b, s.lines[2].a);
  EXPECT_EQ(c.count<sketch::kind::Horizontal>(), 2u);
  EXPECT_EQ(c.count<sketch::kind::Vertical>(), 1u);
  EXPECT_EQ(c.e.undo.size(), 4u);  // one step per side
  EXPECT_EQ(c.e.clicked.size(), 1u);  // the polyline goes on from the last corner
  cancel_sketch_tool(c.e);
  EXPECT_TRUE(c.e.clicked.empty());
  EXPECT_EQ(c.e.tool, SketchTool::Select);
}

TEST(SketchClicks, LinesWithinTwoDegreesAreLevelled) {
  struct Case {
    double degrees;
    std::size_t horizontal, vertical;
  };
  for (const Case k : {Case{1.9, 1, 0}, Case{2.1, 0, 0}, Case{88.1, 0, 1}, Case{-1.0, 1, 0}}) {
    SCOPED_TRACE(k.degrees);
    Canvas c;
    set_sketch_tool(c.e, SketchTool::Line);
    const double a = k.degrees * std::numbers::pi / 180.0;
    c.click({5, 7});
    c.click({5 + 30 * std::cos(a), 7 + 30 * std::sin(a)});
    EXPECT_EQ(c.count<sketch::kind::Horizontal>(), k.horizontal);
    EXPECT_EQ(c.count<sketch::kind::Vertical>(), k.vertical);
    EXPECT_TRUE(c.e.clicked.empty());
  }
}

// An L drawn from the origin and closed back on it is one closed profile: its corners are shared, the
// origin among them, and one solve group holds it. Clicked as a hand does, a little off the corners, each
// side is squared by the solve, which moves its end off the click: the next side starts from that end.
TEST(SketchClicks, APolylineStartedAndClosedOnTheOriginIsOneProfile) {
  const std::vector<DVec2> exact{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}};
  const std::vector<DVec2> by_hand{{0, 0}, {40, 0.2}, {40.3, 10}, {10, 10.2}, {10.2, 30}, {0.3, 30}, {0, 0}};
  for (const std::vector<DVec2>* clicks : {&exact, &by_hand}) {
    SCOPED_TRACE(clicks == &exact ? "exact" : "by hand");
    Canvas c;
    c.e.pixels_per_unit = 10.0f;
    set_sketch_tool(c.e, SketchTool::Polyline);
    for (DVec2 p : *clicks) c.click(p);
    const sketch::Sketch& s = c.e.sketch;
    ASSERT_EQ(s.lines.size(), 8u);
    EXPECT_EQ(s.points.size(), 3u + 5u);  // the origin is one of the six corners
    EXPECT_EQ(s.lines[2].a, s.origin);
    EXPECT_EQ(s.lines[7].b, s.origin);
    for (std::size_t i = 3; i < 8; ++i) {
      EXPECT_EQ(s.lines[i].a, s.lines[i - 1].b) << i;
    }
    EXPECT_EQ(profile_loops(s).size(), 1u);
    ASSERT_TRUE(c.e.report);
    EXPECT_TRUE(c.e.report->redundant.empty()) << c.e.status_text;
    EXPECT_TRUE(c.e.report->conflicting.empty()) << c.e.status_text;
  }
}

// A line drawn along an axis is held by its snaps onto the axis and its own direction; whatever of those
// the rest implies is left out, so that the simplest sketch reports nothing redundant.
TEST(SketchClicks, ALineAlongAnAxisGetsNoRedundantConstraint) {
  struct Case {
    DVec2 from, to;
    int dof;
  };
  for (const Case k : {Case{{10, 0.05}, {40, -0.05}, 2}, Case{{0, 0}, {40, 0.05}, 1}, Case{{0.05, 10}, {-0.05, 35}, 2}}) {
    SCOPED_TRACE(k.to.x);
    Canvas c;
    c.e.pixels_per_unit = 10.0f;
    set_sketch_tool(c.e, SketchTool::Line);
    c.click(k.from);
    c.click(k.to);
    ASSERT_TRUE(c.e.report);
    EXPECT_TRUE(c.e.report->redundant.empty()) << c.e.status_text;
    EXPECT_EQ(c.e.report->dof, k.dof);
    const sketch::Line& l = c.e.sketch.lines.back();
    for (const sketch::PointId p : {l.a, l.b})
      EXPECT_NEAR(k.to.x == 40 ? c.e.sketch.points[p.index].pos.y : c.e.sketch.points[p.index].pos.x, 0.0, 1e-9);
  }
}

TEST(SketchClicks, ShapesCarryTheirDimensions) {
  {
    Canvas c;
    set_sketch_tool(c.e, SketchTool::Rectangle);
    c.click({12, 14});
    c.click({32, 24});
    EXPECT_EQ(c.e.sketch.lines.size(), 6u);
    EXPECT_EQ(c.count<sketch::kind::HorizontalDistance>(), 1u);
    EXPECT_EQ(c.count<sketch::kind::VerticalDistance>(), 1u);
    EXPECT_EQ(c.e.undo.size(), 1u);
  }
  {
    Canvas c;
    set_sketch_tool(c.e, SketchTool::Circle);
    c.click({20, 20});
    c.click({28, 20});
    ASSERT_EQ(c.e.sketch.circles.size(), 1u);
    EXPECT_NEAR(c.e.sketch.circles[0].radius, 8.0, 1e-3);
    EXPECT_EQ(c.count<sketch::kind::Diameter>(), 1u);
  }
  {
    // An arc whose end is its start turns all the way round.
    Canvas c;
    set_sketch_tool(c.e, SketchTool::Arc);
    c.click({20, 20});
    c.click({30, 20});
    c.click({30, 20});
    ASSERT_EQ(c.e.sketch.arcs.size(), 1u);
    EXPECT_NEAR(c.e.sketch.arcs[0].end - c.e.sketch.arcs[0].start, 2 * std::numbers::pi, 1e-6);
    EXPECT_EQ(c.count<sketch::kind::ArcRadius>(), 1u);
  }
  {
    // An automatic dimension that would over-constrain becomes a reference one.
    Canvas c;
    set_sketch_tool(c.e, SketchTool::Circle);
    c.click({20, 20});
    c.click({28, 20});
    add_auto_constraints(c.e, {sketch::kind::Radius{sketch::CircleId{0}, 8}});
    EXPECT_EQ(c.e.sketch.driven.size(), 1u);
    EXPECT_EQ(c.count<sketch::kind::Radius>(), 0u);
  }
}

// The slot each kind of clicks describes, the one geometry its build and its preview take; clicks that
// describe none are refused with the slot's message and build nothing.
TEST(SketchClicks, SlotClicksGiveTheirSlotOrAreRefused) {
  using S = SlotKind;
  struct Case {
    const char* name;
    S kind;
    DVec2 p0, p1;
    std::optional<DVec2> third;
    DVec2 w;
    std::optional<SlotGeometry> slot;
  };
  const auto straight = [](DVec2 a, DVec2 b, double width) { return SlotGeometry{false, a, b, {}, {}, {}, 0.0, width}; };
  const auto curved = [](DVec2 o, DVec2 start, DVec2 end, double r, double width) {
    return SlotGeometry{true, {}, {}, o, start, end, r, width};
  };
  const Case cases[] = {
      {"centre to centre", S::CenterToCenter, {0, 0}, {20, 0}, {}, {5, 3}, straight({0, 0}, {20, 0}, 6)},
      {"width past an end", S::CenterToCenter, {0, 0}, {20, 0}, {}, {24, 3}, straight({0, 0}, {20, 0}, 10)},
      {"overall", S::Overall, {0, 0}, {20, 0}, {}, {5, 3}, straight({3, 0}, {17, 0}, 6)},
      {"centre point", S::CenterPoint, {10, 0}, {20, 0}, {}, {10, 3}, straight({0, 0}, {20, 0}, 6)},
      {"three-point arc", S::ThreePointArc, {10, 0}, {-10, 0}, DVec2{0, 10}, {0, 12}, curved({0, 0}, {10, 0}, {-10, 0}, 10, 4)},
      {"three-point arc, other way", S::ThreePointArc, {10, 0}, {-10, 0}, DVec2{0, -10}, {0, -8}, curved({0, 0}, {-10, 0}, {10, 0}, 10, 4)},
      {"centre arc", S::CenterArc, {0, 0}, {10, 0}, DVec2{0, 5}, {12, 0}, curved({0, 0}, {10, 0}, {0, 5}, 10, 4)},
      {"width on the centre line", S::CenterToCenter, {0, 0}, {20, 0}, {}, {7, 0}, std::nullopt},
      {"overall, one point", S::Overall, {4, 4}, {4, 4}, {}, {7, 0}, std::nullopt},
      {"three points in a line", S::ThreePointArc, {0, 0}, {20, 0}, DVec2{10, 0}, {5, 5}, std::nullopt},
      {"centre arc without radius", S::CenterArc, {3, 3}, {3, 3}, DVec2{0, 5}, {12, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = slot_from_points(c.kind, c.p0, c.p1, c.third, c.w);
    ASSERT_EQ(got.has_value(), c.slot.has_value());
    if (got) {
      EXPECT_EQ(got->curved, c.slot->curved);
      for (const auto& [a, b] : {std::pair{got->first, c.slot->first}, std::pair{got->second, c.slot->second},
                                 std::pair{got->center, c.slot->center}, std::pair{got->start, c.slot->start},
                                 std::pair{got->end, c.slot->end}}) {
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
      }
      EXPECT_NEAR(got->radius, c.slot->radius, 1e-9);
      EXPECT_NEAR(got->width, c.slot->width, 1e-9);
    }
    // Clicked, the same points build that slot with its two dimensions, or nothing and the warning.
    Canvas canvas;
    set_sketch_tool(canvas.e, SketchTool::Slot);
    canvas.e.options.slot_kind = c.kind;
    canvas.click(c.p0);
    canvas.click(c.p1);
    if (c.third) canvas.click(*c.third);
    canvas.click(c.w);
    EXPECT_TRUE(canvas.e.clicked.empty());
    if (got) {
      EXPECT_EQ(canvas.e.sketch.arcs.size(), got->curved ? 4u : 2u);
      EXPECT_EQ(canvas.count<sketch::kind::Distance>(), 1u);
      EXPECT_EQ(canvas.count<sketch::kind::RadiusOffset>() + canvas.count<sketch::kind::LineLineDistance>(), 1u);
    } else {
      EXPECT_TRUE(canvas.e.sketch.arcs.empty());
      EXPECT_EQ(canvas.e.status_text, "Rainure impossible avec ces points");
    }
  }
}

// A centre point arc slot as clicked, solved with the tool's two dimensions: its caps keep the radius half
// the width and close the slot outwards, their ends on the long arcs' ends, as the preview shows it.
TEST(SketchClicks, AnArcSlotSolvedWithItsDimensionsIsTheSlotPreviewed) {
  struct Case {
    DVec2 centre, start, end, width;
  };
  const Case cases[] = {{{-5, 5}, {10, 5}, {-5, 20}, {15, 5}}, {{0, 0}, {10, 0}, {0, 10}, {12, 0}},
                        {{20, 15}, {20, 27}, {9, 15}, {20, 24}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.centre.x << ", " << k.centre.y);
    Canvas c;
    set_sketch_tool(c.e, SketchTool::Slot);
    c.e.options.slot_kind = SlotKind::CenterArc;
    for (DVec2 p : {k.centre, k.start, k.end, k.width}) c.click(p);
    const auto g = slot_from_points(SlotKind::CenterArc, k.centre, k.start, k.end, k.width);
    ASSERT_TRUE(g);
    const sketch::Sketch& s = c.e.sketch;
    ASSERT_EQ(s.arcs.size(), 4u);
    const DVec2 o = s.points[s.arcs[0].center.index].pos;
    EXPECT_NEAR(o.x, k.centre.x, 1e-4);
    EXPECT_NEAR(o.y, k.centre.y, 1e-4);
    EXPECT_NEAR(s.arcs[0].radius, g->radius + g->width / 2, 1e-4);
    EXPECT_NEAR(s.arcs[1].radius, g->radius - g->width / 2, 1e-4);
    for (std::size_t i : {2u, 3u}) {
      const sketch::Arc& cap = s.arcs[i];
      EXPECT_NEAR(cap.radius, g->width / 2, 1e-4) << i;
      const DVec2 b = s.points[cap.center.index].pos;
      EXPECT_NEAR(std::hypot(b.x - o.x, b.y - o.y), g->radius, 1e-4) << i;
      // Outwards: the cap's middle lies beyond the slot's centre line from the slot's centre.
      const double mid = 0.5 * (cap.start + cap.end);
      const DVec2 m{s.points[cap.center.index].pos.x + cap.radius * std::cos(mid),
                    s.points[cap.center.index].pos.y + cap.radius * std::sin(mid)};
      const sketch::ArcEnd end = i == 2 ? sketch::ArcEnd::Start : sketch::ArcEnd::End;
      const DVec2 out = s.points[sketch::arc_end_point(s, sketch::ArcId{0}, end)->index].pos;
      const DVec2 in = s.points[sketch::arc_end_point(s, sketch::ArcId{1}, end)->index].pos;
      const DVec2 tangent{out.y - in.y, in.x - out.x};  // against the sweep
      const DVec2 along{m.x - s.points[cap.center.index].pos.x, m.y - s.points[cap.center.index].pos.y};
      // The cap at the start bulges against the sweep, the one at the end with it.
      EXPECT_GT((i == 2 ? 1.0 : -1.0) * (tangent.x * along.x + tangent.y * along.y), 0.0) << i;
    }
  }
}

// A click that would give a shape no size. The two-click tools refuse that click and wait for it again;
// the tools of three or more clicks build nothing and start over, as they do with any picks that define no
// shape.
TEST(SketchClicks, ClicksThatGiveNoSizeMakeNothing) {
  struct Case {
    const char* name;
    SketchTool tool;
    std::vector<DVec2> clicks;
    std::size_t left;            // clicked points kept afterwards
    std::optional<DVec2> then;   // a click that then completes the shape from what was kept
    const char* why = nullptr;   // the status of a refused click: it says why nothing came
  };
  i18n::LanguageScope english(true);
  const DVec2 a{20, 20};
  const char* kLine = "On the start point: click further away to draw the line";
  const char* kFlat = "Flat rectangle: click the opposite corner off the first corner's row and column";
  const Case cases[] = {
      {"circle, on its centre", SketchTool::Circle, {a, a}, 1, DVec2{28, 20}, "Zero radius: click further from the centre"},
      {"line, on its start", SketchTool::Line, {a, a}, 1, DVec2{40, 30}, kLine},
      {"polyline, on its start", SketchTool::Polyline, {a, a}, 1, DVec2{40, 30}, kLine},
      {"rectangle, on its corner", SketchTool::Rectangle, {a, a}, 1, DVec2{40, 30}, kFlat},
      {"rectangle, no width", SketchTool::Rectangle, {a, {20, 35}}, 1, DVec2{40, 30}, kFlat},
      {"rectangle, no height", SketchTool::Rectangle, {a, {35, 20}}, 1, DVec2{40, 30}, kFlat},
      {"arc, start on its centre", SketchTool::Arc, {a, a}, 1, std::nullopt, "Zero radius: click the arc's start further from the centre"},
      {"midpoint line, end on its midpoint", SketchTool::MidLine, {a, a}, 0, std::nullopt},
      {"centre rectangle, corner on its centre", SketchTool::RectCenter, {a, a}, 0, std::nullopt},
      {"2-point circle, on its first point", SketchTool::Circle2, {a, a}, 0, std::nullopt},
      {"polygon, vertex on its centre", SketchTool::Polygon, {a, a}, 0, std::nullopt},
      {"slot, both centres on one spot", SketchTool::Slot, {a, a, {20, 26}}, 0, std::nullopt},
      {"conic, end on its start", SketchTool::Conic, {a, a, {30, 30}}, 0, std::nullopt},
  };
  for (const Case& k : cases) {
    Canvas c;
    set_sketch_tool(c.e, k.tool);
    for (DVec2 p : k.clicks) c.click(p);
    const sketch::Sketch& s = c.e.sketch;
    EXPECT_EQ(s, sketch::empty_sketch()) << k.name;
    EXPECT_EQ(c.e.clicked.size(), k.left) << k.name;
    EXPECT_EQ(c.e.tool, k.tool) << k.name;
    if (k.why) {
      EXPECT_EQ(c.e.status_text, k.why) << k.name;
      EXPECT_EQ(c.e.status_kind, StatusKind::Warn) << k.name;
    }
    if (!k.then) continue;
    EXPECT_TRUE(c.e.undo.empty()) << k.name;
    c.click(*k.then);
    EXPECT_EQ(c.e.undo.size(), 1u) << k.name;
    EXPECT_GT(s.lines.size() + s.circles.size(), sketch::empty_sketch().lines.size()) << k.name;
    // The shape starts at the first click, the one that was kept.
    const DVec2 first = s.points[sketch::empty_sketch().points.size()].pos;
    EXPECT_LT(std::hypot(first.x - a.x, first.y - a.y), 1e-3) << k.name;
  }
}

// The refused click's snap leaves no constraint behind for the points of the click that follows.
TEST(SketchClicks, ARefusedClickKeepsNoSnapRecord) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, 0, 20), sketch::add_point(s, 40, 20));
  Canvas c(std::move(s));
  c.e.pixels_per_unit = 10.0f;
  set_sketch_tool(c.e, SketchTool::Circle);
  c.click({10.2, 20.1});  // the centre, on the line
  c.click({10.2, 20.1});  // snapped onto that centre again: refused
  EXPECT_EQ(c.e.snap_records.size(), 1u);
  EXPECT_TRUE(c.e.sketch.circles.empty());
  c.click({10.2, 28});
  ASSERT_EQ(c.e.sketch.circles.size(), 1u);
  EXPECT_NEAR(c.e.sketch.circles[0].radius, 8.0, 1e-2);
  EXPECT_EQ(c.count<sketch::kind::PointOnLine>(), 1u);
}

TEST(SketchClicks, SplinesCloseOnTheirFirstPointAfterThree) {
  Canvas c;
  set_sketch_tool(c.e, SketchTool::Spline);
  c.click({10, 10});
  c.click({20, 15});
  c.click({30, 10});
  c.click({10, 10});
  ASSERT_EQ(c.e.sketch.splines.size(), 1u);
  EXPECT_TRUE(c.e.sketch.splines[0].closed);
  EXPECT_EQ(c.e.sketch.splines[0].points.size(), 3u);

  // A control spline keeps its degree within 1 to 7; fewer than two points are dropped.
  set_sketch_tool(c.e, SketchTool::ControlSpline);
  c.e.options.spline_degree = 9;
  c.click({40, 40});
  c.click({50, 45});
  finish_spline(c.e, false);
  ASSERT_EQ(c.e.sketch.splines.size(), 2u);
  EXPECT_EQ(c.e.sketch.splines[1].degree, 7u);
  EXPECT_TRUE(c.e.sketch.splines[1].control);
  c.click({55, 50});
  finish_spline(c.e, false);
  EXPECT_EQ(c.e.sketch.splines.size(), 2u);
}

TEST(SketchSnap, OrderAndTies) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, 0, 20);
  const auto b = sketch::add_point(s, 40, 20);
  sketch::add_line(s, a, b);  // midpoint (20, 20)
  const auto c = sketch::add_point(s, 60, 0);
  sketch::add_circle(s, c, 10);  // quadrants (70, 0), (60, 10), ...
  sketch::add_arc(s, sketch::add_point(s, -40, -40), 10, 10 * std::numbers::pi / 180, 100 * std::numbers::pi / 180);
  Canvas k(std::move(s));
  SketchEditor& e = k.e;
  e.show[static_cast<std::size_t>(SketchLayer::Snap)] = true;
  e.pixels_per_unit = 10.0f;  // 9 px = 0.9 units

  struct Case {
    DVec2 at;
    SnapKind kind;
    DVec2 result;
  };
  const Case cases[] = {
      {{40.5, 20.3}, SnapKind::Point, {40, 20}},
      {{20.2, 20.5}, SnapKind::Midpoint, {20, 20}},
      {{60.3, 10.2}, SnapKind::Quadrant, {60, 10}},
      {{-40.3, -30.2}, SnapKind::Quadrant, {-40, -30}},  // the arc's 90° point
      {{-30.2, -40.1}, SnapKind::None, {-30, -40}},      // its 0° point lies outside the arc: the grid (step 2)
      {{10, 20.4}, SnapKind::OnCurve, {10, 20}},
      {{11.3, 20.4}, SnapKind::OnCurve, {11.3, 20}},  // along a drawn line the pointer's own place
      // On an axis the grid's line crossing it too: a point on the X or Y axis lines up with its neighbours.
      {{30.7, 0.3}, SnapKind::OnCurve, {30, 0}},
      {{-0.4, 44.7}, SnapKind::OnCurve, {0, 44}},
      {{62.4, 67.6}, SnapKind::None, {62, 68}},  // the grid, step 2 (4.4 units in 44 px)
  };
  for (const Case& q : cases) {
    SCOPED_TRACE(testing::Message() << q.at.x << ", " << q.at.y);
    const SnapResult r = snap_sketch_point(e, q.at.x, q.at.y, false);
    EXPECT_EQ(r.kind, q.kind);
    EXPECT_NEAR(r.at.x, q.result.x, 1e-9);
    EXPECT_NEAR(r.at.y, q.result.y, 1e-9);
  }
  // With Ctrl, only points and the grid.
  EXPECT_EQ(snap_sketch_point(e, 20.2, 20.5, true).kind, SnapKind::None);
  EXPECT_EQ(snap_sketch_point(e, 40.5, 20.3, true).kind, SnapKind::Point);
  // With the grid off an axis keeps the pointer's place along it.
  e.show[static_cast<std::size_t>(SketchLayer::Snap)] = false;
  const SnapResult free = snap_sketch_point(e, 30.7, 0.3, false);
  EXPECT_EQ(free.kind, SnapKind::OnCurve);
  EXPECT_NEAR(free.at.x, 30.7, 1e-9);
  EXPECT_NEAR(free.at.y, 0.0, 1e-9);
}

// Points snap to the grid that is drawn: the largest of 1, 2 or 5 times a power of ten not above 44 points,
// so that a point never jumps more than 22 points along an axis (a 10 mm grid at 5.6 points per mm made
// jumps of 28 points).
TEST(SketchSnap, GridSnapUsesTheDrawnStep) {
  struct Case {
    double units_in_44;
    double step;
  };
  for (const Case c : {Case{0.3, 0.2}, Case{0.15, 0.1}, Case{0.25, 0.2}, Case{1.0, 1.0}, Case{1.999, 1.0},
                       Case{44.0, 20.0}, Case{44.0 / 7.0, 5.0}, Case{44.0 / 5.6, 5.0}, Case{9.99, 5.0}}) {
    const double ppu = 44.0 / c.units_in_44;
    EXPECT_NEAR(grid_step(ppu), c.step, 1e-9) << c.units_in_44;
    EXPECT_LE(grid_step(ppu) * ppu, 44.0 + 1e-9);
  }
  SketchEditor e = new_sketch_editor();
  e.pixels_per_unit = 7.0f;
  EXPECT_EQ(grid_snap(e, {13.0, -7.6}), (DVec2{15, -10}));
  EXPECT_EQ(grid_snap(e, {-12.5, 2.4}), (DVec2{-15, 0}));  // halves away from zero
  // Ctrl places the point where the pointer is: no grid either.
  EXPECT_EQ(snap_sketch_point(e, 13.0, -7.6, true).at, (DVec2{13.0, -7.6}));
  e.show[static_cast<std::size_t>(SketchLayer::Snap)] = false;
  EXPECT_EQ(grid_snap(e, {13.0, -7.6}), (DVec2{13.0, -7.6}));
}

// A click that would snap back onto the shape's previous click takes the pointer's own position once the
// pointer has moved from that click; on the very spot it keeps the snap (and the tool says why it
// refuses). The grid at 7 points per unit is 5 units: a circle's rim 1 unit from a centre on the grid
// used to snap onto the centre and be refused, Ctrl held or not.
TEST(SketchSnap, AClickNearThePreviousOneIsNotSnappedOntoIt) {
  for (const bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl);
    Canvas c;
    c.e.show[static_cast<std::size_t>(SketchLayer::Snap)] = true;
    c.e.pixels_per_unit = 7.0f;
    set_sketch_tool(c.e, SketchTool::Circle);
    const ScreenPoint centre = sketch_to_screen(c.e, 10.2, 9.9, kRect);
    sketch_viewport_input(c.e, kRect, centre[0], centre[1], ctrl);
    ASSERT_EQ(c.e.clicked.size(), 1u);
    const DVec2 kept = c.e.clicked[0];
    // The rim on the centre's very spot: refused, the centre kept.
    sketch_viewport_input(c.e, kRect, centre[0], centre[1], ctrl);
    EXPECT_TRUE(c.e.sketch.circles.empty());
    EXPECT_EQ(c.e.clicked, std::vector<DVec2>{kept});
    // One unit off: a circle of about that radius about the centre.
    const DVec2 rim_at{kept.x + 1.0, kept.y};
    const ScreenPoint rim = sketch_to_screen(c.e, rim_at.x, rim_at.y, kRect);
    const DVec2 expected = pointer_sketch_point(c.e, rim[0], rim[1], kRect);
    sketch_viewport_input(c.e, kRect, rim[0], rim[1], ctrl);
    ASSERT_EQ(c.e.sketch.circles.size(), 1u);
    EXPECT_NEAR(c.e.sketch.circles[0].radius, std::hypot(expected.x - kept.x, expected.y - kept.y), 1e-6);
    EXPECT_GT(c.e.sketch.circles[0].radius, 0.5);
  }
}

TEST(SketchSnap, CrossingsNameBothCurvesAndBecomeConstraints) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, 0, 0.0), sketch::add_point(s, 30, 30));
  sketch::add_line(s, sketch::add_point(s, 0, 30), sketch::add_point(s, 30, 0));
  Canvas c(std::move(s));
  c.e.pixels_per_unit = 10.0f;
  const SnapResult r = snap_sketch_point(c.e, 15.3, 15.1, false);
  ASSERT_EQ(r.kind, SnapKind::Intersection);
  EXPECT_NEAR(r.at.x, 15, 1e-9);
  EXPECT_EQ(r.first, (SnapCurve{1, 2}));
  EXPECT_EQ(r.second, (SnapCurve{1, 3}));

  // A point placed there is held on both lines.
  set_sketch_tool(c.e, SketchTool::Point);
  const ScreenPoint p = sketch_to_screen(c.e, 15.3, 15.1, kRect);
  sketch_viewport_input(c.e, kRect, p[0], p[1], false);
  EXPECT_EQ(c.count<sketch::kind::PointOnLine>(), 2u);
  EXPECT_TRUE(c.e.snap_records.empty());
}

TEST(SketchSnap, SnapsBecomeConstraintsOnTheNewPointsOnly) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto c0 = sketch::add_point(s, 60, 0);
  sketch::add_circle(s, c0, 10);
  const auto a = sketch::add_point(s, 0, 20);
  sketch::add_line(s, a, sketch::add_point(s, 40, 20));
  Canvas c(std::move(s));
  c.e.pixels_per_unit = 10.0f;
  set_sketch_tool(c.e, SketchTool::Line);
  c.click({60.2, 10.3});  // the circle's 90° quadrant
  c.click({20.2, 20.3});  // the line's midpoint
  EXPECT_EQ(c.count<sketch::kind::PointOnCircle>(), 1u);
  EXPECT_EQ(c.count<sketch::kind::VerticalPoints>(), 1u);
  EXPECT_EQ(c.count<sketch::kind::Midpoint>(), 1u);

  // A click that reuses an existing point (it snapped onto it) adds no coincidence.
  c.click({0.2, 20.1});
  c.click({0.4, 40});
  EXPECT_EQ(c.count<sketch::kind::Coincident>(), 0u);
  EXPECT_EQ(c.e.sketch.lines.back().a, a);
}

TEST(SketchPointer, APressDragReleaseDrawsALine) {
  Canvas c;
  set_sketch_tool(c.e, SketchTool::Line);
  const ScreenPoint from = sketch_to_screen(c.e, 10, 10, kRect);
  const ScreenPoint to = sketch_to_screen(c.e, 30, 17, kRect);
  PointerFacts press{.position = from, .hovered = true, .drag_started = true, .press_position = from, .primary_down = true};
  route_sketch_pointer(c.e, kRect, press);
  EXPECT_EQ(c.e.clicked.size(), 1u);
  PointerFacts held{.position = to, .hovered = true, .primary_down = true};
  route_sketch_pointer(c.e, kRect, held);
  EXPECT_TRUE(c.e.sketch.lines.size() == 2u);
  PointerFacts released{.position = to, .hovered = true};
  route_sketch_pointer(c.e, kRect, released);
  EXPECT_EQ(c.e.sketch.lines.size(), 3u);

  // Released outside the viewport: nothing is drawn and the start stays.
  route_sketch_pointer(c.e, kRect, press);
  route_sketch_pointer(c.e, kRect, PointerFacts{.position = ScreenPoint{900, 100}});
  EXPECT_EQ(c.e.sketch.lines.size(), 3u);
  EXPECT_EQ(c.e.clicked.size(), 1u);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// A drawn rectangle off the axes, closed on its first corner with Ctrl, then constrained by commands
// until nothing is free.
TEST(SketchCommands, ARectangleDrawnThenConstrainedToNoFreedom) {
  i18n::LanguageScope english(true);
  Canvas c;
  set_sketch_tool(c.e, SketchTool::Polyline);
  for (DVec2 p : {DVec2{10, 10}, DVec2{50, 10}, DVec2{50, 35}, DVec2{10, 35}}) c.click(p);
  c.click({10.2, 10.1}, true);
  cancel_sketch_tool(c.e);
  SketchEditor& e = c.e;
  const std::uint64_t corner = e.sketch.lines[2].a.index;
  const std::uint64_t ctrl_side = e.sketch.lines.size() - 1;

  select_add(e.selection, {SketchItemKind::Point, corner});
  EXPECT_TRUE(apply_constraint_command(e, ConstrainKind::Fix));
  EXPECT_TRUE(e.sketch.points[corner].fixed);
  select_add(e.selection, {SketchItemKind::Line, ctrl_side});
  EXPECT_TRUE(apply_constraint_command(e, ConstrainKind::HorizontalVertical));
  EXPECT_TRUE(std::holds_alternative<sketch::kind::Vertical>(e.sketch.constraints.back()));

  select_add(e.selection, {SketchItemKind::Line, 2});
  EXPECT_TRUE(apply_dimension_command(e, DimensionKind::Length));
  ASSERT_TRUE(e.selected_constraint);
  EXPECT_EQ(e.entry_request, e.selected_constraint);
  EXPECT_NEAR(std::get<sketch::kind::Length>(e.sketch.constraints[*e.selected_constraint]).v, 40, 1e-4);
  select_add(e.selection, {SketchItemKind::Line, 3});
  EXPECT_TRUE(apply_dimension_command(e, DimensionKind::Length));
  EXPECT_EQ(e.status_text, "Fully constrained (DOF 0)");

  // A third size over-constrains: it becomes a reference dimension and keeps the texts' places.
  e.dimension_texts = {{*e.selected_constraint, "25"}};
  const std::size_t count = e.sketch.constraints.size();
  const std::size_t steps = e.undo.size();
  select_add(e.selection, {SketchItemKind::Line, 4});
  EXPECT_TRUE(apply_dimension_command(e, DimensionKind::Length));
  EXPECT_EQ(e.sketch.constraints.size(), count);
  EXPECT_EQ(e.sketch.driven.size(), 1u);
  EXPECT_EQ(e.status_text, "Over-constraining dimension: created as a reference (driven) dimension");
  EXPECT_EQ(e.dimension_texts.size(), 1u);
  // One undo step: Ctrl Z takes the reference away at once, with no driving copy of it in between.
  EXPECT_EQ(e.undo.size(), steps + 1);
  ASSERT_TRUE(sketch_undo(e));
  EXPECT_TRUE(e.sketch.driven.empty());
  EXPECT_EQ(e.sketch.constraints.size(), count);
  ASSERT_TRUE(sketch_redo(e));
  EXPECT_EQ(e.sketch.driven.size(), 1u);

  // Fixing the corner again frees it.
  select_add(e.selection, {SketchItemKind::Point, corner});
  EXPECT_TRUE(apply_constraint_command(e, ConstrainKind::Fix));
  EXPECT_FALSE(e.sketch.points[corner].fixed);
}

TEST(SketchCommands, SelectionsThatFitAndThoseThatDoNot) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  const auto p0 = sketch::add_point(s, 0, 10), p1 = sketch::add_point(s, 10, 20);
  const auto l0 = sketch::add_line(s, sketch::add_point(s, 0, 0), sketch::add_point(s, 20, 0));
  const auto l1 = sketch::add_line(s, sketch::add_point(s, 0, 5), sketch::add_point(s, 20, 5));
  const auto c0 = sketch::add_circle(s, sketch::add_point(s, 40, 40), 5);
  const auto [a0, a_start, a_end] = sketch::add_arc(s, sketch::add_point(s, 60, 40), 4, 0, 2);
  (void)a_start, (void)a_end;
  struct Case {
    const char* name;
    std::vector<SketchItem> picks;
    ConstrainKind kind;
    std::optional<std::size_t> tag;  // the constraint added, none when refused
  };
  using K = SketchItemKind;
  const Case cases[] = {
      {"45 degrees is horizontal", {{K::Point, p0.index}, {K::Point, p1.index}}, ConstrainKind::HorizontalVertical,
       sketch::Constraint(sketch::kind::HorizontalPoints{}).index()},
      {"lines before circles", {{K::Point, p0.index}, {K::Line, l0.index}, {K::Circle, c0.index}}, ConstrainKind::Coincident,
       sketch::Constraint(sketch::kind::PointOnLine{}).index()},
      {"two lines and a circle", {{K::Line, l0.index}, {K::Line, l1.index}, {K::Circle, c0.index}}, ConstrainKind::Equal,
       sketch::Constraint(sketch::kind::EqualLength{}).index()},
      {"an arc and a circle", {{K::Arc, a0.index}, {K::Circle, c0.index}}, ConstrainKind::Tangent,
       sketch::Constraint(sketch::kind::TangentRounds{}).index()},
      {"a point and an arc", {{K::Point, p0.index}, {K::Arc, a0.index}}, ConstrainKind::Concentric,
       sketch::Constraint(sketch::kind::Coincident{}).index()},
      {"one line", {{K::Line, l0.index}}, ConstrainKind::Parallel, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SketchEditor e;
    load_sketch(e, s);
    for (const SketchItem& p : k.picks) select_add(e.selection, p);
    const std::size_t before = e.sketch.constraints.size();
    EXPECT_EQ(apply_constraint_command(e, k.kind), k.tag.has_value());
    if (k.tag) {
      ASSERT_EQ(e.sketch.constraints.size(), before + 1);
      EXPECT_EQ(e.sketch.constraints.back().index(), *k.tag);
      EXPECT_TRUE(selection_is_empty(e.selection));
    } else {
      EXPECT_EQ(e.status_text, "Two lines");
      EXPECT_FALSE(selection_is_empty(e.selection));
    }
  }
  SketchEditor e;
  load_sketch(e, s);
  select_add(e.selection, {K::Point, p0.index});
  select_add(e.selection, {K::Point, p1.index});
  select_add(e.selection, {K::Line, l0.index});
  EXPECT_FALSE(apply_dimension_command(e, DimensionKind::Distance));
  EXPECT_EQ(e.status_text, "Distance : Two points");
  clear_selection(e.selection);
  select_add(e.selection, {K::Arc, a0.index});
  EXPECT_FALSE(dimension_from_selection(e, DimensionKind::Diameter));
  EXPECT_TRUE(std::holds_alternative<sketch::kind::ArcRadius>(*dimension_from_selection(e, DimensionKind::Radius)));
  EXPECT_FALSE(apply_dimension_command(e, DimensionKind::Reference));
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(SketchEdits, TrimCutsAtCrossingsAndKeepsConstraintsOfALoneCurve) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, 10, 10), sketch::add_point(s, 40, 10));  // line 2
  sketch::add_line(s, sketch::add_point(s, 20, 0), sketch::add_point(s, 20, 30));   // line 3, crossing it
  const auto lone = sketch::add_line(s, sketch::add_point(s, 10, 50), sketch::add_point(s, 40, 50));
  s.constraints.push_back(sketch::kind::Length{lone, 30});
  Canvas c(std::move(s));
  set_sketch_tool(c.e, SketchTool::Trim);
  c.click({14, 10});  // the piece left of the crossing goes
  const sketch::Sketch& t = c.e.sketch;
  const sketch::Line& cut = t.lines[2];
  EXPECT_NEAR(std::min(t.points[cut.a.index].pos.x, t.points[cut.b.index].pos.x), 20, 1e-6);
  EXPECT_EQ(c.e.undo.size(), 1u);

  // Nothing to cut at: the dimensioned line turns construction first, then goes with its dimension.
  c.e.dimension_texts = {{0, "30"}};
  c.click({25, 50});
  EXPECT_TRUE(c.e.sketch.lines[lone.index].construction);
  EXPECT_EQ(c.e.status_text, "Curve turned into construction: deleting it would remove constraints");
  const std::size_t lines = c.e.sketch.lines.size(), points = c.e.sketch.points.size();
  c.click({25, 50});
  EXPECT_EQ(c.e.sketch.lines.size(), lines - 1);
  EXPECT_TRUE(c.e.dimension_texts.empty());
  EXPECT_EQ(c.e.sketch.points.size(), points - 2);  // its ends went with it: nothing named them
  // An end that a constraint names stays with it.
  {
    sketch::Sketch& t2 = c.e.sketch;
    const auto anchor = sketch::add_point(t2, 10, 90);
    const auto end = sketch::add_point(t2, 10, 90);
    sketch::add_line(t2, end, sketch::add_point(t2, 40, 90));
    t2.constraints.push_back(sketch::kind::Coincident{end, anchor});
    commit_sketch_step(c.e);
    const std::size_t before = t2.points.size();
    c.click({25, 90});
    EXPECT_EQ(c.e.sketch.points.size(), before - 1);
    EXPECT_EQ(c.count<sketch::kind::Coincident>(), 1u);
  }

  sketch::add_line(c.e.sketch, sketch::add_point(c.e.sketch, 50, 60), sketch::add_point(c.e.sketch, 60, 70));
  commit_sketch_step(c.e);
  const std::size_t steps = c.e.undo.size();
  set_sketch_tool(c.e, SketchTool::Break);
  c.click({0.3, 80});  // the Y axis is no curve to break
  EXPECT_EQ(c.e.undo.size(), steps);
  c.click({55, 65});
  EXPECT_EQ(c.e.status_text, "No intersection: nothing to break");
}

// The hover preview shows what the click would do, on a copy: the piece a Trim removes, the piece an
// Extend adds, nothing where the click would cut nothing; the sketch itself never changes.
TEST(SketchEdits, TrimAndExtendPreviewsShowThePieceAndLeaveTheSketch) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, 10, 10), sketch::add_point(s, 40, 10));  // line 2
  sketch::add_line(s, sketch::add_point(s, 20, 0), sketch::add_point(s, 20, 30));   // line 3, crossing it
  sketch::add_line(s, sketch::add_point(s, 30, 20), sketch::add_point(s, 50, 20));  // line 4, short of line 5
  sketch::add_line(s, sketch::add_point(s, 60, 0), sketch::add_point(s, 60, 40));   // line 5
  sketch::add_line(s, sketch::add_point(s, 10, 50), sketch::add_point(s, 40, 50));  // alone
  Canvas c(std::move(s));
  const sketch::Sketch before = c.e.sketch;
  const auto span = [](const std::vector<std::vector<DVec2>>& runs) {
    double lo = 1e9, hi = -1e9;
    for (const auto& run : runs)
      for (const DVec2 p : run) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    return std::pair{lo, hi};
  };
  EXPECT_TRUE(trim_extend_preview(c.e, {14, 10}).empty());  // not the tool

  set_sketch_tool(c.e, SketchTool::Trim);
  const auto removed = trim_extend_preview(c.e, {14, 10});
  ASSERT_FALSE(removed.empty());
  const auto [lo, hi] = span(removed);
  EXPECT_NEAR(lo, 10, 0.2);
  EXPECT_NEAR(hi, 20, 0.5);  // up to the crossing, less the coverage tolerance
  EXPECT_EQ(trim_extend_preview(c.e, {14.01, 10}), removed);  // the same pixel: the kept preview
  EXPECT_TRUE(trim_extend_preview(c.e, {25, 50}).empty());    // the click would delete the lone line
  EXPECT_TRUE(trim_extend_preview(c.e, {0, -30}).empty());    // nothing under the pointer

  set_sketch_tool(c.e, SketchTool::Extend);
  const auto added = trim_extend_preview(c.e, {48, 20});
  ASSERT_FALSE(added.empty());
  const auto [from, to] = span(added);
  EXPECT_NEAR(from, 50, 0.5);
  EXPECT_NEAR(to, 60, 0.5);
  EXPECT_EQ(c.e.sketch, before);
  EXPECT_EQ(c.e.undo.size(), 0u);
}

TEST(SketchEdits, RenumberedDimensionsKeepTheirTexts) {
  SketchEditor e;
  e.dimension_texts = {{0, "a"}, {1, "b"}, {3, "w"}};
  e.selected_constraint = 1;
  e.snap_records = {{SnapResult{{1, 1}, SnapKind::OnCurve, {1, 3}, {}, 0}, 4}};
  remap_dimension_expressions(e, {std::nullopt, 0, 1, 2}, {2});
  EXPECT_EQ(e.dimension_texts, (std::vector<std::pair<std::uint64_t, std::string>>{{0, "b"}, {2, "(w) / 2"}}));
  EXPECT_EQ(e.selected_constraint, 0u);
  EXPECT_TRUE(e.snap_records.empty());
}

// A dragged corner of a constrained rectangle stays under the pointer: it followed only part of the way
// (15 px for 30), each frame's solve sharing the move with the corners beside it.
TEST(SketchEdits, ADraggedCornerFollowsThePointerAllTheWay) {
  sketch::Sketch s = sketch::empty_sketch();
  const sketch::Rectangle r = sketch::add_rectangle(s, 0, 0, 20, 10);
  Canvas c(std::move(s));
  const sketch::PointId corner = r.p2;
  const DVec2 from = c.e.sketch.points[corner.index].pos;
  begin_point_drag(c.e, {corner}, from);
  for (int frame = 1; frame <= 10; ++frame) update_drag(c.e, {from.x + 0.6 * frame, from.y + 0.3 * frame});
  const DVec2 at = c.e.sketch.points[corner.index].pos;
  EXPECT_NEAR(at.x, from.x + 6.0, 1e-6);
  EXPECT_NEAR(at.y, from.y + 3.0, 1e-6);
  end_drag(c.e);
  // Still a rectangle: the neighbours moved with it.
  const auto pos = [&](sketch::PointId p) { return c.e.sketch.points[p.index].pos; };
  EXPECT_NEAR(pos(r.p1).x, at.x, 1e-6);
  EXPECT_NEAR(pos(r.p3).y, at.y, 1e-6);
}

// A corner of a fully constrained rectangle cannot follow the pointer: it stays where the constraints hold
// it and the sketch stays fully constrained, frame after frame.
TEST(SketchEdits, AHeldCornerStaysPutWhileDragged) {
  i18n::LanguageScope english(true);
  SketchEditor e = new_sketch_editor();  // the 30 × 20 starter rectangle, fully constrained
  ASSERT_EQ(e.status_text, "Fully constrained (DOF 0)");
  const sketch::Sketch before = e.sketch;
  const sketch::PointId corner = e.sketch.lines[2].b;
  const DVec2 from = e.sketch.points[corner.index].pos;
  begin_point_drag(e, {corner}, from);
  for (int frame = 1; frame <= 5; ++frame) {
    update_drag(e, {from.x + 2.0 * frame, from.y - 1.0 * frame});
    EXPECT_EQ(e.status_text, "Fully constrained (DOF 0)") << frame;
  }
  end_drag(e);
  for (std::size_t i = 0; i < before.points.size(); ++i) {
    EXPECT_NEAR(e.sketch.points[i].pos.x, before.points[i].pos.x, 1e-6) << i;
    EXPECT_NEAR(e.sketch.points[i].pos.y, before.points[i].pos.y, 1e-6) << i;
  }
}

// The three-point tools' rubber band before the last click: the arc through the pointer, the whole circle
// for the circle tool, and the broken line when the three are in a line.
TEST(SketchEdits, ThreePointPreviewsBendThroughThePointer) {
  const auto on_circle = [](const std::vector<DVec2>& pts, DVec2 o, double r) {
    for (const DVec2 q : pts)
      if (std::abs(std::hypot(q.x - o.x, q.y - o.y) - r) > 1e-9) return false;
    return true;
  };
  for (const double side : {1.0, -1.0}) {  // the third point above or below the chord
    const auto arc = three_point_preview({-5, 0}, {5, 0}, {0, 5 * side}, false);
    ASSERT_EQ(arc.size(), 65u);
    EXPECT_TRUE(on_circle(arc, {0, 0}, 5));
    EXPECT_NEAR(arc.front().x, -5, 1e-9);
    EXPECT_NEAR(arc.back().x, 5, 1e-9);
    EXPECT_NEAR(arc[32].y, 5 * side, 1e-9);  // the middle passes the pointer's side
  }
  const auto circle = three_point_preview({-5, 0}, {5, 0}, {0, 5}, true);
  ASSERT_EQ(circle.size(), 129u);
  EXPECT_TRUE(on_circle(circle, {0, 0}, 5));
  EXPECT_EQ(three_point_preview({0, 0}, {4, 0}, {2, 0}, false), (std::vector<DVec2>{{0, 0}, {2, 0}, {4, 0}}));
}

// A tangent arc joined to a line's end stays on its side of the line while the end is dragged: one
// long frame's nearest solution put its centre on the other side, a quarter arc turned into a hook.
TEST(SketchEdits, ADraggedLineEndKeepsItsTangentArcOnItsSide) {
  struct Case {
    const char* name;
    DVec2 offset;  // the joint's move, in one frame or in small ones
    int frames;
  };
  for (const Case k : {Case{"one long frame towards the centre", {0, 16}, 1}, Case{"eight frames", {0, 16}, 8},
                       Case{"along and across", {-12, 14}, 1}}) {
    SCOPED_TRACE(k.name);
    sketch::Sketch s = sketch::empty_sketch();
    const auto a = sketch::add_point(s, 0, 0), b = sketch::add_point(s, 20, 0);
    const auto line = sketch::add_line(s, a, b);
    const auto arc = sketch::add_tangent_arc(s, b, {30, 10});
    ASSERT_TRUE(arc);
    s.constraints.push_back(sketch::kind::ArcRadius{*arc, 10});
    Canvas c(std::move(s));
    const auto centre = [&] { return c.e.sketch.points[c.e.sketch.arcs[arc->index].center.index].pos; };
    const auto side = [&] {  // the centre seen from the line, along a → b
      const DVec2 p = c.e.sketch.points[a.index].pos, q = c.e.sketch.points[b.index].pos, o = centre();
      return (q.x - p.x) * (o.y - p.y) - (q.y - p.y) * (o.x - p.x);
    };
    ASSERT_GT(side(), 0.0);
    const std::vector<std::int8_t> sides = sketch::tangency_sides(c.e.sketch);
    const DVec2 from = c.e.sketch.points[b.index].pos;
    begin_point_drag(c.e, {b}, from);
    for (int f = 1; f <= k.frames; ++f)
      update_drag(c.e, {from.x + k.offset.x * f / k.frames, from.y + k.offset.y * f / k.frames});
    end_drag(c.e);
    EXPECT_GT(side(), 0.0);
    EXPECT_EQ(sketch::tangency_sides(c.e.sketch), sides);
    // The end followed the pointer, and the arc still leaves the line tangentially with its radius.
    EXPECT_NEAR(c.e.sketch.points[b.index].pos.x, from.x + k.offset.x, 1e-6);
    EXPECT_NEAR(c.e.sketch.points[b.index].pos.y, from.y + k.offset.y, 1e-6);
    EXPECT_NEAR(c.e.sketch.arcs[arc->index].radius, 10.0, 1e-6);
    (void)line;
  }
}

TEST(SketchEdits, ADragIsOneUndoStep) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto c0 = sketch::add_circle(s, sketch::add_point(s, 20, 20), 5);
  const auto p = sketch::add_point(s, 40, 40);
  Canvas c(std::move(s));
  const std::size_t steps = c.e.undo.size();
  begin_radius_drag(c.e, c0, {25, 20});
  for (int frame = 1; frame <= 30; ++frame) update_drag(c.e, {25.0 + frame * 0.1, 20});
  EXPECT_NEAR(c.e.sketch.circles[c0.index].radius, 8, 1e-9);
  EXPECT_EQ(c.e.undo.size(), steps);  // nothing recorded while dragging
  end_drag(c.e);
  EXPECT_EQ(c.e.undo.size(), steps + 1);
  ASSERT_TRUE(sketch_undo(c.e));
  EXPECT_EQ(c.e.sketch.circles[c0.index].radius, 5);

  begin_point_drag(c.e, {p}, {40, 40});
  update_drag(c.e, {45, 41});
  update_drag(c.e, {47, 43});
  end_drag(c.e);
  EXPECT_EQ(c.e.sketch.points[p.index].pos, (DVec2{47, 43}));
  EXPECT_EQ(c.e.undo.size(), steps + 1);

  // Dragged onto its centre, a radius stays above zero.
  begin_radius_drag(c.e, c0, {25, 20});
  update_drag(c.e, {20, 20});
  end_drag(c.e);
  EXPECT_EQ(c.e.sketch.circles[c0.index].radius, 1e-6);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(SketchCommands, TypedValuesAndExpressions) {
  i18n::LanguageScope english(true);
  Canvas c;
  set_sketch_tool(c.e, SketchTool::Line);
  c.click({10, 10});
  c.click({40, 10});
  SketchEditor& e = c.e;
  e.parameter_values = {{"w", 50.0}};
  select_add(e.selection, {SketchItemKind::Line, 2});
  ASSERT_TRUE(apply_dimension_command(e, DimensionKind::Length));
  const std::size_t dim = *e.entry_request;
  const auto length = [&] { return std::get<sketch::kind::Length>(e.sketch.constraints[dim]).v; };

  EXPECT_TRUE(commit_dimension_entry(e, dim, " w "));
  EXPECT_EQ(length(), 50);
  EXPECT_EQ(e.dimension_texts, (std::vector<std::pair<std::uint64_t, std::string>>{{dim, "w"}}));
  e.parameter_values["w"] = 60;
  refresh_dimension_expressions(e);
  EXPECT_EQ(length(), 60);

  // A number replaces the expression, which would otherwise bring its value back.
  EXPECT_TRUE(commit_dimension_entry(e, dim, "12,5"));
  EXPECT_EQ(length(), 12.5);
  EXPECT_TRUE(e.dimension_texts.empty());
  refresh_dimension_expressions(e);
  EXPECT_EQ(length(), 12.5);

  // A bad expression changes nothing and says why.
  EXPECT_FALSE(commit_dimension_entry(e, dim, "2*"));
  EXPECT_EQ(length(), 12.5);
  EXPECT_TRUE(e.status_text.starts_with("2* : "));
}

// A parameter gone from the part: the expressions that still evaluate are applied, the first failure is
// the critical status, and a text whose dimension went is passed over.
TEST(SketchCommands, RefreshAppliesWhatEvaluatesAndShowsTheFirstFailure) {
  i18n::LanguageScope english(true);
  sketch::Sketch s = sketch::empty_sketch();
  std::vector<sketch::LineId> lines;
  for (double y : {0.0, 10.0, 20.0}) lines.push_back(sketch::add_line(s, sketch::add_point(s, 0, y), sketch::add_point(s, 30, y)));
  for (sketch::LineId l : lines) s.constraints.push_back(sketch::kind::Length{l, 30});
  const std::size_t first = s.constraints.size() - 3;
  SketchEditor e;
  load_sketch(e, s);
  e.parameter_values = {{"w", 40.0}};
  e.dimension_texts = {{first, "gone * 2"}, {first + 1, "w"}, {first + 2, "other + 1"}, {first + 9, "w"}};
  refresh_dimension_expressions(e);
  const auto length = [&](std::size_t i) { return std::get<sketch::kind::Length>(e.sketch.constraints[i]).v; };
  EXPECT_EQ(length(first), 30) << "kept";
  EXPECT_EQ(length(first + 1), 40) << "applied after a failure";
  EXPECT_EQ(length(first + 2), 30);
  EXPECT_TRUE(e.status_text.starts_with("gone * 2 : ")) << e.status_text;
  EXPECT_EQ(e.status_kind, StatusKind::Critical);

  e.parameter_values = {{"w", 45.0}, {"gone", 10.0}, {"other", 19.0}};
  refresh_dimension_expressions(e);
  EXPECT_EQ(length(first), 20);
  EXPECT_EQ(length(first + 2), 20);
  EXPECT_NE(e.status_kind, StatusKind::Critical);
}

}  // namespace
}  // namespace vx::app
