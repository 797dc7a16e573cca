#pragma once
// What a control tool answers and what a transport gives the MCP handler to run one.
#include <expected>
#include <string>
#include <string_view>

#include "record/json.hpp"

namespace vx::control {

using Json = record::Json;

// The tool's JSON value, or its error text (already in the UI language).
using ToolResult = std::expected<Json, std::string>;

// Runs one control tool by name and blocks until it has answered: the MCP handler's only way to the tools.
class ToolCaller {
 public:
  virtual ~ToolCaller() = default;
  virtual ToolResult call(std::string_view tool, Json args) = 0;
};

// The answer of a transport whose UI side went away before answering.
inline constexpr std::string_view kControlStopped = "pilotage arrete";

}  // namespace vx::control
