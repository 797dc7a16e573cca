/*
 * Builds application states, runs tools on them through control_dispatch, and turns the answers
 * and errors into JSON or text a test can compare. Helpers that need an answer record a non-fatal
 * failure and return a null Json, so the calling test carries on. The MCP path wraps the same
 * dispatcher in a ToolCaller. The display language is shared by the whole process, which is why it
 * is set only through a scope that puts it back.
 */
#include "tool_test_support.hpp"

#include <gtest/gtest.h>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "control/mcp.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {

Json json(std::string_view text) {
  auto v = record::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : Json();
}

// The old flag is read in the initializer list, before the body overwrites it, so scopes can nest:
// each destructor restores what its own constructor found.
English::English(bool on) : was(i18n::UI_ENGLISH.load()) { i18n::UI_ENGLISH = on ? 1 : 0; }
English::~English() { i18n::UI_ENGLISH = was; }

app::AppState fresh_state() { return app::init_app_state(doc::Settings{}, doc::new_document()); }

ToolArgs::ToolArgs(std::string_view text) : value(json(text)) {}
ToolArgs::ToolArgs(Json v) : value(std::move(v)) {}

std::string call(app::AppState& app, std::string_view tool, const ToolArgs& args) {
  auto r = control_dispatch(app, tool, args.value);
  return r ? record::to_compact(*r) : "error: " + r.error();
}

Json ok(app::AppState& app, std::string_view tool, const ToolArgs& args) {
  auto r = control_dispatch(app, tool, args.value);
  EXPECT_TRUE(r) << tool << " " << record::to_compact(args.value) << ": " << (r ? "" : r.error());
  return r ? *r : Json();
}

void expect_errors(app::AppState& app, std::span<const ErrorRow> rows) {
  for (const ErrorRow& row : rows)
    for (const bool en : {false, true}) {
      // Every row runs twice on the same app, and later rows see whatever earlier ones left
      // behind.
      English lang(en);
      EXPECT_EQ(call(app, row.tool, row.args), std::string("error: ") + (en && row.en ? row.en : row.fr))
          << row.tool << " " << row.args;
    }
}

namespace {

class StateCaller : public control::ToolCaller {
 public:
  explicit StateCaller(app::AppState& app) : app_(app) {}
  control::ToolResult call(std::string_view tool, Json args) override { return control_dispatch(app_, tool, args); }

 private:
  app::AppState& app_;
};

}  // namespace

std::vector<Json> mcp_answers(app::AppState& app, std::string_view line) {
  StateCaller caller(app);
  return control::mcp_handle_line(line, caller, false);
}

Json mcp_tool_call(app::AppState& app, std::string_view tool, std::string_view args) {
  // Name and arguments are pasted in unescaped, so `args` must itself be JSON text, `{}` at the
  // least.
  const std::string line = R"({"jsonrpc": "2.0", "id": 7, "method": "tools/call", "params": {"name": ")" +
                           std::string(tool) + R"(", "arguments": )" + std::string(args) + "}}";
  auto answers = mcp_answers(app, line);
  EXPECT_EQ(answers.size(), 1u) << tool << " " << args;
  return answers.size() == 1 ? answers[0]["result"] : Json();
}

app::AppState extruded_block_state() {
  auto app = fresh_state();
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 30}]})");
  // Sketch 1 is the feature just created: ids in the new document start at 1.
  ok(app, "extrude", R"({"sketch": 1, "distance": 10})");
  return app;
}

}  // namespace vx::tools
