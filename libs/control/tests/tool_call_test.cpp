// The hand-off to the UI thread: calls drained in arrival order, one drain at a time, answers dropped
// when nobody waits, and a closed queue.
#include "control/tool_call.hpp"
#include "control/spin_wait.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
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
        calls.sender.send(ToolCall{std::move(reply.sender), "t" + std::to_string(i), Json::object(), nullptr}));
    replies.push_back(std::move(reply.receiver));
  }
  std::vector<std::string> order;
  std::optional<jobs::Receiver<ToolResult>> late;
  PendingReplies parked;
  std::size_t n = drain_tool_calls(calls.receiver, [&](std::string_view tool, const Json& args) -> ToolOutcome {
    order.emplace_back(tool);
    if (!late) {
      // A call pushed while this drain runs waits for the next one.
      auto reply = jobs::make_channel<ToolResult>();
      (void)calls.sender.send(ToolCall{std::move(reply.sender), "late", Json::object(), nullptr});
      late.emplace(std::move(reply.receiver));
    }
    return name_of(tool, args);
  }, parked);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(order, (std::vector<std::string>{"t0", "t1", "t2"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*replies[i].recv(), ToolResult(Json("t" + std::to_string(i))));
  EXPECT_EQ(drain_tool_calls(calls.receiver, name_of, parked), 1u);
  EXPECT_EQ(*late->recv(), ToolResult(Json("late")));
}

// Each call runs and is asked again later under its own cancel flag, and none outside it; a call cancelled
// while queued is answered unrun.
TEST(ToolCallQueue, EachCallRunsUnderItsOwnCancelFlag) {
  auto calls = jobs::make_channel<ToolCall>();
  const jobs::CancelFlag running = jobs::new_cancel_flag(), queued = jobs::new_cancel_flag();
  queued->store(true);
  std::vector<jobs::Receiver<ToolResult>> replies;
  for (const auto& [tool, flag] : {std::pair{"parked", running}, std::pair{"unrun", queued}, std::pair{"plain", jobs::CancelFlag()}}) {
    auto reply = jobs::make_channel<ToolResult>();
    ASSERT_TRUE(calls.sender.send(ToolCall{std::move(reply.sender), tool, Json::object(), nullptr, flag}));
    replies.push_back(std::move(reply.receiver));
  }
  std::map<std::string, const std::atomic<bool>*> seen;
  PendingReplies parked;
  drain_tool_calls(calls.receiver, [&](std::string_view tool, const Json&) -> ToolOutcome {
    seen[std::string(tool)] = current_call_cancel().get();
    if (tool != "parked") return Json("done");
    return LaterAnswer([]() -> std::optional<ToolResult> {
      if (!current_call_cancelled()) return std::nullopt;
      return ToolResult(std::unexpected(std::string("stopped")));
    });
  }, parked);
  EXPECT_EQ(seen, (std::map<std::string, const std::atomic<bool>*>{{"parked", running.get()}, {"plain", nullptr}}));
  EXPECT_EQ(*replies[1].recv(), ToolResult(std::unexpected(kCallCancelledText.text())));
  EXPECT_EQ(*replies[2].recv(), ToolResult(Json("done")));
  EXPECT_FALSE(current_call_cancel());
  EXPECT_EQ(parked.answer_ready(), 0u);
  running->store(true);
  EXPECT_EQ(parked.answer_ready(), 1u);
  EXPECT_EQ(*replies[0].recv(), ToolResult(std::unexpected(std::string("stopped"))));
}

TEST(ToolCallQueue, AClientThatGaveUp) {
  auto calls = jobs::make_channel<ToolCall>();
  {
    auto reply = jobs::make_channel<ToolResult>();
    (void)calls.sender.send(ToolCall{std::move(reply.sender), "gone", Json::object(), nullptr});
  }  // its receiver is dropped here
  auto reply = jobs::make_channel<ToolResult>();
  (void)calls.sender.send(ToolCall{std::move(reply.sender), "kept", Json::object(), nullptr});
  std::vector<std::string> ran;
  PendingReplies parked;
  drain_tool_calls(calls.receiver, [&](std::string_view tool, const Json& args) -> ToolOutcome {
    ran.emplace_back(tool);
    return name_of(tool, args);
  }, parked);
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
    PendingReplies parked;
    drain_tool_calls(
        calls.receiver, [](std::string_view, const Json& args) -> ToolOutcome { return ToolResult(args); }, parked,
        std::move(*first));
  });
  auto r = queue_call(
      calls.sender, [&] { ++wakes; }, "echo", Json::object({{"a", 1}}));
  ui.join();
  EXPECT_EQ(wakes.load(), 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, ToolResult(Json::object({{"a", 1}})));
}

// A fake of long work: each parked call ends when the test says so.
struct LongWork {
  std::map<std::string, bool> ended;
  std::map<std::string, int> asked;

  ToolOutcome dispatch(std::string_view tool, const Json&) {
    const std::string name(tool);
    if (!name.starts_with("long")) return ToolResult(Json(name));
    ended[name] = false;
    return LaterAnswer([this, name]() -> std::optional<ToolResult> {
      ++asked[name];
      if (!ended[name]) return std::nullopt;
      return ToolResult(Json(name + " done"));
    });
  }
};

struct Queued {
  jobs::Receiver<ToolResult> reply;
};
Queued send_call(const ToolCallSender& calls, std::string tool) {
  auto reply = jobs::make_channel<ToolResult>();
  EXPECT_TRUE(calls.send(ToolCall{std::move(reply.sender), std::move(tool), Json::object(), nullptr}));
  return Queued{std::move(reply.receiver)};
}

// The thread that runs a call writes its answer to the client's socket before the reply wakes the waiting
// thread, as far as the socket takes it without blocking; parked calls too, when they end; nothing for a
// waiter that is gone.
TEST(DirectAnswers, WrittenBeforeTheReplyAsFarAsTheSocketTakesIt) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const auto read_all = [&] {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fds[1], buf, sizeof buf, MSG_DONTWAIT)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
  };
  auto direct = std::make_shared<DirectAnswer>();
  direct->socket = fds[0];
  direct->text = [](const ToolResult& r) { return "<" + r->get<std::string>() + ">"; };
  auto calls = jobs::make_channel<ToolCall>();
  PendingReplies parked;
  bool done = false;
  const auto dispatch = [&](std::string_view tool, const Json&) -> ToolOutcome {
    if (tool == "long") return LaterAnswer([&]() -> std::optional<ToolResult> {
        if (!done) return std::nullopt;
        return Json("long done");
      });
    if (tool == "big") return Json(std::string(4 << 20, 'b'));
    return Json(std::string(tool));
  };

  auto reply = jobs::make_channel<ToolResult>();
  (void)calls.sender.send(ToolCall{std::move(reply.sender), "ping", Json::object(), direct});
  EXPECT_EQ(drain_tool_calls(calls.receiver, dispatch, parked), 1u);
  EXPECT_EQ(read_all(), "<ping>");
  EXPECT_EQ(*reply.receiver.try_recv(), ToolResult(Json("ping")));
  EXPECT_TRUE(direct->written);
  EXPECT_EQ(direct->sent, direct->answer.size());

  direct->written = false;
  auto later = jobs::make_channel<ToolResult>();
  (void)calls.sender.send(ToolCall{std::move(later.sender), "long", Json::object(), direct});
  (void)drain_tool_calls(calls.receiver, dispatch, parked);
  EXPECT_EQ(read_all(), "");
  EXPECT_FALSE(direct->written);
  done = true;
  (void)drain_tool_calls(calls.receiver, dispatch, parked);
  EXPECT_EQ(read_all(), "<long done>");
  EXPECT_EQ(*later.receiver.try_recv(), ToolResult(Json("long done")));

  direct->written = false;
  {
    auto gone = jobs::make_channel<ToolResult>();
    (void)calls.sender.send(ToolCall{std::move(gone.sender), "gone", Json::object(), direct});
  }
  (void)drain_tool_calls(calls.receiver, dispatch, parked);
  EXPECT_EQ(read_all(), "");
  EXPECT_FALSE(direct->written);

  // A socket that takes less than the answer: the drain does not block, and says how far it got.
  const int small = 4096;
  ASSERT_EQ(::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  auto big = jobs::make_channel<ToolResult>();
  (void)calls.sender.send(ToolCall{std::move(big.sender), "big", Json::object(), direct});
  (void)drain_tool_calls(calls.receiver, dispatch, parked);
  EXPECT_TRUE(direct->written);
  EXPECT_GT(direct->sent, 0u);
  EXPECT_LT(direct->sent, direct->answer.size());
  EXPECT_EQ(read_all(), direct->answer.substr(0, direct->sent));
  EXPECT_TRUE(big.receiver.try_recv().has_value());
  ::close(fds[0]);
  ::close(fds[1]);
}

// Once a yield came back late (another program's task took the processor), waits stop waiting awake for
// a while: a queued message is still taken, an empty queue is left at once, however long the spin asked.
TEST(ToolCallQueue, AfterALateYieldWaitsSleepAtOnceForAWhile) {
  const auto now = AwakeWaits::Clock::now();
  AwakeWaits::yield_came_back_late(now);
  EXPECT_FALSE(AwakeWaits::allowed(now));
  EXPECT_FALSE(AwakeWaits::allowed(now + AwakeWaits::kAsleepFor / 2));
  EXPECT_TRUE(AwakeWaits::allowed(now + AwakeWaits::kAsleepFor));
  auto channel = jobs::make_channel<int>();
  (void)channel.sender.send(7);
  EXPECT_EQ(yield_for(channel.receiver, std::chrono::hours(1)), 7);
  EXPECT_EQ(yield_for(channel.receiver, std::chrono::hours(1)), std::nullopt);
  AwakeWaits::yield_came_back_late(now - AwakeWaits::kAsleepFor);
}

TEST(ParkedCalls, AnsweredByTheDrainAfterTheWorkEndsWhileLaterCallsGoOn) {
  auto calls = jobs::make_channel<ToolCall>();
  LongWork work;
  PendingReplies parked;
  const ToolDispatch dispatch = [&](std::string_view tool, const Json& args) { return work.dispatch(tool, args); };
  Queued run = send_call(calls.sender, "long run");
  EXPECT_EQ(drain_tool_calls(calls.receiver, dispatch, parked), 1u);
  EXPECT_EQ(parked.size(), 1u);
  EXPECT_EQ(run.reply.try_recv().error(), jobs::RecvError::Empty);

  // Frame 1: the work goes on, and a call made meanwhile is answered at once.
  Queued ui = send_call(calls.sender, "ui");
  EXPECT_EQ(drain_tool_calls(calls.receiver, dispatch, parked), 1u);
  EXPECT_EQ(*ui.reply.try_recv(), ToolResult(Json("ui")));
  EXPECT_EQ(run.reply.try_recv().error(), jobs::RecvError::Empty);

  // Frame 2: the work has ended; the drain sends the reply without any new call.
  work.ended["long run"] = true;
  EXPECT_EQ(drain_tool_calls(calls.receiver, dispatch, parked), 0u);
  EXPECT_EQ(*run.reply.try_recv(), ToolResult(Json("long run done")));
  EXPECT_EQ(parked.size(), 0u);
  EXPECT_EQ(work.asked["long run"], 3);  // when parked, then once per drain
}

TEST(ParkedCalls, SeveralEndInTheirOwnOrderAndWorkAlreadyOverAnswersAtOnce) {
  auto calls = jobs::make_channel<ToolCall>();
  LongWork work;
  PendingReplies parked;
  const ToolDispatch dispatch = [&](std::string_view tool, const Json& args) { return work.dispatch(tool, args); };
  Queued a = send_call(calls.sender, "long a");
  Queued b = send_call(calls.sender, "long b");
  Queued c = send_call(calls.sender, "long c");
  drain_tool_calls(calls.receiver, dispatch, parked);
  const std::vector<std::uint64_t> requests = parked.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0] < requests[1] && requests[1] < requests[2]);

  work.ended["long c"] = true;
  drain_tool_calls(calls.receiver, dispatch, parked);
  EXPECT_EQ(*c.reply.try_recv(), ToolResult(Json("long c done")));
  EXPECT_EQ(parked.requests(), (std::vector<std::uint64_t>{requests[0], requests[1]}));
  work.ended["long a"] = true;
  drain_tool_calls(calls.receiver, dispatch, parked);
  EXPECT_EQ(*a.reply.try_recv(), ToolResult(Json("long a done")));
  EXPECT_EQ(b.reply.try_recv().error(), jobs::RecvError::Empty);
  work.ended["long b"] = true;
  drain_tool_calls(calls.receiver, dispatch, parked);
  EXPECT_EQ(*b.reply.try_recv(), ToolResult(Json("long b done")));

  // Work that is over by the time it is parked never waits for the next frame.
  auto reply = jobs::make_channel<ToolResult>();
  EXPECT_FALSE(parked.park(std::move(reply.sender), [] { return std::optional<ToolResult>(Json("now")); }));
  EXPECT_EQ(*reply.receiver.try_recv(), ToolResult(Json("now")));
  EXPECT_EQ(parked.size(), 0u);
}

TEST(ParkedCalls, AClientGoneBeforeTheAnswerIsDroppedUnasked) {
  auto calls = jobs::make_channel<ToolCall>();
  LongWork work;
  PendingReplies parked;
  const ToolDispatch dispatch = [&](std::string_view tool, const Json& args) { return work.dispatch(tool, args); };
  std::optional<Queued> gone = send_call(calls.sender, "long gone");
  Queued kept = send_call(calls.sender, "long kept");
  drain_tool_calls(calls.receiver, dispatch, parked);
  ASSERT_EQ(parked.size(), 2u);
  gone.reset();  // the client disconnected
  EXPECT_EQ(parked.answer_ready(), 1u);
  EXPECT_EQ(parked.size(), 1u);
  EXPECT_EQ(work.asked["long gone"], 1);
  work.ended["long kept"] = true;
  EXPECT_EQ(parked.answer_ready(), 1u);
  EXPECT_EQ(*kept.reply.try_recv(), ToolResult(Json("long kept done")));
}

TEST(ParkedCalls, TheServerAnswersAParkedCallTwoFramesLaterOverTheWire) {
  // The waiting side as a transport thread meets it: queue_call blocks until the frame that answers.
  auto calls = jobs::make_channel<ToolCall>();
  LongWork work;
  PendingReplies parked;
  const ToolDispatch dispatch = [&](std::string_view tool, const Json& args) { return work.dispatch(tool, args); };
  std::atomic<bool> answered = false;
  std::optional<ToolResult> result;
  std::thread client([&] {
    result = queue_call(calls.sender, nullptr, "long wire", Json::object());
    answered = true;
  });
  auto first = calls.receiver.recv();
  ASSERT_TRUE(first);
  drain_tool_calls(calls.receiver, dispatch, parked, std::move(*first));
  drain_tool_calls(calls.receiver, dispatch, parked);
  EXPECT_FALSE(answered.load());
  work.ended["long wire"] = true;
  drain_tool_calls(calls.receiver, dispatch, parked);
  client.join();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, ToolResult(Json("long wire done")));
}

TEST(ParkedCalls, DroppingTheTableAnswersItsClientsAsStopped) {
  auto calls = jobs::make_channel<ToolCall>();
  LongWork work;
  std::optional<PendingReplies> parked(std::in_place);
  std::optional<ToolResult> result;
  std::thread client([&] { result = queue_call(calls.sender, nullptr, "long exit", Json::object()); });
  auto first = calls.receiver.recv();
  ASSERT_TRUE(first);
  drain_tool_calls(
      calls.receiver, [&](std::string_view tool, const Json& args) { return work.dispatch(tool, args); }, *parked,
      std::move(*first));
  parked.reset();  // the window closes with the call parked
  client.join();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, ToolResult(std::unexpected(std::string("pilotage arrete"))));
}

}  // namespace
}  // namespace vx::control
