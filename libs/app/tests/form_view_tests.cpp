// The Form view's frame step without a window: keys, clicks and double clicks on what the pointer
// picks (filters, Smooth occlusion), the gizmo press, drag and release, the Insert edge position, the
// camera's zoom limits and the face sets handed to the viewport.
#include <gtest/gtest.h>

#include <cmath>

#include "app/form/display.hpp"
#include "app/form/form_tools.hpp"
#include "app/form/gizmo.hpp"
#include "app/form/gizmo_layout.hpp"
#include "app/form/tool_rows.hpp"
#include "app/form/view_step.hpp"
#include "app/state/form_state.hpp"
#include "freeform/tests/fixtures.hpp"
#include "freeform/vec3.hpp"
#include "pennox/i18n/text.hpp"
#include "render/camera_ops.hpp"

namespace vx::app {
namespace {

using freeform::test::cube;
using HK = GizmoHandleKind;
constexpr ViewRect kView{0, 0, 800, 600};

// The cube [0, 10]^3 seen from the default angle, its display built.
FormEditState editing(Cage cage = cube(0, 10)) {
  FormEditState s;
  render::Camera camera;
  camera.target = {5, 5, 5};
  camera.distance = 60;
  open_form_edit_state(s, cage, 3, nullptr, camera, {});
  FormInput idle;
  idle.rect = kView;
  EXPECT_TRUE(form_view_step(s, idle));
  return s;
}

ScreenPoint at(const FormEditState& s, const FormVec3& p) { return form_screen_point(s, kView, p); }

FormInput hover_at(ScreenPoint p) {
  FormInput in;
  in.rect = kView;
  in.pointer = p;
  in.pointer_over = true;
  return in;
}

FormInput click_at(ScreenPoint p, bool shift = false) {
  FormInput in = hover_at(p);
  in.primary_clicked = true;
  in.shift = shift;
  return in;
}

TEST(FormViewKeys, RedoFirstEscapeInTwoStepsAndDelete) {
  FormEditState s = editing();
  s.selection = {CageElement::vertex(7)};
  FormInput in;
  in.rect = kView;
  in.delete_pressed = true;
  ASSERT_TRUE(form_view_step(s, in));
  EXPECT_EQ(s.cage.vertices.size(), 7u);
  EXPECT_EQ(s.undo_stack.size(), 1u);

  // Ctrl+Shift+Z with nothing to redo leaves the deletion in place.
  in = {};
  in.rect = kView;
  in.redo = true;
  (void)form_view_step(s, in);
  EXPECT_EQ(s.cage.vertices.size(), 7u);
  in.redo = false;
  in.undo = true;
  (void)form_view_step(s, in);
  EXPECT_EQ(s.cage.vertices.size(), 8u);
  in.undo = false;
  in.redo = true;
  (void)form_view_step(s, in);
  EXPECT_EQ(s.cage.vertices.size(), 7u);

  s.selection = {CageElement::vertex(0)};
  s.pending_tool = FormTool::Bevel;
  in = {};
  in.rect = kView;
  in.escape_pressed = true;
  (void)form_view_step(s, in);
  EXPECT_FALSE(s.pending_tool);
  EXPECT_EQ(s.selection.size(), 1u);
  (void)form_view_step(s, in);
  EXPECT_TRUE(s.selection.empty());
}

TEST(FormViewKeys, AViewBelowEightPixelsReadsNothing) {
  FormEditState s = editing();
  s.selection = {CageElement::vertex(7)};
  FormInput in;
  in.rect = {0, 0, 800, 7};
  in.delete_pressed = true;
  EXPECT_FALSE(form_view_step(s, in));
  EXPECT_EQ(s.cage.vertices.size(), 8u);
}

TEST(FormViewClicks, PickReplaceAddAndKeepOnEmptySpace) {
  FormEditState s = editing();
  (void)form_view_step(s, click_at(at(s, s.cage.vertices[7])));
  ASSERT_EQ(s.selection, std::vector{CageElement::vertex(7)});
  // A shift-click on a selected vertex takes it off; on empty space it keeps the selection.
  (void)form_view_step(s, click_at(at(s, s.cage.vertices[6]), true));
  EXPECT_EQ(s.selection.size(), 2u);
  (void)form_view_step(s, click_at(at(s, s.cage.vertices[6]), true));
  EXPECT_EQ(s.selection, std::vector{CageElement::vertex(7)});
  (void)form_view_step(s, click_at({5, 5}, true));
  EXPECT_EQ(s.selection.size(), 1u);
  (void)form_view_step(s, click_at({5, 5}));
  EXPECT_TRUE(s.selection.empty());

  // The second click of a double click on a vertex neither toggles it nor selects again.
  (void)form_view_step(s, click_at(at(s, s.cage.vertices[7])));
  FormInput twice = click_at(at(s, s.cage.vertices[7]), true);
  twice.primary_double_clicked = true;
  (void)form_view_step(s, twice);
  EXPECT_EQ(s.selection, std::vector{CageElement::vertex(7)});

  // A double click on an edge takes its loop in place of the selection, a shift held or not (on a cube,
  // whose corners join three edges, the loop is the edge alone).
  FormInput loop = click_at(at(s, {5, 0, 10}), true);
  loop.primary_double_clicked = true;
  (void)form_view_step(s, loop);
  EXPECT_EQ(s.selection, std::vector{CageElement::edge(4, 5)});
}

TEST(FormViewPicking, FiltersDecideWhatLiesUnderThePointer) {
  FormEditState s = editing();
  // Vertex 5 is the corner nearest the camera; `near` lies 4 pixels from it inside the top face.
  const ScreenPoint vertex = at(s, s.cage.vertices[5]);
  const ScreenPoint centre = at(s, {7, 5, 10});
  const float dx = centre[0] - vertex[0], dy = centre[1] - vertex[1], len = std::hypot(dx, dy);
  const ScreenPoint near{vertex[0] + 4 * dx / len, vertex[1] + 4 * dy / len};
  struct Case {
    SelectionFilter filter;
    ScreenPoint point;
    std::optional<CageElement::Kind> kind;
  };
  const Case cases[] = {
      {SelectionFilter::All, near, CageElement::Kind::Vertex},
      {SelectionFilter::Edges, near, CageElement::Kind::Edge},
      {SelectionFilter::Faces, near, CageElement::Kind::Face},
      {SelectionFilter::Vertices, centre, std::nullopt},
      {SelectionFilter::All, centre, CageElement::Kind::Face},
      {SelectionFilter::All, {3, 3}, std::nullopt},
  };
  for (const Case& c : cases) {
    s.selection_filter = c.filter;
    const auto picked = pick_cage_element(s, kView, c.point, false);
    ASSERT_EQ(picked.has_value(), c.kind.has_value()) << int(c.filter);
    if (picked) {
      EXPECT_EQ(picked->kind, *c.kind) << int(c.filter);
    }
  }
  s.selection_filter = SelectionFilter::All;
  EXPECT_EQ(pick_cage_element(s, kView, centre, false), CageElement::face(1));  // the top face
  s.selection_filter = SelectionFilter::Faces;
  EXPECT_EQ(pick_cage_element(s, kView, near, false), CageElement::face(1));
}

TEST(FormViewPicking, SmoothModeHidesVerticesBehindTheSurface) {
  FormEditState s = editing();
  s.display_mode = FormDisplayMode::Smooth;
  rebuild_form_display(s);
  ASSERT_EQ(s.vertex_surface_points.size(), s.cage.vertices.size());
  // Vertex 7 faces the camera; vertex 0 lies behind the cube, seen through it near the same place as
  // the middle of the view.
  EXPECT_EQ(pick_cage_element(s, kView, at(s, s.vertex_surface_points[7]), false), CageElement::vertex(7));
  const auto behind = pick_cage_element(s, kView, at(s, s.vertex_surface_points[0]), false);
  EXPECT_NE(behind, CageElement::vertex(0));
}

// An edge curve running from in front of the eye to behind it is measured where it is drawn: on its
// part in front of the near plane, not on the flipped screen image of its far end.
TEST(FormViewPicking, AnEdgeCurvePassingBehindTheEyeIsPickedWhereItIsDrawn) {
  using freeform::operator+;
  using freeform::operator-;
  using freeform::operator*;
  FormEditState s = editing();
  s.display_mode = FormDisplayMode::Smooth;
  rebuild_form_display(s);
  s.selection_filter = SelectionFilter::Edges;
  const render::Camera& camera = s.viewport.camera;
  const render::Point3f e = render::camera_eye(camera);
  const FormVec3 eye{e[0], e[1], e[2]}, target{camera.target[0], camera.target[1], camera.target[2]};
  const FormVec3 f = freeform::normalise_or_zero(target - eye);
  const FormVec3 right = freeform::normalise_or_zero(freeform::cross(f, FormVec3{0, 0, 1}));
  const double d = std::sqrt(freeform::dot(target - eye, target - eye));
  const FormVec3 a = target + right * -20.0;                       // in front, beside the middle
  const FormVec3 b = eye + f * (-0.5 * d) + right * 5.0;           // behind the eye, on the other side
  s.edge_curves = {{{0, 1}, {{a, b}}}};
  // Halfway along the segment the point is still in front of the eye, farther out on a's side.
  const FormVec3 half = a + (b - a) * 0.5;
  const ScreenPoint pointer = at(s, half);
  ASSERT_GT(std::abs(pointer[0] - at(s, a)[0]) + std::abs(pointer[1] - at(s, a)[1]), 40.0f);
  EXPECT_EQ(pick_cage_element(s, kView, pointer, false), CageElement::edge(0, 1));
  // On the far side of a, where only the flipped image of b would lie, nothing is picked.
  const ScreenPoint a_screen = at(s, a);
  const ScreenPoint mirrored{2 * a_screen[0] - pointer[0], 2 * a_screen[1] - pointer[1]};
  EXPECT_EQ(pick_cage_element(s, kView, mirrored, false), std::nullopt);
}

TEST(FormViewGizmo, DragTheZArrowUpMovesTheFaceAndKeepsOneStep) {
  FormEditState s = editing();
  (void)form_view_step(s, click_at(at(s, {7, 5, 10})));
  ASSERT_EQ(s.selection, std::vector{CageElement::face(1)});
  const GizmoLayout layout = gizmo_layout(s, kView, gizmo_frame(s), std::nullopt);
  const ScreenPoint a = layout.arrows[2][0], b = layout.arrows[2][1];
  const ScreenPoint grip{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
  ASSERT_EQ(gizmo_handle_at(s, kView, grip, false), (GizmoHandle{HK::MoveAxis, false, 2}));

  // A press and release without motion leaves no step.
  FormInput press = hover_at(grip);
  press.press = grip;
  press.primary_drag_started = true;
  (void)form_view_step(s, press);
  ASSERT_TRUE(s.drag);
  EXPECT_EQ(s.hovered_element, std::nullopt);
  FormInput release = hover_at(grip);
  release.primary_drag_stopped = true;
  (void)form_view_step(s, release);
  EXPECT_FALSE(s.drag);
  EXPECT_TRUE(s.undo_stack.empty());

  // While the drag holds the cage, Ctrl+Z and Delete wait.
  (void)form_view_step(s, press);
  FormInput move = hover_at({grip[0], grip[1] - 60});
  move.primary_dragging = true;
  move.motion = {0, -60};
  move.undo = true;
  move.delete_pressed = true;
  (void)form_view_step(s, move);
  ASSERT_TRUE(s.drag);
  EXPECT_EQ(s.cage.faces.size(), 6u);
  EXPECT_GT(s.cage.vertices[7][2], 10.0);
  EXPECT_DOUBLE_EQ(s.cage.vertices[0][2], 0.0);
  (void)form_view_step(s, release);
  EXPECT_FALSE(s.drag);
  EXPECT_EQ(s.undo_stack.size(), 1u);
  const std::string moved = s.status_text;
  ASSERT_TRUE(moved.ends_with(" mm")) << moved;
  EXPECT_GT(std::stod(moved.substr(moved.find(' ') + 1)), 0.0) << moved;

  // Undo takes the whole drag back.
  FormInput undo;
  undo.rect = kView;
  undo.undo = true;
  (void)form_view_step(s, undo);
  EXPECT_DOUBLE_EQ(s.cage.vertices[7][2], 10.0);
}

TEST(FormViewGizmo, AnEmptyDragOrbitsAndTheWheelKeepsTheDistanceInBounds) {
  FormEditState s = editing();
  const float yaw = s.viewport.camera.yaw;
  FormInput in = hover_at({20, 20});
  in.primary_drag_started = true;
  in.press = ScreenPoint{20, 20};
  in.primary_dragging = true;
  in.motion = {30, 0};
  (void)form_view_step(s, in);
  EXPECT_FALSE(s.drag);
  EXPECT_NE(s.viewport.camera.yaw, yaw);

  FormInput wheel = hover_at({20, 20});
  wheel.wheel = 1e6f;
  (void)form_view_step(s, wheel);
  EXPECT_FLOAT_EQ(s.viewport.camera.distance, 0.05f);
  wheel.wheel = -1e12f;
  (void)form_view_step(s, wheel);
  EXPECT_FLOAT_EQ(s.viewport.camera.distance, 1e6f);
}

TEST(FormViewGizmo, ATwoFingerGesturePansAndPinchesInsteadOfOrbiting) {
  FormEditState s = editing();
  const render::Camera start = s.viewport.camera;
  FormInput in = hover_at({20, 20});
  in.primary_drag_started = true;
  in.press = ScreenPoint{20, 20};
  in.primary_dragging = true;
  in.motion = {30, 0};
  in.gesture = FormTouchGesture{{0, 0}, 2.0f};
  (void)form_view_step(s, in);
  EXPECT_FLOAT_EQ(s.viewport.camera.yaw, start.yaw) << "no orbit under a gesture";
  EXPECT_FLOAT_EQ(s.viewport.camera.distance, start.distance / 2);
  EXPECT_EQ(s.viewport.camera.target, start.target);

  in.gesture = FormTouchGesture{{40, 0}, 1.0f};
  (void)form_view_step(s, in);
  EXPECT_NE(s.viewport.camera.target, start.target) << "panned";
  EXPECT_FLOAT_EQ(s.viewport.camera.distance, start.distance / 2);

  for (const float zoom : {1e9f, 0.0f, -2.0f, std::nanf("")}) {
    const float before = s.viewport.camera.distance;
    in.gesture = FormTouchGesture{{0, 0}, zoom};
    (void)form_view_step(s, in);
    EXPECT_FLOAT_EQ(s.viewport.camera.distance, zoom > 0 ? 0.05f : before) << zoom;
  }
}

TEST(FormViewPreviews, InsertEdgePositionStopsShortOfTheEnds) {
  FormEditState s = editing();
  s.selection = {CageElement::edge(4, 5)};
  s.pending_tool = FormTool::InsertEdge;
  FormInput idle;
  idle.rect = kView;
  (void)form_view_step(s, idle);
  ASSERT_FALSE(s.insert_edge_preview.empty());
  const auto& [p, q] = s.insert_edge_preview.front();
  const ScreenPoint grip = at(s, {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
  FormInput press = hover_at(grip);
  press.press = grip;
  press.primary_drag_started = true;
  (void)form_view_step(s, press);
  EXPECT_TRUE(s.preview_dragging);
  // Far beyond vertex 5's end of the edge.
  const ScreenPoint a = at(s, s.cage.vertices[4]), b = at(s, s.cage.vertices[5]);
  FormInput drag = hover_at({a[0] + 5 * (b[0] - a[0]), a[1] + 5 * (b[1] - a[1])});
  drag.primary_dragging = true;
  (void)form_view_step(s, drag);
  EXPECT_DOUBLE_EQ(s.tool.edge_position, 0.99);
  EXPECT_FALSE(s.drag);
  FormInput release = hover_at(grip);
  release.primary_drag_stopped = true;
  (void)form_view_step(s, release);
  EXPECT_FALSE(s.preview_dragging);
  EXPECT_TRUE(s.undo_stack.empty());
}

// A square sketch of side 20 on the plane z = 0 beside the cube, its normal +Z.
ReferenceSketch square_sketch(std::uint32_t id) {
  ReferenceSketch s;
  s.name = "Esquisse" + std::to_string(id);
  s.polylines = {{{{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}}, true}};
  s.x_axis = {1, 0, 0};
  s.y_axis = {0, 1, 0};
  s.normal = {0, 0, 1};
  s.feature = doc::FeatureId{id};
  return s;
}

TEST(FormViewSketches, ASketchClickFillsTheSlotAndTheDepthHandleSnapsTheDistance) {
  FormEditState s;
  render::Camera camera;
  camera.target = {20, 10, 0};
  camera.distance = 120;
  open_form_edit_state(s, cube(0, 10), 3, nullptr, camera, {square_sketch(7)});
  s.sketch_slots = {};
  choose_form_tool(s, FormTool::Pipe);
  // Near the middle of the sketch's closing edge (20, 20) to (20, 0).
  const ScreenPoint edge = at(s, {20, 10, 0});
  (void)form_view_step(s, click_at({edge[0] + 3, edge[1]}));
  EXPECT_EQ(s.sketch_slots[0], doc::FeatureId{7});
  EXPECT_TRUE(s.selection.empty()) << "the click went to the sketch";

  choose_form_tool(s, FormTool::Extrude);
  s.tool.extrude_distance = 20;
  const auto handle = extrude_depth_handle(s);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->tip, (FormVec3{30, 10, 20}));
  // The centroid is the sum of every line's points over their count, whatever the lines hold.
  const std::vector<SketchPolyline> lines{{{{1, 2, 3}, {3, 2, 1}}, false}, {{}, true}, {{{2, 2, 2}}, false}};
  EXPECT_EQ(sum_points(lines, PointSum{{1, 1, 1}, 1}), (PointSum{{7, 7, 7}, 4}));
  const ScreenPoint tip = at(s, handle->tip);
  FormInput press = hover_at(tip);
  press.press = tip;
  press.primary_drag_started = true;
  (void)form_view_step(s, press);
  ASSERT_TRUE(s.depth_dragging);
  EXPECT_FALSE(s.drag);
  FormInput drag = hover_at(at(s, {30, 10, 35}));
  drag.primary_dragging = true;
  (void)form_view_step(s, drag);
  // Snapped to a round step of a few pixels' length, near 35.
  EXPECT_NEAR(s.tool.extrude_distance, 35, 1.0);
  const double steps = s.tool.extrude_distance / 0.5;
  EXPECT_NEAR(steps, std::round(steps), 1e-9);
  FormInput release = hover_at(tip);
  release.primary_drag_stopped = true;
  (void)form_view_step(s, release);
  EXPECT_FALSE(s.depth_dragging);
  EXPECT_TRUE(s.undo_stack.empty());
}

TEST(FormViewFaces, SelectedAndHoveredFacesReachTheViewport) {
  FormEditState s = editing();
  s.selection = {CageElement::face(1)};
  s.selection_filter = SelectionFilter::Body;
  // Hovering the selected top face marks nothing more; any other face of the cube hovers the whole body.
  (void)form_view_step(s, hover_at(at(s, {7, 5, 10})));
  EXPECT_EQ(s.viewport.marked_faces, std::vector<std::uint32_t>{1});
  EXPECT_TRUE(s.viewport.highlighted_faces.empty());
  s.selection.clear();
  (void)form_view_step(s, hover_at(at(s, {7, 5, 10})));
  EXPECT_EQ(s.viewport.highlighted_faces.size(), 6u);
  s.selection_filter = SelectionFilter::Faces;
  (void)form_view_step(s, hover_at(at(s, {7, 5, 10})));
  EXPECT_EQ(s.viewport.highlighted_faces, std::vector<std::uint32_t>{1});
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

using freeform::test::cube;

TEST(FormToolRows, RowsClampWhatIsTypedToTheirRange) {
  FormToolParameters p;
  const auto row_of = [](FormTool tool, std::string_view en) {
    for (const FormRow& r : form_tool_rows(tool))
      if (r.en == en) return r;
    ADD_FAILURE() << en;
    return FormRow{};
  };
  struct Case {
    FormTool tool;
    std::string_view row;
    double typed, kept;
  };
  const Case cases[] = {
      {FormTool::Quadball, "Faces per side", 40, 16},   {FormTool::Quadball, "Faces per side", 0, 1},
      {FormTool::CircularDuplicate, "Count", 1, 2},      {FormTool::CircularDuplicate, "Count", 7.6, 8},
      {FormTool::Bevel, "Ratio", 0.9, 0.49},             {FormTool::Box, "Center Z", -2e6, -1e6},
      {FormTool::Extrude, "Distance", -12.5, -12.5},     {FormTool::InsertEdge, "Position (0-1)", 1, 0.99},
  };
  for (const Case& c : cases) {
    const FormRow row = row_of(c.tool, c.row);
    set_row_value(p, row, c.typed);
    EXPECT_DOUBLE_EQ(row_value(p, row), c.kept) << c.row << " " << c.typed;
  }
  // A value that is no number leaves the row as it was.
  const FormRow ratio = row_of(FormTool::Bevel, "Ratio");
  set_row_value(p, ratio, std::nan(""));
  EXPECT_DOUBLE_EQ(p.bevel_ratio, 0.49);
  // The sketch rows name their slots: Sweep's profile first, in slot 1.
  const auto sweep = form_tool_rows(FormTool::Sweep);
  ASSERT_GE(sweep.size(), 2u);
  EXPECT_EQ(sweep[0].kind, FormRowKind::Sketch);
  EXPECT_EQ(sweep[0].axis, 1);
  EXPECT_EQ(sweep[1].axis, 0);
  EXPECT_TRUE(form_tool_rows(FormTool::Subdivide).empty());
}

// The values a tool starts with, and the rows that share a value between tools.
TEST(FormToolRows, StartingValuesAndSharedFields) {
  const FormToolParameters p;
  EXPECT_TRUE(p.sharp_rims);
  EXPECT_EQ(p.fill_mode, FillMode::Star);
  EXPECT_TRUE(p.use_best_fit_plane);
  EXPECT_EQ(p.work_plane, WorkPlane::XY);
  EXPECT_EQ(p.work_axis, WorkAxis::Z);
  const struct {
    FormTool tool;
    std::size_t row;
    std::string_view label;
    double value, min, max, speed;
  } rows[] = {
      {FormTool::Box, 1, "Length", 40, 0.01, 1e6, 0.5},        {FormTool::Box, 4, "Length faces", 2, 1, 32, 0.1},
      {FormTool::Torus, 2, "Tube diameter", 10, 0.01, 1e6, 0.5}, {FormTool::Extrude, 1, "Distance", 20, -1e6, 1e6, 0.5},
      {FormTool::Revolve, 1, "Angle (deg)", 360, 1, 360, 1},     {FormTool::Revolve, 2, "Around faces", 8, 3, 64, 0.1},
      {FormTool::Bridge, 2, "Faces", 2, 1, 64, 0.1},             {FormTool::Weld, 0, "Tolerance", 0.1, 0, 1000, 0.01},
      {FormTool::Thicken, 0, "Thickness", 2, -1000, 1000, 0.1},  {FormTool::EditForm, 7, "Scale", 1, 0.001, 1000, 0.01},
      {FormTool::Interpolate, 0, "Iterations", 10, 1, 100, 0.1}, {FormTool::CircularDuplicate, 1, "Count", 4, 2, 64, 0.1},
  };
  for (const auto& r : rows) {
    const auto list = form_tool_rows(r.tool);
    ASSERT_LT(r.row, list.size()) << r.label;
    const FormRow& row = list[r.row];
    EXPECT_EQ(row.en, r.label);
    EXPECT_DOUBLE_EQ(row_value(p, row), r.value) << r.label;
    EXPECT_DOUBLE_EQ(row.min, r.min) << r.label;
    EXPECT_DOUBLE_EQ(row.max, r.max) << r.label;
    EXPECT_DOUBLE_EQ(row.speed, r.speed) << r.label;
  }
  // Revolve's around faces are the section faces; the Box's length is the Plane's.
  FormToolParameters q;
  set_row_value(q, form_tool_rows(FormTool::Revolve)[2], 12);
  EXPECT_EQ(q.section_faces, 12u);
  set_row_value(q, form_tool_rows(FormTool::Box)[1], 55);
  EXPECT_DOUBLE_EQ(row_value(q, form_tool_rows(FormTool::Plane)[1]), 55);
  const auto flatten = form_tool_rows(FormTool::Flatten);
  ASSERT_EQ(flatten.size(), 2u);
  EXPECT_EQ(flatten[0].kind, FormRowKind::Check);
  EXPECT_EQ(flatten[1].kind, FormRowKind::PlaneChoice);
}

TEST(FormPanel, SummariesOfTheCageAndTheSelection) {
  i18n::LanguageScope english(true);
  FormEditState s;
  EXPECT_EQ(form_panel_texts(s).cage, "0 faces · 0 vertices");
  EXPECT_EQ(form_panel_texts(s).body, "empty");
  s.cage = freeform::test::grid(1, 1);
  EXPECT_EQ(form_panel_texts(s).body, "open: surface");
  s.cage = cube(0, 10);
  s.cage.symmetry = doc::symmetry::Circular{{0, 0, 0}, {0, 0, 1}, 6};
  FormPanelTexts t = form_panel_texts(s);
  EXPECT_EQ(t.cage, "6 faces · 8 vertices");
  EXPECT_EQ(t.body, "closed: solid");
  EXPECT_EQ(t.symmetry, "circular x6");
  EXPECT_TRUE(t.symmetric);
  // The Global / Local row waits for an edge or a face.
  s.selection = {CageElement::vertex(0), CageElement::vertex(0)};
  t = form_panel_texts(s);
  EXPECT_EQ(t.elements, "2 vertices · 0 edges · 0 faces");
  EXPECT_FALSE(t.frame_row);
  s.selection.push_back(CageElement::face(1));
  EXPECT_TRUE(form_panel_texts(s).frame_row);
  i18n::LanguageScope french(false);
  EXPECT_EQ(form_panel_texts(s).elements, "2 sommets · 0 aretes · 1 faces");
  EXPECT_EQ(form_panel_texts(s).symmetry, "circulaire x6");
}

}  // namespace
}  // namespace vx::app
