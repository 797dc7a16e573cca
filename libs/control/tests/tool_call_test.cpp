// The hand-off to the UI thread: calls drained in arrival order, one drain at a time, answers dropped
// when nobody waits, and a closed queue.
#include "control/tool_call.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace vx::control {
namespace {

ToolResult name_of(std::string_view tool, const Json&) { return Json(std::string(tool)); }

TEST(ToolCallQueue, DrainsInArrivalOrderAndLeavesLateCallsForTheNextDrain) {
  auto calls = jobs::make_channel<ToolCall>();
  std::vector<jobs::Receiver<ToolResult>> replies;
  for (int i = 0; i < 3; ++i) {
    auto reply = jobs::make_channel<ToolResult>();
    ASSERT_TRUE(
        calls.sender.send(ToolCall{std::move(reply.sender), "t" + std::to_string(i), Json::object()}));
    replies.push_back(std::move(reply.receiver));
  }
  std::vector<std::string> order;
  std::optional<jobs::Receiver<ToolResult>> late;
  std::size_t n = drain_tool_calls(calls.receiver, [&](std::string_view tool, const Json& args) {
    order.emplace_back(tool);
    if (!late) {
      // A call pushed while this drain runs waits for the next one.
      auto reply = jobs::make_channel<ToolResult>();
      (void)calls.sender.send(ToolCall{std::move(reply.sender), "late", Json::object()});
      late.emplace(std::move(reply.receiver));
    }
    return name_of(tool, args);
  });
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(order, (std::vector<std::string>{"t0", "t1", "t2"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*replies[i].recv(), ToolResult(Json("t" + std::to_string(i))));
  EXPECT_EQ(drain_tool_calls(calls.receiver, name_of), 1u);
  EXPECT_EQ(*late->recv(), ToolResult(Json("late")));
}

TEST(ToolCallQueue, AClientThatGaveUp) {
  auto calls = jobs::make_channel<ToolCall>();
  {
    auto reply = jobs::make_channel<ToolResult>();
    (void)calls.sender.send(ToolCall{std::move(reply.sender), "gone", Json::object()});
  }  // its receiver is dropped here
  auto reply = jobs::make_channel<ToolResult>();
  (void)calls.sender.send(ToolCall{std::move(reply.sender), "kept", Json::object()});
  std::vector<std::string> ran;
  drain_tool_calls(calls.receiver, [&](std::string_view tool, const Json& args) {
    ran.emplace_back(tool);
    return name_of(tool, args);
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"gone", "kept"}));
  EXPECT_EQ(*reply.receiver.recv(), ToolResult(Json("kept")));
}

TEST(ToolCallQueue, ClosingAnswersWaitersAndRefusesNewCalls) {
  auto calls = jobs::make_channel<ToolCall>();
  std::optional<ToolCallReceiver> receiver(std::move(calls.receiver));
  std::optional<ToolResult> queued;
  std::thread waiter([&] { queued = queue_call(calls.sender, nullptr, "ping", Json::object()); });
  // The UI takes nothing; at exit it drops the queue with the call still in it.
  while (calls.sender.disconnected() == false) {
    auto peek = receiver->recv_for(std::chrono::milliseconds(10));
    if (peek) {
      // Put it back unanswered: dropping the whole queue must answer it.
      std::optional<ToolCall> held(std::move(*peek));
      receiver.reset();
      held.reset();
    }
  }
  waiter.join();
  ASSERT_TRUE(queued);
  EXPECT_EQ(*queued, ToolResult(std::unexpected(std::string("pilotage arrete"))));
  EXPECT_FALSE(queue_call(calls.sender, nullptr, "ping", Json::object()));
}

TEST(ToolCallQueue, WakesTheUiForEachCall) {
  auto calls = jobs::make_channel<ToolCall>();
  std::atomic<int> wakes = 0;
  std::thread ui([&] {
    auto first = calls.receiver.recv();
    ASSERT_TRUE(first);
    drain_tool_calls(
        calls.receiver, [](std::string_view, const Json& args) -> ToolResult { return args; },
        std::move(*first));
  });
  auto r = queue_call(
      calls.sender, [&] { ++wakes; }, "echo", Json::object({{"a", 1}}));
  ui.join();
  EXPECT_EQ(wakes.load(), 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, ToolResult(Json::object({{"a", 1}})));
}

}  // namespace
}  // namespace vx::control
