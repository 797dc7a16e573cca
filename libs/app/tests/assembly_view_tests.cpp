#include <gtest/gtest.h>

#include <functional>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/assembly_motion.hpp"
#include "app/assembly/assembly_panes.hpp"
#include "app/assembly/assembly_picking.hpp"
#include "app/assembly/assembly_view.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/settings/settings.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/view/view_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "features/tests/fixtures.hpp"
#include "fmt/format.h"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using testing::assembly_state;
using testing::component;
namespace mk = doc::mate_kind;

// Plate A grounded at the origin, plate B free 60 mm to the side, seen from above.
struct View {
  AppState app;
  render::ScreenRect rect{0, 0, 800, 600};
  View() : app(assembly_state(plates())) {
    update_assembly_scene(app, false);
    render::OrbitCamera& c = app.assembly_viewport.camera;
    c.target = {50, 15, 5};
    c.pitch = 1.5f;
    c.yaw = -1.5707963f;
    c.distance = 250;
  }
  static doc::Document plates() { return testing::two_copies(plate(), {60, 0, 0}); }
  render::Point2f at(std::array<float, 3> p) const {
    return render::project_point(app.assembly_viewport.camera, rect, p);
  }
  AssemblyInput idle() const {
    AssemblyInput in;
    in.rect = rect;
    return in;
  }
  AssemblyInput click(std::array<float, 3> p) const {
    AssemblyInput in = idle();
    in.pointer = at(p);
    in.clicked = true;
    return in;
  }
  AssemblyInput escape() const {
    AssemblyInput in = idle();
    in.escape = true;
    return in;
  }
  // A frame of a primary drag at `p`, moved by `delta` since the last one.
  AssemblyInput drag(render::Point2f p, render::Point2f delta, bool ctrl) const {
    AssemblyInput in = idle();
    in.pointer = p;
    in.dragging = true;
    in.drag_delta = delta;
    in.buttons_down = true;
    in.ctrl = ctrl;
    return in;
  }
};

TEST(AssemblyView, JointsModeStepsBackOneStageAtATime) {
  View v;
  AssemblyState& s = *v.app.assembly;
  toggle_mating(v.app);
  assembly_view_step(v.app, v.click({20, 15, 10}));  // A's top face
  assembly_view_step(v.app, v.click({75, 15, 10}));  // B's top face
  ASSERT_EQ(s.mate_picks.size(), 2u);
  EXPECT_EQ(v.app.assembly_viewport.selection.picks.size(), 2u);  // both faces shown selected
  preview_mate(v.app, mk::Parallel{});
  ASSERT_TRUE(s.mate_preview);
  assembly_view_step(v.app, v.escape());
  EXPECT_FALSE(s.mate_preview);
  EXPECT_EQ(s.mate_picks.size(), 2u);
  assembly_view_step(v.app, v.escape());
  EXPECT_TRUE(s.mate_picks.empty());
  EXPECT_TRUE(s.mating);
  assembly_view_step(v.app, v.escape());
  EXPECT_FALSE(s.mating);
  EXPECT_TRUE(v.app.assembly_viewport.edge_polylines.empty());

  // A kind chosen first previews on the second pick; the check mark adds it, the picks go.
  mate_with(v.app, mk::Coincident{});
  assembly_view_step(v.app, v.click({20, 15, 10}));
  EXPECT_FALSE(s.mate_preview);
  assembly_view_step(v.app, v.click({75, 15, 0.01f}));  // through B's top: still its top face
  ASSERT_TRUE(s.mate_preview);
  const std::size_t steps = v.app.journal->done.size();
  confirm_mate_picker(v.app);
  EXPECT_EQ(v.app.journal->done.size(), steps + 1);
  EXPECT_EQ(v.app.document->assemblies[0].mates.size(), 1u);
  EXPECT_TRUE(s.mate_picks.empty());
  confirm_mate_picker(v.app);  // no preview: nothing
  EXPECT_EQ(v.app.journal->done.size(), steps + 1);
}

// A language switch rebuilds the part under the shown assembly: the view keeps showing both components
// once the rebuild and the assembly's jobs are in, as Update would.
TEST(AssemblyView, ALanguageSwitchKeepsTheComponentsInTheView) {
  const bool english = i18n::ui_english();
  View v;
  ASSERT_TRUE(v.app.assembly_viewport.mesh);
  const auto faces = v.app.assembly_viewport.mesh->triangle_faces.size();
  set_language(v.app, !english);
  for (int round = 0; round < 3; ++round) {
    wait_for_rebuild(v.app);
    wait_assembly_jobs(v.app);
  }
  set_language(v.app, english);
  for (int round = 0; round < 3; ++round) {
    wait_for_rebuild(v.app);
    wait_assembly_jobs(v.app);
  }
  ASSERT_TRUE(v.app.assembly_viewport.mesh) << "the view went empty";
  EXPECT_EQ(v.app.assembly_viewport.mesh->triangle_faces.size(), faces);
  EXPECT_EQ(v.app.assembly->instances.size(), 2u);
}

TEST(AssemblyView, ProbeEscapeDropsThePointThenLeaves) {
  View v;
  AssemblyState& s = *v.app.assembly;
  toggle_probe_mode(v.app);
  assembly_view_step(v.app, v.click({60, 0, 10}));  // B's corner
  ASSERT_TRUE(s.probe_point);
  EXPECT_NEAR(s.probe_point->point[0], 60, 1e-6);
  assembly_view_step(v.app, v.escape());
  EXPECT_FALSE(s.probe_point);
  EXPECT_TRUE(s.probing);
  assembly_view_step(v.app, v.escape());
  EXPECT_FALSE(s.probing);
}

TEST(AssemblyView, ClicksSelectAndCtrlDragMovesInOneStep) {
  i18n::LanguageScope english(true);
  View v;
  AssemblyState& s = *v.app.assembly;
  assembly_view_step(v.app, v.click({75, 15, 10}));
  ASSERT_TRUE(s.selected_component);
  EXPECT_EQ(s.selected_component->value, 2u);
  EXPECT_FALSE(v.app.assembly_viewport.marked_faces.empty());
  assembly_view_step(v.app, v.click({-50, -50, 0}));  // empty background keeps it
  EXPECT_EQ(s.selected_component->value, 2u);

  const std::size_t steps = v.app.journal->done.size();
  for (int frame = 0; frame < 3; ++frame) {
    assembly_view_step(v.app, v.drag(v.at({75, 15, 10}), {10, 0}, true));
  }
  assembly_view_step(v.app, v.idle());
  EXPECT_EQ(v.app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(v.app.journal->done.back()), "Move");
  EXPECT_GT(v.app.document->assemblies[0].components[1].transform.translation[0], 60.5);

  // The grounded plate does not move.
  assembly_view_step(v.app, v.click({20, 15, 10}));
  assembly_view_step(v.app, v.drag(v.at({20, 15, 10}), {10, 0}, true));
  EXPECT_EQ(v.app.journal->done.size(), steps + 1);
}

// The selected plate's outline lies on that plate alone; hiding its faces hides it, joints mode drops it.
TEST(AssemblyView, TheSelectedComponentIsOutlinedWhereItShows) {
  View v;
  AssemblyState& s = *v.app.assembly;
  EXPECT_TRUE(selected_component_outline(v.app, v.rect).empty()) << "nothing selected";
  assembly_view_step(v.app, v.click({75, 15, 10}));
  ASSERT_TRUE(s.selected_component);
  const auto outline = selected_component_outline(v.app, v.rect);
  ASSERT_GE(outline.size(), 4u);
  float left = 1e9f, right = -1e9f;  // B's box on screen
  for (const float x : {60.0f, 100.0f})
    for (const float y : {0.0f, 30.0f})
      for (const float z : {0.0f, 10.0f}) {
        left = std::min(left, v.at({x, y, z})[0] - 1);
        right = std::max(right, v.at({x, y, z})[0] + 1);
      }
  for (const auto& [a, b] : outline)
    for (const render::Point2f& p : {a, b}) {
      EXPECT_GE(p[0], left);
      EXPECT_LE(p[0], right);
    }
  // B's faces hidden: nothing of it shows, nothing is outlined.
  std::vector<std::uint32_t> hidden;
  for (std::uint32_t f = 0; f < s.scene.face_map.size(); ++f)
    if (s.scene.face_map[f].first == 1) hidden.push_back(f);
  ASSERT_FALSE(hidden.empty());
  v.app.assembly_viewport.hidden_faces = hidden;
  EXPECT_TRUE(selected_component_outline(v.app, v.rect).empty());
  v.app.assembly_viewport.hidden_faces.clear();
  EXPECT_EQ(selected_component_outline(v.app, v.rect).size(), outline.size());
  toggle_mating(v.app);
  EXPECT_TRUE(selected_component_outline(v.app, v.rect).empty()) << "joints mode";
}

// A shaft seen from the side: its silhouette is the two generatrices square to the view, in perspective and
// in an orthographic view, found among the curved face's edges by which way their triangles face. Seen at
// 45 degrees, so that neither lies on the face's seam.
TEST(AssemblyView, TheOutlineFollowsTheSilhouetteOfACurvedFace) {
  AppState app = assembly_state(testing::two_copies(features::testing::shaft(), {40, 0, 0}));
  update_assembly_scene(app, false);
  const render::ScreenRect rect{0, 0, 800, 600};
  render::OrbitCamera& c = app.assembly_viewport.camera;
  c.target = {0, 0, 25};
  c.pitch = 0.0f;
  c.yaw = -0.7853982f;  // the eye toward +X -Y
  c.distance = 200;
  app.assembly->selected_component = doc::ComponentId{1};
  AssemblyInput idle;
  idle.rect = rect;
  const float side = 5.0f * 0.70710678f;  // the generatrices at ±5 along the view's right, (1, 1) / √2
  for (const bool orthographic : {false, true}) {
    c.orthographic = orthographic;
    assembly_view_step(app, idle);
    const auto outline = selected_component_outline(app, rect);
    const float x_minus = render::project_point(c, rect, {-side, -side, 25})[0];
    const float x_plus = render::project_point(c, rect, {side, side, 25})[0];
    const float axis = render::project_point(c, rect, {side, -side, 25})[0];  // the generatrix facing the eye
    float along_minus = 0, along_plus = 0;
    for (const auto& [a, b] : outline) {
      if (std::abs(a[0] - b[0]) > 0.5f) continue;  // the end circles, edge-on
      const float length = std::abs(a[1] - b[1]);
      if (std::abs(a[0] - x_minus) < 1.0f) along_minus += length;
      else if (std::abs(a[0] - x_plus) < 1.0f) along_plus += length;
      else EXPECT_NE(std::round(a[0]), std::round(axis)) << "a generatrix facing the eye, orthographic " << orthographic;
    }
    const float height =
        std::abs(render::project_point(c, rect, {side, side, 0})[1] - render::project_point(c, rect, {side, side, 50})[1]);
    EXPECT_GT(along_minus, 0.9f * height) << "orthographic " << orthographic;
    EXPECT_GT(along_plus, 0.9f * height) << "orthographic " << orthographic;
  }
}

// With the touch bar's move switch on, a plain one-finger drag moves the picked component, as Ctrl + drag does,
// and the camera is kept from orbiting; off, the same drag moves nothing and the camera may orbit.
// A phone-like view with the touch bar down its right and the View band at its foot, as the last frame drew
// them: the scene's first framing sets A and B clear of both, 8 points away, as the bar's Fit does; the band
// alone leaves Fit and Home the room above it. Without them the plain fit reaches under the bar.
TEST(AssemblyView, TheFirstFramingAndFitKeepClearOfTheTouchBarAndTheBand) {
  const std::array<float, 4> view{0, 100, 480, 556}, bar{300, 150, 470, 500}, band{60, 470, 420, 548};
  const render::ScreenRect rect{0, 100, 480, 456};
  const auto box = [&](const AppState& app) {
    std::array<float, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& p : app.assembly_viewport.mesh->positions) {
      const auto s = render::project_point(app.assembly_viewport.camera, rect, p);
      b = {std::min(b[0], s[0]), std::min(b[1], s[1]), std::max(b[2], s[0]), std::max(b[3], s[1])};
    }
    return b;
  };
  // The assembly's job brings the first scene, with the bars drawn over the view or not.
  const auto shown = [&](bool bars) {
    AppState app = init_app_state(doc::Settings{}, testing::two_copies(plate(), {60, 0, 0}));
    app.edit_mode = EditMode::Assembly;
    if (bars) {
      app.menus->touch_bar_shown = InterfaceState::ShownBar{view, bar};
      app.menus->view_band_shown = InterfaceState::ShownBar{view, band};
    }
    start_assembly_jobs(app);
    wait_assembly_jobs(app);
    return app;
  };
  const AppState plain = shown(false);
  ASSERT_TRUE(plain.assembly_viewport.mesh);
  ASSERT_GT(box(plain)[2], bar[0]) << "the plain fit reaches under the bar";

  AppState app = shown(true);
  ASSERT_TRUE(app.assembly_viewport.mesh);
  const auto clear = [&](std::array<float, 4> b, std::string_view after, float right, float bottom) {
    EXPECT_GE(b[0], view[0] + 8 - 0.01f) << after;
    EXPECT_GE(b[1], view[1] + 8 - 0.01f) << after;
    EXPECT_LE(b[2], right - 8 + 0.01f) << after;
    EXPECT_LE(b[3], bottom - 8 + 0.01f) << after;
  };
  clear(box(app), "the first framing", bar[0], band[1]);
  // Later updates keep the user's camera.
  render::camera_pan(app.assembly_viewport.camera, 150, 0, 456);
  const render::Camera moved = app.assembly_viewport.camera;
  update_assembly_scene(app, false);
  EXPECT_EQ(app.assembly_viewport.camera, moved);

  // The band alone (no touch bar): Fit and Home set the scene above it, across the view's width.
  app.menus->touch_bar_shown.reset();
  for (const auto& [command, name] : {std::pair{ViewCommand{view_command::Fit{}}, "Fit"},
                                      std::pair{ViewCommand{view_command::Home{}}, "Home"}}) {
    render::camera_pan(app.assembly_viewport.camera, 0, -200, 456);
    (void)apply_assembly_view_command(app, command);
    clear(box(app), name, view[2], band[1]);
  }
}

TEST(AssemblyView, TouchMoveSwitchTurnsAFingerDragIntoAMove) {
  i18n::LanguageScope english(true);
  View v;
  AssemblyState& s = *v.app.assembly;
  EXPECT_FALSE(assembly_orbit_reserved(v.app, false));
  EXPECT_TRUE(assembly_orbit_reserved(v.app, true));
  assembly_view_step(v.app, v.click({75, 15, 10}));
  ASSERT_TRUE(s.selected_component);
  const std::size_t steps = v.app.journal->done.size();
  const double x0 = v.app.document->assemblies[0].components[1].transform.translation[0];

  for (int frame = 0; frame < 3; ++frame) assembly_view_step(v.app, v.drag(v.at({75, 15, 10}), {10, 0}, false));
  assembly_view_step(v.app, v.idle());
  EXPECT_EQ(v.app.journal->done.size(), steps);
  EXPECT_EQ(v.app.document->assemblies[0].components[1].transform.translation[0], x0);

  for (int frame = 0; frame < 3; ++frame) {
    AssemblyInput in = v.drag(v.at({75, 15, 10}), {10, 0}, false);
    in.touch_move = true;
    assembly_view_step(v.app, in);
  }
  assembly_view_step(v.app, v.idle());
  EXPECT_EQ(v.app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(v.app.journal->done.back()), "Move");
  EXPECT_GT(v.app.document->assemblies[0].components[1].transform.translation[0], x0 + 0.5);

  // Probe mode picks points; the switch moves nothing there.
  toggle_probe_mode(v.app);
  AssemblyInput in = v.drag(v.at({75, 15, 10}), {10, 0}, false);
  in.touch_move = true;
  assembly_view_step(v.app, in);
  EXPECT_EQ(v.app.journal->done.size(), steps + 1);
}

TEST(AssemblyView, GizmoArrowsDragAlongTheirAxisAndCloseTakesItAllBack) {
  i18n::LanguageScope english(true);
  View v;
  AssemblyState& s = *v.app.assembly;
  assembly_view_step(v.app, v.click({75, 15, 10}));
  const std::size_t steps = v.app.journal->done.size();
  toggle_component_move(v.app);
  ASSERT_TRUE(s.component_move && s.component_move->component);
  const auto handles = move_gizmo_handles(v.app, v.rect);
  // Seen from above the Z arrow is too short to show.
  ASSERT_EQ(handles.size(), 5u);
  EXPECT_EQ(handles[0].id, (GizmoHandleId{GizmoKind::Arrow, 0}));
  EXPECT_EQ(handles[1].points.size(), 49u);
  const render::Point2f base = handles[0].points[0], tip = handles[0].points[1];
  const render::Point2f mid{(base[0] + tip[0]) / 2, (base[1] + tip[1]) / 2};
  EXPECT_EQ(hit_move_gizmo(v.app, v.rect, mid), (GizmoHandleId{GizmoKind::Arrow, 0}));
  EXPECT_FALSE(hit_move_gizmo(v.app, v.rect, {base[0] - 100, base[1] - 100}));

  AssemblyInput press = v.drag(mid, {0, 0}, false);
  press.drag_started = true;
  press.press = mid;
  assembly_view_step(v.app, press);
  AssemblyInput drag = v.drag({mid[0] + 80, mid[1]}, {80, 0}, false);
  drag.press = mid;
  assembly_view_step(v.app, drag);
  const doc::Vec3 moved = v.app.document->assemblies[0].components[1].transform.translation;
  EXPECT_GT(moved[0], 61);
  EXPECT_NEAR(moved[1], 0, 1e-9);
  EXPECT_NEAR(moved[2], 0, 1e-9);
  EXPECT_EQ(s.component_move->offsets[0], std::round(s.component_move->offsets[0] * 100) / 100);
  EXPECT_EQ(v.app.journal->done.size(), steps + 1);

  cancel_component_move(v.app);
  EXPECT_FALSE(s.component_move);
  EXPECT_EQ(v.app.journal->done.size(), steps);
  EXPECT_EQ(v.app.document->assemblies[0].components[1].transform.translation, (doc::Vec3{60, 0, 0}));

  // Another edit while the tool is on ends it keeping its moves; closing afterwards takes nothing back.
  toggle_component_move(v.app);
  assembly_view_step(v.app, press);
  assembly_view_step(v.app, drag);
  doc::Assembly renamed = v.app.document->assemblies[0];
  renamed.name = "Renamed";
  solve_active_assembly(v.app, renamed, "Rename", false);
  EXPECT_FALSE(s.component_move);
  cancel_component_move(v.app);
  EXPECT_EQ(v.app.journal->done.size(), steps + 2);
  EXPECT_GT(v.app.document->assemblies[0].components[1].transform.translation[0], 61);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(AssemblyPanes, InsertCandidatesNeverMakeACycleAndRowsNameTheFreedom) {
  i18n::LanguageScope english(true);
  doc::Document d = View::plates();
  d.parts[0].name = "Plate";
  d.assemblies[0].name = "Top";
  doc::Assembly sub, other, looped;
  sub.name = "Sub";
  sub.components = {component(1, doc::component_source::Assembly{0})};  // holds the shown one
  other.name = "Other";
  looped.name = "Looped";  // a damaged file: it holds itself
  looped.components = {component(1, doc::component_source::Assembly{3})};
  d.assemblies.insert(d.assemblies.end(), {sub, other, looped});
  AppState app = assembly_state(d);
  EXPECT_TRUE(doc::assembly_contains(d, 0, doc::component_source::Assembly{1}));
  EXPECT_FALSE(doc::assembly_contains(d, 0, doc::component_source::Assembly{3}));
  std::vector<std::string> names;
  for (const InsertCandidate& c : insert_candidates(app)) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Plate", "Other", "Looped"}));

  // A plate lying on the grounded one: planar.
  add_mate_and_solve(app, mk::Coincident{}, testing::face(1, "F2/end"), testing::face(2, "F2/start"), false);
  const auto tags = [&] {
    std::vector<std::string> out;
    for (const ComponentTreeRow& row : component_tree_rows(app)) out.push_back(row.tag);
    return out;
  };
  EXPECT_EQ(tags(), (std::vector<std::string>{"included · fixed", "included · planar"}));
  i18n::LanguageScope french(false);
  EXPECT_EQ(tags().front(), "inclus · fixe");
}

// The tree under the Components row: a sub-assembly's components follow it once it is open, each row
// keyed by its path, hidden by its own eye or one above it; the freedom is the edited assembly's only.
TEST(AssemblyPanes, ComponentTreeNestsSubAssembliesToNineLevels) {
  i18n::LanguageScope english(true);
  doc::Document d = View::plates();
  d.parts[0].link = doc::Link{"/tmp/plate.vxp", ""};
  doc::Assembly top;
  top.name = "Top";
  top.components = {component(4, doc::component_source::Assembly{0}, {}, true),
                    component(5, doc::component_source::Part{0})};
  d.assemblies.push_back(top);
  AppState app = assembly_state(d, 1);
  const auto rows = [&] { return component_tree_rows(app); };
  ASSERT_EQ(rows().size(), 2u) << "the sub-assembly starts closed";
  const ComponentTreeRow sub = rows()[0];
  EXPECT_EQ(sub.id, "a1/4");
  EXPECT_EQ(sub.icon, "group");
  EXPECT_EQ(sub.hover, "Sub-assembly included in the document");
  EXPECT_EQ(sub.tag, "included · fixed");
  EXPECT_EQ(sub.open, std::optional(false));
  EXPECT_FALSE(sub.part);
  EXPECT_EQ(rows()[1].icon, "link");
  EXPECT_EQ(rows()[1].hover, "Part linked to the file /tmp/plate.vxp");
  EXPECT_EQ(rows()[1].part, std::optional<std::size_t>(0));
  EXPECT_EQ(rows()[1].open, std::optional(false));
  app.tree_view->flipped.insert("a1/5");
  ASSERT_EQ(rows().size(), 2u) << "an open part adds no component rows";
  EXPECT_EQ(rows()[1].open, std::optional(true));
  app.tree_view->flipped.erase("a1/5");

  // Selecting a nested component (as a click in the view does) opens the tree down to it.
  select_component_path(app, {doc::ComponentId{4}, doc::ComponentId{2}});
  app.tree_view->components.insert({1, {doc::ComponentId{4}}});
  const std::vector<ComponentTreeRow> open = rows();
  ASSERT_EQ(open.size(), 4u);
  EXPECT_EQ(open[1].id, "a1/4.1");
  EXPECT_EQ(open[2].id, "a1/4.2");
  EXPECT_EQ(open[2].depth, 3);
  EXPECT_EQ(open[2].path, (std::vector{doc::ComponentId{4}, doc::ComponentId{2}}));
  EXPECT_TRUE(open[2].selected);
  EXPECT_FALSE(open[1].selected);
  EXPECT_EQ(open[1].tag, "linked · fixed") << "grounded in its own assembly";
  EXPECT_EQ(open[2].tag, "linked") << "no solve of the sub-assembly names its freedom";
  EXPECT_TRUE(open[0].hidden && open[1].hidden && open[2].hidden);
  EXPECT_FALSE(open[3].hidden);

  // A chain of twelve assemblies, every row open: rows stop at depth 10.
  doc::Document chain = View::plates();
  chain.assemblies.resize(12);
  for (std::size_t k = 0; k + 1 < chain.assemblies.size(); ++k)
    chain.assemblies[k].components = {component(1, doc::component_source::Assembly{k + 1})};
  chain.assemblies.back().components = {component(1, doc::component_source::Part{0})};
  AppState deep = assembly_state(chain);
  std::string id = "a0/1";
  for (int k = 0; k < 12; ++k, id += ".1") deep.tree_view->flipped.insert(id);
  const std::vector<ComponentTreeRow> chained = component_tree_rows(deep);
  ASSERT_EQ(chained.size(), 9u);
  EXPECT_EQ(chained.back().depth, 10);
  EXPECT_EQ(chained.back().path.size(), 9u);
}


// The tree's rows are made once per change of what they show, not at every frame of the pane: asked
// again as they stand, they are the same rows, not made anew; each change of the tree, its open or
// hidden rows, the selection, the last solve or the language makes them again, once, as they now read.
TEST(AssemblyPanes, ComponentTreeRowsAreMadeAgainOnlyWhenWhatTheyShowChanges) {
  i18n::LanguageScope english(true);
  doc::Document d = View::plates();
  doc::Assembly sub;
  sub.name = "Sub";
  sub.components = {component(1, doc::component_source::Part{0})};
  d.assemblies.push_back(sub);
  d.assemblies[0].components.push_back(component(3, doc::component_source::Assembly{1}));
  AppState app = assembly_state(d);
  const auto builds = [&] { return app.assembly->panes->tree_rows.builds; };
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const ComponentTreeRow& row : component_tree_rows(app))
      out.push_back(fmt::format("{} {}{}{}", row.name, row.tag, row.hidden ? " hidden" : "", row.selected ? " selected" : ""));
    return out;
  };
  const auto rename = [&](std::string name) {
    doc::Assembly a = app.document->assemblies[0];
    a.components[1].name = std::move(name);
    ASSERT_TRUE(doc::edit_assembly(*app.journal, *app.document, 0, a, "Rename", false));
  };
  struct Change {
    std::string what;
    std::function<void()> apply;
    std::vector<std::string> rows;
  };
  const std::vector<Change> changes{
      {"a component renamed", [&] { rename("Second"); },
       {"C1 included · fixed", "Second included · free", "C3 included · free"}},
      {"the sub-assembly opened", [&] { app.tree_view->flipped.insert("a0/3"); },
       {"C1 included · fixed", "Second included · free", "C3 included · free", "C1 included"}},
      {"a component hidden", [&] { app.tree_view->components.insert({0, {doc::ComponentId{3}}}); },
       {"C1 included · fixed", "Second included · free", "C3 included · free hidden", "C1 included hidden"}},
      {"a nested component selected", [&] { select_component_path(app, {doc::ComponentId{3}, doc::ComponentId{1}}); },
       {"C1 included · fixed", "Second included · free", "C3 included · free hidden", "C1 included hidden selected"}},
      {"an undo", [&] { ASSERT_TRUE(doc::undo_history_step(*app.journal, *app.document)); },
       {"C1 included · fixed", "C2 included · free", "C3 included · free hidden", "C1 included hidden selected"}},
      {"a mate solved",
       [&] { add_mate_and_solve(app, mk::Coincident{}, testing::face(1, "F2/end"), testing::face(2, "F2/start"), false); },
       {"C1 included · fixed", "C2 included · planar", "C3 included · free hidden", "C1 included hidden selected"}},
      {"the language", [&] { i18n::set_english(false); },
       {"C1 inclus · fixe", "C2 inclus · appui plan", "C3 inclus · libre hidden", "C1 inclus hidden selected"}},
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"C1 included · fixed", "C2 included · free", "C3 included · free"}));
  std::uint64_t made = builds();
  for (int frame = 0; frame < 5; ++frame) (void)component_tree_rows(app);
  EXPECT_EQ(builds(), made) << "the frames of an unchanged tree";
  for (const Change& change : changes) {
    change.apply();
    EXPECT_EQ(texts(), change.rows) << change.what;
    EXPECT_EQ(builds(), ++made) << change.what;
    (void)component_tree_rows(app);
    EXPECT_EQ(builds(), made) << change.what << ", the next frame";
  }
}
}  // namespace
}  // namespace vx::app
