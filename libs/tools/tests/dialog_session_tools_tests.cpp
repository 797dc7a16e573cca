#include <gtest/gtest.h>

#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "tool_test_support.hpp"

namespace vx::tools {
namespace {

std::string status_text(const app::AppState& app) { return app.status.current ? app.status.current->text : ""; }

// The ribbon's Extrude through the control tools: its dialog opens on the new feature, OK keeps the
// insertion and the edits as their own steps, a discard takes them all back.
TEST(DialogSessionTools, ARibbonExtrusionIsKeptByOkOrDiscardedWithItsEdits) {
  English en(true);
  auto app = extruded_block_state();
  const std::size_t before = app.journal->done.size();
  app.selected_feature = doc::FeatureId{1};
  Json added = ok(app, "run_command", R"({"command": "EXTRUDE"})");
  ASSERT_EQ(added["created"].size(), 1u);
  const Json id = added["created"][0]["id"];
  EXPECT_EQ(added["dialog"]["id"], id);
  EXPECT_EQ(added["created"][0]["feature"]["Extrude"]["sketch"], 1);
  ok(app, "update_feature", Json::object({{"id", id}, {"changes", json(R"({"kind": {"Extrude": {"depth": 25}}})")}}));
  Json kept = ok(app, "close_dialog", "{}");
  EXPECT_EQ(kept["id"], id);
  EXPECT_EQ(app.journal->done.size(), before + 2);  // the insertion and the edit, nothing of OK's own
  EXPECT_FALSE(app.dialog->feature);

  const Json part = ok(app, "list_features", "{}");
  const std::size_t steps = app.journal->done.size();
  app.selected_feature = doc::FeatureId{1};
  Json again = ok(app, "run_command", R"({"command": "EXTRUDE"})");
  const Json second = again["created"][0]["id"];
  ok(app, "update_feature",
     Json::object({{"id", second}, {"changes", json(R"({"kind": {"Extrude": {"depth": 30}}})")}}));
  Json discarded = ok(app, "close_dialog", R"({"cancel": true})");
  EXPECT_EQ(discarded["cancelled"], true);
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_EQ(ok(app, "list_features", "{}"), part);
  EXPECT_EQ(status_text(app), "Changes discarded");
}

}  // namespace
}  // namespace vx::tools
