#pragma once
// The hand-off of control tool calls to the UI thread: server threads queue a ToolCall and block on its
// reply; the UI thread (or a headless pump) drains the queue in arrival order before each frame.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "control/fixed_text.hpp"
#include "control/tool_result.hpp"
#include "jobs/channel.hpp"
#include "jobs/progress.hpp"
#include "record/release.hpp"

namespace vx::control {

// Asks the UI thread for a frame soon, from any thread (the application's waker).
using UiWaker = std::function<void()>;

// The answer of a call whose client reads it from a socket, written there by the thread that ran the call
// as soon as it has it, as far as the socket takes it without blocking: the client then does not wait
// for the waiting thread to wake first. The waiting thread, woken by the reply as before, writes what
// the socket did not take. One per connection, reused call after call.
struct DirectAnswer {
  int socket = -1;
  AnswerText text;  // the answer as the transport writes it; empty: written by the waiting thread
  // Set by the thread that ran the call before it sends the reply; read by the waiting thread after.
  bool written = false;
  std::string answer;
  std::size_t sent = 0;
};

// The cancel flag of the tool call that runs on this thread, set from the client's side when it gives the
// call up (an MCP `notifications/cancelled`): the long work the call starts or waits on (a rebuild, an
// import, a mesh, a solve, a render) reads it, or hands it on as its job's cancel flag, and stops; the
// dispatcher then leaves the document as it was before the call. None outside a call, and for a call
// that nobody can cancel.
const jobs::CancelFlag& current_call_cancel();
// Whether the call that runs on this thread was cancelled.
inline bool current_call_cancelled() { return jobs::cancelled(current_call_cancel()); }
// While it lives, `flag` is this thread's current call's cancel flag (none: no call may be cancelled).
class CallCancelScope {
 public:
  explicit CallCancelScope(jobs::CancelFlag flag);
  ~CallCancelScope();
  CallCancelScope(const CallCancelScope&) = delete;
  CallCancelScope& operator=(const CallCancelScope&) = delete;

 private:
  jobs::CancelFlag previous_;
};

// One call in transit. Dropping `reply` unanswered tells the waiting thread the call was lost.
struct ToolCall {
  jobs::Sender<ToolResult> reply;
  std::string tool;
  Json args;
  std::shared_ptr<DirectAnswer> direct;  // null: the waiting thread writes the answer
  jobs::CancelFlag cancel;               // the client's way to give the call up; none: it cannot

  ToolCall() = default;
  ToolCall(jobs::Sender<ToolResult> r, std::string t, Json a, std::shared_ptr<DirectAnswer> d = nullptr,
           jobs::CancelFlag c = nullptr)
      : reply(std::move(r)), tool(std::move(t)), args(std::move(a)), direct(std::move(d)), cancel(std::move(c)) {}
  ToolCall(ToolCall&&) = default;
  ToolCall& operator=(ToolCall&&) = default;
  // Large arguments are freed on the UI thread without a second copy of their arrays.
  ~ToolCall() { record::release_tree(args); }
};

using ToolCallSender = jobs::Sender<ToolCall>;
using ToolCallReceiver = jobs::Receiver<ToolCall>;

// A call whose work goes on after its handler returned (a simulation, a projection): asked once per drain
// on the UI thread, it gives the answer once the work has ended, and nothing before.
using LaterAnswer = std::function<std::optional<ToolResult>()>;

// What a handler gives back: its answer now, or how to answer later.
using ToolOutcome = std::variant<ToolResult, LaterAnswer>;

// Runs one tool on the UI thread: the application's control_dispatch.
using ToolDispatch = std::function<ToolOutcome(std::string_view tool, const Json& args)>;

// The calls parked across frames, by request number in the order parked; each asked under its own cancel
// flag (CallCancelScope). UI thread only.
class PendingReplies {
 public:
  // Keeps the call; asks `later` at once, so work that is already over answers in the same drain.
  // The request number, or nothing when it answered at once.
  std::optional<std::uint64_t> park(jobs::Sender<ToolResult> reply, LaterAnswer later,
                                    std::shared_ptr<DirectAnswer> direct = nullptr, jobs::CancelFlag cancel = nullptr);
  // Asks every parked call, answers those whose work has ended, in whatever order they end; a call whose
  // client went away is dropped unasked. Returns the number answered or dropped.
  std::size_t answer_ready();
  std::size_t size() const { return entries_.size(); }
  // The parked request numbers, oldest first.
  std::vector<std::uint64_t> requests() const;

 private:
  struct Entry {
    std::uint64_t request = 0;
    jobs::Sender<ToolResult> reply;
    LaterAnswer later;
    std::shared_ptr<DirectAnswer> direct;
    jobs::CancelFlag cancel;
  };
  std::vector<Entry> entries_;
  std::uint64_t next_request_ = 1;
};

// Answers the parked calls whose work has ended, then takes every call queued at this moment (after
// `first`, when a wait already took one), runs each through `dispatch` in arrival order, under its cancel
// flag (one cancelled while it was queued is answered kCallCancelledText unrun), and answers it or parks it
// in `parked`; an answer nobody waits for any more is dropped. Calls that come in meanwhile wait
// for the next drain. Returns the number of calls run.
std::size_t drain_tool_calls(ToolCallReceiver& calls, const ToolDispatch& dispatch, PendingReplies& parked,
                             std::optional<ToolCall> first = std::nullopt);

// How long a headless pump stays awake for the next call after one, before it sleeps.
inline constexpr std::chrono::microseconds kCallSpin{200};

// kControlStopped with its English half.
inline constexpr FixedText kControlStoppedText{kControlStopped, "external control stopped"};
// The answer of a call its client cancelled before it ran: it is not run.
inline constexpr FixedText kCallCancelledText{"operation annulee", "operation cancelled"};

// Writes `result` through `direct` when there is one (see DirectAnswer), then sends it on `reply`. A failure
// of a call whose client cancelled it is not written: that client is owed no answer (the waiting thread
// still gets it, to know the call has ended).
void answer_call(const jobs::Sender<ToolResult>& reply, DirectAnswer* direct, ToolResult result,
                 const jobs::CancelFlag& cancel = nullptr);

// Queues one call, wakes the UI and waits without a time limit. The answer, or kControlStoppedText when the
// UI dropped the call unanswered; nothing when the queue is closed and the call could not be sent. With
// `direct`, the answer may already be written (direct->written) when this returns. `cancel` goes with the
// call: setting it from any thread asks the work to stop, and the call then answers once it has.
std::optional<ToolResult> queue_call(const ToolCallSender& calls, const UiWaker& wake, std::string_view tool,
                                     Json args, std::shared_ptr<DirectAnswer> direct = nullptr,
                                     jobs::CancelFlag cancel = nullptr);

}  // namespace vx::control
