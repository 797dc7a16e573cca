// The faces a Combine's dialog tints over the view: its target and tools in their colours while the dialog
// is open, the tools' colour following the operation, nothing once it closes; the translucent colours.
#include <gtest/gtest.h>

#include "app/edit/edits.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/face_tint.hpp"
#include "gui/dialogs/tests/window_harness.hpp"
#include "pennox/theme/palette.hpp"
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

}  // namespace
}  // namespace vx::gui::dialogs
