// The faces a Combine's dialog tints over the view: its target and tools in their colours while the dialog
// is open, the tools' colour following the operation, nothing once it closes or in another workspace; the
// faces a face deletion cannot remove, matched by name; the translucent colours and the projected mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/dialogs/face_rows.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/selection/selection.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/face_tint.hpp"
#include "gui/dialogs/tests/window_harness.hpp"
#include "pennox/theme/palette.hpp"
#include "render/camera_ops.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::gui::dialogs {
namespace {

using testing::Window;
namespace fk = doc::feature_kind;

TEST(FaceTint, TranslucentColoursArePremultipliedAndRoundedHalfUp) {
  EXPECT_EQ(translucent({1, 3, 5, 255}, 0.5f), (pennox::Color{1, 2, 3, 128}));
  EXPECT_EQ(translucent({200, 100, 50, 255}, 0.18f), (pennox::Color{36, 18, 9, 46}));
  EXPECT_EQ(translucent({200, 100, 50, 255}, 0.0f), (pennox::Color{0, 0, 0, 0}));
}

TEST(FaceTint, ACombineTintsItsTargetAndToolsWhileItsDialogIsOpen) {
  Window w(features::testing::two_blocks());
  ASSERT_EQ(w.app.evaluation->bodies.size(), 2u);
  const doc::BodyId target = w.app.evaluation->bodies[0].id, tool = w.app.evaluation->bodies[1].id;
  const auto [first, end] = w.app.evaluation->body_face_ranges[0];
  const auto [tool_first, tool_end] = w.app.evaluation->body_face_ranges[1];
  doc::CombineFeature combine;
  combine.target = target;
  combine.tools = {tool};
  ASSERT_TRUE(app::insert_feature(w.app, doc::Feature{{}, "Combinaison1", false, fk::Combine{combine}, std::nullopt}));
  const doc::FeatureId id = w.app.document->parts[0].features.back().id;
  w.open(id.value);
  app::request_rebuild(w.app);  // the dialog shows the bodies before it: the rebuild stops there
  app::wait_for_rebuild(w.app);
  ASSERT_TRUE(w.app.viewport.mesh);

  const theme::Palette& p = theme::active_palette();
  FaceColours colours = combine_face_colours(w.app);
  ASSERT_GE(colours.size(), tool_end);
  EXPECT_EQ(colours[first], translucent(p.accent(), 0.18f));
  EXPECT_EQ(colours[end - 1], translucent(p.accent(), 0.18f));
  EXPECT_EQ(colours[tool_first], translucent(p.success(), 0.30f));
  // Every face has its colour: each triangle of the mesh is laid over the view.
  const tessellate::DisplayMesh& mesh = *w.app.viewport.mesh;
  const kit::FillMesh tint = face_tint_mesh(mesh, w.app.viewport.camera, w.view, colours);
  EXPECT_EQ(tint.vertices.size(), mesh.triangles.size());
  EXPECT_EQ(tint.vertices[0].colour, colours[mesh.triangle_faces[0]]->to_imgui());

  // A cut shows its tools in red; a target listed among the tools stays the target.
  doc::Feature edited = w.feature(id.value);
  std::get<fk::Combine>(edited.kind).value.op = doc::BooleanOp::Difference;
  std::get<fk::Combine>(edited.kind).value.tools.push_back(target);
  app::commit_feature_edit(w.app, edited, false);
  app::wait_for_rebuild(w.app);
  colours = combine_face_colours(w.app);
  ASSERT_GE(colours.size(), tool_end);
  EXPECT_EQ(colours[tool_first], translucent(p.danger(), 0.30f));
  EXPECT_EQ(colours[first], translucent(p.accent(), 0.18f));

  app::confirm_dialog(w.app);
  EXPECT_TRUE(combine_face_colours(w.app).empty()) << "the dialog closed";
  EXPECT_TRUE(face_tint_mesh(mesh, w.app.viewport.camera, w.view, {}).vertices.empty());
}

// Triangles on faces 0, 1, 2 and 7 (past a table of three), the one of face 2 with a vertex behind the eye.
TEST(FaceTint, OnlyTheColouredFacesTrianglesAreLaidOverTheViewWherePointsBehindTheEyeLandFarOut) {
  render::OrbitCamera camera;
  const render::Point3f eye = render::camera_eye(camera);
  // Beside the view's axis: a point on it would stay at the centre whatever its depth.
  const std::array<float, 3> behind{2.0f * eye[0] + 20.0f, 2.0f * eye[1], 2.0f * eye[2] + 20.0f};
  tessellate::DisplayMesh mesh;
  mesh.positions = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, behind};
  mesh.triangles = {0, 1, 2, 0, 1, 3, 0, 2, 4, 1, 2, 3};
  mesh.triangle_faces = {0, 1, 2, 7};
  const pennox::Rect view{100, 50, 900, 650};
  const pennox::Color red{200, 50, 42, 255};
  const FaceColours colours{translucent(red, 0.45f), std::nullopt, red};

  const kit::FillMesh tint = face_tint_mesh(mesh, camera, view, colours);
  ASSERT_EQ(tint.vertices.size(), 6u) << "face 1 has no colour, face 7 is past the table";
  EXPECT_EQ(tint.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(tint.vertices[0].colour, translucent(red, 0.45f).to_imgui());
  EXPECT_EQ(tint.vertices[3].colour, red.to_imgui());
  // The target of the camera is at the view's centre.
  EXPECT_NEAR(tint.vertices[0].x, 500.0f, 1e-3f);
  EXPECT_NEAR(tint.vertices[0].y, 350.0f, 1e-3f);
  for (const kit::FillMesh::Vertex& v : tint.vertices) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
  const kit::FillMesh::Vertex& far = tint.vertices[5];
  EXPECT_FALSE(far.x >= view.x0 && far.x <= view.x1 && far.y >= view.y0 && far.y <= view.y1)
      << "a point behind the eye is thrown out of the view, which the clip keeps out: " << far.x << ", " << far.y;
}

TEST(FaceTint, AnIntersectionsToolsAreAmberAndNothingIsTintedOutsideThePartWorkspace) {
  Window w(features::testing::two_blocks());
  const doc::BodyId target = w.app.evaluation->bodies[0].id, tool = w.app.evaluation->bodies[1].id;
  const auto tool_first = w.app.evaluation->body_face_ranges[1].first;
  doc::CombineFeature combine{target, {tool}, doc::BooleanOp::Intersection, false};
  ASSERT_TRUE(app::insert_feature(w.app, doc::Feature{{}, "Combinaison1", false, fk::Combine{combine}, std::nullopt}));
  w.open(w.app.document->parts[0].features.back().id.value);
  app::request_rebuild(w.app);
  app::wait_for_rebuild(w.app);
  FaceColours colours = combine_face_colours(w.app);
  ASSERT_GT(colours.size(), tool_first);
  EXPECT_EQ(colours[tool_first], translucent(theme::active_palette().warning(), 0.30f));

  w.app.edit_mode = app::EditMode::Assembly;
  EXPECT_TRUE(combine_face_colours(w.app).empty()) << "the dialog is open, but in another workspace";
  w.app.edit_mode = app::EditMode::Part;
  w.app.selected_feature.reset();
  EXPECT_TRUE(combine_face_colours(w.app).empty()) << "open but no longer the selected feature";
}

// A face deletion whose error names "F2/end": every face bearing that name is tinted, a second one given it
// too, and nothing once its dialog is closed.
TEST(FaceTint, TheFacesADeletionCannotRemoveAreTintedByName) {
  doc::Part part = features::testing::plate();
  const doc::FeatureId id =
      testing::add_feature(part, "Suppression1", fk::DeleteFace{doc::DeleteFaceFeature{{{"F2/end", {}}, {"F2/L0", {}}}}});
  Window w(std::move(part));
  w.open(id.value);

  auto failed = std::make_shared<features::PartEvaluation>(*w.app.evaluation);
  features::BodyData renamed;
  renamed.topology = failed->snapshot->topology;
  std::vector<std::string>& names = renamed.topology.names;
  ASSERT_GE(names.size(), 3u);
  const auto end = std::ranges::find(names, "F2/end");
  ASSERT_NE(end, names.end());
  const std::size_t own = static_cast<std::size_t>(end - names.begin());
  const std::size_t twin = own == 0 ? 1 : 0;  // another face given the same name, as a second body's would be
  names[twin] = "F2/end";
  const std::size_t count = names.size();
  failed->snapshot = features::share(std::move(renamed));
  failed->statuses.emplace_back(id, features::feature_status::Failed{"impossible de supprimer \u00abF2/end\u00bb", {}});
  w.app.evaluation = failed;

  const FaceColours colours = failing_face_colours(w.app);
  ASSERT_EQ(colours.size(), count);
  const pennox::Color red = translucent(theme::active_palette().danger(), 0.45f);
  for (std::size_t f = 0; f < colours.size(); ++f)
    EXPECT_EQ(colours[f], (f == own || f == twin) ? std::optional(red) : std::optional<pennox::Color>()) << "face " << f;

  (void)app::cancel_dialog(w.app);
  EXPECT_TRUE(failing_face_colours(w.app).empty()) << "no face deletion being edited";
}

// A deletion of the plate's top and one side, which the other faces cannot close, evaluated for real: its
// error quotes both names and the view tints exactly those two faces.
TEST(FaceTint, ADeletionThatFailsTintsTheFacesItCouldNotRemove) {
  doc::Part part = features::testing::plate();
  const doc::FeatureId id =
      testing::add_feature(part, "Suppression1", fk::DeleteFace{doc::DeleteFaceFeature{{{"F2/end", {}}, {"F2/L2", {}}}}});
  Window w(std::move(part));
  w.open(id.value);
  app::wait_for_rebuild(w.app);
  EXPECT_EQ(app::failing_delete_faces(w.app, id), (std::vector<std::string>{"F2/end", "F2/L2"}));

  const FaceColours colours = failing_face_colours(w.app);
  const features::BodyTopology* model = app::topology_of(w.app);
  ASSERT_TRUE(model);
  ASSERT_EQ(colours.size(), model->names.size());
  const pennox::Color red = translucent(theme::active_palette().danger(), 0.45f);
  std::size_t tinted = 0;
  for (std::size_t f = 0; f < colours.size(); ++f) {
    const bool failing = model->names[f] == "F2/end" || model->names[f] == "F2/L2";
    EXPECT_EQ(colours[f], failing ? std::optional(red) : std::optional<pennox::Color>()) << model->names[f];
    tinted += colours[f].has_value();
  }
  EXPECT_EQ(tinted, 2u);
  EXPECT_FALSE(face_tint_mesh(*w.app.viewport.mesh, w.app.viewport.camera, w.view, colours).vertices.empty());
}

// The cut's tool as the view paints it: each triangle of its fill in the fill colour, then each outline
// segment a stroke of its own in the full colour.
TEST(CutPreview, ItsFillAndOutlineBecomeOneFillMesh) {
  app::ShapeList shapes;
  shapes.meshes.push_back({{{10, 10}, {40, 10}, {10, 40}, {40, 40}}, {0, 1, 2, 1, 3, 2}, {44, 22, 11, 56}});
  shapes.lines.push_back({{10, 10}, {40, 10}, 1.5f, {200, 100, 50, 255}});
  const kit::FillMesh mesh = cut_preview_mesh(shapes);
  ASSERT_EQ(mesh.pieces.size(), 2u);
  EXPECT_EQ(mesh.pieces[0].vertex_count, 6u);
  EXPECT_EQ(mesh.pieces[0].index_count, 6u);
  EXPECT_EQ(mesh.pieces[1].first_vertex, 6u);
  const std::uint32_t fill = pennox::Color{44, 22, 11, 56}.to_imgui();
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(mesh.vertices[k].colour, fill) << k;
  EXPECT_EQ(mesh.vertices[3].x, 40.0f);
  EXPECT_EQ(mesh.vertices[4].y, 40.0f) << "the second triangle's second corner";
  EXPECT_TRUE(cut_preview_mesh({}).pieces.empty());
}

}  // namespace
}  // namespace vx::gui::dialogs
