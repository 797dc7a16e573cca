// The 3D sketch editor through run_command and get_ui_state.
#include <gtest/gtest.h>

#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

// Drives the 3D sketch editor from the outside: run_command changes the session, get_ui_state
// reports it as JSON, and clicks and selections go straight into the session state in between. The
// steps build on each other, so their order matters: a relation needs its curves drawn and
// selected first.
TEST(Sketch3dEditTools, RunCommandRowsAndUiState) {
  English en(true);
  auto app = fresh_state();
  EXPECT_TRUE(ok(app, "get_ui_state", "{}")["sketch3d"].is_null());
  ok(app, "run_command", R"x({"command": "NewSketch3d"})x");
  ASSERT_EQ(app.edit_mode, app::EditMode::Sketch3d);

  Json line = ok(app, "run_command", R"x({"command": "Tool3(Line)"})x");
  EXPECT_EQ(line["sketch3d"]["tool"], "Line");
  app::Sketch3dEditState* s = app::open_sketch3d_state(app);
  ASSERT_NE(s, nullptr);
  // Three points give two joined segments, curves 0 and 1, meeting at a right angle at (30, 0, 0).
  for (doc::Vec3 p : {doc::Vec3{0, 0, 0}, doc::Vec3{30, 0, 0}, doc::Vec3{30, 0, 25}})
    app::sketch3d_tool_click(*s, {std::nullopt, p, false});
  app::finish_chain(*s);
  s->selection = {{app::SketchSelKind::Curve, 0}, {app::SketchSelKind::Curve, 1}};
  ok(app, "run_command", R"x({"command": "Sketch3dGeo(Perpendicular)"})x");
  s->selection = {{app::SketchSelKind::Curve, 1}};
  ok(app, "run_command", R"x({"command": "Sketch3dDim(Length)"})x");

  // A snapshot: sk refers into this JSON value, so later commands do not show in it and the checks
  // further down ask for the state again.
  Json state = ok(app, "get_ui_state", "{}");
  const Json& sk = state["sketch3d"];
  EXPECT_EQ(sk["counts"]["curves"], 2);
  EXPECT_EQ(sk["counts"]["relations"], 2);
  EXPECT_EQ(sk["selection"], Json::array({Json::object({{"relation", 1}})}));
  EXPECT_EQ(sk["status"], "Dimension added: edit its value in the inspector");
  EXPECT_FALSE(sk["solve"].is_null());
  EXPECT_EQ(sk["undo_depth"], 3);

  // Project opens its window; the next tool closes it.
  ok(app, "run_command", R"x({"command": "Tool3(Project)"})x");
  EXPECT_EQ(ok(app, "get_ui_state", "{}")["sketch3d"]["tool"], "Project");
  ASSERT_TRUE(s->link_window);
  ok(app, "run_command", R"x({"command": "Tool3(Line)"})x");
  EXPECT_FALSE(s->link_window);
}

}  // namespace
}  // namespace vx::tools
