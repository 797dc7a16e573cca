#pragma once
// The hand-off of control tool calls to the UI thread: server threads queue a ToolCall and block on its
// reply; the UI thread (or a headless pump) drains the queue in arrival order before each frame.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "control/fixed_text.hpp"
#include "control/tool_result.hpp"
#include "jobs/channel.hpp"

namespace vx::control {

// Asks the UI thread for a frame soon, from any thread (the application's waker).
using UiWaker = std::function<void()>;

// One call in transit. Dropping `reply` unanswered tells the waiting thread the call was lost.
struct ToolCall {
  jobs::Sender<ToolResult> reply;
  std::string tool;
  Json args;
};

using ToolCallSender = jobs::Sender<ToolCall>;
using ToolCallReceiver = jobs::Receiver<ToolCall>;

// Runs one tool on the UI thread: the application's control_dispatch.
using ToolDispatch = std::function<ToolResult(std::string_view tool, const Json& args)>;

// Takes every call queued at this moment (after `first`, when a wait already took one), runs each through
// `dispatch` in arrival order and answers it; an answer nobody waits for any more is dropped. Calls that
// come in meanwhile wait for the next drain. Returns the number of calls run.
std::size_t drain_tool_calls(ToolCallReceiver& calls, const ToolDispatch& dispatch,
                             std::optional<ToolCall> first = std::nullopt);

// kControlStopped with its English half.
inline constexpr FixedText kControlStoppedText{kControlStopped, "external control stopped"};

// Queues one call, wakes the UI and waits without a time limit. The answer, or kControlStoppedText when the
// UI dropped the call unanswered; nothing when the queue is closed and the call could not be sent.
std::optional<ToolResult> queue_call(const ToolCallSender& calls, const UiWaker& wake, std::string_view tool,
                                     Json args);

}  // namespace vx::control
