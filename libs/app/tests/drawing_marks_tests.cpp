// The automatic centre marks, axis lines and thread symbols of a view: the axes found on a body, the
// marks and lines one view makes of them, the threads' symbols, and the centre-line pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/sheet_shapes.hpp"
#include "app/drawing/view_marks.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/two_box_assembly.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "render/shade_image.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"

namespace vx::app {
namespace {

using features::testing::drilled_plate;

const doc::Frame kFront{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
const doc::Frame kTop{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
const doc::Frame kTilted{{0, -std::sqrt(0.5), std::sqrt(0.5)}, {1, 0, 0}, {0, std::sqrt(0.5), std::sqrt(0.5)}};

void expect_near(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got[0], want[0], 1e-6) << what;
  EXPECT_NEAR(got[1], want[1], 1e-6) << what;
}

// One cylindrical face round the z axis at (cx, cy), radius r, between z0 and z1, whose two edges
// cover `turn` radians of it.
features::BodyTopology cylinder_face(double cx, double cy, double r, double z0, double z1, double turn) {
  features::BodyTopology t;
  features::TopologyFace face;
  face.kind = 1;
  face.axis = kernel::adapter::AxisData{{cx, cy, 0}, {0, 0, 2}, r};
  face.centroid = {cx, cy, (z0 + z1) / 2};
  t.faces.push_back(face);
  t.names.push_back("F1/side");
  for (const double z : {z0, z1}) {
    features::TopologyEdge edge;
    edge.face_a = 0;
    std::vector<kernel::traits::Point3> points;
    for (int k = 0; k <= 16; ++k) {
      const double a = turn * k / 16;
      points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z});
    }
    edge.points = points;
    t.edges.push_back(edge);
  }
  return t;
}

ModelAxis axis_between(Vec3 a, Vec3 b, double radius, std::string name = "F2/bore") {
  ModelAxis axis;
  axis.start = a;
  axis.end = b;
  const double l = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
  axis.direction = {(b[0] - a[0]) / l, (b[1] - a[1]) / l, (b[2] - a[2]) / l};
  axis.points = {a, b};
  axis.radius = radius;
  axis.reference = doc::DimRef{{}, doc::dim_target::Axis{doc::FaceRef{std::move(name), {}}}};
  return axis;
}

TEST(DrawingMarks, AxesOfFullCylindersOnly) {
  // A drilled plate's bore: one axis through the plate's thickness, named after its face.
  features::EvaluationCache cache;
  const features::PartEvaluation e = features::evaluate_part(cache, drilled_plate(), {});
  ASSERT_TRUE(e.model);
  const std::vector<ModelAxis> axes = collect_model_axes(e.model->topology, std::nullopt, {});
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_NEAR(axes[0].radius, 5.0, 1e-9);
  EXPECT_NEAR(axes[0].start[0], 20.0, 1e-6);
  EXPECT_NEAR(axes[0].start[1], 15.0, 1e-6);
  EXPECT_NEAR(std::abs(axes[0].end[2] - axes[0].start[2]), 10.0, 1e-6);
  ASSERT_TRUE(axes[0].reference);
  EXPECT_TRUE(std::holds_alternative<doc::dim_target::Axis>(axes[0].reference->target));

  // A half turn is a fillet or a slot's end; a little more than half a turn is a hole.
  struct Case {
    double turn;
    std::size_t axes;
  };
  for (const Case c : {Case{std::numbers::pi, 0}, Case{std::numbers::pi + 0.05, 0}, Case{std::numbers::pi + 0.2, 1},
                       Case{2 * std::numbers::pi, 1}}) {
    EXPECT_EQ(collect_model_axes(cylinder_face(0, 0, 2, 0, 5, c.turn), std::nullopt, {}).size(), c.axes) << c.turn;
  }
  // A face without extent along its axis has none either.
  EXPECT_TRUE(collect_model_axes(cylinder_face(0, 0, 2, 3, 3, 2 * std::numbers::pi), std::nullopt, {}).empty());

  // Placed: the ends, the direction and the points moved; the component path on the reference.
  const Placement34 turned{{{0, 0, 1, 100}, {0, 1, 0, 0}, {-1, 0, 0, 0}}};  // z turned onto x, moved by 100
  const std::vector<doc::ComponentId> path{doc::ComponentId{7}};
  const auto placed = collect_model_axes(cylinder_face(1, 2, 2, 0, 5, 2 * std::numbers::pi), turned, path);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(placed[0].direction[0], 1.0, 1e-9);
  EXPECT_NEAR(placed[0].start[0], 100.0, 1e-9);
  EXPECT_NEAR(placed[0].end[0], 105.0, 1e-9);
  EXPECT_NEAR(placed[0].start[2], -1.0, 1e-9);
  EXPECT_EQ(placed[0].reference->component, path);
}

TEST(DrawingMarks, MarksEndOnLinesSideOnMergedAndKeyed) {
  // Two coaxial bores of radius 3 and 5 and a third beside them.
  const std::vector<ModelAxis> axes{axis_between({10, 0, 0}, {10, 0, 20}, 3), axis_between({10, 0, 20}, {10, 0, 30}, 5),
                                    axis_between({40, 5, 30}, {40, 5, 0}, 2, "F3/bore")};
  const AutoCenters top = build_auto_centers(axes, kTop, std::nullopt);
  ASSERT_EQ(top.marks.size(), 2u);
  ASSERT_EQ(top.references.size(), 2u);
  const auto& first = std::get<auto_center::Mark>(top.marks[0]);
  EXPECT_EQ(first.radius, 5.0) << "the larger of the coaxial bores";
  expect_near(first.center, {10, 0}, "first mark");
  EXPECT_EQ(first.key, (std::array<std::int64_t, 2>{10'000'000, 0}));
  EXPECT_EQ(std::get<doc::dim_target::Axis>(top.references[1]->target).face.name, "F3/bore");

  // From the front the same axes are vertical lines pointing up; the coaxial two make one line.
  const AutoCenters front = build_auto_centers(axes, kFront, std::nullopt);
  ASSERT_EQ(front.marks.size(), 2u);
  const auto& joined = std::get<auto_center::Line>(front.marks[0]);
  expect_near(joined.from, {10, 0}, "joined line start");
  expect_near(joined.to, {10, 30}, "joined line end");
  const auto& reversed = std::get<auto_center::Line>(front.marks[1]);
  expect_near(reversed.from, {40, 0}, "a line drawn downwards points up");
  expect_near(reversed.to, {40, 30}, "a line drawn downwards points up");
  // The same axis either way gives the same keys.
  const auto forth = build_auto_centers({axis_between({0, 0, 5}, {30, 0, 5}, 1)}, kFront, std::nullopt);
  const auto back = build_auto_centers({axis_between({30, 0, 5}, {0, 0, 5}, 1)}, kFront, std::nullopt);
  EXPECT_EQ(std::get<auto_center::Line>(forth.marks[0]).key, std::get<auto_center::Line>(back.marks[0]).key);
  EXPECT_EQ(std::get<auto_center::Line>(forth.marks[0]).from, std::get<auto_center::Line>(back.marks[0]).from);

  // At 45 degrees to the line of sight: nothing.
  EXPECT_TRUE(build_auto_centers(axes, kTilted, std::nullopt).marks.empty());

  // A section keeping y ≥ 2: the bores at y = 0 lie behind it and go, the one at y = 5 stays.
  const AutoCenters cut = build_auto_centers(axes, kTop, CuttingPlane{{0, 2, 0}, {0, 1, 0}});
  ASSERT_EQ(cut.marks.size(), 1u);
  expect_near(std::get<auto_center::Mark>(cut.marks[0]).center, {40, 5}, "the kept bore");
}

TEST(DrawingMarks, KeysRoundSaturateAndIgnoreNan) {
  EXPECT_EQ(mark_key(1.5), 1'500'000);
  EXPECT_EQ(mark_key(-0.0000005), -1) << "halves away from zero";
  EXPECT_EQ(mark_key(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(mark_key(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(mark_key(std::nan("")), 0);
}

TEST(DrawingMarks, ThreadSymbolsEndOnSideOnAndCut) {
  ThreadRecord tapped;
  tapped.start = {10, 0, 10};
  tapped.end = {10, 0, 0};
  tapped.line_radius = 3;
  tapped.outer_radius = 3;
  tapped.end_marks = {false, true};
  tapped.hidden = true;

  // End-on: one circle at the end nearer the viewer, no end lines.
  const auto top = build_thread_marks({tapped}, kTop, std::nullopt);
  ASSERT_EQ(top.size(), 1u);
  const auto& circle = std::get<thread_mark::EndCircle>(top[0]);
  expect_near(circle.center, {10, 0}, "end circle");
  EXPECT_EQ(circle.radius, 3.0);

  // Side-on: two hidden lines 3 either side of the axis and the closed end's line across it.
  const auto front = build_thread_marks({tapped}, kFront, std::nullopt);
  ASSERT_EQ(front.size(), 2u);
  const auto& sides = std::get<thread_mark::SideLines>(front[0]);
  EXPECT_TRUE(sides.hidden);
  EXPECT_NEAR(std::abs(sides.a1[0] - sides.a2[0]), 6.0, 1e-9);
  EXPECT_NEAR(sides.a1[1], 10.0, 1e-9);
  EXPECT_NEAR(sides.b1[1], 0.0, 1e-9);
  const auto& end = std::get<thread_mark::EndLine>(front[1]);
  EXPECT_NEAR(end.a[1], 0.0, 1e-9);
  EXPECT_NEAR(std::abs(end.a[0] - end.b[0]), 6.0, 1e-9);

  // Tilted: nothing. Cut through by the plane: shown, no longer hidden. Wholly behind: gone.
  EXPECT_TRUE(build_thread_marks({tapped}, kTilted, std::nullopt).empty());
  const auto cut = build_thread_marks({tapped}, kFront, CuttingPlane{{0, -1, 0}, {0, 1, 0}});
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_FALSE(std::get<thread_mark::SideLines>(cut[0]).hidden);
  EXPECT_TRUE(build_thread_marks({tapped}, kFront, CuttingPlane{{0, 10, 0}, {0, 1, 0}}).empty());
}

TEST(DrawingMarks, CentreLinePattern) {
  // At zoom 1: a long dash of 12 centred on the middle, a gap of 2, a dot of 1, period 17.
  const auto pieces = dash_dot_pieces({0, 0}, {100, 0}, 1.0);
  ASSERT_FALSE(pieces.empty());
  bool centred = false, dot = false;
  for (const auto& p : pieces) {
    EXPECT_GE(std::min(p[0][0], p[1][0]), -1e-9);
    EXPECT_LE(std::max(p[0][0], p[1][0]), 100 + 1e-9);
    const double length = std::abs(p[1][0] - p[0][0]);
    if (std::abs(p[0][0] - 44) < 1e-9 && std::abs(p[1][0] - 56) < 1e-9) centred = true;
    if (std::abs(p[0][0] - 58) < 1e-9 && std::abs(length - 1) < 1e-9) dot = true;
  }
  EXPECT_TRUE(centred && dot);
  // At zoom 0.5 the lengths stay at their least: dash 8, gap 2, dot 1.
  const auto small = dash_dot_pieces({0, 0}, {0, 40}, 0.5);
  bool least = false;
  for (const auto& p : small) least = least || (std::abs(p[0][1] - 16) < 1e-9 && std::abs(p[1][1] - 24) < 1e-9);
  EXPECT_TRUE(least);
  // Past 1000 periods the line is drawn whole; under half a pixel not at all.
  EXPECT_EQ(dash_dot_pieces({0, 0}, {40000, 0}, 1.0).size(), 1u);
  EXPECT_TRUE(dash_dot_pieces({0, 0}, {0.4, 0}, 1.0).empty());
}

// An assembly of a red cube and a blue plate 100 apart, its front view shaded: the picture shows the cube
// red on the left and the plate blue on the right, where one grey stood for both before.
TEST(DrawingMarks, AShadedAssemblyViewShowsEachPartInItsColour) {
  AppState app = test::two_box_assembly({"P0", "P1"}, {doc::Color{0.9f, 0.1f, 0.1f}, doc::Color{0.1f, 0.2f, 0.9f}});
  new_drawing(app);
  wait_for_drawing_projections(app);
  doc::Drawing shaded = app.document->drawings[0];
  shaded.sheets[0].views[0].shaded = true;
  ASSERT_TRUE(commit_drawing_change(app, std::move(shaded), "shaded", false));
  wait_for_drawing_projections(app);
  ASSERT_FALSE(app.drawing->projection_error) << *app.drawing->projection_error;
  const doc::Sheet& sheet = app.document->drawings[0].sheets[0];
  auto setup = io::view_projection_setup(sheet, sheet.views[0].id, false);
  ASSERT_TRUE(setup);
  const auto found = app.drawing->shaded_images.find(projection_slot(io::projection_setup_key(*setup)));
  ASSERT_NE(found, app.drawing->shaded_images.end());
  const render::ShadedImage& image = *found->second;

  // Each coloured pixel's place along x in view coordinates, by its hue.
  int red_left = 0, red_right = 0, blue_left = 0, blue_right = 0;
  for (std::uint32_t row = 0; row < image.height; ++row)
    for (std::uint32_t col = 0; col < image.width; ++col) {
      const std::uint8_t* p = &image.pixels[4 * (std::size_t{row} * image.width + col)];
      if (p[3] == 0) continue;
      const double x = image.min[0] + (image.max[0] - image.min[0]) * (col + 0.5) / image.width;
      const bool red = p[0] > p[1] + 40 && p[0] > p[2] + 40, blue = p[2] > p[0] + 40 && p[2] > p[1] + 20;
      if (red) ++(x < 50 ? red_left : red_right);
      if (blue) ++(x < 50 ? blue_left : blue_right);
    }
  EXPECT_GT(red_left, 1000);
  EXPECT_GT(blue_right, 1000);
  EXPECT_EQ(red_right, 0);
  EXPECT_EQ(blue_left, 0);
  reset_drawing_state(app);
}

// A plate with an M6 tapped hole whose thread is modelled: the orthographic views are projected from the
// plate with its thread drawn, so they show the thread's symbols; the isometric view shows the plate as
// built, helix and all, and no symbols.
TEST(DrawingMarks, OrthographicViewsDrawAModelledThreadPictorialOnesShowIt) {
  using namespace features::testing;
  doc::Part part = features::testing::plate();
  sketch::Sketch point = sketch::empty_sketch();
  sketch::add_point(point, 20, 15);
  part.features.push_back(sketch_feature(3, point, doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::HoleFeature hole;
  hole.sketch = doc::FeatureId{3};
  hole.through = true;
  hole.standard = doc::HoleStandard{doc::HoleFit::Tapped, 6, 1, true};
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Hole", false, doc::feature_kind::Hole{hole}, std::nullopt});
  part.next_id = 5;
  doc::Part simplified = part;
  EXPECT_TRUE(simplify_part_threads(simplified));
  EXPECT_FALSE(simplify_part_threads(simplified)) << "nothing left to draw instead";

  doc::Document d = doc::new_document();
  d.parts[0] = part;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  new_drawing(app);
  wait_for_drawing_projections(app);
  ASSERT_FALSE(app.drawing->projection_error) << *app.drawing->projection_error;
  const doc::Sheet& sheet = app.document->drawings[0].sheets[0];
  std::size_t pictorial = 0, orthographic_with_symbols = 0;
  for (const doc::DrawingView& view : sheet.views) {
    auto setup = io::view_projection_setup(sheet, view.id, false);
    ASSERT_TRUE(setup);
    const auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*setup)));
    ASSERT_NE(found, app.drawing->projections.end());
    if (setup->pictorial) {
      ++pictorial;
      EXPECT_TRUE(found->second->thread_marks.empty()) << "the modelled thread shows itself";
    } else if (!found->second->thread_marks.empty()) {
      ++orthographic_with_symbols;
    }
  }
  EXPECT_EQ(pictorial, 1u);
  EXPECT_EQ(orthographic_with_symbols, 3u);
  reset_drawing_state(app);
}

// The projection of each view of a part drawing, by the view's direction toward the viewer.
std::vector<std::pair<doc::Vec3, SharedProjection>> drawn_views(const doc::Part& part) {
  doc::Document d = doc::new_document();
  d.parts[0] = part;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  new_drawing(app);
  wait_for_drawing_projections(app);
  std::vector<std::pair<doc::Vec3, SharedProjection>> out;
  const doc::Sheet& sheet = app.document->drawings[0].sheets[0];
  for (const doc::DrawingView& view : sheet.views) {
    auto setup = io::view_projection_setup(sheet, view.id, false);
    if (!setup) continue;
    const auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*setup)));
    if (found != app.drawing->projections.end()) out.emplace_back(setup->frame.frame.n, found->second);
  }
  reset_drawing_state(app);
  return out;
}

const ViewProjection* looking_along(const std::vector<std::pair<doc::Vec3, SharedProjection>>& views, doc::Vec3 n) {
  for (const auto& [toward, view] : views)
    if (std::abs(toward[0] - n[0]) + std::abs(toward[1] - n[1]) + std::abs(toward[2] - n[2]) < 1e-9) return view.get();
  return nullptr;
}

// Every line of a view knows the model element it comes from: seen from above, the drilled plate's bore
// edges are circles of radius 5 round (20, 15) and its outer edges straight ones; a shaft seen from the
// side has its two outline lines on either side of its cylinder, never taken for an edge.
TEST(DrawingMarks, ProjectedLinesKeepTheirModelElements) {
  const auto plate = drawn_views(drilled_plate());
  const ViewProjection* top = looking_along(plate, {0, 0, 1});
  ASSERT_TRUE(top);
  ASSERT_EQ(top->line_references.size(), top->lines.size());
  std::size_t circles = 0, straight = 0;
  for (std::size_t i = 0; i < top->lines.size(); ++i) {
    const LineReference& r = top->line_references[i];
    if (!top->lines[i].visible) continue;
    EXPECT_NE(r.shape, LineShape::Unmatched) << "visible line " << i;
    EXPECT_TRUE(std::holds_alternative<doc::dim_target::Edge>(r.reference.target));
    if (r.shape == LineShape::Circle) {
      ++circles;
      EXPECT_NEAR(r.radius, 5.0, 1e-9);
      expect_near(r.center, {20, 15}, "bore centre");
    }
    straight += r.straight ? 1 : 0;
  }
  EXPECT_GE(circles, 1u);
  EXPECT_GE(straight, 4u);

  const auto shaft = drawn_views(features::testing::shaft());
  const ViewProjection* front = looking_along(shaft, {0, -1, 0});
  ASSERT_TRUE(front);
  // One outline side lies on the cylinder's seam edge, which the kernel draws as that edge.
  std::size_t outlines = 0;
  for (std::size_t i = 0; i < front->lines.size(); ++i) {
    const LineReference& r = front->line_references[i];
    const auto* outline = std::get_if<doc::dim_target::Outline>(&r.reference.target);
    const bool matched = r.shape != LineShape::Unmatched;
    if (front->lines[i].kind == 2) {
      ASSERT_TRUE(outline && matched) << "an outline line matched to an edge";
      ++outlines;
      // The outline side the line lies on, 5 off the axis, along the shaft's length.
      EXPECT_NEAR(std::abs(front->lines[i].points.front()[0]), 5.0, 1e-6);
      EXPECT_NEAR(r.start[0], front->lines[i].points.front()[0], 1e-6);
      EXPECT_NEAR(r.end[0], front->lines[i].points.front()[0], 1e-6);
      EXPECT_NEAR(std::abs(r.end[1] - r.start[1]), 50.0, 1e-6);
      EXPECT_TRUE(r.straight);
    } else if (matched) {
      EXPECT_FALSE(outline) << "an edge line matched to an outline";
    }
  }
  EXPECT_GE(outlines, 1u);
}

TEST(DrawingMarks, LinesAreMatchedInChunksOfAtLeast2000) {
  struct Case {
    std::size_t lines;
    unsigned processors;
    std::size_t chunks;
  };
  for (const Case c : {Case{3999, 16, 1}, Case{4000, 16, 2}, Case{100000, 8, 8}, Case{6001, 3, 3}, Case{12000, 0, 4},
                       Case{0, 8, 1}})
    EXPECT_EQ(reference_chunks(c.lines, c.processors), c.chunks) << c.lines << " on " << c.processors;
  // No line, no reference; a line of one point matches nothing.
  features::BodyTopology body = cylinder_face(0, 0, 2, 0, 5, 2 * std::numbers::pi);
  const std::vector<ReferencedBody> bodies{{&body, std::nullopt, {}}};
  EXPECT_TRUE(reference_projected_lines({}, bodies, 10, kTop).empty());
  ProjectedLine dot;
  dot.points = {{2, 0}};
  ProjectedLine rim;
  for (int k = 0; k <= 16; ++k) rim.points.push_back({2 * std::cos(2 * std::numbers::pi * k / 16), 2 * std::sin(2 * std::numbers::pi * k / 16)});
  const auto refs = reference_projected_lines({dot, rim}, bodies, 10, kTop);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].shape, LineShape::Unmatched);
  EXPECT_EQ(refs[1].shape, LineShape::Polyline) << "an edge without circle data is a polyline";
}

}  // namespace
}  // namespace vx::app
