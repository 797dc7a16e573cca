#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/assembly_motion.hpp"
#include "app/assembly/assembly_picking.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/view/view_state.hpp"
#include "app/edit/edits.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

doc::Transform pose(doc::Vec3 t, std::array<double, 4> q) { return doc::Transform{t, q}; }

TEST(AssemblyMotion, PosesBlendAlongTheShorterArc) {
  const double h = std::sin(std::numbers::pi / 4), c = std::cos(std::numbers::pi / 4);
  const double e8s = std::sin(std::numbers::pi / 8), e8c = std::cos(std::numbers::pi / 8);
  struct Case {
    const char* name;
    doc::Transform a, b;
    double s;
    doc::Transform expected;
  };
  const Case cases[] = {
      {"eighth turn halfway to a quarter turn", pose({0, 0, 0}, {0, 0, 0, 1}), pose({10, 0, 0}, {0, 0, h, c}), 0.5,
       pose({5, 0, 0}, {0, 0, e8s, e8c})},
      {"the start", pose({1, 2, 3}, {0, 0, 0, 2}), pose({10, 0, 0}, {0, 0, h, c}), 0.0, pose({1, 2, 3}, {0, 0, 0, 1})},
      {"equal rotations move only", pose({0, 0, 0}, {0, 0, h, c}), pose({0, 0, 8}, {0, 0, h, c}), 0.25,
       pose({0, 0, 2}, {0, 0, h, c})},
      {"q and -q do not turn", pose({0, 0, 0}, {0, 0, h, c}), pose({0, 0, 0}, {0, 0, -h, -c}), 0.5,
       pose({0, 0, 0}, {0, 0, h, c})},
      {"a zero rotation from a damaged file reads as the identity", pose({0, 0, 0}, {0, 0, 0, 0}),
       pose({0, 0, 0}, {0, 0, 0, 1}), 0.5, pose({0, 0, 0}, {0, 0, 0, 1})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const doc::Transform got = interpolate_pose(k.a, k.b, k.s);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got.rotation[i], k.expected.rotation[i], 1e-9) << i;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.translation[i], k.expected.translation[i], 1e-12) << i;
  }
}

TEST(AssemblyMotion, EaseAndDriveCurves) {
  EXPECT_DOUBLE_EQ(preview_ease(0.0), 0.0);
  EXPECT_DOUBLE_EQ(preview_ease(0.3), 0.5);
  EXPECT_DOUBLE_EQ(preview_ease(0.15), 0.15625);
  EXPECT_DOUBLE_EQ(preview_ease(0.6), 1.0);
  EXPECT_DOUBLE_EQ(preview_ease(5.0), 1.0);
  EXPECT_NEAR(joint_drive_value(10, 30, 0), 10, 1e-12);
  EXPECT_NEAR(joint_drive_value(10, 30, 1), 20, 1e-12);
  EXPECT_NEAR(joint_drive_value(10, 30, 2), 30, 1e-12);
  EXPECT_NEAR(joint_drive_value(10, 30, 4), 10, 1e-12);

  doc::Mate m;
  m.kind = mk::Angle{45};
  EXPECT_EQ(joint_drive_range(m), (std::pair{0.0, 360.0}));
  m.limits = doc::Vec2{0, 120};
  EXPECT_EQ(joint_drive_range(m), (std::pair{0.0, 120.0}));
  m.kind = mk::Distance{-3};
  m.limits = doc::Vec2{-13, 7};
  EXPECT_EQ(joint_drive_range(m), (std::pair{-13.0, 7.0}));
  m.limits.reset();
  EXPECT_EQ(joint_drive_range(m), (std::pair{-13.0, 7.0}));  // v ± max(|v|, 10)
  m.kind = mk::Distance{25};
  EXPECT_EQ(joint_drive_range(m), (std::pair{0.0, 50.0}));
  m.kind = mk::Coincident{};
  EXPECT_FALSE(joint_drive_range(m));
}

// A grounded plate and a second one 35 mm above it, held 25 mm apart by a Distance mate.
doc::Document mated_plates() {
  doc::Document d = two_copies(plate(), {0, 0, 35});
  doc::Assembly& a = d.assemblies[0];
  doc::Mate m;
  m.id = 1;
  m.name = "Distance1";
  m.kind = mk::Distance{25};
  m.a = face(1, "F2/end");
  m.b = face(2, "F2/start");
  a.mates = {m};
  a.next_mate = 2;
  d.assemblies.push_back(doc::Assembly{});
  return d;
}

double z_of(const AppState& app, std::size_t component) {
  return app.document->assemblies[0].components[component].transform.translation[2];
}

TEST(AssemblyMotion, TheDriveSweepsTheMateAndPutsTheAssemblyBack) {
  AppState app = assembly_state(mated_plates());
  const doc::Assembly before = app.document->assemblies[0];
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(start_joint_drive(app, 1));
  const auto t0 = app.assembly->joint_drive->started;
  EXPECT_TRUE(step_assembly_motion(app, t0 + std::chrono::seconds(1)));  // 0 .. 50: 25 at 1 s
  EXPECT_NEAR(z_of(app, 1), 35, 1e-6);
  EXPECT_TRUE(step_assembly_motion(app, t0 + std::chrono::seconds(2)));
  EXPECT_EQ(app.document->assemblies[0].mates[0].kind, (doc::MateKind{mk::Distance{50}}));
  EXPECT_NEAR(z_of(app, 1), 60, 1e-6);
  EXPECT_EQ(app.assembly->instances[1].translation[2], z_of(app, 1));  // the scene follows
  // Each frame installs a new view mesh, whose faces keep the areas they had.
  const render::Viewport& view = app.assembly_viewport;
  ASSERT_TRUE(view.mesh);
  const std::uint64_t generation = view.mesh_generation;
  const auto* mesh = view.mesh.get();
  EXPECT_TRUE(step_assembly_motion(app, t0 + std::chrono::milliseconds(2500)));
  EXPECT_NE(view.mesh_generation, generation);
  EXPECT_NE(view.mesh.get(), mesh);
  const std::vector<float> areas = tessellate::face_areas(*view.mesh);
  ASSERT_EQ(view.face_areas.size(), areas.size());
  for (std::size_t f = 0; f < areas.size(); ++f) EXPECT_NEAR(view.face_areas[f], areas[f], 1e-3f * areas[f] + 1e-6f);

  // A copy of the document taken meanwhile (the recovery copy's) holds the assembly as recorded, and
  // taking it leaves the drive running.
  doc::Document copy = *app.document;
  put_back_animated_assemblies(app, copy);
  EXPECT_EQ(copy.assemblies[0].mates, before.mates);
  EXPECT_EQ(copy.assemblies[0].components, before.components);
  EXPECT_TRUE(app.assembly->joint_drive);

  // An edit during the drive starts from what the drive restores and records nothing animated.
  doc::Assembly renamed = app.document->assemblies[0];
  renamed.name = "Renamed";
  solve_active_assembly(app, renamed, "Rename", false);
  EXPECT_FALSE(app.assembly->joint_drive);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(app.document->assemblies[0].mates[0].kind, (doc::MateKind{mk::Distance{25}}));
  EXPECT_NEAR(z_of(app, 1), 35, 1e-6);

  // Switching to another assembly ends the drive with the first put back.
  ASSERT_TRUE(start_joint_drive(app, 1));
  step_assembly_motion(app, app.assembly->joint_drive->started + std::chrono::seconds(2));
  app.active_assembly = 1;
  EXPECT_FALSE(step_assembly_motion(app, Clock::now()));
  EXPECT_FALSE(app.assembly->joint_drive);
  EXPECT_EQ(app.document->assemblies[0].components, before.components);
  EXPECT_EQ(app.document->assemblies[0].mates, before.mates);
  app.active_assembly = 0;

  // A drive whose mate is gone ends in the next frame.
  ASSERT_TRUE(start_joint_drive(app, 1));
  app.assembly->joint_drive->driven.mates.clear();
  EXPECT_FALSE(step_assembly_motion(app, Clock::now()));
  EXPECT_FALSE(app.assembly->joint_drive);
  EXPECT_FALSE(start_joint_drive(app, 7));  // no such mate
}

TEST(AssemblyMotion, ThePreviewEasesIntoPlaceAndEndingItRestoresEverything) {
  AppState app = assembly_state(mated_plates());
  app.document->assemblies[0].mates.clear();
  update_assembly_scene(app, false);
  toggle_mating(app);
  MatePick top{{{doc::ComponentId{1}}, me::Face{{"F2/end", {20, 15, 10}}}, std::nullopt}, PickKind::Face,
               std::uint32_t{0}, 0};
  MatePick bottom{{{doc::ComponentId{2}}, me::Face{{"F2/start", {20, 15, 35}}}, std::nullopt}, PickKind::Face,
                  std::uint32_t{0}, 1};
  add_mate_pick(app.assembly->mate_picks, top);
  add_mate_pick(app.assembly->mate_picks, bottom);
  const std::size_t steps = app.journal->done.size();
  preview_mate(app, mk::Coincident{});
  ASSERT_TRUE(app.assembly->mate_preview);
  const auto t0 = app.assembly->mate_preview->started;
  EXPECT_TRUE(step_assembly_motion(app, t0 + std::chrono::milliseconds(300)));
  EXPECT_NEAR(z_of(app, 1), 22.5, 1e-6);  // halfway from 35 to 10
  doc::Document copy = *app.document;
  put_back_animated_assemblies(app, copy);
  EXPECT_EQ(copy.assemblies[0].components[1].transform.translation[2], 35);
  EXPECT_FALSE(step_assembly_motion(app, t0 + std::chrono::milliseconds(600)));
  EXPECT_NEAR(z_of(app, 1), 10, 1e-6);
  EXPECT_TRUE(app.document->assemblies[0].mates.empty());  // only placements are animated
  undo(app);  // an undo first ends the preview: nothing animated reaches the history
  EXPECT_FALSE(app.assembly->mate_preview);
  EXPECT_NEAR(z_of(app, 1), 35, 1e-9);
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_EQ(app.assembly->instances[1].translation[2], 35);
}

// An added mate moves the components into their solved placements over 0.6 s; the step records the solved
// ones, which a copy taken meanwhile, an edit or an undo see, and the move's end keeps them.
TEST(AssemblyMotion, AnAddedMateEasesTheComponentsIntoTheSolvedPlacementsAndKeepsThem) {
  AppState app = assembly_state(mated_plates());
  app.document->assemblies[0].mates.clear();
  update_assembly_scene(app, false);
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(add_mate_and_solve(app, mk::Coincident{}, face(1, "F2/end"), face(2, "F2/start"), false));
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  ASSERT_TRUE(app.assembly->mate_transition);
  EXPECT_NEAR(z_of(app, 1), 35, 1e-9) << "the move starts where the component stood";
  EXPECT_EQ(app.document->assemblies[0].mates.size(), 1u);
  doc::Document copy = *app.document;
  put_back_animated_assemblies(app, copy);
  EXPECT_NEAR(copy.assemblies[0].components[1].transform.translation[2], 10, 1e-6) << "a copy holds the solve";

  const auto t0 = app.assembly->mate_transition->started;
  EXPECT_TRUE(step_assembly_motion(app, t0 + std::chrono::milliseconds(300)));
  EXPECT_NEAR(z_of(app, 1), 22.5, 1e-6);  // halfway from 35 to 10
  EXPECT_EQ(app.assembly->instances[1].translation[2], z_of(app, 1));  // the scene follows
  EXPECT_FALSE(step_assembly_motion(app, t0 + std::chrono::milliseconds(600)));
  EXPECT_NEAR(z_of(app, 1), 10, 1e-6);
  EXPECT_FALSE(step_assembly_motion(app, t0 + std::chrono::seconds(2))) << "arrived: no more frames asked";
  EXPECT_TRUE(app.assembly->mate_transition) << "kept until something commits it";
  commit_pending_assembly(app);
  EXPECT_FALSE(app.assembly->mate_transition);
  EXPECT_NEAR(z_of(app, 1), 10, 1e-6) << "its end keeps the solved placement";

  // Undone halfway: the move ends where the step put it, and the undo takes the mate and the move back.
  undo(app);
  ASSERT_NEAR(z_of(app, 1), 35, 1e-9);
  ASSERT_TRUE(add_mate_and_solve(app, mk::Coincident{}, face(1, "F2/end"), face(2, "F2/start"), false));
  step_assembly_motion(app, app.assembly->mate_transition->started + std::chrono::milliseconds(300));
  undo(app);
  EXPECT_FALSE(app.assembly->mate_transition);
  EXPECT_TRUE(app.document->assemblies[0].mates.empty());
  EXPECT_NEAR(z_of(app, 1), 35, 1e-9);
  EXPECT_EQ(app.assembly->instances[1].translation[2], 35);

  // Switching to another assembly commits it.
  ASSERT_TRUE(add_mate_and_solve(app, mk::Coincident{}, face(1, "F2/end"), face(2, "F2/start"), false));
  app.active_assembly = 1;
  EXPECT_FALSE(step_assembly_motion(app, Clock::now()));
  EXPECT_FALSE(app.assembly->mate_transition);
  EXPECT_NEAR(z_of(app, 1), 10, 1e-6);
}

TEST(AssemblyPicking, PicksKeepOnePerComponentAndTheTwoNewest) {
  const auto pick = [](std::uint32_t component, std::string face) {
    return MatePick{{{doc::ComponentId{component}}, me::Face{{std::move(face), {}}}, std::nullopt}, PickKind::Face, std::uint32_t{0}, 0};
  };
  std::vector<MatePick> picks;
  add_mate_pick(picks, pick(1, "a"));
  add_mate_pick(picks, pick(1, "b"));  // the same component: replaced
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].reference, pick(1, "b").reference);
  add_mate_pick(picks, pick(2, "c"));
  add_mate_pick(picks, pick(3, "d"));  // a third: the oldest goes
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].reference.path, (std::vector{doc::ComponentId{2}}));
  EXPECT_EQ(picks[1].reference.path, (std::vector{doc::ComponentId{3}}));
}

// Plate A at the origin and plate B above it, shifted by 10 in x and y: seen from above, B hides
// A's corner at (40, 30, 10) but not the one at (0, 0, 10).
doc::Document stacked_plates() { return two_copies(drilled_plate(), {10, 10, 35}); }

struct TopView {
  AppState app;
  render::ScreenRect rect{0, 0, 800, 600};
  explicit TopView(doc::Document d) : app(assembly_state(std::move(d))) {
    update_assembly_scene(app, false);
    render::OrbitCamera& c = app.assembly_viewport.camera;
    c.target = {25, 20, 20};
    c.pitch = 1.5f;
    c.yaw = -1.5707963f;
    c.distance = 200;
    toggle_probe_mode(app);
  }
  render::Point2f at(std::array<float, 3> p) const { return render::project_point(app.assembly_viewport.camera, rect, p); }
};

TEST(AssemblyPicking, VerticesBehindTheMeshGiveWayToTheFaceInFront) {
  i18n::LanguageScope english(true);
  TopView view(stacked_plates());
  const AssemblyState& s = *view.app.assembly;
  ASSERT_FALSE(s.scene_vertices.empty());
  EXPECT_EQ(s.scene_edges.size() * 2, s.scene_vertices.size());
  EXPECT_EQ(view.app.assembly_viewport.edge_polylines.size(), s.scene_edges.size());
  // Seven datums per instance and the assembly's own frame; the parts have no datum.
  EXPECT_EQ(s.scene_datums.size(), 3u * 7u);

  const auto visible = pick_assembly_element(view.app, view.rect, view.at({0, 0, 10}));
  ASSERT_TRUE(visible);
  EXPECT_EQ(visible->kind, PickKind::Vertex);
  EXPECT_EQ(visible->reference.path, (std::vector{doc::ComponentId{1}}));
  ASSERT_TRUE(std::holds_alternative<me::Vertex>(*visible->reference.element));
  const auto probed = probe_point_of(view.app, *visible);
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->label, "C1 : vertex");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(probed->point[k], (std::array<double, 3>{0, 0, 10})[k], 1e-6);

  const auto hidden = pick_assembly_element(view.app, view.rect, view.at({40, 30, 10}));
  ASSERT_TRUE(hidden);
  EXPECT_EQ(hidden->kind, PickKind::Face);
  EXPECT_EQ(hidden->reference.path, (std::vector{doc::ComponentId{2}}));

  // The hole's rim of B probes its centre in assembly coordinates; a flat face probes nothing.
  const auto rim = pick_assembly_element(view.app, view.rect, view.at({30, 30, 45}));
  ASSERT_TRUE(rim);
  EXPECT_EQ(rim->kind, PickKind::Edge);
  probe_click(view.app, rim);
  ASSERT_TRUE(view.app.assembly->probe_point);
  EXPECT_EQ(view.app.assembly->probe_point->label, "C2 : circle center");
  EXPECT_NEAR(view.app.assembly->probe_point->point[0], 30, 1e-6);
  EXPECT_NEAR(view.app.assembly->probe_point->point[1], 25, 1e-6);
  probe_click(view.app, hidden);
  EXPECT_FALSE(view.app.assembly->probe_point);
  EXPECT_EQ(view.app.status.current->text, "Click a vertex, a construction point or a circular edge");
  {
    i18n::LanguageScope french(false);
    probe_click(view.app, std::nullopt);
    EXPECT_EQ(view.app.status.current->text, "Cliquez un sommet, un point de construction ou une arete circulaire");
  }

  // Off the plates, the assembly's own origin point.
  const auto origin = pick_assembly_element(view.app, view.rect, view.at({-30, -30, 0}));
  EXPECT_FALSE(origin);
  toggle_probe_mode(view.app);
  EXPECT_TRUE(view.app.assembly->scene_vertices.empty());
  EXPECT_TRUE(view.app.assembly_viewport.edge_polylines.empty());
}

// A component's frame is as long however it is turned: sized by the diagonal of its part's own box of
// edge points (the 40 x 30 x 10 plate's), the assembly's origin 1.2 times that.
TEST(AssemblyPicking, AComponentsFrameKeepsItsSizeWhenTurned) {
  doc::Document d = two_copies(plate(), {80, 0, 0});
  const double half = std::numbers::pi / 8.0;  // a 45 degree turn about Z
  d.assemblies[0].components[1].transform.rotation = {0, 0, std::sin(half), std::cos(half)};
  AppState app = assembly_state(std::move(d));
  update_assembly_scene(app, false);
  toggle_probe_mode(app);
  const double diagonal = std::sqrt(40.0 * 40.0 + 30.0 * 30.0 + 10.0 * 10.0);
  std::size_t axes = 0;
  for (const FrameDatum& f : app.assembly->scene_datums) {
    const auto* segment = std::get_if<datum_shape::Segment>(&f.shape);
    if (!segment || f.kind != 0) continue;
    const auto& [a, b] = segment->ends;
    const double length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    EXPECT_NEAR(length, 0.5 * diagonal * (f.path.empty() ? 1.2 : 1.0), 1e-4) << f.path.size();
    ++axes;
  }
  EXPECT_EQ(axes, 9u) << "three axes for each component and for the assembly";
}

// The tree's eyes: hiding the sub-assembly C1 hides both plates below it, in the scene and among the
// pickable elements; showing it again while its C2 stays hidden leaves only that plate out.
TEST(AssemblyPicking, HiddenPrefixesHideEverythingBelow) {
  doc::Document d = stacked_plates();
  doc::Assembly top;
  top.components = {component(1, doc::component_source::Assembly{0}), component(2, doc::component_source::Part{0})};
  d.assemblies.push_back(top);
  AppState app = assembly_state(d, 1);
  update_assembly_scene(app, false);
  AssemblyState& s = *app.assembly;
  ASSERT_EQ(s.instances.size(), 3u);
  const std::size_t all = s.scene.face_map.size();
  toggle_mating(app);
  ASSERT_EQ(s.scene_datums.size(), 4u * 7u);
  const auto eye = [&](std::vector<std::uint32_t> ids) {
    std::vector<doc::ComponentId> path;
    for (std::uint32_t id : ids) path.push_back(doc::ComponentId{id});
    apply_browser_actions(app, std::vector<BrowserAction>{browser_action::ToggleComponent{path}});
    refresh_assembly_draw_list(app);
  };
  const std::vector nested{doc::ComponentId{1}, doc::ComponentId{2}};

  eye({1});
  const DocumentViewState& view = *app.tree_view;
  EXPECT_TRUE(is_path_prefix_hidden(view, 1, nested, 1));
  EXPECT_FALSE(is_path_prefix_hidden(view, 1, nested, 2));
  EXPECT_FALSE(is_path_prefix_hidden(view, 1, {doc::ComponentId{1}}, 2)) << "past the path: no prefix of it";
  EXPECT_FALSE(is_path_prefix_hidden(view, 1, nested, 0));
  EXPECT_TRUE(is_component_hidden(view, 1, nested));
  EXPECT_FALSE(is_component_hidden(view, 0, nested)) << "the same path in another assembly";
  EXPECT_FALSE(is_component_hidden(view, 1, {}));
  EXPECT_EQ(s.scene.face_map.size() * 3, all) << "only the top-level plate is drawn";
  EXPECT_EQ(s.scene_datums.size(), 2u * 7u) << "its frame and the assembly's";

  eye({1, 2});
  eye({1});
  EXPECT_TRUE(is_component_hidden(view, 1, nested));
  EXPECT_FALSE(is_component_hidden(view, 1, {doc::ComponentId{1}, doc::ComponentId{1}}));
  EXPECT_EQ(s.scene.face_map.size() * 3, all * 2);
  EXPECT_EQ(s.scene_datums.size(), 3u * 7u);
}

}  // namespace
}  // namespace vx::app
