// The Project and Intersect tools over a 40 × 30 × 10 plate: a body edge comes in as a fixed line linked
// to the edge, a corner as one fixed linked point however often it is projected, a slanted plane gets the
// point where an edge crosses it, and a click on nothing says so without a step.
#include "app/sketch/projection.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/commands/run_command.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/sketch_section.hpp"
#include "app/sketch/sketch_input.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/snap_detail.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

constexpr ViewRect kRect{0, 0, 800, 600};
using sketch::DVec2;

struct PlateSketch {
  AppState app;
  SketchEditor e;
  explicit PlateSketch(SketchPlaneFrame plane = xy_plane_frame) {
    doc::Document d = doc::new_document();
    d.parts[0] = features::testing::plate();
    app = init_app_state(doc::Settings{}, std::move(d));
    load_sketch(e, sketch::empty_sketch());
    EXPECT_TRUE(prepare_sketch_view(e, plane, kRect));
    e.model = app.evaluation ? app.evaluation->model : nullptr;
  }
  ScreenPoint at(double u, double v) const { return sketch_to_screen(e, u, v, kRect); }
  bool has_point(double u, double v) const {
    for (const sketch::Point& p : e.sketch.points)
      if (std::hypot(p.pos.x - u, p.pos.y - v) < 1e-6) return true;
    return false;
  }
};

TEST(SketchProjection, AnEdgeComesInFixedAndLinkedToIt) {
  i18n::LanguageScope english(true);
  PlateSketch p;
  ASSERT_TRUE(p.e.model);
  set_sketch_tool(p.e, SketchTool::Project);
  const std::size_t lines = p.e.sketch.lines.size();
  const ScreenPoint mid = p.at(20, 0);
  project_click(p.e, kRect, mid[0], mid[1]);
  ASSERT_EQ(p.e.sketch.lines.size(), lines + 1);
  const sketch::Line& l = p.e.sketch.lines.back();
  const sketch::Point& a = p.e.sketch.points[l.a.index];
  const sketch::Point& b = p.e.sketch.points[l.b.index];
  EXPECT_NEAR(std::abs(a.pos.x - b.pos.x), 40.0, 1e-6);
  EXPECT_TRUE(a.fixed && b.fixed);
  ASSERT_EQ(p.e.links.size(), 1u);
  EXPECT_EQ(p.e.links[0].shape, doc::LinkShape::Segment);
  EXPECT_TRUE(std::holds_alternative<doc::link_source::Edge>(p.e.links[0].source));
  EXPECT_TRUE(b.link && b.link->source == 0);
  EXPECT_EQ(p.e.undo.size(), 1u);

  // A corner twice: one fixed point, one link of its own.
  const std::size_t points = p.e.sketch.points.size();
  for (int i = 0; i < 2; ++i) {
    const ScreenPoint corner = p.at(40, 30);
    project_click(p.e, kRect, corner[0], corner[1]);
  }
  EXPECT_EQ(p.e.sketch.points.size(), points + 1);
  EXPECT_TRUE(p.has_point(40, 30));
  ASSERT_EQ(p.e.links.size(), 2u);
  EXPECT_EQ(p.e.links[1].shape, doc::LinkShape::Point);

  // Nothing under the pointer: the tool says so and records nothing.
  const std::size_t steps = p.e.undo.size();
  const ScreenPoint empty = p.at(-25, -25);
  project_click(p.e, kRect, empty[0], empty[1]);
  EXPECT_EQ(p.e.status_text, "Nothing to project");
  EXPECT_EQ(p.e.undo.size(), steps);
}

TEST(SketchProjection, IntersectAddsWhereAnEdgeCrossesTheSlantedPlane) {
  i18n::LanguageScope english(true);
  // Through (0, 15, 10), tilted 45 degrees about X: z = y - 5.
  const double s = std::sqrt(0.5);
  PlateSketch p({0, 15, 10, 1, 0, 0, 0, s, s});
  set_sketch_tool(p.e, SketchTool::Intersect);
  // The top edge along Y at x = 40 crosses it at (40, 15, 10), the sketch point (40, 0).
  const ScreenPoint crossing = p.at(40, 0);
  intersect_click(p.e, kRect, crossing[0], crossing[1]);
  ASSERT_TRUE(p.has_point(40, 0));
  ASSERT_EQ(p.e.links.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<doc::link_source::Crossing>(p.e.links[0].source));
  EXPECT_EQ(p.e.links[0].shape, doc::LinkShape::Point);

  const ScreenPoint empty = p.at(-30, 25);
  intersect_click(p.e, kRect, empty[0], empty[1]);
  EXPECT_EQ(p.e.status_text, "No intersection with the sketch plane");
}

// Snapping on the plate's bottom face: its corners and edge midpoints, then the edges themselves; the
// indexed search answers as the plain scan does. A click keeps the snap: a fixed point linked to the
// corner, or a point held on the edge brought in once as construction.
TEST(SketchProjection, PointsSnapToTheModelAndKeepIt) {
  i18n::LanguageScope english(true);
  PlateSketch p;
  struct Case {
    DVec2 at;
    SnapKind kind;
    DVec2 snapped;
    std::string_view label;
  };
  const Case cases[] = {
      {{40.05, 30.05}, SnapKind::ModelPoint, {40, 30}, "Vertex"},
      {{20.05, 30.05}, SnapKind::ModelPoint, {20, 30}, "Edge midpoint"},
      {{10, 30.05}, SnapKind::ModelEdge, {10, 30}, "On edge"},
  };
  for (const Case& c : cases) {
    const SnapResult r = snap_sketch_point(p.e, c.at.x, c.at.y, false);
    EXPECT_EQ(r, snap_sketch_point_scan(p.e, c.at.x, c.at.y, false));
    EXPECT_EQ(r.kind, c.kind) << c.label;
    EXPECT_NEAR(r.at.x, c.snapped.x, 1e-9);
    EXPECT_NEAR(r.at.y, c.snapped.y, 1e-9);
    EXPECT_EQ(snap_label(r), c.label);
  }
  EXPECT_EQ(snap_sketch_point(p.e, 40.05, 30.05, true).kind, SnapKind::None);  // Ctrl: sketch points only

  set_sketch_tool(p.e, SketchTool::Point);
  const auto click = [&](DVec2 at) {
    const ScreenPoint s = p.at(at.x, at.y);
    sketch_viewport_input(p.e, kRect, s[0], s[1], false);
  };
  click({40.05, 30.05});
  const sketch::Point& corner = p.e.sketch.points.back();
  EXPECT_EQ(corner.pos.x, 40.0);
  EXPECT_TRUE(corner.fixed);
  ASSERT_TRUE(corner.link);
  EXPECT_EQ(p.e.links.at(corner.link->source).shape, doc::LinkShape::Point);

  const std::size_t lines = p.e.sketch.lines.size();
  click({10, 30.05});
  click({30, 30.05});
  ASSERT_EQ(p.e.sketch.lines.size(), lines + 1);  // the edge, brought in once
  EXPECT_TRUE(p.e.sketch.lines.back().construction);
  EXPECT_EQ(p.e.snap_projections.size(), 1u);
  std::size_t on_line = 0;
  for (const sketch::Constraint& c : p.e.sketch.constraints) on_line += std::holds_alternative<sketch::kind::PointOnLine>(c);
  EXPECT_EQ(on_line, 2u);
}


// The sketch on a plane through (0, 15, 10) tilted 45 degrees about X (z = y - 5), open over the plate:
// it cuts the top face along y = 15 and the whole plate in four lines.
struct SlantedSketch {
  AppState app;
  SketchEditor* e = nullptr;
  SlantedSketch() {
    doc::Document d = doc::new_document();
    d.parts[0] = features::testing::plate();
    app = init_app_state(doc::Settings{}, std::move(d));
    wait_for_rebuild(app);
    app.edit_mode = EditMode::Sketch;
    app.editing_feature = doc::FeatureId{1};
    e = &*app.sketch_editor;
    load_sketch(*e, sketch::empty_sketch());
    const double s = std::sqrt(0.5);
    EXPECT_TRUE(prepare_sketch_view(*e, {0, 15, 10, 1, 0, 0, 0, s, s}, kRect));
    e->model = app.evaluation ? app.evaluation->model : nullptr;
    e->model_mesh = app.viewport.mesh;
  }
  // The lines added to the starter sketch whose far point is linked by a source of that variant.
  std::vector<const sketch::Line*> lines_linked_by(std::size_t variant) const {
    std::vector<const sketch::Line*> out;
    const std::size_t axes = sketch::empty_sketch().lines.size();
    for (std::size_t i = axes; i < e->sketch.lines.size(); ++i) {
      const sketch::Line& l = e->sketch.lines[i];
      const auto& link = e->sketch.points[l.b.index].link;
      if (link && e->links.at(link->source).source.index() == variant) out.push_back(&l);
    }
    return out;
  }
};

// A section is linked to the picked face by its name and centre; a face the body does not hold links
// nothing, and the count is followed by the frozen notice.
TEST(SketchSection, APickedFaceResolvesToItsNameOrLeavesTheCurvesUnlinked) {
  i18n::LanguageScope english(true);
  PlateSketch p;
  ASSERT_TRUE(p.e.model);
  const features::BodyTopology& t = p.e.model->topology;
  ASSERT_FALSE(t.faces.empty());
  const auto ref = resolve_section_face(p.e, 0);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->name, t.names[0]);
  EXPECT_EQ(ref->hint[2], t.faces[0].centroid.z);
  EXPECT_FALSE(resolve_section_face(p.e, t.faces.size()));
  SketchEditor bare;
  EXPECT_FALSE(resolve_section_face(bare, 0));

  const std::vector<features::ProfileCurve> curves{kernel::traits::profile::Line{{0, 30}, {10, 30}}};
  EXPECT_EQ(add_section_curves(p.e, curves, t.faces.size()), 1u);
  EXPECT_FALSE(p.e.sketch.points[p.e.sketch.lines.back().a.index].link);
  EXPECT_EQ(p.e.status_kind, StatusKind::Warn);
  EXPECT_NE(p.e.status_text.find("1 element(s) imported"), std::string::npos) << p.e.status_text;
  EXPECT_TRUE(p.e.status_text.ends_with(" \u00b7 frozen projection: its source cannot be followed")) << p.e.status_text;

  EXPECT_EQ(add_section_curves(p.e, {kernel::traits::profile::Line{{0, 40}, {10, 40}}}, 0), 1u);
  EXPECT_EQ(p.e.status_text.find("frozen"), std::string::npos) << p.e.status_text;
}

// A click of Intersect on a face only asks for its section; the frame cuts it once no rebuild runs, and
// the piece comes in fixed, linked to the face, as one step.
TEST(SketchSection, TheFrameCutsThePickedFaceOnceNoRebuildRuns) {
  i18n::LanguageScope english(true);
  SlantedSketch t;
  SketchEditor& e = *t.e;
  set_sketch_tool(e, SketchTool::Intersect);
  const std::size_t steps = e.undo.size(), lines = e.sketch.lines.size();
  const ScreenPoint top = sketch_to_screen(e, 20, 2, kRect);  // over the top face
  intersect_click(e, kRect, top[0], top[1]);
  ASSERT_TRUE(e.section_face_request);
  EXPECT_EQ(e.undo.size(), steps);
  EXPECT_EQ(e.sketch.lines.size(), lines);

  ASSERT_TRUE(request_rebuild(t.app));
  sketch_frame_requests(t.app);
  EXPECT_EQ(e.status_text, "Rebuild in progress: try again in a moment");
  EXPECT_EQ(e.status_kind, StatusKind::Warn);
  EXPECT_FALSE(e.section_face_request);  // asked again by the next click
  EXPECT_EQ(e.sketch.lines.size(), lines);

  wait_for_rebuild(t.app);
  intersect_click(e, kRect, top[0], top[1]);
  sketch_frame_requests(t.app);
  EXPECT_EQ(e.status_text.rfind("1 element(s) imported", 0), 0u) << e.status_text;
  EXPECT_EQ(e.undo.size(), steps + 1);
  const auto cut = t.lines_linked_by(4);  // FaceSection
  ASSERT_EQ(cut.size(), 1u);
  const sketch::Point& a = e.sketch.points[cut[0]->a.index];
  const sketch::Point& b = e.sketch.points[cut[0]->b.index];
  EXPECT_NEAR(std::abs(a.pos.x - b.pos.x), 40.0, 1e-6);
  EXPECT_NEAR(a.pos.y, 0.0, 1e-6);
  EXPECT_TRUE(a.fixed && b.fixed);
}

// "Intersect with the plane" cuts the whole body: four lines, each linked to the body's section; a plane
// that misses the body says so and adds nothing. Outside a sketch the command is not available.
TEST(SketchSection, IntersectWithThePlaneCutsTheWholeBody) {
  namespace ac = app_command;
  i18n::LanguageScope english(true);
  SlantedSketch t;
  SketchEditor& e = *t.e;
  ASSERT_TRUE(run_app_command(t.app, ac::SketchSection{}));
  EXPECT_TRUE(e.section_body_request);
  const std::size_t steps = e.undo.size();
  sketch_frame_requests(t.app);
  EXPECT_FALSE(e.section_body_request);
  EXPECT_EQ(t.lines_linked_by(5).size(), 4u);  // BodySection
  EXPECT_EQ(e.links.size(), 4u);
  EXPECT_EQ(e.status_text.rfind("4 element(s) imported", 0), 0u) << e.status_text;
  EXPECT_EQ(e.undo.size(), steps + 1);

  EXPECT_TRUE(prepare_sketch_view(e, {0, 0, 50, 1, 0, 0, 0, 1, 0}, kRect));
  const std::size_t lines = e.sketch.lines.size();
  ASSERT_TRUE(run_app_command(t.app, ac::SketchSection{}));
  sketch_frame_requests(t.app);
  EXPECT_EQ(e.status_text, "The plane does not cut the solid");
  EXPECT_EQ(e.sketch.lines.size(), lines);

  t.app.edit_mode = EditMode::Part;
  EXPECT_FALSE(run_app_command(t.app, ac::SketchSection{}));
}

}  // namespace
}  // namespace vx::app
