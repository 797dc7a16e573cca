#include "control/tool_call.hpp"

#include <vector>

namespace vx::control {
namespace {

// A short call's answer comes back within tens of microseconds: waiting for it awake for a while spares
// the server thread a sleep and a wake-up on the futex, a large share of a short call's cost over
// loopback. A long call costs this much more processor time once.
constexpr std::chrono::microseconds kReplySpin{200};

}  // namespace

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
  std::optional<jobs::RecvError> ended;
  if (auto early = poll_for(reply.receiver, kReplySpin, &ended)) return std::move(*early);
  if (ended) return ToolResult(std::unexpected(kControlStoppedText.text()));
  auto result = reply.receiver.recv();
  if (!result) return ToolResult(std::unexpected(kControlStoppedText.text()));
  return std::move(*result);
}

}  // namespace vx::control
