#include "control/tool_call.hpp"

#include <vector>

namespace vx::control {

std::size_t drain_tool_calls(ToolCallReceiver& calls, const ToolDispatch& dispatch,
                             std::optional<ToolCall> first) {
  std::vector<ToolCall> batch;
  if (first) batch.push_back(std::move(*first));
  for (;;) {
    auto call = calls.try_recv();
    if (!call) break;
    batch.push_back(std::move(*call));
  }
  for (auto& call : batch) {
    ToolResult result = dispatch(call.tool, call.args);
    (void)call.reply.send(std::move(result));
  }
  return batch.size();
}

std::optional<ToolResult> queue_call(const ToolCallSender& calls, const UiWaker& wake, std::string_view tool,
                                     Json args) {
  auto reply = jobs::make_channel<ToolResult>();
  if (!calls.send(ToolCall{std::move(reply.sender), std::string(tool), std::move(args)})) return std::nullopt;
  if (wake) wake();
  auto result = reply.receiver.recv();
  if (!result) return ToolResult(std::unexpected(kControlStoppedText.text()));
  return std::move(*result);
}

}  // namespace vx::control
