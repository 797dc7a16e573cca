// The Form gizmo and display as logic: the frame over the selection, soft modification, the drag maths
// from its snapshot, the press and release, and the display meshes merged into the view.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "app/form/display.hpp"
#include "app/form/form_tools.hpp"
#include "app/form/gizmo.hpp"
#include "app/form/gizmo_layout.hpp"
#include "app/state/form_state.hpp"
#include "freeform/subdivide.hpp"
#include "freeform/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

using freeform::test::cube;
using freeform::test::grid;
using HK = GizmoHandleKind;
// The view's centre is at (400, 300), so a point on the camera's line of sight is drawn there. The
// fixed press positions below are chosen relative to it.
constexpr ViewRect kView{0, 0, 800, 600};

// Opens a cage with a default camera and no context mesh, so a display built from this state holds
// the Form surface alone.
FormEditState editing(Cage cage) {
  FormEditState s;
  open_form_edit_state(s, cage, 3, nullptr, render::Camera{}, {});
  return s;
}

// Compares coordinate by coordinate, so a failure names the one that is off.
void expect_near(const doc::Vec3& a, const doc::Vec3& b, double tol = 1e-9) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "coordinate " << k;
}

TEST(GizmoFrame, FollowsTheSelection) {
  FormEditState s = editing(cube(0, 10));
  EXPECT_EQ(gizmo_frame(s).tag, GizmoFrame::Tag::None);

  // Vertices 0 and 7 are opposite corners, (0, 0, 0) and (10, 10, 10), so the pivot is their
  // middle. Loose vertices give no direction of their own, and the axes stay at their defaults.
  s.selection = {CageElement::vertex(0), CageElement::vertex(7)};
  GizmoFrame f = gizmo_frame(s);
  EXPECT_EQ(f.tag, GizmoFrame::Tag::Plain);
  EXPECT_EQ(f.handle_set, 0);
  expect_near(f.pivot, {5, 5, 5});
  EXPECT_EQ(f.axes, GizmoFrame{}.axes);

  // The edge's own end vertices are selected with it and must not turn the frame back into a plain
  // one. The edge runs along x from 0 to 10, which gives a half extent of 5.
  s.selection = {CageElement::edge(0, 1), CageElement::vertex(0), CageElement::vertex(1)};
  f = gizmo_frame(s);
  EXPECT_EQ(f.tag, GizmoFrame::Tag::Extent);
  EXPECT_EQ(f.handle_set, 1);
  expect_near(f.extent_direction, {1, 0, 0});
  EXPECT_NEAR(f.half_extent, 5, 1e-12);

  // The bottom face {0, 2, 3, 1} with local axes: Z its outward normal, X along its first edge.
  s.selection = {CageElement::face(0)};
  s.local_axes = true;
  f = gizmo_frame(s);
  EXPECT_EQ(f.handle_set, 2);
  expect_near(f.axes[2], {0, 0, -1});
  expect_near(f.axes[0], {0, 1, 0});
  // Y completes a right-handed frame: Z (0, 0, -1) cross X (0, 1, 0) is (1, 0, 0).
  expect_near(f.axes[1], {1, 0, 0});
}

TEST(SoftModification, WeightsFallOffAlongTheEdges) {
  FormEditState s = editing(grid(30, 1));  // vertex i of the bottom row at path distance i from vertex 0
  const std::vector<std::uint32_t> moved{0};
  EXPECT_TRUE(soft_followers(s, moved).empty());  // off
  s.soft_enabled = true;
  s.soft_radius = 20;
  // Asks for the followers anew on each call, so it sees the falloff and radius set just before.
  // Nullopt means that the vertex is no follower at all, which is different from a follower of
  // weight zero.
  const auto weight_of = [&](std::uint32_t v) -> std::optional<double> {
    for (const SoftFollower& f : soft_followers(s, moved))
      if (f.vertex == v) return f.weight;
    return std::nullopt;
  };
  s.soft_falloff = SoftFalloff::Linear;
  // Linear falloff is one minus distance over radius: 1 - 5 / 20 = 0.75.
  EXPECT_NEAR(*weight_of(5), 0.75, 1e-12);
  s.soft_falloff = SoftFalloff::Smooth;
  // Smooth falloff is half a cosine wave over the radius: at 5 of 20 the angle is pi / 4, giving
  // (0.7071 + 1) / 2 = 0.854.
  EXPECT_NEAR(*weight_of(5), (std::cos(std::numbers::pi / 4) + 1) / 2, 1e-12);
  EXPECT_NEAR(*weight_of(5), 0.854, 5e-4);
  // At exactly the radius the weight would be zero, and such a vertex is left out of the list
  // instead of being listed with no effect.
  EXPECT_FALSE(weight_of(20));
  EXPECT_FALSE(weight_of(25));
  // A radius of zero yields no followers even with soft modification on, so no division by the
  // radius may reach the weights.
  s.soft_radius = 0;
  EXPECT_TRUE(soft_followers(s, moved).empty());

  // A follower of weight 0.5 moves half as far as its source.
  const std::vector<doc::Vec3> starts{s.cage.vertices[0]};
  // The source moves only after its start was recorded. A follower's shift comes from the
  // difference between the two, here 2 * 0.5 = 1.
  s.cage.vertices[0][2] += 2;
  const SoftFollower half{0, s.cage.vertices[5], 5, 0.5};
  apply_soft_followers(s, moved, starts, std::span(&half, 1));
  EXPECT_NEAR(s.cage.vertices[5][2], 1.0, 1e-12);
}

// Runs a drag without a window: the constructor sets up cage, selection and camera, press begins
// the drag and move feeds it pointer steps. Tests call end_gizmo_drag themselves, since what the
// release leaves behind is often the thing checked.
struct Drag {
  FormEditState s;
  explicit Drag(Cage cage, std::vector<CageElement> selection) : s(editing(std::move(cage))) {
    s.selection = std::move(selection);
    // The cubes here are centred on the origin, so looking at it keeps their pivots near the
    // middle of the view.
    s.viewport.camera.target = {0, 0, 0};
  }
  // Names the handle directly and skips the hit test. The press position still matters to scaling,
  // which measures from the pivot on screen. The default lies 20 pixels right of and above the
  // view's centre.
  bool press(HK kind, std::uint8_t axis, bool alt = false, std::array<float, 2> at = {420, 280}) {
    return begin_gizmo_drag(s, {kind, false, axis}, kView, at, alt);
  }
  // The steps add up in the drag's own totals, and the vertices are placed from the snapshot taken
  // at the press. A move of (0, 0) therefore re-places the cage from whatever totals the drag
  // holds, which lets tests set a total by hand.
  void move(float dx, float dy) { apply_gizmo_drag(s, kView, dx, dy); }
  std::array<float, 2> pivot_on_screen() const { return form_screen_point(s, kView, gizmo_frame(s).pivot); }
};

TEST(GizmoDrag, AnArrowMovesTheSelectionAndTheReleaseReportsIt) {
  // The status text is translated, so the language is held to English while it is compared.
  i18n::LanguageScope english(true);
  Drag d(cube(-5, 5), {CageElement::face(1)});  // the top face
  ASSERT_TRUE(d.press(HK::MoveAxis, 2));
  // The snapshot is pushed at the press, before anything has moved.
  EXPECT_EQ(d.s.undo_stack.size(), 1u);
  // Screen y grows downward, so a negative step is an upward drag and raises the face.
  d.move(0, -60);
  // Read before the release, which clears the drag and its translation with it.
  const double moved = d.s.drag->translation[2];
  EXPECT_GT(moved, 0);
  EXPECT_NEAR(d.s.cage.vertices[4][2], 5 + moved, 1e-9);
  EXPECT_EQ(d.s.cage.vertices[0][2], -5);  // the bottom stays
  EXPECT_TRUE(d.s.display_dirty);
  end_gizmo_drag(d.s, false);
  EXPECT_FALSE(d.s.drag);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Move %.2f mm", moved);
  EXPECT_EQ(d.s.status_text, expected);
  // The release adds no second entry: the one from the press stands for the whole drag.
  EXPECT_EQ(d.s.undo_stack.size(), 1u);
  ASSERT_TRUE(undo_form_edit(d.s));
  EXPECT_EQ(d.s.cage, cube(-5, 5));
}

TEST(GizmoDrag, APressWithoutMotionLeavesNoUndoEntryUnlessItExtruded) {
  Drag d(cube(-5, 5), {CageElement::face(1)});
  // A known text, to show that a release without motion leaves the status line alone.
  set_form_status(d.s, "before", StatusKind::Neutral);
  ASSERT_TRUE(d.press(HK::MoveAxis, 2));
  end_gizmo_drag(d.s, false);
  // The entry pushed at the press is withdrawn again, so a mere click costs the user no undo step.
  EXPECT_TRUE(d.s.undo_stack.empty());
  EXPECT_EQ(d.s.status_text, "before");

  // Alt on a face: extruded by zero, the new cap selected, the step kept.
  ASSERT_TRUE(d.press(HK::MoveAxis, 2, true));
  // Extruding one face of the cube adds four side faces and four vertices: 6 + 4 = 10 and 8 + 4 =
  // 12.
  EXPECT_EQ(d.s.cage.faces.size(), 10u);
  EXPECT_EQ(d.s.cage.vertices.size(), 12u);
  ASSERT_EQ(d.s.selection.size(), 1u);
  // The cap keeps the index of the face it came from, so the selection by index still names it.
  EXPECT_EQ(d.s.selection[0], CageElement::face(1));
  // While the drag holds the cage nothing else may change it.
  EXPECT_FALSE(undo_form_edit(d.s));
  // The tool is ignored during the drag. Deleting faces here would leave the drag's snapshot and
  // its vertex indices out of step with the cage.
  apply_form_tool(d.s, FormTool::Delete);
  EXPECT_EQ(d.s.cage.faces.size(), 10u);
  d.move(0, -40);
  end_gizmo_drag(d.s, true);
  // Extrusion and move share one entry, so a single undo goes back to the plain cube, not to the
  // cube with a flat extrusion.
  EXPECT_EQ(d.s.undo_stack.size(), 1u);
  ASSERT_TRUE(undo_form_edit(d.s));
  EXPECT_EQ(d.s.cage, cube(-5, 5));

  // A snapshot pushed over the drag's own is not withdrawn in its place.
  d.s.selection = {CageElement::face(1)};
  ASSERT_TRUE(d.press(HK::MoveAxis, 2));
  push_undo_snapshot(d.s);
  // The undo above emptied the stack, so it now holds the press's entry and the one pushed over
  // it. The release must recognise its own entry rather than pop whatever is on top, hence both
  // remain.
  end_gizmo_drag(d.s, false);
  EXPECT_EQ(d.s.undo_stack.size(), 2u);
}

TEST(GizmoDrag, RotationScaleAndTheirFloors) {
  i18n::LanguageScope english(true);
  const Cage box = cube(-5, 5);
  {
    Drag d(box, {CageElement::face(1)});
    ASSERT_TRUE(d.press(HK::Rotate, 2));
    d.move(30, 10);
    EXPECT_NE(d.s.cage, box);
    // Replaces the angle gathered so far. Since vertices are placed from the snapshot, the earlier
    // partial turn leaves no trace and 2 pi must give back the original box within rounding.
    d.s.drag->angle = 2 * std::numbers::pi;  // a full turn brings every vertex back
    d.move(0, 0);
    for (std::size_t v = 0; v < box.vertices.size(); ++v) expect_near(d.s.cage.vertices[v], box.vertices[v], 1e-9);
    end_gizmo_drag(d.s, false);
    EXPECT_EQ(d.s.status_text, "Rotation 360.0\u00b0");
  }
  {
    Drag d(box, {CageElement::face(1)});
    const auto pivot = d.pivot_on_screen();
    // Pressed 40 pixels to the right of the pivot, which makes 40 pixels the distance that counts
    // as scale 1.
    ASSERT_TRUE(d.press(HK::ScaleUniform, 0, false, {pivot[0] + 40, pivot[1]}));
    // The pointer's distance drops from 40 to 0. A factor of 0 would flatten the face to a point,
    // so the factor stops at 0.01.
    d.move(-40, 0);  // onto the pivot
    const doc::Vec3 p = d.s.drag->frame.pivot;
    // The pivot is the centre of the top face, so x and y shrink from -5 to about -0.05, while z
    // stays at 5 because the face lies in the pivot's own plane.
    expect_near(d.s.cage.vertices[4], {p[0] + (-5 - p[0]) * 0.01, p[1] + (-5 - p[1]) * 0.01, 5}, 1e-6);
    end_gizmo_drag(d.s, false);
    EXPECT_EQ(d.s.status_text, "Scale \u00d70.010");
  }
  {
    Drag d(box, {CageElement::face(1)});
    ASSERT_TRUE(d.press(HK::ScaleAxis, 0));
    // A negative distance would turn the face inside out. It meets the same floor of 0.01, so
    // vertex 5 goes from x = 5 to 0.05 and stays on its side.
    d.s.drag->scale_distance = -50;  // dragged through the pivot
    d.move(0, 0);
    EXPECT_NEAR(d.s.cage.vertices[5][0], 0.05, 1e-9);
  }
  {
    // A face selection has no extent direction: the extent handle does nothing.
    Drag d(box, {CageElement::face(1)});
    // The press itself is accepted; it is the motion that has no effect.
    ASSERT_TRUE(d.press(HK::ScaleExtent, 0));
    const double before = d.s.drag->scale_distance;
    d.move(80, 30);
    EXPECT_EQ(d.s.drag->scale_distance, before);
    EXPECT_EQ(d.s.cage, box);
  }
}

TEST(GizmoDrag, APlaneSeenEdgeOnDoesNotMove) {
  Drag d(cube(-5, 5), {CageElement::face(1)});
  // With the camera level and aimed at the pivot, the line of sight lies within the plane z = 5.
  // Pointer motion then has no usable measure along the plane and could throw the face far away.
  d.s.viewport.camera.target = {0, 0, 5};  // the pivot on the line of sight
  d.s.viewport.camera.yaw = 0;
  d.s.viewport.camera.pitch = 0;
  ASSERT_TRUE(d.press(HK::MovePlane, 2));  // the XY square, seen from the side
  d.move(25, -15);
  // Compared exactly: the translation must stay untouched, not merely small.
  EXPECT_EQ(d.s.drag->translation, (doc::Vec3{0, 0, 0}));
  EXPECT_EQ(d.s.cage, cube(-5, 5));
}

TEST(GizmoDrag, SymmetryAndFrozenVerticesHold) {
  {
    // Mirrored across x = 0: moving vertex 1 (x = 5) moves its partner 0 (x = -5) the same way.
    Cage c = cube(-5, 5);
    c.symmetry = doc::symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
    Drag d(c, {CageElement::vertex(1)});
    // The move is along y, which a mirror across x = 0 leaves as it is, so both partners end at
    // the same y.
    ASSERT_TRUE(d.press(HK::MoveAxis, 1));
    d.move(40, -20);
    // Guards the next check, which would also hold if neither vertex had moved.
    EXPECT_NE(d.s.cage.vertices[1][1], -5);
    EXPECT_NEAR(d.s.cage.vertices[0][1], d.s.cage.vertices[1][1], 1e-9);
  }
  {
    // A vertex on the mirror plane stays on it.
    Cage c = grid(2, 1);
    // Shifts the grid's x values from 0, 1, 2 to -1, 0, 1, so that vertex 1 lies on the mirror
    // plane.
    for (auto& v : c.vertices) v[0] -= 1;
    c.symmetry = doc::symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
    Drag d(c, {CageElement::vertex(1)});
    // The X arrow pulls straight along the mirror's normal, the one direction that would take the
    // vertex off the plane and open a gap between the halves.
    ASSERT_TRUE(d.press(HK::MoveAxis, 0));
    d.move(50, 10);
    EXPECT_NEAR(d.s.cage.vertices[1][0], 0, 1e-12);
  }
  {
    Cage c = cube(-5, 5);
    // Vertex 5 is a corner of the dragged top face. It must keep its exact position while the
    // other corners, such as vertex 4, still rise.
    c.frozen = {5};
    Drag d(c, {CageElement::face(1)});
    ASSERT_TRUE(d.press(HK::MoveAxis, 2));
    d.move(0, -50);
    EXPECT_EQ(d.s.cage.vertices[5], c.vertices[5]);
    EXPECT_GT(d.s.cage.vertices[4][2], 5);
  }
  {
    // Soft followers move with the drag.
    Cage c = grid(10, 1);
    Drag d(c, {CageElement::vertex(0)});
    d.s.soft_enabled = true;
    // With linear falloff over 4, vertex 2 has weight 1 - 2 / 4 = 0.5 and vertex 4, exactly at the
    // radius, does not move at all.
    d.s.soft_radius = 4;
    d.s.soft_falloff = SoftFalloff::Linear;
    ASSERT_TRUE(d.press(HK::MoveAxis, 2));
    d.move(0, -50);
    const double lift = d.s.cage.vertices[0][2];
    EXPECT_GT(lift, 0);
    EXPECT_NEAR(d.s.cage.vertices[2][2], lift * 0.5, 1e-9);
    EXPECT_EQ(d.s.cage.vertices[4][2], 0);
  }
}

TEST(GizmoDrag, NothingStartsWithoutASelectionOrAHandle) {
  Drag d(cube(-5, 5), {});
  EXPECT_FALSE(d.press(HK::MoveAxis, 2));
  d.s.selection = {CageElement::face(1)};
  EXPECT_FALSE(d.press(HK::None, 0));
  // A refused press must leave no snapshot behind, since no release will follow to withdraw it.
  EXPECT_TRUE(d.s.undo_stack.empty());
}

// A point a few pixels away from a laid-out one, for probing how far a handle reaches.
ScreenPoint offset(ScreenPoint p, float dx, float dy) { return {p[0] + dx, p[1] + dy}; }

TEST(GizmoLayoutAndHit, HandlesByShapeAndDistance) {
  FormEditState s = editing(cube(-5, 5));
  s.viewport.camera.target = {0, 0, 0};
  // Without a selection there is no frame, so even the middle of the view hits nothing.
  EXPECT_EQ(gizmo_handle_at(s, kView, {400, 300}, false).kind, HK::None);

  // Vertices only: arrows, squares and the pivot, no arcs, cubes or ring.
  s.selection = {CageElement::vertex(4), CageElement::vertex(5), CageElement::vertex(6), CageElement::vertex(7)};
  GizmoLayout g = gizmo_layout(s, kView, gizmo_frame(s), std::nullopt);
  EXPECT_FALSE(g.rotate_scale_laid_out);
  EXPECT_TRUE(g.arcs[0].empty());
  EXPECT_FALSE(g.cubes[2]);
  EXPECT_FALSE(g.extent_handles_present);
  const ScreenPoint pivot = g.pivot_point;
  EXPECT_EQ(gizmo_handle_at(s, kView, offset(pivot, 5, 5), false).kind, HK::MoveView);
  EXPECT_EQ(gizmo_handle_at(s, kView, g.arrows[2][1], false), (GizmoHandle{HK::MoveAxis, false, 2}));
  const auto& sq = g.squares[0];
  // The mean of the four corners lies inside the square however the camera foreshortens it.
  const ScreenPoint centre{(sq[0][0] + sq[1][0] + sq[2][0] + sq[3][0]) / 4, (sq[0][1] + sq[1][1] + sq[2][1] + sq[3][1]) / 4};
  EXPECT_EQ(gizmo_handle_at(s, kView, centre, false), (GizmoHandle{HK::MovePlane, false, 0}));

  // A face: arcs of 17 points, cubes at 1.25 L and the ring of 20 pixels.
  s.selection = {CageElement::face(1)};
  g = gizmo_layout(s, kView, gizmo_frame(s), std::nullopt);
  // The gizmo's length in model units at the pivot, against which the handle distances are
  // checked.
  const double L = gizmo_length(s, kView, gizmo_frame(s).pivot);
  ASSERT_TRUE(g.rotate_scale_laid_out);
  EXPECT_EQ(g.arcs[1].size(), 17u);
  EXPECT_NEAR(g.cubes[0]->distance, 1.25 * L, 1e-9);
  // 20 pixels straight below the pivot is on the ring and already outside the centre square.
  EXPECT_EQ(gizmo_handle_at(s, kView, offset(g.pivot_point, 0, 20), false).kind, HK::ScaleUniform);
  EXPECT_EQ(gizmo_handle_at(s, kView, g.cubes[1]->point, false), (GizmoHandle{HK::ScaleAxis, false, 1}));
  // Point 8 is the middle of the 17, as far as possible from the ends of the arc, where other
  // handles may be close.
  EXPECT_EQ(gizmo_handle_at(s, kView, g.arcs[2][8].point, false), (GizmoHandle{HK::Rotate, false, 2}));
  // Touch doubles the reach of the centre square.
  EXPECT_NE(gizmo_handle_at(s, kView, offset(g.pivot_point, 12, 0), false).kind, HK::MoveView);
  // 12 pixels is beyond the centre square's reach for a mouse but within the doubled reach for
  // touch.
  EXPECT_EQ(gizmo_handle_at(s, kView, offset(g.pivot_point, 12, 0), true).kind, HK::MoveView);

  // The shown handles filter what is hit.
  s.shown_handles = ShownHandles::Move;
  // The same points hit the cube and the ring a few lines above, so only the filter can explain
  // the miss.
  EXPECT_NE(gizmo_handle_at(s, kView, g.cubes[1]->point, false).kind, HK::ScaleAxis);
  EXPECT_NE(gizmo_handle_at(s, kView, offset(g.pivot_point, 0, 20), false).kind, HK::ScaleUniform);
  s.shown_handles = ShownHandles::Rotate;
  EXPECT_NE(gizmo_handle_at(s, kView, offset(g.pivot_point, 3, 3), false).kind, HK::MoveView);
  // Restored because the extent handles below need to be shown to be hit.
  s.shown_handles = ShownHandles::All;

  // A dragged cube is drawn where the drag took it.
  const GizmoLayout dragged =
      gizmo_layout(s, kView, gizmo_frame(s), ScaleDragShown{{HK::ScaleAxis, false, 0}, 3 * L});
  EXPECT_NEAR(dragged.cubes[0]->distance, 3 * L, 1e-9);
  // Only the dragged axis follows the drag; the other cubes keep their resting distance.
  EXPECT_NEAR(dragged.cubes[1]->distance, 1.25 * L, 1e-9);

  // An edge: the extent handles 22 pixels beyond its half extent on either side.
  s.selection = {CageElement::edge(4, 5)};
  const GizmoFrame edge = gizmo_frame(s);
  g = gizmo_layout(s, kView, edge, std::nullopt);
  ASSERT_TRUE(g.extent_handles_present);
  // The edge from vertex 4 to 5 is 10 long, so its half extent is 5. The gizmo's length spans 85
  // pixels, which makes 22 pixels 22 / 85 of that length in model units.
  EXPECT_NEAR(g.extent_handles[1].distance, 5 + 22 * gizmo_length(s, kView, edge.pivot) / 85, 1e-9);
  EXPECT_EQ(gizmo_handle_at(s, kView, g.extent_handles[0].point, false), (GizmoHandle{HK::ScaleExtent, false, 0}));
  // Both handles share kind and axis; the flag in the middle tells the two sides apart.
  EXPECT_EQ(gizmo_handle_at(s, kView, g.extent_handles[1].point, false), (GizmoHandle{HK::ScaleExtent, true, 0}));
}

TEST(FormDisplay, SmoothModeCarriesTheCageEdgesOntoTheSurface) {
  FormEditState s = editing(cube());
  s.display_mode = FormDisplayMode::Smooth;
  s.smoothness = 1;
  rebuild_form_display(s);
  EXPECT_FALSE(s.display_dirty);
  ASSERT_EQ(s.edge_curves.size(), 12u);
  for (const EdgeCurve& e : s.edge_curves) EXPECT_EQ(e.second.size(), 2u) << e.first[0] << "-" << e.first[1];
  // The curves are in ascending order of the cage edge's vertex pair, an order a rebuild has to
  // keep.
  EXPECT_TRUE(std::is_sorted(s.edge_curves.begin(), s.edge_curves.end(),
                             [](const EdgeCurve& a, const EdgeCurve& b) { return a.first < b.first; }));
  EXPECT_EQ(s.vertex_surface_points.size(), 8u);
  const std::size_t level_one = s.viewport.mesh->positions.size();

  s.smoothness = 0;
  rebuild_form_display(s);
  // Smooth mode keeps the level between 1 and 3: a setting of 0 gives as many vertices as 1, and
  // further down 5 gives as many as 3.
  EXPECT_EQ(s.viewport.mesh->positions.size(), level_one);
  s.smoothness = 5;
  rebuild_form_display(s);
  const std::size_t level_five = s.viewport.mesh->positions.size();
  s.smoothness = 3;
  rebuild_form_display(s);
  EXPECT_EQ(s.viewport.mesh->positions.size(), level_five);

  s.display_mode = FormDisplayMode::Frame;
  rebuild_form_display(s);
  // Curves and surface points belong to Smooth mode. Those left from the earlier rebuild must go,
  // or the old overlay would remain over the frame.
  EXPECT_TRUE(s.edge_curves.empty());
  EXPECT_TRUE(s.vertex_surface_points.empty());
  // Without a context mesh every vertex carries the Form tint.
  const auto& mesh = *s.viewport.mesh;
  ASSERT_EQ(mesh.colors.size(), mesh.positions.size());
  for (const auto& c : mesh.colors) EXPECT_EQ(c, kFormSurfaceTint);
}

TEST(FormDisplay, TheSurfaceFollowsTheContextMesh) {
  auto context = std::make_shared<tessellate::DisplayMesh>();
  context->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  context->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  context->triangles = {0, 1, 2};
  // The highest face id is 4, so the context counts as five faces, although it has just one
  // triangle.
  context->triangle_faces = {4};
  context->silhouettes = {{0, 1, 2, 0}};
  FormEditState s;
  open_form_edit_state(s, cube(), 3, context, render::Camera{}, {});
  s.display_mode = FormDisplayMode::Box;
  rebuild_form_display(s);
  const auto& mesh = *s.viewport.mesh;
  ASSERT_GT(mesh.positions.size(), 3u);
  // The context comes first in the merged mesh, so its three vertices keep their indices. All-zero
  // colours mark them as not tinted.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mesh.colors[i], (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(mesh.colors[3], kFormSurfaceTint);
  EXPECT_EQ(mesh.triangle_faces.front(), 4u);
  // Skips the first triangle, which is the context's. The cube's six faces then take the ids 5 to
  // 10.
  const auto [lo, hi] = std::minmax_element(mesh.triangle_faces.begin() + 1, mesh.triangle_faces.end());
  EXPECT_EQ(*lo, 5u);  // cage face 0 follows the context's five faces
  EXPECT_EQ(*hi, 10u);
  // The surface's triangles are shifted by the context's three vertices. Without the shift they
  // would draw with context vertices.
  EXPECT_GE(*std::min_element(mesh.triangles.begin() + 3, mesh.triangles.end()), 3u);
  // The silhouettes refer to context vertices by index, which is valid unchanged only because the
  // context is merged first.
  EXPECT_EQ(mesh.silhouettes, context->silhouettes);

  // An empty cage shows nothing of its own; the context stays.
  s.cage = Cage{};
  s.display_mode = FormDisplayMode::Frame;
  rebuild_form_display(s);
  EXPECT_EQ(s.viewport.mesh->positions.size(), 3u);
}

// Each rebuild keeps what it made for the next; whatever changed in between, the view, the guide and
// the edge curves are those a rebuild from nothing gives.
TEST(FormDisplay, ARebuildAfterAnyChangeEqualsOneFromNothing) {
  auto context = std::make_shared<tessellate::DisplayMesh>();
  context->positions = {{0, 0, -9}, {1, 0, -9}, {0, 1, -9}};
  context->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  context->triangles = {0, 1, 2};
  context->triangle_faces = {0};
  FormEditState s;
  open_form_edit_state(s, grid(3, 2), 2, context, render::Camera{}, {});
  s.context_face_count = 1;
  // A symmetry is set so that there is a guide to compare as well.
  s.cage.symmetry = doc::symmetry::Mirror{{0.5, 0, 0}, {1, 0, 0}};
  // The changes pile up: each one acts on the state the previous left, and the kept data has to
  // survive the whole sequence. Reordering them changes what is tested, and the indices used must
  // still exist at that point.
  const std::pair<const char*, std::function<void(FormEditState&)>> changes[] = {
      {"first build", [](FormEditState&) {}},
      {"a vertex moved", [](FormEditState& f) { f.cage.vertices[4][2] += 0.7; }},
      {"moved again", [](FormEditState& f) { f.cage.vertices[4][0] -= 0.2; }},
      {"a crease", [](FormEditState& f) { f.cage.creases.push_back({4, 5}); }},
      {"a face turned over", [](FormEditState& f) { std::ranges::reverse(f.cage.faces[0]); }},
      {"a face less", [](FormEditState& f) { f.cage.faces.pop_back(); }},
      {"a vertex more", [](FormEditState& f) { f.cage.vertices.push_back({9, 9, 9}); }},
      {"smoothness", [](FormEditState& f) { f.smoothness = 3; }},
      {"smooth mode", [](FormEditState& f) { f.display_mode = FormDisplayMode::Smooth; }},
      {"moved in smooth mode", [](FormEditState& f) { f.cage.vertices[1][2] -= 0.4; }},
      {"box mode", [](FormEditState& f) { f.display_mode = FormDisplayMode::Box; }},
      {"frame mode", [](FormEditState& f) { f.display_mode = FormDisplayMode::Frame; }},
      {"another context", [](FormEditState& f) {
         // A copy with one more vertex, so that both the pointer and the content differ from the
         // mesh the cache was made with.
         auto other = std::make_shared<tessellate::DisplayMesh>(*f.context_mesh);
         other->positions.push_back({2, 2, -9});
         other->normals.push_back({0, 0, 1});
         f.context_mesh = other;
       }},
      {"an empty cage", [](FormEditState& f) { f.cage = Cage{}; }},
  };
  for (const auto& [what, change] : changes) {
    change(s);
    rebuild_form_display(s);
    // Copied after the change, so both states hold the same cage and settings. Only the copy loses
    // its cache, while s carries its own on to the next change.
    FormEditState fresh = s;
    fresh.display_cache.reset();
    rebuild_form_display(fresh);
    ASSERT_TRUE(s.viewport.mesh && fresh.viewport.mesh) << what;
    // The meshes are compared by content, since the two states build separate ones.
    EXPECT_EQ(*s.viewport.mesh, *fresh.viewport.mesh) << what;
    EXPECT_EQ(s.symmetry_guide, fresh.symmetry_guide) << what;
    EXPECT_EQ(s.edge_curves, fresh.edge_curves) << what;
  }
}

TEST(FormDisplay, TheCircularGuideRunsAlongTheAxis) {
  FormEditState s = editing(cube());
  s.cage.symmetry = doc::symmetry::Circular{{0, 0, 1}, {0, 0, 2}, 4};
  rebuild_form_display(s);
  ASSERT_EQ(s.symmetry_guide.size(), 1u);
  const auto& [a, b] = s.symmetry_guide[0];
  // 1.2 times the diagonal of a cube of side 2, the square root of 12, is about 4.157. The axis
  // vector (0, 0, 2) gives the direction only; its length of 2 does not stretch the guide.
  EXPECT_NEAR(b[2] - a[2], 1.2 * std::sqrt(12.0), 1e-9);
  // The guide is centred at z = 1, the height of the axis point.
  EXPECT_NEAR((a[2] + b[2]) / 2, 1, 1e-12);
  s.cage.symmetry = doc::symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
  rebuild_form_display(s);
  // An empty guide would pass the loop below without a single check.
  EXPECT_FALSE(s.symmetry_guide.empty());
  // Both ends of each segment lie in the mirror plane x = 0, which also shows that the circular
  // guide along z was replaced and not added to.
  for (const auto& [p, q] : s.symmetry_guide) {
    EXPECT_NEAR(p[0], 0, 1e-9);
    EXPECT_NEAR(q[0], 0, 1e-9);
  }
}

}  // namespace
}  // namespace vx::app
