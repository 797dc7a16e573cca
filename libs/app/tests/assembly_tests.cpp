#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/assembly_job.hpp"
#include "app/assembly/demo_assembly.hpp"
#include "app/assembly/mate_commands.hpp"
#include "app/assembly/scene.hpp"
#include "app/assembly/scene_refine.hpp"
#include "app/commands/run_command.hpp"
#include "app/documents/model_export.hpp"
#include "app/documents/model_import.hpp"
#include "app/state/app_state.hpp"
#include "app/state/display_refiner.hpp"
#include "app/state/rebuild_requests.hpp"
#include "app/state/undo_steps.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
namespace mk = doc::mate_kind;
namespace me = doc::mate_element;

// The demo part's shape: a 50 × 40 × 10 plate with a hole of radius 4 at (25, 20): faces "F2/start"
// (its bottom) and "F4/C0" (the hole).
doc::Part demo_plate() {
  doc::Part part = part_of({sketch_feature(1, rectangle(0, 0, 50, 40)), extrude_feature(2, extrusion(1, 10)),
                            sketch_feature(3, circle(25, 20, 4), doc::sketch_plane::Base{doc::BasePlane::XY, 10})});
  doc::ExtrudeFeature cut = extrusion(3, 10, doc::BooleanOp::Difference);
  cut.extent = doc::Extent::Reversed;
  part.features.push_back(extrude_feature(4, cut));
  part.next_id = 5;
  part.name = "Part1";
  return part;
}

doc::Component component(std::uint32_t id, doc::ComponentSource source, doc::Vec3 at = {}, bool grounded = false) {
  return doc::Component{doc::ComponentId{id}, "C" + std::to_string(id), source, {at, {0, 0, 0, 1}}, grounded};
}

doc::MateRef face(std::uint32_t component, std::string name, doc::Vec3 hint = {}) {
  return {{doc::ComponentId{component}}, me::Face{{std::move(name), hint}}};
}

// A state showing the given assembly with its parts evaluated.
AppState assembly_state(doc::Document document, std::size_t shown = 0) {
  AppState app = init_app_state(doc::Settings{}, std::move(document));
  app.edit_mode = EditMode::Assembly;
  app.active_assembly = shown;
  start_assembly_jobs(app);
  wait_assembly_jobs(app);
  return app;
}

// A grounded plate and a second one 35 mm above it, unmated.
doc::Document two_plates() {
  doc::Document d = doc::new_document();
  d.parts = {plate()};
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {}, true),
                  component(2, doc::component_source::Part{0}, {0, 0, 35})};
  d.assemblies = {a};
  return d;
}

TEST(AssemblyScene, InstancesThroughSubAssembliesAndDepth) {
  doc::Document d = doc::new_document();
  doc::Assembly top, sub;
  top.components = {component(1, doc::component_source::Assembly{1}, {10, 0, 0}),
                    component(2, doc::component_source::Assembly{1}, {0, 10, 0})};
  sub.components = {component(7, doc::component_source::Part{0}, {1, 2, 3})};
  d.assemblies = {top, sub};
  const std::vector<SceneInstance> twice = assembly_instances(d, 0);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0].path, (std::vector<doc::ComponentId>{{1}, {7}}));
  EXPECT_EQ(twice[1].path, (std::vector<doc::ComponentId>{{2}, {7}}));
  EXPECT_EQ(twice[0].translation, (std::array<double, 3>{11, 2, 3}));
  EXPECT_EQ(twice[1].translation, (std::array<double, 3>{1, 12, 3}));

  // A chain of ten assemblies, each holding the next and a part: parts are listed down to depth 8.
  doc::Document deep = doc::new_document();
  for (std::uint32_t i = 0; i < 10; ++i) {
    doc::Assembly a;
    a.components.push_back(component(1, doc::component_source::Part{0}));
    if (i + 1 < 10) a.components.push_back(component(2, doc::component_source::Assembly{i + 1}));
    deep.assemblies.push_back(a);
  }
  const auto listed = assembly_instances(deep, 0);
  EXPECT_EQ(listed.size(), 9u);
  EXPECT_EQ(listed.back().path.size(), 9u);
  EXPECT_EQ(collect_used_parts(deep, 0), (std::vector<std::size_t>{0}));
}

TEST(AssemblyScene, MergedMeshShiftsEachInstance) {
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh->triangles = {0, 1, 2, 1, 3, 2};
  mesh->triangle_faces = {0, 1};
  mesh->edges = {{0, 1}};
  mesh->silhouettes = {{0, 1, 2, 3}};
  InstanceMesh a{mesh, 0, {0, 0, 0, 1}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, {}};
  // A quarter turn about Z and a shift; its second face red, any face beyond the list base-coloured.
  InstanceMesh b{
      mesh, 3, {0, 0, std::sqrt(0.5), std::sqrt(0.5)}, {10, 0, 0}, {0, 0, 1, 1}, {{0, 0, 1, 1}, {1, 0, 0, 1}}};
  const MergedSceneMesh one = merge_instance_meshes({a});
  EXPECT_EQ(one.triangles, mesh->triangles);
  const MergedSceneMesh m = merge_instance_meshes({a, b});
  ASSERT_EQ(m.positions.size(), 8u);
  EXPECT_EQ(m.triangles, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
  EXPECT_EQ(m.face_ids, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(m.segments[1], (std::array<std::uint32_t, 2>{4, 5}));
  EXPECT_EQ(m.quads[1], (std::array<std::uint32_t, 4>{4, 5, 6, 7}));
  EXPECT_EQ(m.instance_starts, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {4, 2}}));
  EXPECT_EQ(m.instance_ranges[1], (InstanceRange{1, 2, 1, 2, 3}));
  EXPECT_EQ(m.face_map, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {0, 1}, {3, 0}, {3, 1}}));
  EXPECT_NEAR(m.positions[5][0], 10.0f, 1e-6f);  // (1, 0, 0) turned to (0, 1, 0), then shifted
  EXPECT_NEAR(m.positions[5][1], 1.0f, 1e-6f);
  EXPECT_EQ(m.colours[0], (LinearRgba{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(m.colours[7], (LinearRgba{1, 0, 0, 1}));  // only in the second triangle
  EXPECT_EQ(m.colours[4], (LinearRgba{0, 0, 1, 1}));
}

TEST(AssemblyScene, PickedFacesAndInstanceMatrices) {
  features::BodyData body;
  body.topology.names = {"F1/top", ""};
  body.topology.faces.resize(2);
  body.topology.faces[0].centroid = {1, 2, 3};
  const std::vector<features::SharedBody> parts{features::share(std::move(body)), nullptr};
  const std::vector<SceneInstance> instances{{{doc::ComponentId{4}, doc::ComponentId{9}}, 0, {0, 0, 0, 2}, {5, 6, 7}},
                                             {{doc::ComponentId{5}}, 1, {}, {}}};
  auto ref = mate_ref_from_pick(instances, parts, 0, 0);
  ASSERT_TRUE(ref);
  EXPECT_EQ(*ref, (doc::MateRef{{{4}, {9}}, me::Face{{"F1/top", {1, 2, 3}}}}));
  EXPECT_EQ(std::get<me::Face>(mate_ref_from_pick(instances, parts, 0, 1)->element).value.name, "");
  EXPECT_FALSE(mate_ref_from_pick(instances, parts, 0, 2));  // beyond the faces
  EXPECT_FALSE(mate_ref_from_pick(instances, parts, 1, 0));  // part not evaluated
  EXPECT_FALSE(mate_ref_from_pick(instances, parts, 2, 0));
  // A quaternion of length 2 is the identity turn.
  EXPECT_EQ(instance_matrix(instances, 0),
            (std::optional<std::array<float, 16>>{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}}));
  EXPECT_FALSE(instance_matrix(instances, 2));
}

TEST(AssemblyJob, StreamsMeshesThenSolves) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  d.parts = {plate(), shaft(), two_blocks()};
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {}, true), component(2, doc::component_source::Part{1}),
                  component(3, doc::component_source::Part{2}, {100, 0, 0})};
  a.mates.push_back(doc::Mate{1, "Alignement1", mk::Align{}, face(1, "F2/start"), face(2, "F2/start"), false, {}});
  d.assemblies = {a};
  AppState app = init_app_state(doc::Settings{}, d);
  app.edit_mode = EditMode::Assembly;
  start_assembly_jobs(app);
  ASSERT_TRUE(app.assembly->assembly_job);
  // A start while the job runs only asks for another one.
  start_assembly_jobs(app);
  EXPECT_TRUE(app.assembly->job_restart);
  wait_assembly_jobs(app);
  EXPECT_FALSE(app.assembly->assembly_job);
  EXPECT_FALSE(app.assembly->job_restart);
  const auto progress = app.assembly->job_progress->read();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->text, "Parts evaluated and meshed : 3 / 3");
  for (std::size_t p = 0; p < 3; ++p) {
    ASSERT_TRUE(app.assembly->part_topologies[p]) << p;
    ASSERT_TRUE(app.assembly->part_meshes[p]) << p;
    EXPECT_EQ(app.assembly->part_meshes[p]->first, app.assembly->part_topologies[p]);
  }
  ASSERT_TRUE(app.assembly->last_solve);
  EXPECT_NE(app.assembly->last_solve->status, assembly::MateSolveStatus::Unsolved);
  EXPECT_EQ(app.assembly->instances.size(), 3u);
  EXPECT_FALSE(app.assembly->scene.triangles.empty());

  // A mate edit leaves the parts' fingerprint alone.
  const std::uint64_t before = source_fingerprint(*app.document);
  app.document->assemblies[0].mates.clear();
  EXPECT_EQ(source_fingerprint(*app.document), before);
  app.document->parts[1].features.pop_back();
  EXPECT_NE(source_fingerprint(*app.document), before);

  // Without an assembly to show, a start clears the report and starts nothing.
  app.active_assembly = 4;
  start_assembly_jobs(app);
  EXPECT_FALSE(app.assembly->last_solve);
  EXPECT_FALSE(app.assembly->assembly_job);
}

// One part's evaluation throws on a worker: the job ends without its result and the frame's poll says
// so once, as a failure; the parts evaluated beside it do not make it look like a success.
TEST(AssemblyJob, AFailedJobIsReportedOnceAndLeavesNoJob) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  d.parts = {plate(), shaft(), two_blocks()};
  d.parts[1].name = "Broken";
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {}, true), component(2, doc::component_source::Part{1}),
                  component(3, doc::component_source::Part{2}, {100, 0, 0})};
  d.assemblies = {a};
  AppState app = init_app_state(doc::Settings{}, d);
  app.edit_mode = EditMode::Assembly;
  app.assembly->part_evaluator = [](features::EvaluationCache& cache, const doc::Part& part) {
    if (part.name == "Broken") throw std::runtime_error("evaluation failed");
    return features::evaluate_part(cache, part, {});
  };
  start_assembly_jobs(app);
  ASSERT_TRUE(app.assembly->assembly_job);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (app.assembly->assembly_job && std::chrono::steady_clock::now() < deadline) {
    poll_assembly_jobs(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(app.assembly->assembly_job);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "Assembly computation failed");
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  EXPECT_FALSE(app.assembly->last_solve);                // no solve ran on a result that never came
  EXPECT_TRUE(app.assembly->evaluation_caches.empty());  // taken by the job, lost with it

  // Polling again reports nothing more; the next job, with sound parts, succeeds.
  set_status(app.status, "other", StatusKind::Info);
  poll_assembly_jobs(app);
  EXPECT_EQ(app.status.current->text, "other");
  app.assembly->part_evaluator = {};
  start_assembly_jobs(app);
  wait_assembly_jobs(app);
  EXPECT_EQ(app.status.current->text, "other");
  ASSERT_TRUE(app.assembly->last_solve);
  EXPECT_EQ(app.assembly->instances.size(), 3u);

  // Waiting on a job that fails ends the wait without a text.
  app.assembly->part_evaluator = [](features::EvaluationCache&, const doc::Part&) -> features::PartEvaluation {
    throw std::runtime_error("evaluation failed");
  };
  app.document->parts[0].features.pop_back();
  start_assembly_jobs(app);
  wait_assembly_jobs(app);
  EXPECT_FALSE(app.assembly->assembly_job);
  EXPECT_EQ(app.status.current->text, "other");
}

// Two blocks, two bodies: the job keeps one row per body with its faces, and the blue body's faces are
// blue in the merged scene while the other keeps the part's colour.
TEST(AssemblyJob, BodyRowsColourTheSceneAndRefinersGoToTheRefinement) {
  doc::Document d = doc::new_document();
  d.parts = {two_blocks()};
  d.parts[0].color = doc::Color{1, 0, 0};
  const doc::BodyId second{doc::FeatureId{4}, 0};
  doc::set_body_name(d.parts[0], second, "Right");
  doc::set_body_color(d.parts[0], doc::color_target::Body{second}, doc::Color{0, 0, 1});
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {}, true)};
  d.assemblies = {a};
  AppState app = assembly_state(d);
  const AssemblyState& s = *app.assembly;
  ASSERT_EQ(s.part_body_rows.size(), 1u);
  ASSERT_TRUE(s.part_body_rows[0]);
  const PartBodyRows& rows = *s.part_body_rows[0];
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].name, "Corps1");
  EXPECT_EQ(rows.rows[1].name, "Right");
  EXPECT_EQ(rows.rows[1].body, second);
  ASSERT_TRUE(rows.rows[0].faces && rows.rows[1].faces);
  EXPECT_EQ(rows.rows[0].faces->size(), 6u);
  EXPECT_EQ(*rows.rows[1].faces, (std::vector<std::size_t>{6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(body_row_of_face(rows, 7), &rows.rows[1]);
  EXPECT_EQ(body_row_of_face(rows, 12), nullptr);

  // Colours by vertex: the block at x >= 30 blue, the other red (linear values of sRGB 1 and 0).
  ASSERT_FALSE(s.scene.positions.empty());
  std::size_t blue = 0, red = 0;
  for (std::size_t v = 0; v < s.scene.positions.size(); ++v) {
    const LinearRgba& c = s.scene.colours[v];
    if (s.scene.positions[v][0] >= 29.9f) {
      EXPECT_EQ(c, (LinearRgba{0, 0, 1, 1})) << v;
      ++blue;
    } else {
      EXPECT_EQ(c, (LinearRgba{1, 0, 0, 1})) << v;
      ++red;
    }
  }
  EXPECT_GT(blue, 0u);
  EXPECT_GT(red, 0u);

  // The component's converted colours are kept for the next update, and a new part colour is not
  // hidden by them.
  ASSERT_EQ(s.scene_entries.size(), 1u);
  EXPECT_EQ(s.scene_entries[0].key, (std::vector<doc::ComponentId>{{1}}));
  EXPECT_EQ(s.scene_entries[0].cached.rows, s.part_body_rows[0]);
  app.document->parts[0].color = doc::Color{0, 1, 0};
  update_assembly_scene(app, true);
  for (std::size_t v = 0; v < s.scene.positions.size(); ++v)
    EXPECT_EQ(s.scene.colours[v],
              s.scene.positions[v][0] >= 29.9f ? (LinearRgba{0, 0, 1, 1}) : (LinearRgba{0, 1, 0, 1}))
        << v;

  // The part's refiner waits for a view; no worker runs before one.
  ASSERT_EQ(s.part_refiners.size(), 1u);
  EXPECT_EQ(s.part_refiners[0].part, 0u);
  EXPECT_NE(s.part_refiners[0].seed.refiner, nullptr);
  ASSERT_EQ(s.drawn_sources.size(), 1u);
  EXPECT_EQ(s.drawn_sources[0].second, s.part_topologies[0]);
  EXPECT_FALSE(s.refinement.running());
}

TEST(AssemblyJob, AStoredMeshReplacesThePartsRefiner) {
  AssemblyState s;
  auto mesh = std::make_shared<const tessellate::DisplayMesh>();
  auto naming = std::make_shared<const features::BodyData>();
  store_part_mesh(s, assembly_message::PartMeshed{2, naming, mesh, tessellate::FreshSeed{nullptr, 0.5}});
  store_part_mesh(s, assembly_message::PartMeshed{0, naming, mesh, tessellate::FreshSeed{nullptr, 0.1}});
  store_part_mesh(s, assembly_message::PartMeshed{2, naming, mesh, tessellate::FreshSeed{nullptr, 0.25}});
  ASSERT_EQ(s.part_meshes.size(), 3u);
  ASSERT_EQ(s.part_refiners.size(), 2u);
  EXPECT_EQ(s.part_refiners[0].part, 0u);
  EXPECT_EQ(s.part_refiners[1].part, 2u);
  EXPECT_EQ(s.part_refiners[1].seed.deflection, 0.25);
  // A mesh made without a refiner leaves the part none.
  store_part_mesh(s, assembly_message::PartMeshed{2, naming, mesh, std::nullopt});
  ASSERT_EQ(s.part_refiners.size(), 1u);
  EXPECT_EQ(s.part_refiners[0].part, 0u);
}

// Clip coordinates of a point through a column-major view.
std::array<double, 4> clip(const tessellate::RefineView& view, const std::array<double, 3>& p) {
  std::array<double, 4> out{};
  for (int r = 0; r < 4; ++r)
    out[r] = view.view_projection[0][r] * p[0] + view.view_projection[1][r] * p[1] + view.view_projection[2][r] * p[2] +
             view.view_projection[3][r];
  return out;
}

TEST(AssemblyRefinement, AnInstancesViewSeesItsPartWhereTheWorldSeesItsImage) {
  render::Viewport viewport;
  viewport.rect = {0, 0, 800, 600};
  viewport.camera.target = {10, 5, 0};
  viewport.camera.distance = 120;
  const tessellate::RefineView world = refine_view(viewport);
  // A quarter turn about Z and a shift.
  const double h = std::sqrt(0.5);
  const SceneInstance inst{{}, 0, {0, 0, h, h}, {30, -4, 7}};
  const tessellate::RefineView local = instance_refine_view(world, inst);
  for (const std::array<double, 3>& p : {std::array<double, 3>{0, 0, 0}, {5, 1, -2}, {-3, 8, 4}}) {
    const std::array<double, 3> placed{-p[1] + 30, p[0] - 4, p[2] + 7};
    const auto a = clip(local, p), b = clip(world, placed);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1e-4 * (1 + std::abs(b[k]))) << k;
  }
  // The eye brought back through the placement is the world's eye.
  const std::array<double, 3> eye{-double{local.eye[1]} + 30, double{local.eye[0]} - 4, double{local.eye[2]} + 7};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(eye[k], world.eye[k], 1e-3);
  EXPECT_EQ(local.height, world.height);
  EXPECT_EQ(local.ortho_pixel, world.ortho_pixel);
}

// A view close to one shaft of two: the refinement sends a finer mesh, which the scene draws for both
// instances; a change of the part brings the display mesh back until its new refinement.
TEST(AssemblyRefinement, RefinedMeshesStandInForTheDisplayMeshesOfTheSamePart) {
  {
    doc::Document d = doc::new_document();
    d.parts = {shaft()};
    doc::Assembly a;
    a.components = {component(1, doc::component_source::Part{0}, {}, true),
                    component(2, doc::component_source::Part{0}, {40, 0, 0})};
    d.assemblies = {a};
    AppState app = assembly_state(d);
    AssemblyState& s = *app.assembly;
    ASSERT_TRUE(s.part_meshes[0]);
    const std::size_t coarse = s.part_meshes[0]->second->triangles.size();
    EXPECT_EQ(s.scene.triangles.size(), 2 * coarse);

    app.assembly_viewport.rect = {0, 0, 1000, 1000};
    app.assembly_viewport.camera.target = {40, 0, 25};
    app.assembly_viewport.camera.distance = 30;
    assembly_refiner_view(s, refine_view(app.assembly_viewport));
    EXPECT_TRUE(s.part_refiners.empty());  // handed to the worker
    ASSERT_TRUE(s.refinement.wait_until_idle(std::chrono::minutes(2)));
    EXPECT_TRUE(poll_assembly_refinement(app));
    const KeyedMesh refined = refined_part_mesh(s, 0);
    ASSERT_TRUE(refined);
    EXPECT_EQ(refined->first, s.part_topologies[0]);
    const std::size_t fine = refined->second->triangles.size();
    EXPECT_GT(fine, coarse);
    EXPECT_EQ(s.scene.triangles.size(), 2 * fine);

    // A longer shaft: new naming data, the display mesh again.
    std::get<doc::feature_kind::Extrude>(app.document->parts[0].features[1].kind).value.depth = 60;
    start_assembly_jobs(app);
    wait_assembly_jobs(app);
    EXPECT_NE(s.drawn_sources[0].second, refined->first);
    EXPECT_EQ(s.scene.triangles.size(), 2 * s.part_meshes[0]->second->triangles.size());
  }
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::minutes(2)));
}

TEST(AssemblyActions, MatesAreMeasuredNamedRecordedAndKeptWhenTheyConflict) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_plates());
  // The top of the grounded plate (z = 10) and the bottom of the other (z = 35): 25 apart.
  auto id = add_mate_and_solve(app, mk::Distance{0}, face(1, "F2/end"), face(2, "F2/start"), true);
  ASSERT_TRUE(id);
  const doc::Mate& mate = app.document->assemblies[0].mates.back();
  EXPECT_EQ(mate.name, "Distance1");
  EXPECT_EQ(mate.kind, (doc::MateKind{mk::Distance{25.0}}));
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Add Distance1");
  EXPECT_EQ(app.document->assemblies[0].components[1].transform.translation, (doc::Vec3{0, 0, 35}));
  ASSERT_TRUE(app.assembly->last_solve);
  EXPECT_EQ(solve_status_text(*app.assembly->last_solve),
            (std::pair<std::string, StatusKind>{"3 degree(s) of freedom", StatusKind::Info}));

  // A second distance that cannot hold with the first: recorded, reported, nothing moves.
  const std::size_t steps = app.journal->done.size();
  add_mate_and_solve(app, mk::Distance{40}, face(1, "F2/end"), face(2, "F2/start"), false);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(app.document->assemblies[0].mates.back().name, "Distance2");
  EXPECT_EQ(app.assembly->last_solve->status, assembly::MateSolveStatus::Unsolved);
  EXPECT_EQ(app.document->assemblies[0].components[1].transform.translation, (doc::Vec3{0, 0, 35}));
  EXPECT_EQ(solve_status_text(*app.assembly->last_solve).second, StatusKind::Critical);
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(solve_status_text(*app.assembly->last_solve).first, "2 contrainte(s) en conflit");
  }
}

TEST(AssemblyActions, InsertingPlacesSelectsAndGroundsTheFirst) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  d.parts = {plate(), shaft()};
  d.parts[0].name = "Plate";
  d.parts[1].name = "Shaft";
  d.assemblies = {doc::Assembly{}};
  AppState app = assembly_state(d);
  EXPECT_EQ(app.assembly_viewport.mesh, nullptr);  // nothing to show yet
  insert_component(app, doc::component_source::Part{0});
  const doc::Assembly& first = app.document->assemblies[0];
  ASSERT_EQ(first.components.size(), 1u);
  EXPECT_TRUE(first.components[0].grounded);
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Insert Plate");
  EXPECT_EQ(first.components[0].name, "Plate:1");
  // The view shows the scene and framed the 40 × 30 × 10 plate once; later updates keep the camera.
  ASSERT_NE(app.assembly_viewport.mesh, nullptr);
  EXPECT_EQ(app.assembly_viewport.mesh->triangles, app.assembly->scene.triangles);
  EXPECT_EQ(app.assembly_viewport.camera.target, (std::array<float, 3>{20, 15, 5}));
  EXPECT_TRUE(app.assembly->view_fitted);
  app.assembly_viewport.camera.distance = 100;
  insert_component(app, doc::component_source::Part{1});
  insert_component(app, doc::component_source::Part{1});
  insert_component(app, doc::component_source::Part{1});
  const doc::Assembly& after = app.document->assemblies[0];
  ASSERT_EQ(after.components.size(), 4u);
  EXPECT_EQ(after.components[3].transform.translation, (doc::Vec3{90, 45, 0}));  // s = 30
  EXPECT_FALSE(after.components[3].grounded);
  EXPECT_EQ(app.assembly->selected_component, after.components[3].id);
  ASSERT_TRUE(app.assembly->part_topologies[1]);  // evaluated on insertion

  // Moving: a grounded component is refused; two moves of another make one step.
  app.assembly->selected_component.reset();
  begin_component_move(app);
  start_component_move(app, after.components[0].id);
  EXPECT_EQ(app.status.current->text, "Grounded component: untick Grounded to move it");
  EXPECT_FALSE(app.assembly->component_move->component);
  const std::size_t steps = app.journal->done.size();
  start_component_move(app, after.components[2].id);
  app.assembly->component_move->offsets[0] = 5;
  apply_component_move(app);
  app.assembly->component_move->offsets[0] = 7;
  apply_component_move(app);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Move");
  EXPECT_NEAR(app.document->assemblies[0].components[2].transform.translation[0], 67.0, 1e-9);
}

TEST(AssemblyActions, NewComponentIdsAreNeverInUse) {
  // (ids held, counter) -> the id a new component takes.
  const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  const std::vector<std::tuple<std::vector<std::uint32_t>, std::uint32_t, std::uint32_t>> cases = {
      {{}, 1, 1},           // empty
      {{1, 2}, 3, 3},       // the counter is ahead
      {{1, 2, 7}, 3, 8},    // a merged record left the counter behind
      {{4}, 0, 5},          // a hand-made record without a counter
      {{1, 3, top}, 5, 2},  // nothing above the largest id: the smallest free one
  };
  for (const auto& [held, counter, expected] : cases) {
    doc::Assembly a;
    for (std::uint32_t id : held) a.components.push_back(component(id, doc::component_source::Part{0}));
    a.next_component = counter;
    EXPECT_EQ(fresh_component_id(a), expected) << counter;
    const std::uint32_t added = add_part_component(a, "P", 0, {});
    EXPECT_EQ(added, expected);
    std::set<std::uint32_t> distinct;
    for (const doc::Component& c : a.components) distinct.insert(c.id.value);
    EXPECT_EQ(distinct.size(), a.components.size()) << counter;
  }
}

TEST(AssemblyScene, DrawItemsTakeTheirMeshColoursAndUnitTurn) {
  auto mesh_with_faces = [](std::vector<std::uint32_t> faces) {
    tessellate::DisplayMesh m;
    m.triangle_faces = std::move(faces);
    return std::make_shared<const tessellate::DisplayMesh>(std::move(m));
  };
  const features::SharedBody naming = features::share(features::BodyData{});
  const features::SharedBody other = features::share(features::BodyData{});
  const KeyedMesh display = std::pair{naming, mesh_with_faces({0, 2, 1})};
  const SceneInstance inst{{doc::ComponentId{1}}, 0, {0, 0, 0, 2}, {1, 2, 3}};

  EXPECT_FALSE(assembly_draw_item(inst, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  auto plain = assembly_draw_item(inst, 4, display, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->base, (LinearRgba{0, 0, 0, 0}));  // no colour set
  EXPECT_EQ(plain->rotation, (std::array<double, 4>{0, 0, 0, 1}));
  EXPECT_EQ(plain->scene_index, 4u);
  EXPECT_TRUE(plain->face_colors.empty());

  // A refined mesh of the same naming data stands in; one of other data does not.
  const KeyedMesh same = std::pair{naming, mesh_with_faces({0})};
  const KeyedMesh stale = std::pair{other, mesh_with_faces({0})};
  EXPECT_EQ(assembly_draw_item(inst, 0, display, same, std::nullopt, std::nullopt)->mesh, same->second);
  EXPECT_EQ(assembly_draw_item(inst, 0, display, stale, std::nullopt, std::nullopt)->mesh, display->second);

  // sRGB to linear; 0.04045 takes the straight branch.
  EXPECT_FLOAT_EQ(srgb_to_linear(0.04045f), 0.04045f / 12.92f);
  EXPECT_NEAR(srgb_to_linear(0.5f), 0.21404, 1e-5);
  const SrgbColor red{1, 0, 0};
  using FaceColors = std::vector<std::optional<SrgbColor>>;
  auto painted = assembly_draw_item(inst, 0, display, std::nullopt, SrgbColor{0.5f, 0.5f, 0.5f},
                                    FaceColors{std::nullopt, red, std::nullopt});
  ASSERT_TRUE(painted);
  ASSERT_EQ(painted->face_colors.size(), 3u);
  EXPECT_EQ(painted->face_colors[1], (LinearRgba{1, 0, 0, 1}));
  EXPECT_EQ(painted->face_colors[0], painted->base);
  // One entry short of the faces the triangles use: no face colours.
  EXPECT_TRUE(assembly_draw_item(inst, 0, display, std::nullopt, red, FaceColors{red, red})->face_colors.empty());
}

TEST(AssemblyScene, ComponentEntriesTakeWhatTheLastUpdateKeptForTheirKey) {
  using Kept = KeptSceneEntry<int, std::string>;
  auto a = std::make_shared<const int>(1), b = std::make_shared<const int>(2);
  std::vector<Kept> kept = {{10, 0, "ten"}, {20, 1, "twenty"}, {30, 2, "thirty"}, {40, 3, "forty"}};
  const std::vector<std::pair<int, std::shared_ptr<const int>>> entries = {{20, a}, {50, b}, {40, a}};
  const auto paired = pair_scene_components(entries, kept);
  ASSERT_EQ(paired.size(), 3u);
  EXPECT_EQ(paired[0].key, 20);
  EXPECT_EQ(paired[0].previous, 1u);
  EXPECT_EQ(paired[0].cached, "twenty");
  EXPECT_EQ(paired[0].shared, a);
  EXPECT_FALSE(paired[1].previous);  // new: nothing cached
  EXPECT_EQ(paired[1].cached, "");
  EXPECT_EQ(paired[2].previous, 3u);
  EXPECT_EQ(paired[2].cached, "forty");
  // Taking 20 moved the last entry (40) into its place; taking 40 then left the gone ones.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].key, 10);
  EXPECT_EQ(kept[1].key, 30);
  EXPECT_EQ(paired[1].shared, b);
}

TEST(AssemblyScene, VisibleInstancesAreThoseThatOwnAPixel) {
  // Two squares seen along Z, nearer first: instance 0 at depth 1 over 0..100, instance 1 at depth 5.
  auto scene = [](float x0, float x1) {
    MergedSceneMesh m;
    m.positions = {{0, 0, 1},   {100, 0, 1}, {100, 100, 1}, {0, 100, 1},
                   {x0, 10, 5}, {x1, 10, 5}, {x1, 50, 5},   {x0, 50, 5}};
    m.triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    m.face_ids = {0, 0, 1, 1};
    m.face_map = {{0, 0}, {1, 0}};
    return m;
  };
  const ImageProjection flat = [](const std::array<float, 3>& p) -> std::optional<std::array<double, 3>> {
    return std::array<double, 3>{p[0], p[1], p[2]};
  };
  const std::vector<std::uint32_t> both{1, 0};
  EXPECT_EQ(visible_instances(scene(10, 50), flat, 1.0, {}, both), (std::vector<std::uint32_t>{0}));  // hidden
  EXPECT_EQ(visible_instances(scene(90, 150), flat, 1.0, {}, both), (std::vector<std::uint32_t>{1, 0}));
  const std::vector<std::uint32_t> front{0};
  EXPECT_EQ(visible_instances(scene(10, 50), flat, 1.0, front, both), (std::vector<std::uint32_t>{1}));
  // Nothing projects: nothing is seen.
  const ImageProjection none = [](const std::array<float, 3>&) -> std::optional<std::array<double, 3>> {
    return std::nullopt;
  };
  EXPECT_TRUE(visible_instances(scene(10, 50), none, 1.0, {}, both).empty());
  EXPECT_EQ(visibility_image_height(2.0), 160u);
  EXPECT_EQ(visibility_image_height(1e-6), 1280u);
  EXPECT_EQ(visibility_image_height(1e6), 1u);
}

TEST(AssemblyScene, EntriesJoinTheSharedDataOfTheirKey) {
  struct Entry {
    std::uint64_t key = 0;
    std::shared_ptr<int> handle;
  };
  const std::vector<std::pair<std::uint64_t, std::shared_ptr<const int>>> shared{
      {3, std::make_shared<const int>(30)}, {5, std::make_shared<const int>(50)}, {5, std::make_shared<const int>(51)}};
  auto joined = join_shared_by_key(shared, Entry{5, std::make_shared<int>(1)});
  ASSERT_TRUE(joined);
  EXPECT_EQ(*joined->shared, 50);  // the first pair of the key
  EXPECT_EQ(shared[1].second.use_count(), 2);
  auto handle = std::make_shared<int>(2);
  EXPECT_FALSE(join_shared_by_key(shared, Entry{7, handle}));
  EXPECT_EQ(handle.use_count(), 1);  // released with the entry
}

TEST(AssemblyActions, MatesFromFacesSelectedInTheViewAndTheWorkshopButtons) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_plates());
  const AssemblyState& s = *app.assembly;
  // The scene face of a named face of an instance.
  auto scene_face = [&](std::uint32_t instance, std::string_view name) {
    const auto& names = s.part_topologies[0]->topology.names;
    const auto local = static_cast<std::uint32_t>(std::find(names.begin(), names.end(), name) - names.begin());
    for (std::uint32_t i = 0; i < s.scene.face_map.size(); ++i)
      if (s.scene.face_map[i] == std::pair{instance, local}) return i;
    return ~0u;
  };
  EXPECT_FALSE(mate_command_entries(app)[0].enabled);
  // One face picked: the buttons stay off and the command adds nothing, keeping the pick.
  app.assembly_viewport.selection.picks = {{render::kFacePick, scene_face(0, "F2/end")}};
  EXPECT_FALSE(mate_command_entries(app)[0].enabled);
  const std::size_t mates = app.document->assemblies[0].mates.size();
  const auto steps = app.journal->done.size();
  ASSERT_TRUE(run_app_command(app, app_command::Mate{mk::Coincident{}}));
  EXPECT_EQ(app.document->assemblies[0].mates.size(), mates);
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_EQ(app.assembly_viewport.selection.picks.size(), 1u);

  app.assembly_viewport.selection.picks = {{render::kFacePick, scene_face(0, "F2/end")},
                                           {render::kEdgePick, 0},
                                           {render::kFacePick, scene_face(1, "F2/start")}};
  const auto entries = mate_command_entries(app);
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_TRUE(entries[3].enabled);
  EXPECT_EQ(entries[3].label, "Joint Distance");
  EXPECT_EQ(entries[3].command, AppCommand(app_command::Mate{mk::Distance{0}}));
  EXPECT_EQ(entries[0].label, "Joint Coincident");
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(mate_command_entries(app)[2].label, "Contrainte Coaxialite");
  }

  ASSERT_TRUE(run_app_command(app, entries[3].command));
  const doc::Mate& mate = app.document->assemblies[0].mates.back();
  EXPECT_EQ(mate.kind, (doc::MateKind{mk::Distance{25.0}}));
  EXPECT_EQ(mate.b.path, (std::vector<doc::ComponentId>{{2}}));
  EXPECT_TRUE(app.assembly_viewport.selection.picks.empty());

  // Joints mode takes the picks instead; leaving it clears them.
  ASSERT_TRUE(run_app_command(app, app_command::MateWith{mk::Parallel{}}));
  EXPECT_TRUE(s.mating);
  EXPECT_EQ(s.mate_kind, (std::optional<doc::MateKind>{mk::Parallel{}}));
  ASSERT_TRUE(run_app_command(app, app_command::ToggleMating{}));
  EXPECT_FALSE(s.mating);
  EXPECT_FALSE(s.mate_kind);
  ASSERT_TRUE(run_app_command(app, app_command::ToggleProbe{}));
  EXPECT_TRUE(s.probing);
  ASSERT_TRUE(run_app_command(app, app_command::ToggleMating{}));
  EXPECT_TRUE(s.mating && !s.probing);
}

TEST(AssemblyActions, CommandsDuplicateMoveCheckAndUpdate) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  d.parts = {plate()};
  d.parts[0].name = "Plate";
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {}, true),
                  component(2, doc::component_source::Part{0}, {20, 0, 5})};
  a.next_component = 3;
  d.assemblies = {a};
  AppState app = assembly_state(d);
  ASSERT_TRUE(run_app_command(app, app_command::Interference{}));
  EXPECT_EQ(app.status.current->text, "1 interference(s)");
  ASSERT_TRUE(app.assembly->interferences);
  ASSERT_EQ(app.assembly->interferences->size(), 1u);
  EXPECT_NEAR(app.assembly->interferences->front().volume, 20 * 30 * 5, 1e-6);

  app.assembly->selected_component = doc::ComponentId{2};
  ASSERT_TRUE(run_app_command(app, app_command::Duplicate{}));
  EXPECT_EQ(app.document->assemblies[0].components.size(), 3u);
  EXPECT_FALSE(app.assembly->interferences);  // the scene was rebuilt

  EXPECT_EQ(app.document->assemblies[0].components[2].id, doc::ComponentId{3});
  ASSERT_TRUE(run_app_command(app, app_command::MoveComponent{}));
  ASSERT_TRUE(app.assembly->component_move);
  EXPECT_EQ(app.assembly->component_move->component, doc::ComponentId{3});
  ASSERT_TRUE(run_app_command(app, app_command::MoveComponent{}));
  EXPECT_FALSE(app.assembly->component_move);

  ASSERT_TRUE(run_app_command(app, app_command::ToggleFrames{}));
  EXPECT_TRUE(app.assembly->show_frames);
  ASSERT_TRUE(run_app_command(app, app_command::UpdateAssembly{}));
  EXPECT_EQ(app.status.current->text, "Assembly updated");
  ASSERT_TRUE(run_app_command(app, app_command::Unlink{}));  // an embedded part: nothing to break
  EXPECT_EQ(app.document->assemblies[0].components.size(), 3u);
  // The update left a job running: no thread may outlive the test.
  wait_for_rebuild(app);
  EXPECT_FALSE(app.assembly->assembly_job);
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

TEST(AssemblyJob, APartRebuildInTheAssemblyWorkspaceEvaluatesItsPartsAgain) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  d.parts = {plate()};
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {}, true)};
  d.assemblies = {a};
  AppState app = assembly_state(d);
  const features::SharedBody before = app.assembly->part_topologies[0];
  ASSERT_TRUE(before);

  // The plate gets thicker; the rebuild's result restarts the job, the wait drains it.
  doc::Document changed = *app.document;
  std::get<doc::feature_kind::Extrude>(changed.parts[0].features[1].kind).value.depth = 20;
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(changed), "thicker"));
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_FALSE(app.assembly->assembly_job);
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
  ASSERT_TRUE(app.assembly->part_topologies[0]);
  EXPECT_NE(app.assembly->part_topologies[0], before);
  const auto& box = app.assembly->part_topologies[0]->topology;
  double top = 0;
  for (const auto& f : box.faces) top = std::max(top, f.centroid.z);
  EXPECT_NEAR(top, 20, 1e-9);
}

TEST(DemoAssembly, ShaftSitsInTheHoleAndRoundTripsThroughStep) {
  doc::Document d = doc::new_document();
  d.parts[0] = demo_plate();
  add_demo_assembly(d);
  ASSERT_EQ(d.parts.size(), 2u);
  EXPECT_EQ(d.parts[1].name, "Axe");
  EXPECT_EQ(d.parts[1].features[0].name, "Cylindre1");
  EXPECT_EQ(d.parts[1].next_id, 2u);
  ASSERT_EQ(d.assemblies.size(), 1u);
  const doc::Assembly& a = d.assemblies[0];
  EXPECT_EQ(a.name, "Assemblage1");
  ASSERT_EQ(a.components.size(), 2u);
  EXPECT_EQ(a.components[0].name, "Part1:1");
  EXPECT_TRUE(a.components[0].grounded);
  EXPECT_EQ(a.components[1].name, "Axe:1");
  EXPECT_EQ(a.components[1].transform.translation, (doc::Vec3{60, 0, 15}));
  ASSERT_EQ(a.mates.size(), 2u);
  EXPECT_EQ(a.mates[0].name, "Coaxialite1");
  EXPECT_EQ(a.mates[1].name, "Alignement1");

  AppState app = assembly_state(d);
  ASSERT_TRUE(app.assembly->last_solve);
  EXPECT_TRUE(app.assembly->last_solve->errors.empty());
  EXPECT_EQ(app.assembly->last_solve->status, assembly::MateSolveStatus::UnderConstrained);
  EXPECT_EQ(app.assembly->last_solve->joints[1].second, (assembly::JointKind{assembly::JointType::Revolute, 1}));
  // The shaft's axis is the hole's, its bottom flush with the plate's bottom and facing the same way.
  const doc::Assembly& solved = app.document->assemblies[0];
  auto world = [&](const doc::MateRef& r) {
    auto f =
        assembly::element_world_frame(*app.document, app.assembly->part_topologies, app.assembly->part_datums, 0, r);
    EXPECT_TRUE(f);
    return f.value_or(assembly::element_frame_kind::Point{});
  };
  const auto hole = std::get<assembly::element_frame_kind::Axis>(world(solved.mates[0].a));
  const auto side = std::get<assembly::element_frame_kind::Axis>(world(solved.mates[0].b));
  EXPECT_NEAR(std::abs(assembly::dot(hole.direction, side.direction)), 1.0, 1e-9);
  EXPECT_NEAR(side.point[0], 25.0, 1e-7);
  EXPECT_NEAR(side.point[1], 20.0, 1e-7);
  const auto plate_bottom = std::get<assembly::element_frame_kind::Plane>(world(solved.mates[1].a));
  const auto shaft_bottom = std::get<assembly::element_frame_kind::Plane>(world(solved.mates[1].b));
  EXPECT_NEAR(assembly::dot(plate_bottom.normal, shaft_bottom.normal), 1.0, 1e-9);
  EXPECT_NEAR(shaft_bottom.point[2], 0.0, 1e-7);

  // Exported to STEP with its tree and read back as the same tree.
  vx::testing::TempFolder dir;
  const auto path = dir.path() / "demo.step";
  ASSERT_TRUE(export_assembly_file(*app.document, 0, app.assembly->part_topologies, path, ExportFormat::StepAp214, {}));
  auto imported = import_cad_file(doc::new_document(), path, doc::ImportOptions{});
  ASSERT_TRUE(imported) << imported.error();
  ASSERT_TRUE(imported->assembly);
  const doc::Document& back = imported->document;
  const doc::Assembly& root = back.assemblies[*imported->assembly];
  std::vector<SceneInstance> leaves = assembly_instances(back, *imported->assembly);
  ASSERT_EQ(leaves.size(), 2u) << root.name;
  const std::vector<SceneInstance> original = assembly_instances(*app.document, 0);
  for (std::size_t i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(leaves[i].translation[k], original[i].translation[k], 1e-6) << i;
}

}  // namespace
}  // namespace vx::app
