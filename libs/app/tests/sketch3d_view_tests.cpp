#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/edit/open_edit.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_glyphs.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "app/sketch3d/sketch3d_references.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/sketch3d/sketch3d_view.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

namespace c3 = doc::constraint3d;
using doc::Vec3;

constexpr ViewRect kRect{0, 0, 800, 600};

// Looking down at the XY plane from above, the target at the origin.
render::OrbitCamera top_camera() {
  render::OrbitCamera c;
  c.yaw = -1.5707963f;
  c.pitch = 1.2f;
  c.distance = 80.0f;
  return c;
}
// Level, 5 above the XY plane: the plane is seen edge-on through the centre of the view.
render::OrbitCamera level_camera() {
  render::OrbitCamera c;
  c.yaw = -1.5707963f;
  c.pitch = 0.0f;
  c.distance = 80.0f;
  c.target = {0.0f, 0.0f, 5.0f};
  return c;
}

WorkPlaneFrame xy_frame(double offset = 0.0) { return work_plane_frame(WorkPlane3d{}, offset); }

double gap(const Vec3& a, const Vec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(Sketch3dRays, PlaneHitsAndMisses) {
  const render::OrbitCamera top = top_camera(), level = level_camera();
  // The pointer over a point of the plane finds it again, with and without an offset.
  for (const Vec3 p : {Vec3{10, 5, 0}, Vec3{-20, 7, 0}, Vec3{3, -4, 6}}) {
    const auto hit = pointer_on_plane(top, kRect, sketch3d_screen_point(top, kRect, p), xy_frame(p[2]), 60.0);
    ASSERT_TRUE(hit) << p[0];
    EXPECT_LT(gap(*hit, p), 0.02) << p[0];
  }
  struct Miss {
    const char* what;
    render::OrbitCamera camera;
    ScreenPoint pointer;
    double model_size;
  };
  const Miss misses[] = {
      {"edge-on", level, {400, 300}, 60.0},
      {"behind the eye: the ray climbs away from the plane", level, {400, 100}, 60.0},
      {"farther than 100 × the model size", level, {400, 300.5f}, 60.0},
  };
  for (const Miss& m : misses) EXPECT_FALSE(pointer_on_plane(m.camera, kRect, m.pointer, xy_frame(), m.model_size)) << m.what;
  // The ray limit grows with the model, never below 100 × 10.
  const ScreenPoint shallow{400, 303};
  const auto hit = pointer_on_plane(level, kRect, shallow, xy_frame(), 1e6);
  ASSERT_TRUE(hit);
  const double reach = gap(*hit, {0, 0, 0});
  EXPECT_GT(reach, 1000.0);
  EXPECT_FALSE(pointer_on_plane(level, kRect, shallow, xy_frame(), 3.0));
}

TEST(Sketch3dRays, SegmentParameters) {
  const render::OrbitCamera top = top_camera();
  const Vec3 a{-10, 0, 0}, b{10, 0, 0};
  const auto t = pointer_segment_param(top, kRect, sketch3d_screen_point(top, kRect, {5, 0, 0}), a, b);
  ASSERT_TRUE(t);
  EXPECT_NEAR(*t, 0.75, 1e-3);
  // Past the end: clamped.
  EXPECT_EQ(pointer_segment_param(top, kRect, sketch3d_screen_point(top, kRect, {30, 0, 0}), a, b), 1.0);
  // Along the ray itself: no answer.
  const render::Ray ray = render::screen_ray(top, {0, 0, 800, 600}, {300, 200});
  const Vec3 o{ray.origin[0], ray.origin[1], ray.origin[2]};
  const Vec3 far{o[0] + 10.0 * ray.direction[0], o[1] + 10.0 * ray.direction[1], o[2] + 10.0 * ray.direction[2]};
  EXPECT_FALSE(pointer_segment_param(top, kRect, {300, 200}, o, far));
}

// Points (0,0,0), (20,0,0), (20,20,0) and the lines 0-1, 1-2.
Sketch3dEditState corner(Tool3 tool) {
  Sketch3dEditState s;
  s.tool = tool;
  for (const Vec3 p : {Vec3{0, 0, 0}, Vec3{20, 0, 0}, Vec3{20, 20, 0}}) doc::add_point3d(s.sketch, p);
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {1, 2});
  return s;
}

ScreenPoint moved(ScreenPoint p, float dx, float dy) { return {p[0] + dx, p[1] + dy}; }

TEST(Sketch3dPick, RadiiTiesAndOrder) {
  const render::OrbitCamera cam = top_camera();
  auto screen = [&](Vec3 p) { return sketch3d_screen_point(cam, kRect, p); };
  struct Case {
    const char* what;
    Tool3 tool;
    bool touch;
    std::optional<std::size_t> dragged;
    ScreenPoint pointer;
    std::optional<SketchHitKind> kind;
    std::size_t index;
  };
  const ScreenPoint p1 = screen({20, 0, 0}), mid = screen({10, 0, 0});
  const Case cases[] = {
      {"a point under the pointer", Tool3::Line, false, {}, moved(p1, 3, 0), SketchHitKind::SketchPoint, 1},
      {"a point 12 away: too far with a mouse", Tool3::Select, false, {}, moved(p1, 0, 12), std::nullopt, 0},
      {"the same after a touch: radius 16", Tool3::Select, true, {}, moved(p1, 0, 12), SketchHitKind::SketchPoint, 1},
      {"a midpoint", Tool3::Line, false, {}, moved(mid, 0, 2), SketchHitKind::LineMidpoint, 0},
      {"no midpoint for a selection tool: the curve", Tool3::Select, false, {}, moved(mid, 0, 2), SketchHitKind::SketchCurve, 0},
      {"a creation tool takes a point on the curve", Tool3::Line, false, {}, moved(screen({20, 14, 0}), 3, 0),
       SketchHitKind::CurvePoint, 1},
      {"the dragged point is left out, and its curves", Tool3::Select, false, 1, moved(p1, 1, 0), std::nullopt, 0},
      {"nothing near", Tool3::Select, false, {}, {20, 20}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    Sketch3dEditState s = corner(c.tool);
    s.touch = c.touch;
    s.point_drag = c.dragged;
    const auto hit = pick_sketch3d(s, cam, kRect, c.pointer);
    ASSERT_EQ(hit.has_value(), c.kind.has_value()) << c.what;
    if (!hit) continue;
    EXPECT_EQ(hit->kind, *c.kind) << c.what;
    EXPECT_EQ(hit->index, c.index) << c.what;
  }
}

TEST(Sketch3dPick, ADraggedPointSnapsToACurveBesideALabel) {
  // A label within the pick radius does not stop a dragged point from finding the curve under it.
  const render::OrbitCamera cam = top_camera();
  Sketch3dEditState s;
  s.tool = Tool3::Select;
  doc::add_point3d(s.sketch, {0, 0, 0});
  doc::add_relation3d(s.sketch, c3::Fixed{0, {0, 0, 0}});
  const auto glyph = relation_glyph(s, 0);
  ASSERT_TRUE(glyph);
  const ScreenPoint label = sketch3d_screen_point(cam, kRect, glyph->label);
  const ScreenPoint pointer{label[0] + 11.0f, label[1] - 10.0f};  // the label's pick score: 11 − 4 = 7
  const auto under = pointer_on_plane(cam, kRect, pointer, xy_frame(), 60.0);
  ASSERT_TRUE(under);
  // A line through the spot under the pointer, its ends and middle far from it.
  const Vec3 q = *under;
  doc::add_point3d(s.sketch, {q[0], q[1] - 10, 0});
  doc::add_point3d(s.sketch, {q[0], q[1] + 30, 0});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {1, 2});
  doc::add_point3d(s.sketch, {-30, -30, 0});
  {  // Not dragging: a selection tool takes the label.
    const auto hit = pick_sketch3d(s, cam, kRect, pointer);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, SketchHitKind::RelationLabel);
  }
  s.point_drag = 3;
  const auto hit = pick_sketch3d(s, cam, kRect, pointer);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SketchHitKind::CurvePoint);
  EXPECT_EQ(hit->index, 0u);
  EXPECT_LT(gap(hit->position, q), 0.2);
}

TEST(Sketch3dPick, APointBeatsAMidpointAsNear) {
  const render::OrbitCamera cam = top_camera();
  Sketch3dEditState s;
  doc::add_point3d(s.sketch, {0, 0, 0});
  doc::add_point3d(s.sketch, {1, 0, 0});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  const ScreenPoint a = sketch3d_screen_point(cam, kRect, {0, 0, 0}), m = sketch3d_screen_point(cam, kRect, {0.5, 0, 0});
  const auto hit = pick_sketch3d(s, cam, kRect, {0.5f * (a[0] + m[0]), 0.5f * (a[1] + m[1]) - 3.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SketchHitKind::SketchPoint);
  EXPECT_EQ(hit->index, 0u);
}

TEST(Sketch3dPick, AxisGuidesOfAChain) {
  const render::OrbitCamera cam = top_camera();
  Sketch3dEditState s = corner(Tool3::Line);
  s.model_size = 60.0;
  EXPECT_TRUE(axis_guides(s).empty()) << "no chain";
  s.chain = {2};
  const std::vector<AxisGuide> guides = axis_guides(s);
  ASSERT_EQ(guides.size(), 3u);
  EXPECT_EQ(guides[0].start, (Vec3{-100, 20, 0}));
  EXPECT_EQ(guides[0].end, (Vec3{140, 20, 0}));
  // Along X from the chain's end, away from every point and curve: a guide point on X.
  const auto hit = pick_sketch3d(s, cam, kRect, moved(sketch3d_screen_point(cam, kRect, {60, 20, 0}), 0, 4));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SketchHitKind::GuidePoint);
  EXPECT_EQ(hit->axis, 0);
  EXPECT_NEAR(hit->position[1], 20.0, 1e-6);
  EXPECT_NEAR(hit->position[0], 60.0, 2.0);
  s.snap = false;
  EXPECT_TRUE(axis_guides(s).empty());
  s.snap = true;
  s.tool = Tool3::Select;
  EXPECT_TRUE(axis_guides(s).empty());
  s.tool = Tool3::Spline;
  s.model_size = 5.0;  // the guides reach at least 20 either side
  EXPECT_EQ(axis_guides(s)[1].start, (Vec3{20, 0, 0}));

  const std::vector<AxisGuide> around = axis_guide_segments({1, 2, 3}, 20);
  ASSERT_EQ(around.size(), 3u);
  EXPECT_EQ(around[0].start, (Vec3{-19, 2, 3}));
  EXPECT_EQ(around[0].end, (Vec3{21, 2, 3}));
  EXPECT_EQ(around[0].axis, 0);
  EXPECT_EQ(around[2].start, (Vec3{1, 2, -17}));
  EXPECT_EQ(around[2].axis, 2);
}

// XY and XZ, and a construction plane parallel to XZ 10 behind it; squares 7 to each side.
Sketch3dEditState with_squares(Tool3 tool) {
  Sketch3dEditState s;
  s.tool = tool;
  s.model_size = 20.0;
  PlaneChoice xy{"XY plane", {}, {1, 0, 0}, {0, 1, 0}, {}, doc::BasePlane::XY};
  PlaneChoice xz{"XZ plane", {}, {1, 0, 0}, {0, 0, 1}, {}, doc::BasePlane::XZ};
  PlaneChoice back{"Plan1", {0, 10, 0}, {1, 0, 0}, {0, 0, 1}, doc::FeatureId{7}, std::nullopt};
  s.planes = {xy, xz, back};
  return s;
}

TEST(Sketch3dPick, PlaneSquaresForTheCreationTools) {
  const render::OrbitCamera cam = level_camera();
  const ScreenPoint pointer = sketch3d_screen_point(cam, kRect, {-3, 0, 4});
  struct Case {
    const char* what;
    Tool3 tool;
    bool snap;
    std::size_t work_plane;                   // by its index in the planes
    std::optional<float> model_hit_away;      // how far from the pointer the cached model hit was taken
    std::optional<SketchHitKind> kind;
    std::size_t index;
    double y;                                 // of the hit position
  };
  const Case cases[] = {
      {"the ray crosses both squares: the nearer", Tool3::Line, true, 0, {}, SketchHitKind::PlaneSquare, 1, 0.0},
      {"the work plane's own square is skipped", Tool3::Point, true, 1, {}, SketchHitKind::PlaneSquare, 2, 10.0},
      {"a model hit taken within 0.5 wins", Tool3::Line, true, 0, 0.4f, SketchHitKind::ModelFace, 3, -20.0},
      {"a model hit taken 0.6 away is stale", Tool3::Line, true, 0, 0.6f, SketchHitKind::PlaneSquare, 1, 0.0},
      {"snap off: no square", Tool3::Line, false, 0, {}, std::nullopt, 0, 0.0},
      {"a selection tool: no square", Tool3::Select, true, 0, {}, std::nullopt, 0, 0.0},
  };
  for (const Case& c : cases) {
    Sketch3dEditState s = with_squares(c.tool);
    s.snap = c.snap;
    s.work_plane = work_plane_of(s.planes[c.work_plane]);
    if (c.model_hit_away) s.model_hit = ModelHit3d{moved(pointer, *c.model_hit_away, 0), 3, {-3, -20, 4}};
    const auto hit = pick_sketch3d(s, cam, kRect, pointer);
    ASSERT_EQ(hit.has_value(), c.kind.has_value()) << c.what;
    if (!hit) continue;
    EXPECT_EQ(hit->kind, *c.kind) << c.what;
    EXPECT_EQ(hit->index, c.index) << c.what;
    EXPECT_NEAR(hit->position[1], c.y, 1e-6) << c.what;
    if (c.kind == SketchHitKind::PlaneSquare) {
      EXPECT_NEAR(hit->position[0], c.y == 0.0 ? -3.0 : -3.375, 0.01) << c.what;
    }
  }
}

TEST(Sketch3dPick, AClickOnASquarePlacesThePointOnIt) {
  // From above XY is hit too, farther along the ray: the point goes on the XZ square, not the work plane.
  const render::OrbitCamera cam = top_camera();
  Sketch3dEditState s = with_squares(Tool3::Point);
  const ScreenPoint pointer = sketch3d_screen_point(cam, kRect, {-3, 0, 4});
  Sketch3dClick click;
  click.hit = pick_sketch3d(s, cam, kRect, pointer);
  click.on_plane = pointer_on_plane(cam, kRect, pointer, work_plane_frame(s.work_plane, 0.0), s.model_size);
  ASSERT_TRUE(click.hit);
  ASSERT_EQ(click.hit->kind, SketchHitKind::PlaneSquare);
  ASSERT_TRUE(click.on_plane);
  sketch3d_tool_click(s, click);
  ASSERT_EQ(s.sketch.points.size(), 1u);
  EXPECT_NEAR(s.sketch.points[0].position[1], 0.0, 1e-9);
  EXPECT_LT(gap(s.sketch.points[0].position, {-3, 0, 4}), 0.05);
  EXPECT_FALSE(s.sketch.points[0].anchor);
}

// A frame with the pointer over the view at `p`.
Sketch3dInput over(ScreenPoint p) {
  Sketch3dInput in;
  in.rect = kRect;
  in.pointer = p;
  in.pointer_over = true;
  return in;
}
Sketch3dInput clicked(ScreenPoint p, bool twice = false) {
  Sketch3dInput in = over(p);
  (twice ? in.primary_double_clicked : in.primary_clicked) = true;
  return in;
}

struct ViewFixture {
  Sketch3dEditState s;
  render::Viewport view = render::new_viewport();
  ViewFixture() { s.camera = top_camera(); }
  ScreenPoint at(Vec3 p) const { return sketch3d_screen_point(s.camera, kRect, p); }
  Sketch3dStepAnswer step(const Sketch3dInput& in) { return sketch3d_view_step(s, view, in); }
};

TEST(Sketch3dViewStep, ClicksDrawALineOnTheWorkPlaneAndTrackTheCursor) {
  ViewFixture f;
  f.step(over(f.at({5, 5, 0})));
  ASSERT_TRUE(f.s.cursor) << "the Line tool follows the work plane";
  EXPECT_LT(gap(*f.s.cursor, {5, 5, 0}), 0.02);
  f.step(clicked(f.at({0, 0, 0})));
  f.step(clicked(f.at({30, 0, 0})));
  ASSERT_EQ(f.s.sketch.curves.size(), 1u);
  EXPECT_LT(gap(f.s.sketch.points[1].position, {30, 0, 0}), 0.02);
  // A double click ends the chain without another segment.
  f.step(clicked(f.at({30, 20, 0}), true));
  EXPECT_TRUE(f.s.chain.empty());
  EXPECT_EQ(f.s.sketch.curves.size(), 1u);

  // The XZ plane: a click on the screen point of (10, 0, 25) puts the point there.
  Sketch3dEditState s;
  render::Viewport view = render::new_viewport();
  WorkPlane3d xz;
  xz.base = doc::BasePlane::XZ;
  set_work_plane(s, xz);
  (void)sketch3d_view_step(s, view, clicked(sketch3d_screen_point(s.camera, kRect, {10, 0, 25})));
  ASSERT_EQ(s.sketch.points.size(), 1u);
  EXPECT_LT(gap(s.sketch.points[0].position, {10, 0, 25}), 0.02);

  // With Select over nothing: no cursor.
  f.s.tool = Tool3::Select;
  f.step(over({30, 30}));
  EXPECT_FALSE(f.s.cursor);
}

TEST(Sketch3dViewStep, KeysInTheirOrder) {
  ViewFixture f;
  f.step(clicked(f.at({0, 0, 0})));
  f.step(clicked(f.at({10, 0, 0})));
  Sketch3dInput enter = over({1, 1});
  enter.enter_pressed = true;
  f.step(enter);
  EXPECT_TRUE(f.s.chain.empty());
  const doc::Sketch3dFeature drawn = f.s.sketch;

  Sketch3dInput both = over({1, 1});
  both.undo = both.redo = true;  // redo wins: nothing to redo, so nothing changes
  f.step(both);
  EXPECT_EQ(f.s.sketch, drawn);
  Sketch3dInput undo = over({1, 1});
  undo.undo = true;
  f.step(undo);
  EXPECT_TRUE(f.s.sketch.points.empty());
  Sketch3dInput redo = over({1, 1});
  redo.redo = true;
  f.step(redo);
  EXPECT_EQ(f.s.sketch, drawn);

  // A chain of one point ended by Escape leaves nothing behind.
  f.step(clicked(f.at({40, 40, 0})));
  const std::size_t depth = f.s.undo.size();
  Sketch3dInput escape = over({1, 1});
  escape.escape_pressed = true;
  EXPECT_FALSE(f.step(escape).switch_tool);
  EXPECT_EQ(f.s.sketch, drawn);
  EXPECT_EQ(f.s.undo.size(), depth - 1);
  // Then Escape leaves the tool; with Select it clears the selection.
  EXPECT_EQ(f.step(escape).switch_tool, Tool3::Select);
  f.s.tool = Tool3::Select;
  f.s.selection = {{SketchSelKind::Curve, 0}};
  f.step(escape);
  EXPECT_TRUE(f.s.selection.empty());
  // Plane picking is left first, with the tool's hint.
  f.s.picking_plane = true;
  EXPECT_TRUE(f.step(escape).show_tool_hint);
  EXPECT_FALSE(f.s.picking_plane);

  f.s.selection = {{SketchSelKind::Curve, 0}};
  Sketch3dInput del = over({1, 1});
  del.delete_pressed = true;
  f.step(del);
  EXPECT_TRUE(f.s.sketch.curves.empty());
}

TEST(Sketch3dViewStep, CameraWheelAndTinyViews) {
  ViewFixture f;
  Sketch3dInput wheel = over({100, 100});
  wheel.wheel = 1e6f;
  f.step(wheel);
  EXPECT_EQ(f.s.camera.distance, 0.05f);
  wheel.wheel = -1e9f;
  for (int i = 0; i < 3; ++i) f.step(wheel);
  EXPECT_EQ(f.s.camera.distance, 1e6f);

  ViewFixture g;
  Sketch3dInput tiny = clicked({2, 2});
  tiny.rect = {0, 0, 7, 600};
  g.step(tiny);
  EXPECT_TRUE(g.s.sketch.points.empty());
  EXPECT_FALSE(g.s.view_rect);
}

Sketch3dInput drag_frame(ScreenPoint press, ScreenPoint now, bool started, bool going) {
  Sketch3dInput in = over(now);
  if (started) in.press = press, in.primary_drag_started = true;
  in.primary_dragging = going;
  in.primary_drag_stopped = !going;
  return in;
}

TEST(Sketch3dViewStep, RubberBandCrossingLeftwards) {
  // A band over the middle of the first line only: drawn rightwards it holds no whole curve, drawn
  // leftwards it takes the line it crosses.
  for (const bool leftwards : {false, true}) {
    ViewFixture f;
    f.s = corner(Tool3::Select);
    const ScreenPoint a = moved(f.at({6, 0, 0}), 0, -10), b = moved(f.at({14, 0, 0}), 0, 10);
    const ScreenPoint from = leftwards ? ScreenPoint{b[0], a[1]} : a, to = leftwards ? ScreenPoint{a[0], b[1]} : b;
    f.step(drag_frame(from, to, true, true));
    ASSERT_TRUE(f.s.box_select_start);
    f.step(drag_frame(from, to, false, false));
    EXPECT_FALSE(f.s.box_select_start);
    const std::vector<SketchSel> expected =
        leftwards ? std::vector<SketchSel>{{SketchSelKind::Curve, 0}} : std::vector<SketchSel>{};
    EXPECT_EQ(f.s.selection, expected) << leftwards;
  }
  // A band around a whole line takes it and its points, once each even when added again.
  ViewFixture f;
  f.s = corner(Tool3::Select);
  const ScreenPoint from = moved(f.at({-2, 0, 0}), 0, -10), to = moved(f.at({22, 0, 0}), 0, 10);
  for (int pass = 0; pass < 2; ++pass) {
    Sketch3dInput start = drag_frame(from, to, true, true), stop = drag_frame(from, to, false, false);
    start.additive = stop.additive = pass == 1;
    f.step(start);
    f.step(stop);
  }
  EXPECT_EQ(f.s.selection, (std::vector<SketchSel>{{SketchSelKind::Point, 0}, {SketchSelKind::Point, 1}, {SketchSelKind::Curve, 0}}));
}

// A dimension's label follows the pointer on the plane facing the camera, over 30 frames, as one undo
// step; the camera stays; a press that moves nothing leaves no step.
TEST(Sketch3dViewStep, ALabelDragIsOneUndoStep) {
  ViewFixture f;
  f.s = corner(Tool3::Select);
  f.s.sketch.relations.push_back({doc::constraint3d::Length{0, 20.0}});
  const auto label = [&] { return f.at(relation_glyph(f.s, 0)->label); };
  const ScreenPoint start = label();
  const ScreenPoint grab = moved(start, 0, -10);  // the label is drawn 10 above its anchor
  const render::OrbitCamera camera = f.s.camera;

  f.step(drag_frame(grab, grab, true, true));
  ASSERT_TRUE(f.s.label_drag);
  for (int frame = 1; frame <= 30; ++frame) f.step(drag_frame(grab, moved(grab, float(frame), 0), false, true));
  f.step(drag_frame(grab, moved(grab, 30, 0), false, false));
  EXPECT_FALSE(f.s.label_drag);
  EXPECT_EQ(f.s.camera, camera);
  EXPECT_NEAR(label()[0], start[0] + 30.0f, 0.05f);
  EXPECT_NEAR(label()[1], start[1], 0.05f);
  EXPECT_EQ(f.s.undo.size(), 1u);
  ASSERT_TRUE(sketch3d_undo(f.s));
  EXPECT_EQ(f.s.sketch.relations[0].shift, (Vec3{0, 0, 0}));

  f.step(drag_frame(grab, grab, true, true));
  f.step(drag_frame(grab, grab, false, false));
  EXPECT_TRUE(f.s.undo.empty());
}

// A point anchored on a model edge slides along that edge, its ratio following the arc length; a free
// point moves on the plane of the press, whatever happens to the work plane meanwhile.
TEST(Sketch3dViewStep, AnEdgePointSlidesOnItsEdgeAndAFreePointKeepsItsDragPlane) {
  ViewFixture f;
  f.s.tool = Tool3::Select;
  const doc::EdgeRef edge{{"F1", "F2"}, {20, 0, 0}};
  CurveElement element;
  element.polyline = {{0, 0, 0}, {10, 0, 0}, {40, 0, 0}};  // segments 10 and 30 long
  element.edge = edge;
  element.name = "On edge";
  CurveElement other;
  other.polyline = {{0, 30, 0}, {40, 30, 0}};
  other.name = "Other";
  other.edge = doc::EdgeRef{{"F3", "F4"}, {}};
  f.s.curve_elements = {other, element};
  doc::add_point3d(f.s.sketch, {10, 0, 0}, doc::PointRef{doc::point_ref::OnEdge{edge, 0.25}});
  const ScreenPoint from = f.at({10, 0, 0}), to = f.at({25, 12, 0});
  f.step(drag_frame(from, from, true, true));
  ASSERT_TRUE(f.s.point_drag);
  f.step(drag_frame(from, to, false, true));
  const Vec3 slid = f.s.sketch.points[0].position;
  EXPECT_NEAR(slid[1], 0.0, 1e-9) << "on the edge, not under the pointer";
  EXPECT_NEAR(slid[2], 0.0, 1e-9);
  EXPECT_NEAR(slid[0], 25.0, 3.0) << "along it, near the pointer";
  const auto* anchor = std::get_if<doc::point_ref::OnEdge>(&*f.s.sketch.points[0].anchor);
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->edge, edge);
  EXPECT_NEAR(anchor->ratio, slid[0] / 40.0, 1e-9) << "the arc length along both segments";
  f.step(drag_frame(from, to, false, false));
  EXPECT_FALSE(f.s.point_drag);
  ASSERT_EQ(f.s.undo.size(), 1u);
  // Its edge gone from the model, the point does not move.
  f.s.curve_elements.pop_back();
  const ScreenPoint on = f.at(slid);
  f.step(drag_frame(on, on, true, true));
  ASSERT_TRUE(f.s.point_drag);
  f.step(drag_frame(on, from, false, true));
  EXPECT_LT(gap(f.s.sketch.points[0].position, slid), 1e-9);
  f.step(drag_frame(on, from, false, false));

  // A free point: the work plane changes during the drag, the point stays on the press's plane.
  ViewFixture g;
  g.s = corner(Tool3::Select);
  const ScreenPoint start = g.at({20, 20, 0}), end = g.at({35, 35, 0});
  g.step(drag_frame(start, start, true, true));
  ASSERT_TRUE(g.s.point_drag);
  WorkPlane3d xz;
  xz.base = doc::BasePlane::XZ;
  g.s.work_plane = xz;
  g.step(drag_frame(start, end, false, true));
  EXPECT_LT(gap(g.s.sketch.points[2].position, {35, 35, 0}), 0.02);
}

TEST(Sketch3dViewStep, DraggedPointDropsOntoAnotherOnce) {
  ViewFixture f;
  f.s = corner(Tool3::Select);
  doc::add_point3d(f.s.sketch, {0, 30, 0});  // a free point, 3
  const ScreenPoint from = f.at(f.s.sketch.points[3].position), to = f.at({20, 20, 0});
  f.step(drag_frame(from, from, true, true));
  ASSERT_EQ(f.s.point_drag, 3u);
  EXPECT_EQ(f.s.selection, (std::vector<SketchSel>{{SketchSelKind::Point, 3}})) << "the Select tool picks what it drags";
  f.step(drag_frame(from, to, false, true));
  f.step(drag_frame(from, to, false, false));
  EXPECT_FALSE(f.s.point_drag);
  // Dropped there again: no second relation.
  f.s.point_drag = 3;
  f.step(drag_frame(from, to, false, false));
  std::size_t coincident = 0;
  for (const doc::Relation3d& r : f.s.sketch.relations)
    if (const auto* c = std::get_if<c3::Coincident>(&r.constraint)) coincident += c->a == 3 && c->b == 2;
  EXPECT_EQ(coincident, 1u);
  EXPECT_EQ(f.s.sketch.relations.size(), 1u);
  EXPECT_LT(gap(f.s.sketch.points[3].position, {20, 20, 0}), 0.02);
  // The whole drag is one undo step.
  ASSERT_EQ(f.s.undo.size(), 1u);
  EXPECT_EQ(f.s.undo.back().points[3].position, (Vec3{0, 30, 0}));

  // A point attached to the model does not move: it says how to free it, and leaves no undo step.
  {
    ViewFixture h;
    h.s = corner(Tool3::Select);
    doc::add_point3d(h.s.sketch, {0, 30, 0}, doc::PointRef{doc::point_ref::Origin{}});
    const ScreenPoint at = h.at(h.s.sketch.points[3].position);
    h.step(drag_frame(at, at, true, true));
    EXPECT_FALSE(h.s.point_drag);
    EXPECT_TRUE(h.s.undo.empty());
    EXPECT_EQ(h.s.status_kind, StatusKind::Warn);
    EXPECT_EQ(h.s.status, std::string(i18n::ui("Point accroche au modele : Detacher pour le deplacer",
                                                "Point attached to the model: Detach to move it")));
  }

  // Onto empty space it just stays where it was moved.
  ViewFixture g;
  g.s = corner(Tool3::Select);
  const ScreenPoint start = g.at({20, 20, 0}), end = g.at({35, 35, 0});
  g.step(drag_frame(start, start, true, true));
  g.step(drag_frame(start, end, false, true));
  g.step(drag_frame(start, end, false, false));
  EXPECT_LT(gap(g.s.sketch.points[2].position, {35, 35, 0}), 0.02);
  EXPECT_TRUE(g.s.sketch.relations.empty());
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;

// The 40 × 30 × 10 plate, a plane, the 3D sketch, and a plane after it.
AppState plate_with_sketch() {
  doc::Part part = features::testing::plate();
  const auto plane = [](std::uint32_t id, const char* name, double at) {
    return doc::Feature{doc::FeatureId{id}, name, false,
                        fk::Construction{doc::construction::OffsetPlane{doc::plane_ref::Base{}, at}}, std::nullopt};
  };
  part.features.push_back(plane(3, "Plane1", 5.0));
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Sketch3D1", false, fk::Sketch3d{}, std::nullopt});
  part.features.push_back(plane(5, "Plane2", 8.0));
  part.next_id = 6;
  return test::state_of(std::move(part));
}

TEST(Sketch3dReferences, WhatTheModelBeforeTheSketchOffers) {
  i18n::LanguageScope english(true);
  AppState app = plate_with_sketch();
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  const Sketch3dEditState* s = open_sketch3d_state(app);
  ASSERT_NE(s, nullptr);
  // The base planes with their fixed axes, then the construction plane before the sketch.
  ASSERT_EQ(s->planes.size(), 4u) << "the plane after the sketch is not offered";
  const std::pair<doc::BasePlane, std::array<Vec3, 2>> bases[] = {{doc::BasePlane::XY, {Vec3{1, 0, 0}, Vec3{0, 1, 0}}},
                                                                  {doc::BasePlane::XZ, {Vec3{1, 0, 0}, Vec3{0, 0, 1}}},
                                                                  {doc::BasePlane::YZ, {Vec3{0, 1, 0}, Vec3{0, 0, 1}}}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s->planes[i].base, bases[i].first) << i;
    EXPECT_EQ(s->planes[i].origin, (Vec3{0, 0, 0})) << i;
    EXPECT_EQ(s->planes[i].x_axis, bases[i].second[0]) << i;
    EXPECT_EQ(s->planes[i].y_axis, bases[i].second[1]) << i;
  }
  EXPECT_EQ(work_plane_name(work_plane_of(s->planes[1])), "XZ plane");
  EXPECT_FALSE(s->planes[3].base);
  EXPECT_EQ(s->planes[3].name, "Plane1");
  EXPECT_EQ(s->planes[3].feature, doc::FeatureId{3});
  EXPECT_EQ(s->planes[3].origin, (Vec3{0, 0, 5}));
  EXPECT_DOUBLE_EQ(s->model_size, 40.0);
  // The model offers its construction plane alone; the edit puts the base planes before it.
  const ModelReferences3d gathered = gather_model_references(app, doc::FeatureId{4});
  ASSERT_EQ(gathered.planes.size(), 1u);
  EXPECT_EQ(gathered.planes[0].feature, doc::FeatureId{3});
  ASSERT_FALSE(s->point_targets.empty());
  EXPECT_EQ(s->point_targets[0].label, "Origin");
  // The plate's sketch first: its rectangle chained with the axes it touches, and its points but the
  // axes' unit ends; then twelve straight edges, each a reference curve with its two vertices and its
  // midpoint. Every target keeps its own anchor where others stand at the same place: a corner of the
  // sketch on a vertex of the plate is offered as that sketch point and as the ends of the plate's edges
  // there.
  ASSERT_EQ(s->curve_elements.size(), 1u + 12u);
  const CurveElement& chain = s->curve_elements[0];
  EXPECT_EQ(chain.feature, doc::FeatureId{1});
  EXPECT_EQ(chain.name, "Sketch1");
  EXPECT_TRUE(chain.sketch_curve && !chain.edge && !chain.curve_key.empty());
  for (const Vec3& p : chain.polyline) EXPECT_EQ(p[2], 0.0);
  EXPECT_EQ(s->point_targets.size(), 1u + 5u + 12u * 3u);
  std::size_t midpoints = 0, corners = 0, sketched = 0;
  for (const PointTarget3d& t : s->point_targets) {
    midpoints += std::holds_alternative<doc::point_ref::OnEdge>(t.anchor);
    corners += t.label == "Vertex";
    if (const auto* on = std::get_if<doc::point_ref::OnEdge>(&t.anchor)) {
      EXPECT_EQ(on->ratio, 0.5);
    }
    if (const auto* p = std::get_if<doc::point_ref::SketchPoint>(&t.anchor)) {
      ++sketched;
      EXPECT_EQ(t.label, "Sketch1");
      EXPECT_NE(t.position, (Vec3{1, 0, 0}));
      EXPECT_NE(t.position, (Vec3{0, 1, 0}));
      EXPECT_EQ(p->sketch, doc::FeatureId{1});
    }
  }
  EXPECT_EQ(sketched, 5u);
  EXPECT_EQ(midpoints, 12u);
  EXPECT_EQ(corners, 24u);
  for (const PointTarget3d& t : s->point_targets) {
    const auto* p = std::get_if<doc::point_ref::SketchPoint>(&t.anchor);
    if (!p || t.position == Vec3{0, 0, 0}) continue;
    // Each of the three edges meeting at the corner offers its end there too.
    EXPECT_EQ(std::ranges::count_if(s->point_targets,
                                    [&](const PointTarget3d& o) {
                                      return gap(o.position, t.position) < 1e-6 &&
                                             (std::holds_alternative<doc::point_ref::Start>(o.anchor) ||
                                              std::holds_alternative<doc::point_ref::End>(o.anchor));
                                    }),
              3)
        << t.position[0] << ", " << t.position[1];
  }
  for (std::size_t i = 1; i < s->curve_elements.size(); ++i) {
    EXPECT_TRUE(s->curve_elements[i].edge);
    EXPECT_EQ(s->curve_elements[i].name, "On edge");
  }
}

// With no body there is no bounding box: a construction axis offers a reference 2 × 120 long through
// its origin. A cylinder's closed circular edges each offer their start and their end at one place,
// their centre, and no midpoint.
TEST(Sketch3dReferences, AnAxisWithoutABodyAndTheCirclesOfACylinder) {
  i18n::LanguageScope english(true);
  namespace ck = doc::construction;
  const auto feature = [](std::uint32_t id, doc::FeatureKind kind) {
    return doc::Feature{doc::FeatureId{id}, "F" + std::to_string(id), false, std::move(kind), std::nullopt};
  };
  {
    doc::Part part;
    part.features.push_back(feature(1, fk::Construction{ck::CoordinatesPoint{5, 5, 0}}));
    part.features.push_back(feature(2, fk::Construction{ck::CoordinatesPoint{5, 5, 10}}));
    part.features.push_back(feature(3, fk::Construction{ck::TwoPointsAxis{doc::point_ref::Datum{doc::FeatureId{1}},
                                                                           doc::point_ref::Datum{doc::FeatureId{2}}}}));
    part.features.push_back(feature(4, fk::Sketch3d{}));
    part.next_id = 5;
    const AppState app = test::state_of(std::move(part));
    ASSERT_FALSE(app.model_bounds);
    const ModelReferences3d refs = gather_model_references(app, doc::FeatureId{4});
    EXPECT_TRUE(refs.planes.empty()) << "no construction plane";
    ASSERT_EQ(refs.curve_elements.size(), 1u);
    const CurveElement& axis = refs.curve_elements[0];
    EXPECT_TRUE(axis.construction_axis);
    ASSERT_EQ(axis.polyline.size(), 2u);
    EXPECT_NEAR(gap(axis.polyline[0], axis.polyline[1]), 240.0, 1e-9);
    EXPECT_NEAR(0.5 * (axis.polyline[0][0] + axis.polyline[1][0]), 5.0, 1e-9);
    EXPECT_NEAR(0.5 * (axis.polyline[0][2] + axis.polyline[1][2]), 0.0, 1e-9);
  }
  doc::PrimitiveFeature cylinder;
  cylinder.shape = doc::primitive::Cylinder{10, 20};
  doc::Part part;
  part.features.push_back(feature(1, fk::Primitive{cylinder}));
  part.features.push_back(feature(2, fk::Sketch3d{}));
  part.next_id = 3;
  const AppState app = test::state_of(std::move(part));
  const ModelReferences3d refs = gather_model_references(app, doc::FeatureId{2});
  std::size_t circles = 0;
  for (const CurveElement& e : refs.curve_elements) {
    if (!e.circular) continue;
    ++circles;
    ASSERT_TRUE(e.edge);
    std::optional<Vec3> start, end, centre;
    bool midpoint = false;
    for (const PointTarget3d& t : refs.point_targets) {
      if (const auto* p = std::get_if<doc::point_ref::Start>(&t.anchor); p && p->value == *e.edge) start = t.position;
      if (const auto* p = std::get_if<doc::point_ref::End>(&t.anchor); p && p->value == *e.edge) end = t.position;
      if (const auto* p = std::get_if<doc::point_ref::Center>(&t.anchor); p && p->value == *e.edge) centre = t.position;
      if (const auto* p = std::get_if<doc::point_ref::OnEdge>(&t.anchor); p && p->edge == *e.edge) midpoint = true;
    }
    // The start and the end are one place, each offered with its own anchor.
    ASSERT_TRUE(start && end && centre);
    EXPECT_LT(gap(*start, *end), 1e-6);
    EXPECT_NEAR(gap(*start, *centre), 10.0, 1e-6);
    EXPECT_FALSE(midpoint);
  }
  EXPECT_EQ(circles, 2u);
}

TEST(Sketch3dReferences, APlanarFaceBecomesTheWorkPlane) {
  i18n::LanguageScope english(true);
  AppState app = plate_with_sketch();
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  Sketch3dEditState& s = *open_sketch3d_state(app);
  ASSERT_EQ(s.face_planes.size(), 6u);
  EXPECT_TRUE(std::all_of(s.face_planes.begin(), s.face_planes.end(), [](const auto& p) { return p.has_value(); }));
  render::Viewport& view = app.viewport;
  s.camera = top_camera();
  // The plate's top (z = 10) lies above Plane1's square (z = 5): the face is nearer and wins.
  s.picking_plane = true;
  const ScreenPoint top = sketch3d_screen_point(s.camera, kRect, {8, 8, 10});
  (void)sketch3d_view_step(s, view, over(top));
  (void)sketch3d_view_step(s, view, clicked(top));
  EXPECT_FALSE(s.picking_plane);
  ASSERT_EQ(s.work_plane.kind, WorkPlane3d::Kind::Face);
  EXPECT_NEAR(s.work_plane.origin[2], 10.0, 1e-9);
  EXPECT_NEAR(std::abs(work_plane_frame(s.work_plane, 0.0).normal[2]), 1.0, 1e-9);
  EXPECT_EQ(s.status, "Work plane : Face " + s.work_plane.name);
  close_sketch3d_edit(app, false);
}

// The base planes' squares are picked like the construction planes', the current work plane's never.
TEST(Sketch3dReferences, ABasePlaneSquareBecomesTheWorkPlane) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* what;
    render::OrbitCamera camera;
    std::size_t from;  // the work plane before, by its index in the planes
    Vec3 at;
    WorkPlane3d::Kind kind;
    doc::BasePlane base;
    const char* status;
  };
  const Case cases[] = {
      {"XY from above, beside the plate", top_camera(), 3, {-8, -8, 0}, WorkPlane3d::Kind::Base, doc::BasePlane::XY,
       "Work plane : XY plane"},
      {"XZ facing the eye", level_camera(), 0, {-8, 0, 8}, WorkPlane3d::Kind::Base, doc::BasePlane::XZ,
       "Work plane : XZ plane"},
      {"the work plane's own square is not taken", level_camera(), 1, {-8, 0, 8}, WorkPlane3d::Kind::Base,
       doc::BasePlane::XZ, ""},
  };
  for (const Case& c : cases) {
    AppState app = plate_with_sketch();
    ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
    Sketch3dEditState& s = *open_sketch3d_state(app);
    ASSERT_EQ(s.planes.size(), 4u);
    s.work_plane = work_plane_of(s.planes[c.from]);
    s.status.clear();
    render::Viewport& view = app.viewport;
    s.camera = c.camera;
    s.picking_plane = true;
    const ScreenPoint at = sketch3d_screen_point(s.camera, kRect, c.at);
    (void)sketch3d_view_step(s, view, over(at));
    const Sketch3dStepAnswer answer = sketch3d_view_step(s, view, clicked(at));
    EXPECT_FALSE(s.picking_plane) << c.what;
    EXPECT_EQ(s.work_plane.kind, c.kind) << c.what;
    EXPECT_EQ(s.work_plane.base, c.base) << c.what;
    if (*c.status) {
      EXPECT_EQ(s.status, c.status) << c.what;
    }
    else EXPECT_TRUE(answer.show_tool_hint) << c.what;
    close_sketch3d_edit(app, false);
  }
}

TEST(Sketch3dReferences, ClicksSnapToTheModel) {
  AppState app = plate_with_sketch();
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  Sketch3dEditState& s = *open_sketch3d_state(app);
  s.tool = Tool3::Point;
  render::Viewport view = render::new_viewport();
  s.camera = top_camera();
  // A quarter along the plate's front top edge: a point held on the edge; on a corner: the vertex.
  std::size_t front = s.curve_elements.size();
  for (std::size_t e = 0; e < s.curve_elements.size(); ++e) {
    const auto& line = s.curve_elements[e].polyline;
    if (line.front()[1] == 0 && line.back()[1] == 0 && line.front()[2] == 10 && line.back()[2] == 10) front = e;
  }
  ASSERT_LT(front, s.curve_elements.size());
  const ScreenPoint quarter = sketch3d_screen_point(s.camera, kRect, {10, 0, 10});
  (void)sketch3d_view_step(s, view, clicked({quarter[0], quarter[1] + 2}));
  ASSERT_EQ(s.sketch.points.size(), 1u);
  const auto* on = s.sketch.points[0].anchor ? std::get_if<doc::point_ref::OnEdge>(&*s.sketch.points[0].anchor) : nullptr;
  ASSERT_TRUE(on) << "held on the edge";
  EXPECT_EQ(on->edge, *s.curve_elements[front].edge);
  const double along = s.sketch.points[0].position[0];
  EXPECT_NEAR(on->ratio, s.curve_elements[front].polyline.front()[0] == 0 ? along / 40.0 : 1.0 - along / 40.0, 1e-6);
  EXPECT_NEAR(s.sketch.points[0].position[2], 10.0, 1e-6);

  const ScreenPoint corner = sketch3d_screen_point(s.camera, kRect, {40, 30, 10});
  (void)sketch3d_view_step(s, view, clicked({corner[0] + 2, corner[1]}));
  ASSERT_EQ(s.sketch.points.size(), 2u);
  EXPECT_EQ(s.sketch.points[1].position, (Vec3{40, 30, 10}));
  ASSERT_TRUE(s.sketch.points[1].anchor);
  EXPECT_TRUE((std::holds_alternative<doc::point_ref::Start>(*s.sketch.points[1].anchor) ||
               std::holds_alternative<doc::point_ref::End>(*s.sketch.points[1].anchor)));
  close_sketch3d_edit(app, false);
}

// A point anchored to the model opens where the evaluation solved it, not at its stale stored place.
TEST(Sketch3dReferences, AnAnchoredPointOpensAtItsSolvedPlace) {
  doc::Part part = plate_with_sketch().document->parts[0];
  auto& sketch = std::get<fk::Sketch3d>(part.features[3].kind).value;
  doc::add_point3d(sketch, {5, 5, 5}, doc::PointRef{doc::point_ref::Origin{}});
  doc::add_point3d(sketch, {7, 8, 9});
  AppState app = test::state_of(std::move(part));
  const auto solved = app.evaluation->sketches3d.find(doc::FeatureId{4});
  ASSERT_NE(solved, app.evaluation->sketches3d.end());
  ASSERT_EQ(solved->second->points.size(), 2u);
  ASSERT_LT(std::abs(solved->second->points[0].x) + std::abs(solved->second->points[0].z), 1e-9);
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  Sketch3dEditState& s = *open_sketch3d_state(app);
  ASSERT_EQ(s.sketch.points.size(), 2u);
  EXPECT_LT(gap(s.sketch.points[0].position, {0, 0, 0}), 1e-9);
  EXPECT_LT(gap(s.sketch.points[1].position, {7, 8, 9}), 1e-9);
  close_sketch3d_edit(app, true);
  const auto& kept = std::get<fk::Sketch3d>(app.document->parts[0].features[3].kind).value;
  EXPECT_LT(gap(kept.points[0].position, {0, 0, 0}), 1e-9) << "written back at its solved place";
}

// A hidden model gives no face hit and no snap; a two-finger gesture pans and zooms, and the primary
// drag that comes with it does not orbit.
TEST(Sketch3dViewStep, AHiddenModelIsNotPickedAndAGesturePansAndZooms) {
  AppState app = plate_with_sketch();
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  Sketch3dEditState& s = *open_sketch3d_state(app);
  s.tool = Tool3::Point;
  render::Viewport view = app.viewport;
  ASSERT_TRUE(view.mesh);
  s.camera = top_camera();
  const ScreenPoint top = sketch3d_screen_point(s.camera, kRect, {22, 13, 10});
  (void)sketch3d_view_step(s, view, over(top));
  ASSERT_TRUE(s.model_hit) << "the plate's top face";
  view.show_model = false;
  (void)sketch3d_view_step(s, view, over({top[0] + 1, top[1]}));
  EXPECT_FALSE(s.model_hit);
  EXPECT_TRUE(!s.hover || s.hover->kind != SketchHitKind::ModelFace);
  close_sketch3d_edit(app, false);

  ViewFixture f;
  const render::OrbitCamera before = f.s.camera;
  Sketch3dInput in = drag_frame({300, 300}, {340, 300}, true, true);
  in.motion = {40, 0};
  in.gesture = Sketch3dInput::TouchGesture{{20, 0}, 2.0f};
  f.step(in);
  EXPECT_FLOAT_EQ(f.s.camera.distance, before.distance / 2.0f);
  EXPECT_EQ(f.s.camera.yaw, before.yaw) << "no orbit during the gesture";
  EXPECT_NE(f.s.camera.target, before.target) << "panned";
  in.primary_drag_started = false;
  in.gesture = Sketch3dInput::TouchGesture{{0, 0}, 1e-9f};
  f.step(in);
  EXPECT_EQ(f.s.camera.distance, 1e6f);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(Sketch3dGlyphs, LabelTextsAndAnchors) {
  Sketch3dEditState s = corner(Tool3::Select);  // lines (0,0,0)-(20,0,0) and (20,0,0)-(20,20,0)
  doc::add_point3d(s.sketch, {0, 0, 0});
  doc::add_point3d(s.sketch, {3, 0, 0});
  doc::add_point3d(s.sketch, {0, 3, 0});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Circle, {3, 4, 5});  // curve 2: centre (1.5, 1.5), r √4.5
  struct Case {
    doc::Constraint3d constraint;
    bool driven;
    const char* english;
    const char* french;
  };
  const Case cases[] = {
      {c3::Length{0, 12.5}, false, "12.50", "12,50"},
      {c3::Length{0, 12.5}, true, "(20.00)", "(20,00)"},
      {c3::Angle{0, 1, 45.0}, false, "45.0°", "45,0°"},
      {c3::Angle{0, 1, 90.0}, false, "90.0°", "90,0°"},
      {c3::Angle{0, 1, 30.0}, true, "(90.0°)", "(90,0°)"},  // a reference reads the lines' right angle
      {c3::Radius{2, 3.0}, false, "R 3.00", "R 3,00"},
      {c3::Diameter{2, 6.0}, false, "Ø 6.00", "Ø 6,00"},
      {c3::Perpendicular{0, 1}, false, "⊥", "⊥"},
      {c3::Parallel{0, 1}, false, "∥", "∥"},
      {c3::AlongAxis{1, 1}, false, "Y", "Y"},
      {c3::Coincident{0, 3}, false, "", ""},
      {c3::Length{9, 1.0}, true, "(?)", "(?)"},
  };
  for (const Case& c : cases) {
    s.sketch.relations = {doc::Relation3d{c.constraint, c.driven, {}}};
    {
      i18n::LanguageScope english(true);
      EXPECT_EQ(relation_label_text(s, 0), c.english);
    }
    i18n::LanguageScope french(false);
    EXPECT_EQ(relation_label_text(s, 0), c.french);
  }
  // A length: its line as the dimension line, the label at its middle moved by the shift.
  s.sketch.relations = {doc::Relation3d{c3::Length{0, 20.0}, false, {0, 0, 4}}};
  auto glyph = relation_glyph(s, 0);
  ASSERT_TRUE(glyph);
  EXPECT_TRUE(glyph->dimension_line);
  EXPECT_EQ(glyph->label, (Vec3{10, 0, 4}));
  // Two lines meeting at (20,0,0): a quarter of the shorter length along the bisector, away from the corner.
  s.sketch.relations = {doc::Relation3d{c3::Perpendicular{0, 1}, false, {}}};
  glyph = relation_glyph(s, 0);
  ASSERT_TRUE(glyph);
  EXPECT_FALSE(glyph->dimension_line);
  EXPECT_NEAR(glyph->label[0], 20.0 - 5.0 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(glyph->label[1], 5.0 / std::sqrt(2.0), 1e-9);
  // Radius and diameter lines turn about the centre (1.5, 1.5, 0) towards the label, in the circle's
  // plane; a diameter crosses the circle. A label on the circle's axis keeps the line to the first point.
  const double r = std::sqrt(4.5);
  struct Round {
    doc::Constraint3d constraint;
    Vec3 shift, start, end, label;
  };
  const Round rounds[] = {
      {c3::Diameter{2, 6.0}, {0, 0, 0}, {3, 3, 0}, {0, 0, 0}, {0.75, 0.75, 0}},
      {c3::Radius{2, 3.0}, {0, 0, 0}, {1.5, 1.5, 0}, {0, 0, 0}, {0.75, 0.75, 0}},
      {c3::Radius{2, 3.0}, {2.75, 0.75, 7}, {1.5, 1.5, 0}, {1.5 + r, 1.5, 0}, {3.5, 1.5, 7}},
      {c3::Diameter{2, 6.0}, {0.75, 2.75, 0}, {1.5, 1.5 - r, 0}, {1.5, 1.5 + r, 0}, {1.5, 3.5, 0}},
      {c3::Diameter{2, 6.0}, {0.75, 0.75, 5}, {1.5, 1.5, 0}, {0, 0, 0}, {1.5, 1.5, 5}},
  };
  for (const Round& c : rounds) {
    s.sketch.relations = {doc::Relation3d{c.constraint, false, c.shift}};
    glyph = relation_glyph(s, 0);
    ASSERT_TRUE(glyph);
    EXPECT_TRUE(glyph->dimension_line);
    EXPECT_LT(gap(glyph->start, c.start), 1e-9) << c.shift[0] << " " << c.shift[1] << " " << c.shift[2];
    EXPECT_LT(gap(glyph->end, c.end), 1e-9) << c.shift[0] << " " << c.shift[1] << " " << c.shift[2];
    EXPECT_LT(gap(glyph->label, c.label), 1e-9);
  }
  // A relation naming a curve that is not a line, or nothing at all: no glyph.
  s.sketch.relations = {doc::Relation3d{c3::Length{2, 1.0}, false, {}}, doc::Relation3d{c3::Distance{0, 99, 1.0}, false, {}}};
  EXPECT_FALSE(relation_glyph(s, 0));
  EXPECT_FALSE(relation_glyph(s, 1));

  // With a selection tool the label is picked 10 above its anchor, before the line under it.
  s.sketch.relations = {doc::Relation3d{c3::Length{0, 20.0}, false, {}}};
  const render::OrbitCamera cam = top_camera();
  const ScreenPoint label = sketch3d_screen_point(cam, kRect, {10, 0, 0});
  const auto hit = pick_sketch3d(s, cam, kRect, {label[0], label[1] - 8});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SketchHitKind::RelationLabel);
  s.tool = Tool3::Line;
  const auto drawing = pick_sketch3d(s, cam, kRect, {label[0], label[1] - 8});
  EXPECT_TRUE(!drawing || drawing->kind != SketchHitKind::RelationLabel) << "not while drawing";
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(Sketch3dReferences, IncludeAModelEdgeByAClick) {
  i18n::LanguageScope english(true);
  AppState app = plate_with_sketch();
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  Sketch3dEditState& s = *open_sketch3d_state(app);
  s.tool = Tool3::Include;
  render::Viewport view = render::new_viewport();
  s.camera = top_camera();
  // Nothing near: the tool's hint as a warning, nothing added.
  (void)sketch3d_view_step(s, view, clicked({5, 5}));
  EXPECT_EQ(s.status_kind, StatusKind::Warn);
  EXPECT_TRUE(s.sketch.curves.empty());
  const ScreenPoint quarter = sketch3d_screen_point(s.camera, kRect, {10, 0, 10});
  (void)sketch3d_view_step(s, view, clicked({quarter[0], quarter[1] + 2}));
  ASSERT_EQ(s.sketch.curves.size(), 1u);
  EXPECT_EQ(s.sketch.curves[0].kind, doc::Curve3dKind::Line);
  EXPECT_EQ(s.status, "Curve included : On edge");
  EXPECT_EQ(s.selection, (std::vector<SketchSel>{{SketchSelKind::Curve, 0}}));
  ASSERT_EQ(s.undo.size(), 1u);
  for (const doc::Point3d& p : s.sketch.points) {
    EXPECT_TRUE(p.anchor);
    EXPECT_NEAR(p.position[2], 10.0, 1e-9);
  }
  close_sketch3d_edit(app, false);
}

// The edit opens at the part view's camera and turns its own: an orbit and a zoom in the sketch leave the
// part view as it was, during the edit and after it.
TEST(Sketch3dViewStep, TheSketchTurnsItsOwnCamera) {
  AppState app = plate_with_sketch();
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{4}, true));
  Sketch3dEditState& s = *open_sketch3d_state(app);
  const render::OrbitCamera part = app.viewport.camera;
  EXPECT_EQ(s.camera, part) << "opened where the part view stood";
  Sketch3dInput in = drag_frame({300, 300}, {340, 320}, true, true);
  in.motion = {40, 20};
  (void)sketch3d_view_step(s, app.viewport, in);
  in = over({340, 320});
  in.wheel = 100.0f;
  (void)sketch3d_view_step(s, app.viewport, in);
  EXPECT_NE(s.camera.yaw, part.yaw);
  EXPECT_NE(s.camera.pitch, part.pitch);
  EXPECT_LT(s.camera.distance, part.distance);
  EXPECT_EQ(app.viewport.camera, part);
  close_sketch3d_edit(app, true);
  EXPECT_EQ(app.viewport.camera, part);
}

}  // namespace
}  // namespace vx::app
