#include "app/edit/display_refiner.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/dialogs/dialog_session.hpp"

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_outcome.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "render/camera_ops.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

AppState shaft_state() {
  doc::Document d = doc::new_document();
  d.parts[0] = shaft();
  return init_app_state(doc::Settings{}, std::move(d));
}

// A 1000-pixel view close to the shaft's side: its curved face looks large.
void look_closely(AppState& app) {
  app.viewport.rect = {0, 0, 1000, 1000};
  app.viewport.camera.target = {0, 0, 25};
  app.viewport.camera.distance = 30;
  display_refiner_view(*app.display_refiner, app.viewport);
}

void lengthen(AppState& app, double depth) {
  doc::Feature f = *doc::find_feature(app.document->parts[0], doc::FeatureId{2});
  std::get<doc::feature_kind::Extrude>(f.kind).value.depth = depth;
  commit_feature_edit(app, f, false);
}

std::size_t triangles(const AppState& app) { return app.viewport.mesh ? app.viewport.mesh->triangles.size() / 3 : 0; }

// A single triangle with its own face 0, and its outline.
KeptPieces one_triangle_piece(std::uint64_t part) {
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = {{100, 0, 0}, {101, 0, 0}, {100, 1, 0}};
  mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh->triangles = {0, 1, 2};
  mesh->triangle_faces = {0};
  return KeptPieces{part, {mesh}, {{{100, 0, 0}, {101, 0, 0}}}};
}

TEST(DisplayRefinement, WithoutAViewNoWorkerRunsAndTheSeedWaitsForTheFirstView) {
  AppState app = shaft_state();
  ASSERT_NE(app.viewport.mesh, nullptr);
  const auto coarse = app.viewport.mesh;
  EXPECT_EQ(app.display_refiner->current, coarse);
  EXPECT_FALSE(app.display_refiner->client.running());
  EXPECT_TRUE(app.display_refiner->waiting_seed);
  wait_for_rebuild(app);
  EXPECT_EQ(app.viewport.mesh, coarse);

  // A rebuild that keeps the same shape keeps the waiting seed; the first view starts the worker.
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_TRUE(app.display_refiner->waiting_seed);
  look_closely(app);
  EXPECT_TRUE(app.display_refiner->client.running());
  EXPECT_FALSE(app.display_refiner->waiting_seed);
  wait_for_rebuild(app);
  EXPECT_GT(triangles(app), coarse->triangles.size() / 3);
}

TEST(DisplayRefinement, AViewIsSentOnceItHasStoodStillFor150Ms) {
  AppState app = shaft_state();
  DisplayRefiner& refiner = *app.display_refiner;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  app.viewport.rect = {0, 0, 1000, 0.5f};
  EXPECT_FALSE(refine_view_tick(refiner, app.viewport, t0));  // below a pixel: nothing
  app.viewport.rect = {0, 0, 1000, 1000};
  app.viewport.camera.distance = 30;
  // The view moves frame after frame, then stands still: 100 ms sends nothing, 150 ms sends it once.
  for (int i = 0; i < 3; ++i) {
    app.viewport.camera.yaw += 0.1f;
    // One frame asked for, late enough to find the view standing still.
    EXPECT_EQ(refine_view_tick(refiner, app.viewport, t0 + std::chrono::milliseconds(16 * i)), kSettleRepaint);
  }
  const auto still = t0 + std::chrono::milliseconds(32);
  EXPECT_EQ(refine_view_tick(refiner, app.viewport, still + std::chrono::milliseconds(100)), kSettleRepaint);
  EXPECT_FALSE(refiner.client.running());
  // Sent once, and no frame more is asked for: the refinement's answers wake the window themselves.
  std::atomic<int> repaints{0};
  jobs::set_repaint_callback([&] { ++repaints; });
  EXPECT_FALSE(refine_view_tick(refiner, app.viewport, still + kRefineStill));
  EXPECT_TRUE(refiner.client.running());
  EXPECT_EQ(refiner.client.unanswered_views(), 1u);
  EXPECT_FALSE(refine_view_tick(refiner, app.viewport, still + std::chrono::seconds(1)));
  EXPECT_EQ(refiner.client.unanswered_views(), 1u);
  wait_for_rebuild(app);
  // The worker asks for the frame once its answer is handed over, so the answer can be taken first.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       repaints.load() == 0 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  jobs::set_repaint_callback(nullptr);
  EXPECT_GE(repaints.load(), 1);
  EXPECT_GT(triangles(app), refiner.current->triangles.size() / 3);
  EXPECT_FALSE(refine_view_tick(refiner, app.viewport, still + std::chrono::seconds(2)));
  EXPECT_EQ(refiner.client.unanswered_views(), 0u);
}

TEST(DisplayRefinement, TheRebuildsSeedRefinesTheViewAndEachRebuildStartsAgainOnItsScene) {
  AppState app = shaft_state();
  const std::size_t coarse = triangles(app);
  look_closely(app);
  wait_for_rebuild(app);
  const std::size_t refined = triangles(app);
  EXPECT_GT(refined, coarse);
  const std::uint64_t generation = app.viewport.mesh_generation;

  // Polling finds nothing newer once everything was drained.
  EXPECT_FALSE(poll_display_refiner(app));
  EXPECT_EQ(app.viewport.mesh_generation, generation);

  // A longer shaft: the new coarse scene is shown, then refined for the same view.
  lengthen(app, 60);
  wait_for_rebuild(app);
  ASSERT_NE(app.display_refiner->current, nullptr);
  EXPECT_GT(triangles(app), app.display_refiner->current->triangles.size() / 3);
  EXPECT_NE(app.viewport.mesh, app.display_refiner->current);
}

// A colour change shows the same faces and triangles: the refinement carries on over the recoloured
// scene, with no rebuild to hand it a new seed.
TEST(DisplayRefinement, AColourChangeKeepsRefiningOverTheRecolouredScene) {
  AppState app = shaft_state();
  look_closely(app);
  wait_for_rebuild(app);
  const std::size_t refined = triangles(app);
  const std::uint64_t evaluations = app.evaluations_stored;

  doc::Part part = app.document->parts[0];
  part.color = doc::Color{1, 0, 0};
  ASSERT_TRUE(doc::edit_part(*app.journal, *app.document, part, "Color", false));
  refresh_part_display(app);
  ASSERT_NE(app.display_refiner->current, nullptr);
  EXPECT_EQ(app.display_refiner->current, app.viewport.mesh);
  const std::size_t coarse = app.display_refiner->current->triangles.size() / 3;

  // Closer still: the worker refines the recoloured scene further.
  app.viewport.camera.distance = 12;
  display_refiner_view(*app.display_refiner, app.viewport);
  wait_for_rebuild(app);
  EXPECT_EQ(app.evaluations_stored, evaluations);
  EXPECT_GT(triangles(app), coarse);
  EXPECT_GE(triangles(app), refined);
  EXPECT_NE(app.viewport.mesh, app.display_refiner->current);
  ASSERT_FALSE(app.viewport.mesh->colors.empty());
  EXPECT_EQ(app.viewport.mesh->colors.front(), (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(app.viewport.mesh->colors.back(), (std::array<float, 4>{1, 0, 0, 1}));
}

TEST(DisplayRefinement, KeptPiecesOfTheActivePartAreMergedAndStopTheRefinement) {
  AppState app = shaft_state();
  look_closely(app);
  wait_for_rebuild(app);
  const std::size_t model_faces = app.evaluation->snapshot->topology.faces.size();
  const std::size_t edge_lines = app.evaluation->snapshot->topology.edges.size();

  // Pieces kept for another part change nothing.
  app.kept_pieces = one_triangle_piece(1);
  lengthen(app, 55);
  wait_for_rebuild(app);
  EXPECT_EQ(app.viewport.edge_polylines.size(), edge_lines);
  ASSERT_NE(app.display_refiner->current, nullptr);

  app.kept_pieces = one_triangle_piece(0);
  lengthen(app, 60);
  wait_for_rebuild(app);
  EXPECT_EQ(app.display_refiner->current, nullptr);  // stopped: the merged scene is not the seed's
  const tessellate::DisplayMesh& scene = *app.viewport.mesh;
  EXPECT_EQ(app.viewport.edge_polylines.size(), edge_lines + 1);
  EXPECT_EQ(app.viewport.edge_polylines.back().front(), (std::array<float, 3>{100, 0, 0}));
  // The piece's triangle comes last, under the first face number after the model's.
  ASSERT_FALSE(scene.triangle_faces.empty());
  EXPECT_EQ(scene.triangle_faces.back(), model_faces);
  EXPECT_EQ(scene.positions.back(), (std::array<float, 3>{100, 1, 0}));
  for (std::size_t t = 0; t + 1 < scene.triangle_faces.size(); ++t) EXPECT_LT(scene.triangle_faces[t], model_faces);
}

TEST(DisplayRefinement, ReusedPiecesAreNumberedOnPieceAfterPiece) {
  KeptPieces pieces = one_triangle_piece(0);
  pieces.meshes.push_back(pieces.meshes.front());
  pieces.meshes.push_back(nullptr);
  tessellate::DisplayMesh scene;
  EXPECT_EQ(reuse_display_pieces(pieces, scene, 4), 6u);
  EXPECT_EQ(scene.triangle_faces, (std::vector<std::uint32_t>{4, 5}));
  EXPECT_EQ(scene.triangles, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(DisplayRefinement, TheViewsPixelSizeAndProjectionComeFromItsCamera) {
  render::Viewport viewport = render::new_viewport();
  tessellate::RefineView view = refine_view(viewport);  // no screen rectangle yet: one pixel high
  EXPECT_EQ(view.height, 1.0f);
  EXPECT_EQ(view.projection, 0u);
  viewport.rect = {0, 0, 800, 500};
  viewport.camera.orthographic = true;
  view = refine_view(viewport);
  EXPECT_EQ(view.projection, 1u);
  EXPECT_NEAR(view.ortho_pixel, 2 * 60 * std::tan(M_PI / 8) / 500, 1e-6);
  EXPECT_EQ(view.eye, render::camera_eye(viewport.camera));
  // The target sits in the middle of the view.
  const auto& m = view.view_projection;
  const float w = m[3][3];
  EXPECT_NEAR(m[3][0] / w, 0, 1e-5);
  EXPECT_NEAR(m[3][1] / w, 0, 1e-5);
}

}  // namespace
}  // namespace vx::app
