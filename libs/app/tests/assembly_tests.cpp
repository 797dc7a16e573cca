#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/assembly_panes.hpp"
#include "app/documents/demo_assembly.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/assembly_scene/scene_refine.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/commands/mate_commands.hpp"
#include "app/commands/run_command.hpp"
#include "app/documents/model_export.hpp"
#include "app/documents/model_import.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace testing;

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
  // So does the frame's check after a part edit; it keeps the edit's revision and fingerprint, so that
  // the frames after it do not hash the parts again.
  app.assembly->job_restart = false;
  const doc::Part kept = app.document->parts[2];
  app.document->parts[2].name = "Renamed";
  ++app.journal->revision;
  check_assembly_job_start(app);
  EXPECT_TRUE(app.assembly->job_restart);
  ASSERT_TRUE(app.assembly->job_key);
  EXPECT_EQ(*app.assembly->job_key, (std::pair{app.journal->revision, source_fingerprint(*app.document)}));
  app.document->parts[2] = kept;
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
  EXPECT_FALSE(app.assembly->scene.mesh->triangles.empty());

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
  ASSERT_FALSE(s.scene.mesh->positions.empty());
  std::size_t blue = 0, red = 0;
  for (std::size_t v = 0; v < s.scene.mesh->positions.size(); ++v) {
    const LinearRgba& c = s.scene.mesh->colors[v];
    if (s.scene.mesh->positions[v][0] >= 29.9f) {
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
  for (std::size_t v = 0; v < s.scene.mesh->positions.size(); ++v)
    EXPECT_EQ(s.scene.mesh->colors[v],
              s.scene.mesh->positions[v][0] >= 29.9f ? (LinearRgba{0, 0, 1, 1}) : (LinearRgba{0, 1, 0, 1}))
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
    EXPECT_EQ(s.scene.mesh->triangles.size(), 2 * coarse);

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
    EXPECT_EQ(s.scene.mesh->triangles.size(), 2 * fine);

    // The view's tick: a moving view waits, one still for 150 ms is sent once, and again only after
    // the sources changed.
    const auto t0 = std::chrono::steady_clock::now();
    app.assembly_viewport.camera.distance = 32;
    EXPECT_TRUE(assembly_refine_tick(app, t0));
    EXPECT_TRUE(assembly_refine_tick(app, t0 + std::chrono::milliseconds(100)));
    // Sent; frames keep coming while its refined meshes are due, so that they are drawn.
    EXPECT_TRUE(assembly_refine_tick(app, t0 + std::chrono::milliseconds(200)));
    ASSERT_TRUE(s.refinement.wait_until_idle(std::chrono::minutes(2)));
    EXPECT_EQ(s.refinement.unanswered_views(), 0u);
    EXPECT_FALSE(assembly_refine_tick(app, t0 + std::chrono::milliseconds(400)));
    EXPECT_EQ(s.refinement.unanswered_views(), 0u) << "the same view is not sent twice";
    ASSERT_TRUE(s.refine_sent);
    EXPECT_EQ(*s.refine_sent, refine_view(app.assembly_viewport));

    // A longer shaft: new naming data, the display mesh again.
    std::get<doc::feature_kind::Extrude>(app.document->parts[0].features[1].kind).value.depth = 60;
    start_assembly_jobs(app);
    wait_assembly_jobs(app);
    EXPECT_NE(s.drawn_sources[0].second, refined->first);
    EXPECT_EQ(s.scene.mesh->triangles.size(), 2 * s.part_meshes[0]->second->triangles.size());
  }
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::minutes(2)));
}

// A part that every component places is edited: the frames that poll the job go on while the scene's
// merge, held on its thread, has not come; they show the scene before the edit, its instances with it.
// Once the merge comes the scene shows the edited part at every instance; a direct update made while a
// merge runs stands, and the merge it overtook is never shown.
TEST(AssemblyScene, AnEditedPartIsMergedOffTheFramesWhichGoOnMeanwhile) {
  {
    AppState app = assembly_state(two_copies(plate(), {100, 0, 0}));
    AssemblyState& s = *app.assembly;
    app.assembly_viewport.rect = {0, 0, 800, 600};
    ASSERT_TRUE(s.scene.mesh);
    const tessellate::SharedDisplayMesh before = s.scene.mesh;
    const std::uint64_t updates = s.scene_updates;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    s.scene_merge_hold = [released] { released.wait(); };

    // A hole through the plate: more triangles.
    doc::ExtrudeFeature cut = extrusion(3, 10, doc::BooleanOp::Difference);
    cut.extent = doc::Extent::Reversed;
    app.document->parts[0].features.push_back(
        sketch_feature(3, circle(20, 15, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
    app.document->parts[0].features.push_back(extrude_feature(4, cut));
    start_assembly_jobs(app);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (s.assembly_job && std::chrono::steady_clock::now() < deadline) {
      poll_assembly_jobs(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(s.assembly_job);
    ASSERT_TRUE(s.scene_merge);
    EXPECT_EQ(s.scene.mesh, before);
    EXPECT_EQ(s.scene_updates, updates);
    EXPECT_EQ(app.assembly_viewport.mesh, before);
    EXPECT_EQ(s.instances.size(), 2u);
    const std::size_t holed = s.part_meshes[0]->second->triangles.size();
    EXPECT_GT(2 * holed, before->triangles.size());

    release.set_value();
    while (s.scene_merge && std::chrono::steady_clock::now() < deadline) {
      poll_assembly_jobs(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(s.scene_merge);
    EXPECT_GT(s.scene_updates, updates);
    EXPECT_EQ(s.scene.mesh->triangles.size(), 2 * holed);
    EXPECT_EQ(app.assembly_viewport.mesh, s.scene.mesh);
    EXPECT_EQ(app.assembly_viewport.face_areas, tessellate::face_areas(*s.scene.mesh));
    EXPECT_EQ(s.scene.face_map.size(), app.assembly_viewport.face_areas.size());

    // A merge asked by the frame, then a direct update (an edit of the assembly): the update is shown,
    // the merge dropped.
    std::promise<void> second;
    released = second.get_future().share();
    s.scene_merge_hold = [released] { released.wait(); };
    request_assembly_scene(app, true);
    ASSERT_TRUE(s.scene_merge);
    app.document->assemblies[0].components[1].transform.translation = {0, 200, 0};
    update_assembly_scene(app, false);
    EXPECT_FALSE(s.scene_merge);
    const tessellate::SharedDisplayMesh direct = s.scene.mesh;
    ASSERT_EQ(s.instances.size(), 2u);
    EXPECT_EQ(s.instances[1].translation, (std::array<double, 3>{0, 200, 0}));
    second.set_value();
    ASSERT_TRUE(jobs::wait_for_threads(std::chrono::minutes(2)));
    EXPECT_FALSE(poll_assembly_scene(app));
    EXPECT_EQ(s.scene.mesh, direct);

    // A control call's wait leaves no merge behind: the scene it reads is the one asked last.
    s.scene_merge_hold = {};
    request_assembly_scene(app, true);
    wait_assembly_jobs(app);
    EXPECT_FALSE(s.scene_merge);
    EXPECT_NE(s.scene.mesh, direct);
  }
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::minutes(2)));
}

// An edit of one part of three components' assembly: the frames' merges move only that part's
// instance anew, the others taken from the scene before as they stood, and the scene is the one a merge
// from nothing makes.
TEST(AssemblyScene, AnEditedPartsMergeMovesOnlyItsOwnInstances) {
  {
    doc::Document d = two_copies(plate(), {100, 0, 0});
    d.parts.push_back(plate());
    d.assemblies[0].components.push_back(component(3, doc::component_source::Part{1}, {0, 100, 0}));
    d.assemblies[0].components.push_back(component(4, doc::component_source::Part{0}, {100, 100, 0}));
    AppState app = assembly_state(std::move(d));
    AssemblyState& s = *app.assembly;
    ASSERT_TRUE(s.scene.mesh);
    ASSERT_EQ(s.instances.size(), 4u);
    const tessellate::DisplayMesh before = *s.scene.mesh;
    const std::uint64_t moved = s.scene_instances_moved;

    doc::ExtrudeFeature cut = extrusion(3, 10, doc::BooleanOp::Difference);
    cut.extent = doc::Extent::Reversed;
    app.document->parts[1].features.push_back(
        sketch_feature(3, circle(20, 15, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
    app.document->parts[1].features.push_back(extrude_feature(4, cut));
    start_assembly_jobs(app);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((s.assembly_job || s.scene_merge) && std::chrono::steady_clock::now() < deadline) {
      poll_assembly_jobs(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(s.assembly_job);
    ASSERT_FALSE(s.scene_merge);
    EXPECT_EQ(s.scene_instances_moved - moved, 1u);
    const tessellate::DisplayMesh edited = *s.scene.mesh;
    EXPECT_GT(edited.triangles.size(), before.triangles.size());
    // The plate's first instance, ahead of the edited one, stands as it was.
    const auto first_vertices = s.scene.instance_starts[1].first;
    EXPECT_TRUE(std::equal(edited.positions.begin(), edited.positions.begin() + first_vertices, before.positions.begin()));

    const std::vector<SceneInstance> instances = s.instances;
    s.scene_items.reset();
    update_assembly_scene(app, false);
    EXPECT_EQ(s.scene_instances_moved - moved, 5u);
    EXPECT_EQ(s.instances, instances);
    EXPECT_EQ(*s.scene.mesh, edited);
  }
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::minutes(2)));
}

// The wait that control tools make before they look (a screenshot) covers the assembly scene's
// refinement too: once it returns, the scene draws the refined meshes.
TEST(AssemblyRefinement, TheRebuildWaitTakesTheRefinedScene) {
  {
    doc::Document d = doc::new_document();
    d.parts = {shaft()};
    doc::Assembly a;
    a.components = {component(1, doc::component_source::Part{0}, {}, true)};
    d.assemblies = {a};
    AppState app = assembly_state(d);
    AssemblyState& s = *app.assembly;
    ASSERT_TRUE(s.part_meshes[0]);
    const std::size_t coarse = s.part_meshes[0]->second->triangles.size();
    app.assembly_viewport.rect = {0, 0, 1000, 1000};
    app.assembly_viewport.camera.target = {0, 0, 25};
    app.assembly_viewport.camera.distance = 30;
    assembly_refiner_view(s, refine_view(app.assembly_viewport));
    ASSERT_EQ(s.refinement.unanswered_views(), 1u);
    wait_for_rebuild(app);
    EXPECT_EQ(s.refinement.unanswered_views(), 0u);
    const KeyedMesh refined = refined_part_mesh(s, 0);
    ASSERT_TRUE(refined);
    EXPECT_GT(refined->second->triangles.size(), coarse);
    EXPECT_EQ(s.scene.mesh->triangles.size(), refined->second->triangles.size());
  }
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::minutes(2)));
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
