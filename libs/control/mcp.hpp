#pragma once
// MCP (JSON-RPC 2.0, protocol "2025-06-18") messages and their answers, whatever the transport. The
// handler keeps no state: tool calls go through the transport's ToolCaller, everything else is answered
// on the calling thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/catalog.hpp"
#include "control/fixed_text.hpp"
#include "control/tool_result.hpp"
#include "control/version.hpp"
#include "control/wire.hpp"

namespace vx::control {

inline constexpr std::string_view kMcpProtocolVersion = "2025-06-18";
// Tool calls (tools/call, resources/read) in one batch: more is refused whole, nothing run.
inline constexpr std::size_t kMaxBatchToolCalls = 100;

// The protocol versions a client may ask for; others are answered with the newest.
bool is_known_protocol_version(std::string_view version);

// The wire text of the answers to the message `text` read as `request` (read_wire_request's result, so
// that a transport that looks into the message first reads it once): one answer alone, a batch's
// answers as an array (an empty batch is answered alone); nothing when no answer is due. Ids come back
// as the message wrote them. Each tool call's arguments are moved to the tool, a batch's as a lone
// call's: the request holds none of them afterwards.
std::optional<std::string> mcp_answer_text(std::string_view text, std::expected<WireRequest, record::Error>& request,
                                           ToolCaller& caller, bool subscriptions);
// mcp_answer_text's answers to one message text, read back as trees, in order (possibly none).
std::vector<Json> mcp_handle_line(std::string_view text, ToolCaller& caller, bool subscriptions);
// One response to the message `text` on the wire, its id as the message wrote it.
std::string mcp_response_text(const Json& response, std::string_view text);

// The answer to a message over the size limit of the transports (id null).
Json request_too_large_error(std::size_t limit);

// One parsed message; nothing for a notification (an object with a method and no id) or a response.
// A value that is no object, or an object without a string method, is an invalid request (-32600).
// A tool call's arguments are moved out of the message to the tool.
std::optional<Json> handle_mcp_request(Json&& message, ToolCaller& caller, bool subscriptions);

// (subscribe, uri) for "resources/subscribe" and "resources/unsubscribe"; transports answer them.
std::optional<std::pair<bool, std::string>> parse_subscription(const Json& message);

Json resource_updated_notification(std::string_view uri);
Json jsonrpc_result(const Json& id, Json result);
Json jsonrpc_error(const Json& id, int code, std::string_view message);

// The result object of "tools/call" for a tool's answer.
Json mcp_tool_result(ToolResult result);

// One tool of the "tools/list" answer: name, title, description, a copy of the input schema, hints.
Json mcp_tool_entry(const ToolSpec& tool);

// "list_features" gives "List features".
std::string tool_title(std::string_view name);
// {"destructiveHint", "idempotentHint", "openWorldHint", "readOnlyHint", "title"}.
Json tool_annotations(std::string_view name);
bool is_read_only_tool(std::string_view name);
bool is_destructive_tool(std::string_view name);

// The server's instructions sent with "initialize".
extern const FixedText kMcpInstructions;

// Pretty JSON for the text of an answer; "" when the value cannot be written.
std::string pretty_text(const Json& value);

}  // namespace vx::control
