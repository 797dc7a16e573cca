// The 3D sketch's side panel in the toolkit's harness: its rows for each kind of selection and what they
// change (one undo step each), the work plane's list, and the point by coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_glyphs.hpp"
#include "app/sketch3d/sketch3d_measures.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "gui/sketch3d/sketch3d_overlay.hpp"
#include "gui/sketch3d/sketch3d_workspace.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "render/camera_ops.hpp"

namespace vx::gui::sketch3d {
namespace {

using app::SketchSelKind;

constexpr int kEnter = 257;  // the window's key code
using doc::Vec3;

struct Panel {
  pennox::Harness h;
  app::Sketch3dEditState state;
  Panel() {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    doc::add_point3d(state.sketch, {0, 0, 0});
    doc::add_point3d(state.sketch, {10, 0, 0});
    doc::add_point3d(state.sketch, {10, 5, 2}, doc::PointRef{doc::point_ref::Origin{}});
    doc::add_curve3d(state.sketch, doc::Curve3dKind::Line, {0, 1});
    doc::add_curve3d(state.sketch, doc::Curve3dKind::Line, {1, 2});
    state.point_targets.push_back({"Origine", doc::PointRef{doc::point_ref::Origin{}}, {0, 0, 0}});
  }
  void frames(int n = 2) {
    h.frames(n, [&](pennox::Ui& root) {
      pennox::Ui pane = root.child(pennox::Rect{980, 80, 1280, 1600}, pennox::Layout::column());
      sketch3d_panel(state, pane);
    });
  }
  bool shows(std::string_view text) const {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
      if (shape.text == text) return true;
    return false;
  }
  void press(const char* role, std::string_view label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames();
  }
  // A press on the drag field, moves sideways to each offset (a frame each), a release.
  void drag(const char* id, std::initializer_list<float> offsets) {
    const pennox::WidgetInfo* w = h.widget("drag-field", id);
    ASSERT_TRUE(w) << id;
    const pennox::Vec2 at = w->rect.center();
    h.move(at);
    frames(1);
    h.press();
    frames(1);
    for (const float dx : offsets) {
      h.move({at.x + dx, at.y});
      frames(1);
    }
    h.release();
    frames(2);
  }
  void type_into(const char* id, const char* text) {
    // A drag field opens for typing at a click; the whole text is selected as the focus comes.
    const bool drag = h.widget("drag-field", id) != nullptr;
    press(drag ? "drag-field" : "number-field", id);
    if (drag) frames();
    h.type(text);
    frames(1);
    h.key(kEnter);
    frames(2);
  }
};

TEST(Sketch3dPanel, RowsBySelection) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* what;
    std::vector<app::SketchSel> selection;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {"nothing", {}, {"Nothing selected (Select tool).", "XY plane"}, {"Delete"}},
      {"a free point: its coordinates", {{SketchSelKind::Point, 1}}, {"Point", "2", "X", "Y", "Z", "Delete"}, {"Attached to"}},
      {"an anchored point: where it is held", {{SketchSelKind::Point, 2}}, {"Attached to", "Origine", "10.000  5.000  2.000", "Detach"}, {}},
      {"a curve: its kind and number", {{SketchSelKind::Curve, 1}}, {"Curve", "Line 2", "Construction"}, {"Follows"}},
      {"two items: their count", {{SketchSelKind::Curve, 0}, {SketchSelKind::Point, 2}}, {"Items", "2"}, {"Construction"}},
  };
  for (const Case& c : cases) {
    Panel p;
    p.state.selection = c.selection;
    p.frames();
    for (const char* text : c.shown) EXPECT_TRUE(p.shows(text)) << c.what << ": " << text;
    for (const char* text : c.absent) EXPECT_FALSE(p.shows(text)) << c.what << ": " << text;
    const bool free_point = c.selection.size() == 1 && c.selection[0].kind == SketchSelKind::Point &&
                            !p.state.sketch.points[c.selection[0].index].anchor;
    EXPECT_EQ(p.h.widget("drag-field", "sketch3d-point-x") != nullptr, free_point) << c.what;
  }
  // A curve a link made follows it, and can be detached from it.
  Panel p;
  p.state.sketch.links.push_back(doc::Link3d{doc::link_op3d::Project{}, {1}});
  p.state.selection = {{SketchSelKind::Curve, 1}};
  p.frames();
  EXPECT_TRUE(p.shows("Follows"));
  EXPECT_TRUE(p.shows("Projection"));
  {
    // Edit and Detach stand side by side on one row.
    const pennox::WidgetInfo* edit = p.h.widget("button", "sketch3d-edit-link");
    const pennox::WidgetInfo* detach = p.h.widget("button", "sketch3d-unlink");
    ASSERT_TRUE(edit && detach);
    EXPECT_NEAR(edit->rect.center().y, detach->rect.center().y, 0.5f);
    EXPECT_LE(edit->rect.x1, detach->rect.x0);
  }
  const auto curves = p.state.sketch.curves;
  p.press("button", "sketch3d-unlink");
  EXPECT_TRUE(p.state.sketch.links.empty());
  EXPECT_EQ(p.state.sketch.curves, curves);
  EXPECT_EQ(p.state.undo.size(), 1u);
}

// A drag sideways on a field: 0.1 mm a point for a free point's X and for a circle's diameter, which moves
// the circle's points along their radii about the centre; one undo copy for the whole drag. A circle with
// a point attached to the model shows its diameter greyed out.
TEST(Sketch3dPanel, DraggedFieldsMoveAPointAndResizeACircleInOneUndoStep) {
  i18n::LanguageScope english(true);
  Panel p;
  const auto drag = [&](std::string_view id, float dx) {
    const pennox::WidgetInfo* w = p.h.widget("drag-field", id);
    ASSERT_TRUE(w) << id;
    const pennox::Vec2 at = w->rect.center();
    p.h.move(at);
    p.h.press();
    p.frames();
    for (float step : {0.25f, 0.5f, 1.0f}) {
      p.h.move({at.x + dx * step, at.y});
      p.frames(1);
    }
    p.h.release();
    p.frames();
  };
  p.state.selection = {{SketchSelKind::Point, 0}};
  p.frames();
  std::size_t depth = p.state.undo.size();
  drag("sketch3d-point-x", 40.0f);
  EXPECT_NEAR(p.state.sketch.points[0].position[0], 4.0, 1e-9);
  EXPECT_EQ(p.state.undo.size(), depth + 1);

  const doc::Index a = doc::add_point3d(p.state.sketch, {30, 0, 0});
  const doc::Index b = doc::add_point3d(p.state.sketch, {20, 10, 0});
  const doc::Index c = doc::add_point3d(p.state.sketch, {10, 0, 0});
  const doc::Index circle = doc::add_curve3d(p.state.sketch, doc::Curve3dKind::Circle, {a, b, c});
  p.state.selection = {{SketchSelKind::Curve, circle}};
  p.frames();
  depth = p.state.undo.size();
  drag("sketch3d-circle-diameter", 50.0f);
  for (const doc::Index i : {a, b, c}) {
    const Vec3 q = p.state.sketch.points[i].position;
    EXPECT_NEAR(std::hypot(q[0] - 20, q[1], q[2]), 12.5, 1e-6) << "diameter 20 + 50 x 0.1";
  }
  EXPECT_EQ(p.state.undo.size(), depth + 1);

  p.state.sketch.points[b].anchor = doc::PointRef{doc::point_ref::Origin{}};
  p.frames();
  const pennox::WidgetInfo* greyed = p.h.widget("drag-field", "sketch3d-circle-diameter");
  ASSERT_TRUE(greyed);
  EXPECT_FALSE(greyed->enabled);
  EXPECT_FALSE(app::resize_circle(p.state, circle, 40.0, true));
  EXPECT_EQ(p.state.undo.size(), depth + 1);
}

TEST(Sketch3dPanel, EditsAreUndoSteps) {
  i18n::LanguageScope french(false);
  Panel p;
  // Construction from the check box, back with the in-edit undo.
  p.state.selection = {{SketchSelKind::Curve, 0}};
  p.frames();
  p.press("check-box", "sketch3d-construction");
  EXPECT_TRUE(p.state.sketch.curves[0].construction);
  ASSERT_TRUE(app::sketch3d_undo(p.state));
  EXPECT_FALSE(p.state.sketch.curves[0].construction);

  // A free point's X typed: moved once, and undone to where it was.
  p.state.selection = {{SketchSelKind::Point, 0}};
  p.frames();
  const std::size_t depth = p.state.undo.size();
  p.type_into("sketch3d-point-x", "12.5");
  EXPECT_DOUBLE_EQ(p.state.sketch.points[0].position[0], 12.5);
  EXPECT_EQ(p.state.undo.size(), depth + 1);
  ASSERT_TRUE(app::sketch3d_undo(p.state));
  EXPECT_DOUBLE_EQ(p.state.sketch.points[0].position[0], 0.0);

  // Detach keeps the anchored point where it stands.
  p.state.selection = {{SketchSelKind::Point, 2}};
  p.frames();
  EXPECT_TRUE(p.shows("Accroche a"));
  p.press("button", "sketch3d-detach");
  EXPECT_FALSE(p.state.sketch.points[2].anchor);
  EXPECT_EQ(p.state.sketch.points[2].position, (Vec3{10, 5, 2}));

  // Add point with the default coordinates: a free point at the origin, selected alone.
  const std::size_t n = p.state.sketch.points.size();
  p.press("button", "sketch3d-add-point");
  ASSERT_EQ(p.state.sketch.points.size(), n + 1);
  EXPECT_EQ(p.state.sketch.points.back().position, (Vec3{0, 0, 0}));
  EXPECT_FALSE(p.state.sketch.points.back().anchor);
  EXPECT_EQ(p.state.selection, (std::vector<app::SketchSel>{{SketchSelKind::Point, n}}));

  // Delete takes the selection away.
  p.press("button", "sketch3d-delete");
  EXPECT_EQ(p.state.sketch.points.size(), n);
}

TEST(Sketch3dPanel, ADimensionsTypedValueSolvesAsOneStep) {
  i18n::LanguageScope english(true);
  Panel p;
  p.frames();
  EXPECT_TRUE(p.h.widget("callout", "No dimension: Dimension tool, or Perpendicular / Parallel on two lines."));
  app::add_dimension(p.state, doc::constraint3d::Length{0, 0.0});
  ASSERT_EQ(p.state.sketch.relations.size(), 1u);
  p.frames();
  EXPECT_TRUE(p.shows("Length 1"));
  const std::size_t depth = p.state.undo.size();
  p.type_into("sketch3d-relation-value:0", "25");
  const Vec3 a = p.state.sketch.points[0].position, b = p.state.sketch.points[1].position;
  EXPECT_NEAR(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), 25.0, 1e-6);
  EXPECT_EQ(p.state.undo.size(), depth + 1);
  EXPECT_FALSE(p.h.widget("callout", "No dimension: Dimension tool, or Perpendicular / Parallel on two lines."));
  ASSERT_TRUE(p.state.solve_report);
  const std::uint64_t dof = p.state.solve_report->degrees_of_freedom;
  EXPECT_TRUE(p.h.widget("sketch3d-solve", dof > 0 ? "Degrees of freedom : " + std::to_string(dof) : "Fully constrained"));

  // Made a reference it shows what it measures in parentheses; made driving again it keeps that value, so
  // nothing moves. Each toggle is one step.
  p.press("check-box", "sketch3d-relation-reference:0");
  p.frames();
  EXPECT_TRUE(p.state.sketch.relations[0].driven);
  EXPECT_FALSE(p.h.widget("drag-field", "sketch3d-relation-value:0"));
  EXPECT_TRUE(p.shows("(25.00 mm)"));
  EXPECT_EQ(p.state.undo.size(), depth + 2);
  // Moved while it only measures: 30 from the line's other end.
  const Vec3 from = p.state.sketch.points[0].position;
  p.state.sketch.points[1].position = {from[0], from[1] + 30.0, from[2]};
  p.frames();
  EXPECT_TRUE(p.shows("(30.00 mm)"));
  p.press("check-box", "sketch3d-relation-reference:0");
  p.frames();
  EXPECT_FALSE(p.state.sketch.relations[0].driven);
  EXPECT_NEAR(std::get<doc::constraint3d::Length>(p.state.sketch.relations[0].constraint).value, 30.0, 1e-9);
  EXPECT_TRUE(p.h.widget("drag-field", "sketch3d-relation-value:0"));
  // Clicking its name selects the relation alone.
  p.press("sketch3d-relation", "Length 1");
  EXPECT_EQ(p.state.selection, (std::vector<app::SketchSel>{{SketchSelKind::Relation, 0}}));
  // Removed from its row's button.
  p.press("button", "sketch3d-remove-relation:0");
  EXPECT_TRUE(p.state.sketch.relations.empty());
}

TEST(Sketch3dPanel, TheWorkPlaneListAndItsPick) {
  i18n::LanguageScope english(true);
  Panel p;
  // As the edit gathers them: the base planes first, then the construction plane.
  for (const doc::BasePlane base : {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ})
    p.state.planes.push_back(app::base_plane_choice(base));
  p.state.planes.push_back({"Plane1", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, doc::FeatureId{4}, std::nullopt});
  app::WorkPlane3d face;
  face.kind = app::WorkPlane3d::Kind::Face;
  face.name = "F3";
  face.origin = {0, 0, 20};
  app::set_work_plane(p.state, face);
  p.frames();
  EXPECT_TRUE(p.shows("Face F3"));
  p.press("drop-down", "vextrel_work_plane");
  std::vector<std::string> entries;
  for (const pennox::WidgetInfo& w : p.h.ctx().widgets())
    if (w.role == "menu_check") entries.push_back(std::string(w.label));
  EXPECT_EQ(entries, (std::vector<std::string>{"XY plane", "XZ plane", "YZ plane", "Plane1", "Face F3"}))
      << "each base plane once";
  p.press("menu_check", "Plane1");
  EXPECT_EQ(p.state.work_plane.kind, app::WorkPlane3d::Kind::Construction);
  EXPECT_EQ(p.state.work_plane.name, "Plane1");
  p.press("drop-down", "vextrel_work_plane");
  EXPECT_FALSE(p.h.widget("menu_check", "Face F3")) << "the face's plane is gone once left";
  p.press("menu_check", "XZ plane");
  EXPECT_EQ(p.state.work_plane.base, doc::BasePlane::XZ);

  // Pick in the view on, then off: the tool's hint comes back.
  p.frames(3);
  const auto chosen_look = [&] {
    p.frames();  // the panel's answer is applied after the frame that drew it
    const pennox::WidgetInfo* pick = p.h.widget("button", "sketch3d-pick-plane");
    if (!pick) return false;
    for (const pennox::Shape& f : p.h.shapes(pennox::ShapeKind::Fill, theme::active_palette().accent_soft()))
      if (f.rect == pick->rect) return pick->selected;
    return false;
  };
  EXPECT_FALSE(chosen_look());
  p.press("button", "sketch3d-pick-plane");
  EXPECT_TRUE(p.state.picking_plane);
  EXPECT_EQ(p.state.status, "Click a construction plane or a planar face (Esc: cancel).");
  // While it picks, the button shows chosen, its icon now the "x" that ends the pick.
  EXPECT_TRUE(chosen_look());
  EXPECT_TRUE(p.h.widget("button", "sketch3d-pick-plane"));
  p.press("button", "sketch3d-pick-plane");
  EXPECT_FALSE(p.state.picking_plane);
  EXPECT_FALSE(chosen_look());
  EXPECT_EQ(p.state.status, "Click successive points; Esc or double-click to finish.");

  // The plane's offset drags half a millimetre a point, either way.
  const double offset = p.state.plane_offset;
  p.drag("sketch3d-plane-offset", {5.0f, 10.0f, 20.0f});
  EXPECT_DOUBLE_EQ(p.state.plane_offset, offset + 10.0);
  p.drag("sketch3d-plane-offset", {-10.0f, -30.0f});
  EXPECT_DOUBLE_EQ(p.state.plane_offset, offset - 5.0);
}

TEST(Sketch3dOverlay, GridStepsAndPointStates) {
  struct Step {
    double size, step;
  };
  for (const Step s : {Step{0, 2}, Step{10, 2}, Step{60, 10}, Step{240, 50}, Step{1000, 200}, Step{7, 2}})
    EXPECT_DOUBLE_EQ(grid_step(s.size), s.step) << s.size;

  app::Sketch3dEditState s;
  doc::add_point3d(s.sketch, {0, 0, 0});
  doc::add_point3d(s.sketch, {10, 0, 0}, doc::PointRef{doc::point_ref::Origin{}});
  s.selection = {{SketchSelKind::Point, 0}};
  s.tool = app::Tool3::Select;
  const render::OrbitCamera camera;
  const std::vector<pennox::Shape> shapes = sketch3d_overlay(s, camera, {0, 0, 800, 600}, {});
  // No grid with Select: the two points only, a selected one 4.5 in the highlight colour, the other 3.5.
  std::vector<float> radii;
  for (const pennox::Shape& shape : shapes)
    if (shape.kind == pennox::ShapeKind::Stroke) radii.push_back(shape.radius);
  EXPECT_EQ(radii, (std::vector<float>{4.5f, 3.5f}));
  EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Stroke && shape.color == kHighlight;
  }));
  // The grid with every tool but the selection ones, the link tools too.
  for (const app::Tool3 tool : {app::Tool3::Line, app::Tool3::Intersect, app::Tool3::Project}) {
    s.tool = tool;
    EXPECT_GT(sketch3d_overlay(s, camera, {0, 0, 800, 600}, {}).size(), shapes.size() + 10) << "the grid";
  }
}

// A midpoint snap's triangle and a model point's diamond are filled shapes, their rows drawn across
// them, with their outline; the diamond has no dot inside.
TEST(Sketch3dOverlay, TheMidpointTriangleAndTheTargetDiamondsAreFilled) {
  const render::OrbitCamera camera;
  const app::ViewRect rect{0, 0, 800, 600};
  app::Sketch3dEditState s;
  s.tool = app::Tool3::Point;
  s.point_targets.push_back({"Origin", doc::point_ref::Origin{}, {0, 0, 0}});
  const app::ScreenPoint at = app::sketch3d_screen_point(camera, rect, {0, 0, 0});
  s.last_pointer = app::ScreenPoint{at[0] + 30.0f, at[1]};
  // The widest row of `colour` through a point's height, and the outline's sides at `width`.
  const auto shape_of = [&](pennox::Color colour, float y, float width) {
    float widest = 0.0f;
    int sides = 0;
    for (const pennox::Shape& shape : sketch3d_overlay(s, camera, rect, {})) {
      if (shape.kind != pennox::ShapeKind::Line || shape.color != colour) continue;
      if (shape.width == width) ++sides;
      if (shape.rect.y0 == shape.rect.y1 && std::abs(shape.rect.y0 - y) < 1.0f)
        widest = std::max(widest, std::abs(shape.rect.x1 - shape.rect.x0));
    }
    return std::pair{widest, sides};
  };
  const pennox::Color target = theme::active_palette().warning();
  const auto [diamond, diamond_sides] = shape_of(target, at[1], 1.2f);
  EXPECT_NEAR(diamond, 5.0f, 1.0f) << "filled across its middle";
  EXPECT_EQ(diamond_sides, 4);
  const auto shapes = sketch3d_overlay(s, camera, rect, {});
  EXPECT_FALSE(std::any_of(shapes.begin(), shapes.end(), [&](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Fill && shape.color == target;
  })) << "no dot inside";

  s.point_targets.clear();
  doc::add_point3d(s.sketch, {-10, 0, 0});
  doc::add_point3d(s.sketch, {10, 0, 0});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  s.hover = app::SketchHit{app::SketchHitKind::LineMidpoint, 0, {0, 0, 0}};
  // The apex 5 above the point, the base 9 wide 3.5 below: the row 2.5 below is 9 × 7.5 / 8.5 across.
  const auto [triangle, triangle_sides] = shape_of(kHighlight, at[1] + 2.0f, 1.6f);
  EXPECT_NEAR(triangle, 7.9f, 0.5f);
  EXPECT_EQ(triangle_sides, 3);
}

TEST(Sketch3dOverlay, OtherSketchesPointsOnlyWhereNothingElseShowsThem) {
  // Sketch 7's curve from (0,0,0) to (10,0,0) and two of its points: one at the curve's end, one loose.
  const render::OrbitCamera camera;
  const app::ViewRect rect{0, 0, 800, 600};
  app::Sketch3dEditState s;
  s.tool = app::Tool3::Select;
  app::CurveElement curve;
  curve.polyline = {{0, 0, 0}, {10, 0, 0}};
  curve.feature = doc::FeatureId{7};
  curve.sketch_curve = 0;
  s.curve_elements = {curve};
  for (const Vec3& q : {Vec3{0, 0, 0}, Vec3{5, 5, 0}})
    s.point_targets.push_back({"Sketch7", doc::point_ref::SketchPoint{doc::FeatureId{7}, 0}, q});
  const auto dots = [&] {
    std::vector<std::array<float, 2>> out;
    for (const pennox::Shape& shape : sketch3d_overlay(s, camera, rect, {}))
      if (shape.kind == pennox::ShapeKind::Fill && shape.radius == 2.5f)
        out.push_back({shape.rect.center().x, shape.rect.center().y});
    return out;
  };
  const app::ScreenPoint loose = app::sketch3d_screen_point(camera, rect, {5, 5, 0});
  const auto seen = dots();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0][0], loose[0], 1e-3);
  EXPECT_NEAR(seen[0][1], loose[1], 1e-3);
  s.hidden_curve_ids = {7};
  EXPECT_TRUE(dots().empty());
}

// A construction point is a filled diamond 10 across, drawn even when its centre lies out of the view;
// a construction axis shows whatever the hidden sketches are.
TEST(Sketch3dOverlay, ConstructionPointsAreFilledDiamondsAndAxesAlwaysShow) {
  const render::OrbitCamera camera;
  const app::ViewRect rect{0, 0, 800, 600};
  const pennox::Color construction = theme::active_palette().warning();
  app::Sketch3dEditState s;
  s.tool = app::Tool3::Select;
  s.point_targets.push_back({"Point1", doc::point_ref::Datum{doc::FeatureId{3}}, {0, 0, 0}});
  const app::ScreenPoint at = app::sketch3d_screen_point(camera, rect, {0, 0, 0});
  const auto widest_row = [&](const std::vector<pennox::Shape>& shapes, app::ScreenPoint centre) {
    float widest = 0.0f;
    for (const pennox::Shape& shape : shapes)
      if (shape.kind == pennox::ShapeKind::Line && shape.color == construction && shape.rect.y0 == shape.rect.y1 &&
          std::abs(shape.rect.y0 - centre[1]) < 1.0f)
        widest = std::max(widest, std::abs(shape.rect.x1 - shape.rect.x0));
    return widest;
  };
  const auto shapes = sketch3d_overlay(s, camera, rect, {});
  EXPECT_NEAR(widest_row(shapes, at), 10.0f, 1.0f) << "filled across its middle";
  EXPECT_FALSE(std::any_of(shapes.begin(), shapes.end(), [](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Fill && shape.radius == 2.5f;
  })) << "no dot inside";
  // Its centre 3 points right of the view: the left half still shows.
  std::optional<Vec3> beyond;
  for (int axis = 0; axis < 2 && !beyond; ++axis)
    for (double x = -500.0; x <= 500.0 && !beyond; x += 0.01) {
      Vec3 q{};
      q[axis] = x;
      const app::ScreenPoint on = app::sketch3d_screen_point(camera, rect, q);
      if (on[0] > 802.5f && on[0] < 803.5f && on[1] > 50.0f && on[1] < 550.0f) beyond = q;
    }
  ASSERT_TRUE(beyond);
  s.point_targets[0].position = *beyond;
  EXPECT_GT(widest_row(sketch3d_overlay(s, camera, rect, {}), app::sketch3d_screen_point(camera, rect, *beyond)),
            3.0f);

  s.point_targets.clear();
  app::CurveElement axis;
  axis.polyline = {{-50, 0, 0}, {50, 0, 0}};
  axis.feature = doc::FeatureId{3};
  axis.construction_axis = true;
  s.curve_elements = {axis};
  s.hidden_curve_ids = {3};
  const auto with_axis = sketch3d_overlay(s, camera, rect, {});
  EXPECT_TRUE(std::any_of(with_axis.begin(), with_axis.end(), [&](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Line && shape.color == construction;
  }));
}

TEST(Sketch3dOverlay, ACurveSnapLightsItsCurveAndTheBoxFillIsFaint) {
  const render::OrbitCamera camera;
  const app::ViewRect rect{0, 0, 800, 600};
  app::Sketch3dEditState s;
  s.tool = app::Tool3::Line;
  doc::add_point3d(s.sketch, {0, 0, 0});
  doc::add_point3d(s.sketch, {10, 0, 0});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  const auto lit_lines = [&] {
    std::size_t n = 0;
    for (const pennox::Shape& shape : sketch3d_overlay(s, camera, rect, {}))
      n += shape.kind == pennox::ShapeKind::Line && shape.color == kHighlight && shape.width == 3.5f;
    return n;
  };
  EXPECT_EQ(lit_lines(), 0u);
  s.hover = app::SketchHit{app::SketchHitKind::CurvePoint, 0, {4, 0, 0}};
  EXPECT_EQ(lit_lines(), 1u) << "the line under the snap, whole";

  s.tool = app::Tool3::Select;
  s.hover.reset();
  s.box_select_start = std::array<float, 2>{100, 100};
  s.last_pointer = std::array<float, 2>{300, 200};
  const std::vector<pennox::Shape> shapes = sketch3d_overlay(s, camera, rect, {});
  const auto fill = std::find_if(shapes.begin(), shapes.end(), [](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Fill && shape.rect.x0 == 100 && shape.rect.x1 == 300;
  });
  ASSERT_NE(fill, shapes.end());
  EXPECT_EQ(fill->color, (pennox::Color{19, 11, 3, 20}));
}

TEST(Sketch3dOverlay, TheWorkPlanePickNamesTheFaceItWouldTake) {
  const render::OrbitCamera camera;
  const app::ViewRect rect{0, 0, 800, 600};
  app::Sketch3dEditState s;
  s.tool = app::Tool3::Select;
  s.face_names = {"Top"};
  s.face_planes = {app::FacePlane{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}}};
  s.last_pointer = std::array<float, 2>{300, 200};
  s.model_hit = app::ModelHit3d{{300, 200}, 0, {0, 0, 5}};
  const auto named = [&]() -> std::optional<pennox::Rect> {
    for (const pennox::Shape& shape : sketch3d_overlay(s, camera, rect, {}))
      if (shape.kind == pennox::ShapeKind::Text && shape.text == "Face Top") return shape.rect;
    return std::nullopt;
  };
  EXPECT_FALSE(named()) << "only while a plane is being picked";
  s.picking_plane = true;
  const auto at = named();
  ASSERT_TRUE(at);
  EXPECT_FLOAT_EQ(at->x0, 312.0f);
  s.model_hit->pointer = {320, 200};  // the face hit was taken elsewhere: no face under the pointer
  EXPECT_FALSE(named());
}

// The construction planes' squares: filled at 0.06 of the secondary text, outlined 1.0 wide and named; in the
// work-plane pick the one under the pointer turns orange, filled at 0.2 and 1.5 wide. A square that
// reaches behind the eye is left out in perspective, not in the orthographic view.
TEST(Sketch3dOverlay, PlaneSquaresAreFilledAndTheOneThePickWouldTakeIsLit) {
  app::Sketch3dEditState s;
  s.planes.push_back({"Plane1", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, doc::FeatureId{4}, std::nullopt});
  render::OrbitCamera camera;
  const app::ViewRect rect{0, 0, 800, 600};
  const pennox::Color secondary = theme::active_palette().text_secondary();
  ASSERT_NE(secondary, theme::active_palette().text_muted());
  const auto fills = [&] {
    std::vector<std::uint32_t> colours;
    for (const auto& v : sketch3d_plane_fills(s, camera, rect).vertices)
      if (std::find(colours.begin(), colours.end(), v.colour) == colours.end()) colours.push_back(v.colour);
    return colours;
  };
  const auto outline = [&](pennox::Color colour, float width) {
    const auto shapes = sketch3d_overlay(s, camera, rect, {});
    const auto sides = std::count_if(shapes.begin(), shapes.end(), [&](const pennox::Shape& shape) {
      return shape.kind == pennox::ShapeKind::Line && shape.color == colour && shape.width == width;
    });
    const bool named = std::any_of(shapes.begin(), shapes.end(), [&](const pennox::Shape& shape) {
      return shape.kind == pennox::ShapeKind::Text && shape.text == "Plane1" && shape.color == colour;
    });
    return named ? sides : -1;
  };
  EXPECT_EQ(fills(), (std::vector<std::uint32_t>{secondary.scaled(0.06f).to_imgui()}));
  EXPECT_EQ(outline(secondary, 1.0f), 4);

  s.picking_plane = true;
  s.last_pointer = app::sketch3d_screen_point(camera, rect, {1, 1, 0});
  EXPECT_EQ(fills(), (std::vector<std::uint32_t>{kHighlight.scaled(0.2f).to_imgui()}));
  EXPECT_EQ(outline(kHighlight, 1.5f), 4);
  s.last_pointer = app::ScreenPoint{1.0f, 1.0f};  // beside the square
  EXPECT_EQ(outline(secondary, 1.0f), 4);

  // Through the eye, along the line of sight: half of it lies behind.
  const render::Point3f eye = render::camera_eye(camera), toward = render::camera_direction(camera),
                        up = render::camera_up(camera);
  s.planes[0].origin = {eye[0], eye[1], eye[2]};
  s.planes[0].x_axis = {-toward[0], -toward[1], -toward[2]};
  s.planes[0].y_axis = {up[0], up[1], up[2]};
  EXPECT_TRUE(sketch3d_plane_fills(s, camera, rect).vertices.empty());
  EXPECT_EQ(outline(secondary, 1.0f), -1);
  camera.orthographic = true;
  EXPECT_EQ(outline(secondary, 1.0f), 4);
}

// The base planes' squares are named as the work-plane list names them, in the language of the moment.
TEST(Sketch3dOverlay, BasePlaneSquaresCarryTheirNames) {
  app::Sketch3dEditState s;
  for (const doc::BasePlane base : {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ})
    s.planes.push_back(app::base_plane_choice(base));
  const render::OrbitCamera camera;
  // Each square's name, by the plane's letters (the triad and the grid draw texts of their own).
  const auto names = [&] {
    const std::vector<pennox::Shape> shapes = sketch3d_overlay(s, camera, {0, 0, 800, 600}, {});
    std::vector<std::string> out;
    for (const char* letters : {"XY", "XZ", "YZ"})
      for (const pennox::Shape& shape : shapes)
        if (shape.kind == pennox::ShapeKind::Text && shape.text.find(letters) != std::string::npos) out.push_back(shape.text);
    return out;
  };
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"XY plane", "XZ plane", "YZ plane"}));
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"Plan XY", "Plan XZ", "Plan YZ"}));
}

// Geometric relations without words show their glyph's two layers, 14 square, 10 above the label's
// anchor; dimensions and the worded ones (⊥) show none, nor one moved 50 out of the view.
TEST(Sketch3dOverlay, RelationIconsForTheUnwordedRelations) {
  namespace c3 = doc::constraint3d;
  app::Sketch3dEditState s;
  doc::add_point3d(s.sketch, {0, 0, 0});
  doc::add_point3d(s.sketch, {10, 0, 0});
  doc::add_point3d(s.sketch, {10, 10, 0});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {1, 2});
  s.sketch.relations = {{c3::Coincident{0, 1}}, {c3::Length{0, 10.0}}, {c3::Perpendicular{0, 1}}, {c3::Midpoint{2, 0}},
                        {c3::Equal{0, 1}}};
  s.selection = {{SketchSelKind::Relation, 3}};
  const app::ViewRect rect{0, 0, 800, 600};
  render::OrbitCamera camera;
  camera.orthographic = true;  // a shift moves the label in proportion
  const std::vector<RelationIcon> icons = sketch3d_relation_icons(s, camera, rect);
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(icons[0].icon, "g/coi-a");
  EXPECT_EQ(icons[0].overlay, "g/coi-b");
  EXPECT_EQ(icons[1].icon, "g/mid-a");
  EXPECT_EQ(icons[2].overlay, "g/eq-b");
  EXPECT_FLOAT_EQ(icons[0].rect.width(), 14.0f);
  EXPECT_EQ(icons[1].colour, kHighlight);  // selected
  EXPECT_NE(icons[0].colour, kHighlight);
  const auto glyph = app::relation_glyph(s, 0);
  ASSERT_TRUE(glyph);
  const app::ScreenPoint anchor = app::sketch3d_screen_point(camera, rect, glyph->label);
  EXPECT_FLOAT_EQ(icons[0].rect.center().x, anchor[0]);
  EXPECT_FLOAT_EQ(icons[0].rect.center().y, anchor[1] - 10.0f);

  // The coincidence's label pushed 50 past the view's right side: no icon.
  const app::ScreenPoint right = app::sketch3d_screen_point(camera, rect, {1, 0, 0});
  const app::ScreenPoint origin = app::sketch3d_screen_point(camera, rect, {0, 0, 0});
  ASSERT_GT(std::abs(right[0] - origin[0]), 0.1f);
  s.sketch.relations[0].shift = {(850.0 - anchor[0]) / (right[0] - origin[0]), 0, 0};
  EXPECT_EQ(sketch3d_relation_icons(s, camera, rect).size(), 2u);
}

}  // namespace
}  // namespace vx::gui::sketch3d

namespace vx::gui::sketch3d {
namespace {

// A moved dimension label is led back, dashed, in its colour lightened halfway to white; a radius is not;
// a relation without words sits in an 18 square box; a plane's square under the pointer is named.
TEST(Sketch3dOverlay, MovedLabelsAreLedBackAndSnapsNameTheirPlane) {
  namespace c3 = doc::constraint3d;
  i18n::LanguageScope english(true);
  app::Sketch3dEditState s;
  s.tool = app::Tool3::Select;
  doc::add_point3d(s.sketch, {0, 0, 0});
  doc::add_point3d(s.sketch, {10, 0, 0});
  doc::add_point3d(s.sketch, {0, 10, 0});
  doc::add_point3d(s.sketch, {-10, 0, 0});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {0, 1});
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Arc, {1, 2, 3});
  s.sketch.relations = {{c3::Length{0, 10.0}}, {c3::Radius{1, 10.0}}, {c3::Coincident{0, 1}}};
  render::OrbitCamera camera;
  camera.orthographic = true;
  const app::ViewRect rect{0, 0, 800, 600};
  const pennox::Color accent = theme::active_palette().accent();
  const auto half = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.5 + 127.5)); };
  const pennox::Color light{half(accent.r), half(accent.g), half(accent.b), half(accent.a)};
  const auto leader_dashes = [&] {
    const auto shapes = sketch3d_overlay(s, camera, rect, {});
    return std::count_if(shapes.begin(), shapes.end(), [&](const pennox::Shape& shape) {
      return shape.kind == pennox::ShapeKind::Line && shape.color == light && shape.width == 1.0f;
    });
  };
  EXPECT_EQ(leader_dashes(), 0);
  s.sketch.relations[1].shift = {0, 0, 30};
  EXPECT_EQ(leader_dashes(), 0) << "a radius turns its own line instead";
  s.sketch.relations[0].shift = {0, 0, 30};
  EXPECT_GT(leader_dashes(), 2) << "dashed";

  // The coincidence has no words: its box is 18 square.
  const pennox::Color box_fill = theme::active_palette().panel().scaled(0.85f);
  const auto shapes = sketch3d_overlay(s, camera, rect, {});
  const auto box = std::find_if(shapes.begin(), shapes.end(), [&](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Fill && shape.color == box_fill;
  });
  std::vector<std::pair<float, float>> boxes;
  for (const pennox::Shape& shape : shapes)
    if (shape.kind == pennox::ShapeKind::Fill && shape.color == box_fill) boxes.emplace_back(shape.rect.width(), shape.rect.height());
  ASSERT_NE(box, shapes.end());
  EXPECT_TRUE(std::ranges::find(boxes, std::pair{18.0f, 18.0f}) != boxes.end());

  s.planes.push_back(app::base_plane_choice(doc::BasePlane::XY));
  s.hover = app::SketchHit{};
  s.hover->kind = app::SketchHitKind::PlaneSquare;
  s.hover->index = 0;
  const auto named = sketch3d_overlay(s, camera, rect, {});
  EXPECT_TRUE(std::any_of(named.begin(), named.end(), [](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Text && shape.text == "On XY plane" && shape.color == kHighlight;
  }));
}

// The highlight's line segments of an overlay, and its highlight texts.
std::size_t highlight_segments(const std::vector<pennox::Shape>& shapes) {
  return static_cast<std::size_t>(std::count_if(shapes.begin(), shapes.end(), [](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Line && shape.color == kHighlight;
  }));
}

TEST(Sketch3dOverlay, PreviewsOfTheClickToCome) {
  render::OrbitCamera camera;
  camera.distance = 120.0f;
  const app::ViewRect rect{0, 0, 800, 600};
  app::Sketch3dEditState s;
  s.snap = false;
  doc::add_point3d(s.sketch, {0, 0, 0});
  doc::add_point3d(s.sketch, {10, 0, 0});
  const auto with = [&](app::Tool3 tool, std::vector<std::size_t> chain, std::optional<doc::Vec3> cursor) {
    s.tool = tool;
    s.chain = std::move(chain);
    s.cursor = cursor;
    return highlight_segments(sketch3d_overlay(s, camera, rect, {}));
  };
  const std::size_t bare = with(app::Tool3::Circle3, {0, 1}, std::nullopt);
  // The circle through both points and the cursor: many dashes; nothing more when the cursor is in line.
  EXPECT_GT(with(app::Tool3::Circle3, {0, 1}, doc::Vec3{5, 5, 0}), bare + 12);
  EXPECT_EQ(with(app::Tool3::Circle3, {0, 1}, doc::Vec3{20, 0, 0}), with(app::Tool3::Line, {1}, doc::Vec3{20, 0, 0}))
      << "only the segment to the cursor";
  // The three-point rectangle: its outline beyond the segment to the cursor.
  const std::size_t segment = with(app::Tool3::Line, {1}, doc::Vec3{10, 6, 0});
  EXPECT_GT(with(app::Tool3::Rect3, {0, 1}, doc::Vec3{10, 6, 0}), segment);
  // The helix from its centre to the cursor.
  s.pending_center = doc::Vec3{0, 0, 0};
  EXPECT_GT(with(app::Tool3::Helix, {}, doc::Vec3{5, 0, 0}), bare + 20);
  s.pending_center.reset();

  // Measure with two points: the segment and its length.
  s.tool = app::Tool3::Measure;
  s.chain.clear();
  s.selection = {{SketchSelKind::Point, 0}, {SketchSelKind::Point, 1}};
  const std::vector<pennox::Shape> measured = sketch3d_overlay(s, camera, rect, {});
  EXPECT_TRUE(std::any_of(measured.begin(), measured.end(), [](const pennox::Shape& shape) {
    return shape.kind == pennox::ShapeKind::Text && shape.text == i18n::format_number(10.0, 3);
  }));
}

}  // namespace
}  // namespace vx::gui::sketch3d

namespace vx::gui::sketch3d {
namespace {

TEST(Sketch3dPanel, ASelectedHelixIsEditedInOneStep) {
  i18n::LanguageScope english(true);
  Panel p;
  app::helix_along_line(p.state, 0, {0, 0, 0});  // along the 10 long first line
  ASSERT_EQ(p.state.selection, (std::vector<app::SketchSel>{{SketchSelKind::Curve, 2}}));
  const std::size_t steps = p.state.undo.size();
  p.frames();
  // Along a line the pitch is read, not typed: the line's length over the turns.
  EXPECT_FALSE(p.h.widget("drag-field", "sketch3d-selected-helix-pitch"));
  EXPECT_TRUE(p.shows(i18n::format_number(2.5, 3) + " mm"));
  p.type_into("sketch3d-selected-helix-turns", "5");
  const doc::Helix3d& h = *p.state.sketch.curves[2].helix;
  EXPECT_DOUBLE_EQ(h.turns, 5.0);
  EXPECT_DOUBLE_EQ(h.pitch, 2.0);
  EXPECT_EQ(p.state.undo.size(), steps + 1);
  EXPECT_TRUE(p.shows("Taper"));
  // A drag over several frames: 0.1 turn a point, one step for the whole drag.
  p.drag("sketch3d-selected-helix-turns", {10.0f, 20.0f, 30.0f});
  EXPECT_NEAR(p.state.sketch.curves[2].helix->turns, 8.0, 1e-9);
  EXPECT_EQ(p.state.undo.size(), steps + 2);

  // Under its heading it names its axis line and may start from the line's other end, one step.
  EXPECT_TRUE(p.shows("HELIX"));
  EXPECT_TRUE(p.shows("Line 1"));
  p.press("check-box", "sketch3d-selected-helix-reversed");
  EXPECT_TRUE(p.state.sketch.curves[2].helix->reversed);
  EXPECT_EQ(p.state.undo.size(), steps + 3);

  // Its diameter: the start point moves out along its radius, the centre staying, one step a drag.
  const auto across = [&] { return 2.0 * app::helix_circle(p.state, 2)->radius; };
  const double before = across();
  ASSERT_GT(before, 1.0);
  p.drag("sketch3d-helix-diameter", {10.0f, 20.0f});
  EXPECT_NEAR(across(), before + 2.0, 1e-6);
  EXPECT_EQ(p.state.undo.size(), steps + 4);
  // A start point attached to the model keeps the diameter.
  p.state.sketch.points[p.state.sketch.curves[2].points[1]].anchor = doc::PointRef{doc::point_ref::Origin{}};
  EXPECT_FALSE(app::resize_helix(p.state, 2, 30.0, true));
  EXPECT_EQ(p.state.undo.size(), steps + 4);
}

// The Helix tool's settings come after the selection, with the reminder of how an axis sets the pitch;
// the pick of the work plane in the view says what it takes.
TEST(Sketch3dPanel, HelixToolSettingsAndThePlanePicksHoverText) {
  i18n::LanguageScope english(true);
  Panel p;
  p.state.tool = app::Tool3::Helix;
  p.frames();
  const pennox::WidgetInfo* hint = p.h.widget("callout", "On an axis: pitch = length / turns.");
  const pennox::WidgetInfo* nothing = p.h.widget("callout", "Nothing selected (Select tool).");
  ASSERT_TRUE(hint);
  ASSERT_TRUE(nothing);
  EXPECT_GT(hint->rect.y0, nothing->rect.y0);
  const pennox::WidgetInfo* pick = p.h.widget("button", "sketch3d-pick-plane");
  ASSERT_TRUE(pick);
  p.h.move(pick->rect.center());
  p.frames(3);
  EXPECT_TRUE(p.h.widget("tooltip", "Click a construction plane or a planar face of the model"));
}

// The helix grid: pitch in mm and taper in degrees typed with their units or without, kept within their
// ranges; a field dragged sideways moves its value by 0.1 a point, within its range.
TEST(Sketch3dPanel, TheHelixGridShowsItsUnitsAndKeepsItsRanges) {
  i18n::LanguageScope english(true);
  Panel p;
  p.state.tool = app::Tool3::Helix;
  p.frames();
  p.type_into("sketch3d-helix-pitch", "12.5 mm");
  EXPECT_DOUBLE_EQ(p.state.helix_defaults.pitch, 12.5);
  p.type_into("sketch3d-helix-pitch", "7,5");
  EXPECT_DOUBLE_EQ(p.state.helix_defaults.pitch, 7.5);
  p.type_into("sketch3d-helix-pitch", "0");
  EXPECT_DOUBLE_EQ(p.state.helix_defaults.pitch, 0.001);
  p.type_into("sketch3d-helix-taper", "95deg");
  EXPECT_DOUBLE_EQ(p.state.helix_defaults.taper, 80.0);
  p.type_into("sketch3d-helix-taper", "-95");
  EXPECT_DOUBLE_EQ(p.state.helix_defaults.taper, -80.0);

  const double turns = p.state.helix_defaults.turns;
  p.drag("sketch3d-helix-turns", {20.0f});
  EXPECT_NEAR(p.state.helix_defaults.turns, turns + 2.0, 1e-9);
  p.drag("sketch3d-helix-taper", {-500.0f, -1200.0f});
  EXPECT_DOUBLE_EQ(p.state.helix_defaults.taper, -80.0) << "clamped to its range";
  EXPECT_NEAR(p.state.helix_defaults.turns, 6.0, 1e-9);
}

}  // namespace
}  // namespace vx::gui::sketch3d
