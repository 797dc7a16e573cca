#pragma once
// What a control tool answers and what a transport gives the MCP handler to run one.
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/progress.hpp"
#include "record/json.hpp"

namespace vx::control {

using Json = record::Json;

// The tool's JSON value, or its error text (already in the UI language).
using ToolResult = std::expected<Json, std::string>;

// An answer as a transport writes it to its client.
using AnswerText = std::function<std::string(const ToolResult&)>;

// The tool calls of a transport's clients that run now, by client and request id, so that a client's
// cancellation finds the cancel flag of its call. Any thread.
class CallsInFlight {
 public:
  // A new cancel flag for the call `id` (its wire text) of `client` (an HTTP session; "" when there is one
  // client), found by `cancel` until `end`; null while a call of that client under that id still runs.
  jobs::CancelFlag start(const std::string& client, const std::string& id);
  void end(const std::string& client, const std::string& id, const jobs::CancelFlag& flag);
  // Sets the flag of every call of `client` under `id`; false when none runs (an unknown id, a call ended).
  bool cancel(const std::string& client, const std::string& id);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::vector<jobs::CancelFlag>> calls_;
};

// Runs one control tool by name and blocks until it has answered: the MCP handler's only way to the tools.
class ToolCaller {
 public:
  virtual ~ToolCaller() = default;
  // Where the transport keeps its running calls for its clients' cancellations, and which client this
  // caller serves now; no table: its calls cannot be cancelled.
  CallsInFlight* in_flight = nullptr;
  std::string client;
  // The cancel flag of the call being made, set by the MCP handler around `call`: the transport hands it
  // on with the call (control::ToolCall::cancel, or the current call's cancel flag).
  jobs::CancelFlag cancel;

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
