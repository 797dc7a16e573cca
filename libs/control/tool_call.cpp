#include "control/tool_call.hpp"

#include <vector>

#include "control/spin_wait.hpp"

namespace vx::control {
namespace {

// A short call's answer comes back within tens of microseconds: waiting for it awake for a while spares
// the server thread a sleep and a wake-up on the futex, a large share of a short call's cost over
// loopback. A long call costs this much more processor time once.
constexpr std::chrono::microseconds kReplySpin{200};

}  // namespace

std::optional<std::uint64_t> PendingReplies::park(jobs::Sender<ToolResult> reply, LaterAnswer later) {
  if (auto now = later()) {
    (void)reply.send(std::move(*now));
    return std::nullopt;
  }
  const std::uint64_t request = next_request_++;
  entries_.push_back(Entry{request, std::move(reply), std::move(later)});
  return request;
}

std::size_t PendingReplies::answer_ready() {
  std::size_t done = 0;
  // Answering may run a tool's last step, which never parks again: the table does not grow meanwhile.
  for (std::size_t i = 0; i < entries_.size();) {
    Entry& entry = entries_[i];
    std::optional<ToolResult> answer;
    const bool gone = entry.reply.disconnected();
    if (!gone) answer = entry.later();
    if (gone || answer) {
      if (answer) (void)entry.reply.send(std::move(*answer));
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      ++done;
    } else {
      ++i;
    }
  }
  return done;
}

std::vector<std::uint64_t> PendingReplies::requests() const {
  std::vector<std::uint64_t> out;
  out.reserve(entries_.size());
  for (const Entry& entry : entries_) out.push_back(entry.request);
  return out;
}

std::size_t drain_tool_calls(ToolCallReceiver& calls, const ToolDispatch& dispatch, PendingReplies& parked,
                             std::optional<ToolCall> first) {
  (void)parked.answer_ready();
  std::vector<ToolCall> batch;
  if (first) batch.push_back(std::move(*first));
  for (;;) {
    auto call = calls.try_recv();
    if (!call) break;
    batch.push_back(std::move(*call));
  }
  for (auto& call : batch) {
    ToolOutcome outcome = dispatch(call.tool, call.args);
    if (auto* later = std::get_if<LaterAnswer>(&outcome))
      (void)parked.park(std::move(call.reply), std::move(*later));
    else
      (void)call.reply.send(std::move(std::get<ToolResult>(outcome)));
  }
  return batch.size();
}

std::optional<ToolResult> queue_call(const ToolCallSender& calls, const UiWaker& wake, std::string_view tool,
                                     Json args) {
  auto reply = jobs::make_channel<ToolResult>();
  if (!calls.send(ToolCall{std::move(reply.sender), std::string(tool), std::move(args)})) return std::nullopt;
  if (wake) wake();
  std::optional<jobs::RecvError> ended;
  if (auto early = yield_for(reply.receiver, kReplySpin, &ended)) return std::move(*early);
  if (ended) return ToolResult(std::unexpected(kControlStoppedText.text()));
  auto result = reply.receiver.recv();
  if (!result) return ToolResult(std::unexpected(kControlStoppedText.text()));
  return std::move(*result);
}

}  // namespace vx::control
