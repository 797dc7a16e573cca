/*
 * Carries a tool call from a waiting thread to the thread that drains the queue, and its answer
 * back. queue_call sends the call with its own reply channel and blocks; drain_tool_calls runs it,
 * then either answers through answer_call or parks it in PendingReplies, which is asked again at
 * the start of each drain. While a call's code runs, a thread-local holds its cancel flag, which
 * CallsInFlight can set from another thread by client and id. PendingReplies takes no lock, so
 * parking and draining belong on one thread.
 */
#include "control/tool_call.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "control/spin_wait.hpp"

namespace vx::control {
namespace {

// A short call's answer comes back within tens of microseconds: waiting for it awake for a while spares
// the server thread a sleep and a wake-up on the futex, a large share of a short call's cost over
// loopback. A long call costs this much more processor time once.
constexpr std::chrono::microseconds kReplySpin{200};

thread_local jobs::CancelFlag current_cancel;

}  // namespace

const jobs::CancelFlag& current_call_cancel() { return current_cancel; }

// Registers a fresh flag under the pair of client and id. A pair that is still running yields null
// and keeps the first call's flag, so the caller must test the result; end() frees the pair for
// reuse.
jobs::CancelFlag CallsInFlight::start(const std::string& client, const std::string& id) {
  jobs::CancelFlag flag = jobs::new_cancel_flag();
  std::lock_guard lock(mutex_);
  auto& running = calls_[{client, id}];
  if (!running.empty()) return nullptr;
  running.push_back(flag);
  return flag;
}

void CallsInFlight::end(const std::string& client, const std::string& id, const jobs::CancelFlag& flag) {
  std::lock_guard lock(mutex_);
  auto it = calls_.find({client, id});
  if (it == calls_.end()) return;
  // Matching by flag means that an end() with the null of a refused start() leaves the running
  // call registered.
  std::erase(it->second, flag);
  if (it->second.empty()) calls_.erase(it);
}

bool CallsInFlight::cancel(const std::string& client, const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = calls_.find({client, id});
  if (it == calls_.end()) return false;
  for (const jobs::CancelFlag& flag : it->second) flag->store(true);
  return true;
}


// Scopes nest: the outer flag is kept here and put back by the destructor, and a null flag hides
// the outer one meanwhile.
CallCancelScope::CallCancelScope(jobs::CancelFlag flag) : previous_(std::exchange(current_cancel, std::move(flag))) {}
CallCancelScope::~CallCancelScope() { current_cancel = std::move(previous_); }

// Asks once right away: work already over is answered here and gives nullopt, otherwise the entry
// waits under the returned number.
std::optional<std::uint64_t> PendingReplies::park(jobs::Sender<ToolResult> reply, LaterAnswer later,
                                                   std::shared_ptr<DirectAnswer> direct, jobs::CancelFlag cancel) {
  std::optional<ToolResult> now;
  {
    CallCancelScope scope(cancel);
    now = later();
  }
  if (now) {
    answer_call(reply, direct.get(), std::move(*now), cancel);
    return std::nullopt;
  }
  const std::uint64_t request = next_request_++;
  entries_.push_back(Entry{request, std::move(reply), std::move(later), std::move(direct), std::move(cancel)});
  return request;
}

std::size_t PendingReplies::answer_ready() {
  std::size_t done = 0;
  // Answering may run a tool's last step, which never parks again: the table does not grow meanwhile.
  for (std::size_t i = 0; i < entries_.size();) {
    Entry& entry = entries_[i];
    std::optional<ToolResult> answer;
    const bool gone = entry.reply.disconnected();
    if (!gone) {
      CallCancelScope scope(entry.cancel);
      answer = entry.later();
    }
    if (gone || answer) {
      if (answer) answer_call(entry.reply, entry.direct.get(), std::move(*answer), entry.cancel);
      // The erase shifts later entries down, so i stays put: with a, b, c and b done at index 1, c
      // is next at index 1. The entry reference must not be used after this.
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
  // The queue is emptied before any call of the batch runs, so a call sent during a dispatch waits
  // for the next drain.
  std::vector<ToolCall> batch;
  if (first) batch.push_back(std::move(*first));
  for (;;) {
    auto call = calls.try_recv();
    if (!call) break;
    batch.push_back(std::move(*call));
  }
  for (auto& call : batch) {
    // A call cancelled while queued never reaches dispatch, yet still counts in the returned size.
    if (jobs::cancelled(call.cancel)) {
      answer_call(call.reply, call.direct.get(), std::unexpected(kCallCancelledText.text()), call.cancel);
      continue;
    }
    std::optional<ToolOutcome> outcome;
    {
      CallCancelScope scope(call.cancel);
      outcome.emplace(dispatch(call.tool, call.args));
    }
    if (auto* later = std::get_if<LaterAnswer>(&*outcome))
      (void)parked.park(std::move(call.reply), std::move(*later), std::move(call.direct), call.cancel);
    else
      answer_call(call.reply, call.direct.get(), std::move(std::get<ToolResult>(*outcome)), call.cancel);
  }
  return batch.size();
}

// The direct write comes before reply.send, so the woken waiter finds the fields of direct already
// filled. The error of a cancelled call skips the socket and goes through the channel only; a
// success is written even if the flag is set.
void answer_call(const jobs::Sender<ToolResult>& reply, DirectAnswer* direct, ToolResult result,
                 const jobs::CancelFlag& cancel) {
  // A waiting thread that is gone takes no answer: its socket may be closed by now.
  if (direct && direct->text && !reply.disconnected() && !(jobs::cancelled(cancel) && !result)) {
    direct->answer = direct->text(result);
    direct->sent = 0;
    while (direct->sent < direct->answer.size()) {
      const ssize_t n = ::send(direct->socket, direct->answer.data() + direct->sent, direct->answer.size() - direct->sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      // A full socket ends the loop instead of blocking this thread. written still becomes true,
      // and sent marks the split: 4096 sent of 10000 leaves 5904 bytes.
      if (n <= 0) break;
      direct->sent += static_cast<std::size_t>(n);
    }
    direct->written = true;
  }
  (void)reply.send(std::move(result));
}

std::optional<ToolResult> queue_call(const ToolCallSender& calls, const UiWaker& wake, std::string_view tool,
                                     Json args, std::shared_ptr<DirectAnswer> direct, jobs::CancelFlag cancel) {
  auto reply = jobs::make_channel<ToolResult>();
  // Reset before the send, since the draining thread may fill these fields as soon as the call is
  // queued.
  if (direct) {
    direct->written = false;
    direct->answer.clear();
    direct->sent = 0;
  }
  if (!calls.send(
          ToolCall{std::move(reply.sender), std::string(tool), std::move(args), std::move(direct), std::move(cancel)}))
    return std::nullopt;
  if (wake) wake();
  std::optional<jobs::RecvError> ended;
  if (auto early = yield_for(reply.receiver, kReplySpin, &ended)) return std::move(*early);
  if (ended) return ToolResult(std::unexpected(kControlStoppedText.text()));
  auto result = reply.receiver.recv();
  // The reply's sender was dropped unanswered, as when the queue or the parked table is destroyed.
  // nullopt is kept for a call that could not be queued.
  if (!result) return ToolResult(std::unexpected(kControlStoppedText.text()));
  return std::move(*result);
}

}  // namespace vx::control
