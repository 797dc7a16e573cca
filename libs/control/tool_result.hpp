#pragma once
// What a control tool answers and what a transport gives the MCP handler to run one.
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "record/json.hpp"

namespace vx::control {

using Json = record::Json;

// The tool's JSON value, or its error text (already in the UI language).
using ToolResult = std::expected<Json, std::string>;

// An answer as a transport writes it to its client.
using AnswerText = std::function<std::string(const ToolResult&)>;

// Runs one control tool by name and blocks until it has answered: the MCP handler's only way to the tools.
class ToolCaller {
 public:
  virtual ~ToolCaller() = default;
  virtual ToolResult call(std::string_view tool, Json args) = 0;
  // The same call, when what the client receives is `text` of the answer and nothing else: that text, made
  // once. A transport may have it written to the client by the thread that runs the tool.
  virtual std::string call_answer_text(std::string_view tool, Json args, const AnswerText& text) {
    return text(call(tool, std::move(args)));
  }
};

// The answer of a transport whose UI side went away before answering.
inline constexpr std::string_view kControlStopped = "pilotage arrete";

}  // namespace vx::control
