/*
 * Drives the section command, the plane pick and the surface analysis on an AppState built
 * straight from a part, with no window. A test changes the state as a user's click or command
 * would, then calls sync_view_tools, which carries the section and the analysis over to the
 * viewport; clip_plane and analysis are read only after that call. A face click takes two steps:
 * the selection is written first, then plane_pick_after_click or section_command acts on it. The
 * section and a waiting sketch share the same pick, told apart by a second flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/base/status.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/document.hpp"
#include "app/commands/section_command.hpp"
#include "app/start/app_start.hpp"
#include "app/view/section_view.hpp"
#include "app/tests/part_state.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "render/camera_ops.hpp"
#include "render/viewport.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

using test::state_of;

// The face whose centre has the largest z, or the first of the given kind.
std::uint32_t face_where(const AppState& app, bool (*better)(const features::TopologyFace&, const features::TopologyFace&)) {
  const auto& faces = app.evaluation->snapshot->topology.faces;
  // Face 0 is the first candidate, so the solid needs at least one face. With a strict comparison
  // a tie keeps the lower index.
  std::uint32_t best = 0;
  for (std::uint32_t i = 1; i < faces.size(); ++i)
    if (better(faces[i], faces[best])) best = i;
  return best;
}
// Centroids are compared because the side faces reach the same top edge: on a plate 10 high their
// centroids lie at z = 5, the top face's at 10.
std::uint32_t top_face(const AppState& app) {
  return face_where(app, [](const auto& a, const auto& b) { return a.centroid.z > b.centroid.z; });
}

// Replaces the whole selection with this one face. Nothing reacts yet: the test must still call
// the function that handles the click.
void click_face(AppState& app, std::uint32_t face) { app.viewport.selection.picks = {{render::kFacePick, face}}; }

TEST(SectionCommand, WithNothingSelectedItStartsOnXzAndAClickedPlanarFaceMovesIt) {
  // The status text is compared word for word below, so the language has to stay fixed for the
  // whole test.
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  section_command(app);
  EXPECT_EQ(app.section.plane, (doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}}));
  // The first flag says that a plane is awaited, the second that it goes to the section and not to
  // a new sketch.
  EXPECT_TRUE(app.commands.plane_pick && app.commands.plane_pick_for_section);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "Section: click a plane or a planar face, in the view or the tree (Esc to keep the plane)");
  sync_view_tools(app);
  ASSERT_TRUE(app.viewport.clip_plane);
  // The XZ normal runs along y. Its sign depends on the side cut away, which this test leaves
  // open.
  EXPECT_NEAR(std::abs(app.viewport.clip_plane->normal[1]), 1.0f, 1e-6f);
  EXPECT_NEAR(app.viewport.clip_plane->offset, 0.0f, 1e-6f);

  click_face(app, top_face(app));
  EXPECT_TRUE(plane_pick_after_click(app));
  EXPECT_TRUE(std::holds_alternative<doc::plane_ref::Face>(*app.section.plane));
  EXPECT_FALSE(app.commands.plane_pick || app.commands.plane_pick_for_section);
  EXPECT_TRUE(app.viewport.selection.picks.empty());  // the click chose the plane, not a face
  sync_view_tools(app);
  ASSERT_TRUE(app.viewport.clip_plane);
  EXPECT_NEAR(std::abs(app.viewport.clip_plane->normal[2]), 1.0f, 1e-6f);
  // The top face lies at z = 10 and the normal has length 1, so the offset is 10 or -10, with the
  // sign of the normal.
  EXPECT_NEAR(std::abs(app.viewport.clip_plane->offset), 10.0f, 1e-5f);

  app.render_workspace = true;  // the render view shares the viewport and shows no cut
  sync_view_tools(app);
  EXPECT_FALSE(app.viewport.clip_plane);
  // Hiding the cut leaves app.section.plane set, which is why the next command turns the section
  // off instead of starting it again.
  app.render_workspace = false;

  section_command(app);  // on: off
  EXPECT_FALSE(app.section.plane);
  // Off while the pick waits: the pick ends too.
  section_command(app);
  EXPECT_EQ(app.status.current->kind, StatusKind::Info);
  EXPECT_TRUE(app.commands.plane_pick_for_section);
  // The section already holds XZ while the pick waits, so this call finds it on. Both flags have
  // to go with the plane, or a later face click would still be taken as a plane choice.
  section_command(app);
  EXPECT_FALSE(app.section.plane);
  EXPECT_FALSE(app.commands.plane_pick || app.commands.plane_pick_for_section);
  sync_view_tools(app);
  EXPECT_FALSE(app.viewport.clip_plane);
}

TEST(SectionCommand, ASelectedPlanarFaceIsTakenAtOnceAndACurvedFaceLeavesThePickWaiting) {
  AppState plate_app = state_of(plate());
  // Hidden beforehand so that the check below proves the command opens the pane.
  plate_app.right_pane_visible = false;
  click_face(plate_app, top_face(plate_app));
  section_command(plate_app);
  ASSERT_TRUE(plate_app.section.plane);
  EXPECT_TRUE(std::holds_alternative<doc::plane_ref::Face>(*plate_app.section.plane));
  EXPECT_FALSE(plate_app.commands.plane_pick);
  EXPECT_TRUE(plate_app.right_pane_visible);
  // The face still selected, the command turns the section off rather than taking the face again.
  section_command(plate_app);
  EXPECT_FALSE(plate_app.section.plane);

  AppState shaft_app = state_of(shaft());
  section_command(shaft_app);
  const auto& faces = shaft_app.evaluation->snapshot->topology.faces;
  std::optional<std::uint32_t> side;
  // The loop runs on after a match, so the last cylinder is kept; which one it is makes no
  // difference here.
  for (std::uint32_t i = 0; i < faces.size(); ++i)
    if (features::surface_kind(faces[i]) == features::SurfaceKind::Cylinder) side = i;
  ASSERT_TRUE(side);
  click_face(shaft_app, *side);
  // False means the click did not settle the pick. A cylinder has no single plane, so the wait
  // goes on and the section keeps its starting XZ plane.
  EXPECT_FALSE(plane_pick_after_click(shaft_app));
  EXPECT_TRUE(shaft_app.commands.plane_pick_for_section);
  EXPECT_EQ(shaft_app.section.plane, (doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}}));
}

TEST(PlanePick, AFaceClickedWhileASketchWaitsForItsPlaneOpensTheSketchThere) {
  AppState app = state_of(plate());
  // Only the general flag is set, so the accepted face opens a sketch and app.section.plane stays
  // empty.
  app.commands.plane_pick = true;
  EXPECT_FALSE(plane_pick_after_click(app));  // nothing under the click: the wait goes on
  EXPECT_TRUE(app.commands.plane_pick);
  click_face(app, top_face(app));
  EXPECT_TRUE(plane_pick_after_click(app));
  EXPECT_EQ(app.edit_mode, EditMode::Sketch);
  EXPECT_FALSE(app.commands.plane_pick);
  EXPECT_FALSE(app.section.plane);
}

TEST(SyncViewTools, TheSurfaceAnalysisColoursThePartViewAlongItsPlane) {
  AppState app = state_of(plate());
  sync_view_tools(app);
  EXPECT_FALSE(app.viewport.analysis);
  toggle_surface_analysis(app, AnalysisKind::Draft);
  sync_view_tools(app);
  ASSERT_TRUE(app.viewport.analysis);
  const auto* draft = std::get_if<render::DraftAnalysis>(&*app.viewport.analysis);
  ASSERT_TRUE(draft);
  EXPECT_NEAR(std::abs(draft->pull[2]), 1.0f, 1e-6f);  // the XY plane's normal
  // Asking for the other kind while one is on switches to it; the analysis does not go off.
  toggle_surface_analysis(app, AnalysisKind::Curvature);
  sync_view_tools(app);
  ASSERT_TRUE(app.viewport.analysis);
  EXPECT_TRUE(std::holds_alternative<render::CurvatureAnalysis>(*app.viewport.analysis));
  // The analysis is still switched on, but without an evaluation there are no faces to colour, so
  // the sync has to clear what the viewport held.
  app.evaluation.reset();
  sync_view_tools(app);
  EXPECT_FALSE(app.viewport.analysis);
}

TEST(SyncViewTools, TheDraftPullsAgainstTheNormalWhenFlippedAndFollowsTheCameraWhenAsked) {
  AppState app = state_of(plate());
  toggle_surface_analysis(app, AnalysisKind::Draft);
  app.surface_analysis->reference = doc::plane_ref::Base{doc::BasePlane::XZ};
  app.surface_analysis->min_angle = 7.5;
  // The unflipped XZ pull points to -y. Comparing the whole value with == works because 7.5
  // converts to float without rounding.
  EXPECT_EQ(draft_direction(app), (DraftDirection{PullDirection{{0.0f, -1.0f, 0.0f}, 7.5f}}));
  app.surface_analysis->flip_pull = true;
  sync_view_tools(app);
  const auto* draft = std::get_if<render::DraftAnalysis>(&*app.viewport.analysis);
  ASSERT_TRUE(draft);
  EXPECT_NEAR(draft->pull[1], 1.0f, 1e-6f);
  EXPECT_EQ(draft->angle, 7.5f);

  app.surface_analysis->use_view_direction = true;
  app.viewport.camera.yaw = 0.3f;
  app.viewport.camera.pitch = 0.4f;
  sync_view_tools(app);
  // The pointer is fetched again because the sync writes viewport.analysis anew, and one taken
  // earlier may no longer point at a live value.
  draft = std::get_if<render::DraftAnalysis>(&*app.viewport.analysis);
  ASSERT_TRUE(draft);
  // flip_pull is still true here, yet the pull equals the camera direction as it is: following the
  // view sets aside both the reference plane and the flip.
  EXPECT_EQ(draft->pull, render::camera_direction(app.viewport.camera));
  const auto evaluation = app.evaluation;
  // Following the view looks up no plane or face, so the answer must be the same without an
  // evaluation. It is put back for the steps below.
  app.evaluation.reset();
  EXPECT_TRUE(std::holds_alternative<FollowViewDirection>(draft_direction(app)));
  app.evaluation = evaluation;

  // Back and forth through the curvature keeps the pull plane and nothing else.
  toggle_surface_analysis(app, AnalysisKind::Curvature);
  // Curvature has no pull, so there is no direction to give.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(draft_direction(app)));
  toggle_surface_analysis(app, AnalysisKind::Draft);
  // XZ survives both switches, while the angle goes from 7.5 back to 1.0 and both flags are
  // cleared.
  EXPECT_EQ(app.surface_analysis->reference, (doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}}));
  EXPECT_EQ(app.surface_analysis->min_angle, 1.0);
  EXPECT_FALSE(app.surface_analysis->flip_pull || app.surface_analysis->use_view_direction);

  // A pull plane whose face is gone colours nothing.
  app.surface_analysis->reference = doc::plane_ref::Face{doc::FaceRef{"F999", {0.0, 0.0, 0.0}}};
  // The plate has no face of that name. The lookup gives no direction at all instead of falling
  // back to a base plane, so the sync below leaves the view uncoloured.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(draft_direction(app)));
  sync_view_tools(app);
  EXPECT_FALSE(app.viewport.analysis);
}

}  // namespace
}  // namespace vx::app
