#pragma once
// MCP resources (the open document's state, read through control tools) and prompts (ready-made
// modelling jobs described in terms of the tools). Constant tables; French texts without accents, each
// with its English half.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "control/fixed_text.hpp"
#include "control/tool_result.hpp"

namespace vx::control {

struct McpResource {
  std::string_view uri;
  std::string_view name;
  std::string_view mime_type;
  FixedText description;
  std::string_view tool;  // run by "resources/read"
  bool inline_image;      // the tool is run with {"inline": true}
};

struct McpResourceTemplate {
  std::string_view uri_template;
  std::string_view name;
  FixedText description;
  std::string_view tool;
  std::string_view id_argument;  // the argument that receives the text after the prefix
  std::string_view prefix() const { return uri_template.substr(0, uri_template.find('{')); }
};

struct McpPromptArgument {
  std::string_view name;
  FixedText description;
  bool required;
};

struct McpPrompt {
  std::string_view name;
  FixedText description;
  std::vector<McpPromptArgument> arguments;
  FixedText message_template;
};

const std::vector<McpResource>& mcp_resources();
const std::vector<McpResourceTemplate>& mcp_resource_templates();
const std::vector<McpPrompt>& mcp_prompts();

// Value of an optional prompt argument that the client leaves out.
inline constexpr FixedText kPromptDefaultArgument{"l'element affiche", "the item shown"};

// A JSON-RPC error of these methods.
struct McpError {
  int code;
  std::string message;
};

// The member `key` of an object message, none for another value or a missing key; its text, or "" when it
// is no string. What the MCP readers look up in a message.
const Json* member(const Json& v, std::string_view key);
std::string string_member(const Json& v, std::string_view key);

Json resources_list_result();
Json resource_templates_list_result();
std::expected<Json, McpError> resources_read(const Json& params, ToolCaller& caller);
Json prompts_list_result();
std::expected<Json, McpError> prompts_get(const Json& params);

}  // namespace vx::control
