#pragma once
// What the control-tool tests share: JSON from text, a language scope, a fresh application and the two
// ways of calling a tool (its answer or error as text; an answer the test needs).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/json.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::tools {

using Json = record::Json;

// The parsed text; a test failure (and null) when it is not JSON.
Json json(std::string_view text);

// Shows the texts in English (or French) until the end of the scope.
struct English {
  explicit English(bool on);
  ~English();
  English(const English&) = delete;
  English& operator=(const English&) = delete;
  std::uint8_t was;
};

// A new document in a new application state.
app::AppState fresh_state();

// A tool's arguments, written as JSON text or given as a value.
struct ToolArgs {
  ToolArgs(const char* text) : ToolArgs(std::string_view(text)) {}
  ToolArgs(const std::string& text) : ToolArgs(std::string_view(text)) {}
  ToolArgs(std::string_view text);
  ToolArgs(Json value);
  Json value;
};

// The answer as compact JSON, or "error: <text>".
std::string call(app::AppState& app, std::string_view tool, const ToolArgs& args);

// The answer of a call that must succeed (a test failure and null otherwise).
Json ok(app::AppState& app, std::string_view tool, const ToolArgs& args);

// One refused call: the tool, its arguments and its error in French and in English (none: the French
// text in both languages).
struct ErrorRow {
  const char* tool;
  const char* args;
  const char* fr;
  const char* en;
};
// Each row's call answers its error, in French and then in English.
void expect_errors(app::AppState& app, std::span<const ErrorRow> rows);

// The MCP handler's answers to one message line, its tools called through the dispatcher on `app`.
std::vector<Json> mcp_answers(app::AppState& app, std::string_view line);

// The result of an MCP "tools/call" of one tool (a test failure and null unless one answer comes).
Json mcp_tool_call(app::AppState& app, std::string_view tool, std::string_view args);

// Esquisse1 (F1): a 40 x 30 rectangle at the origin; Extrusion1 (F2): extruded by 10.
app::AppState extruded_block_state();

}  // namespace vx::tools
