/*
 * Pins down the channel's contract from both ends: messages come in order, what is queued survives
 * the last sender, and either end can tell that the other has gone. Moving a Sender into a short
 * scope or a thread is how the tests end its life at a chosen point. Two tests use real threads to
 * exercise the blocking receive.
 */
#include "jobs/channel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vx::jobs {
namespace {

// Empty means that a sender still exists and more may come; Disconnected means that none is left
// and the queue is used up.
TEST(Channel, DeliversInOrderThenReportsDisconnectionAfterTheQueue) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
  ASSERT_TRUE(tx.send(1));
  ASSERT_TRUE(tx.send(2));
  {
    // Moving keeps the same channel open, and the end of this scope drops the only sender while 1,
    // 2 and 3 are still queued.
    Sender<int> moved = std::move(tx);
    ASSERT_TRUE(moved.send(3));
  }
  EXPECT_EQ(rx.try_recv().value(), 1);
  EXPECT_EQ(rx.recv().value(), 2);
  EXPECT_EQ(rx.try_recv().value(), 3);
  EXPECT_EQ(rx.try_recv().error(), RecvError::Disconnected);
  EXPECT_EQ(rx.recv().error(), RecvError::Disconnected);
}

// try_recv_all appends to the caller's vector and does not clear it, hence the "kept" entry that
// has to stay in front.
TEST(Channel, TakingAllAppendsTheQueueInOrderAndLeavesItEmpty) {
  auto [tx, rx] = make_channel<std::string>();
  std::vector<std::string> got{"kept"};
  rx.try_recv_all(got);
  EXPECT_EQ(got, std::vector<std::string>{"kept"});  // nothing queued: nothing added
  for (const char* m : {"a", "b", "c"}) ASSERT_TRUE(tx.send(m));
  rx.try_recv_all(got);
  EXPECT_EQ(got, (std::vector<std::string>{"kept", "a", "b", "c"}));
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
  ASSERT_TRUE(tx.send("d"));
  { Sender<std::string> last = std::move(tx); }
  got.clear();
  rx.try_recv_all(got);  // what was sent before the last sender went still comes
  EXPECT_EQ(got, std::vector<std::string>{"d"});
  EXPECT_EQ(rx.try_recv().error(), RecvError::Disconnected);
}

// The channel closes with its last sender, not its first: dropping the original leaves it Empty,
// dropping the copy makes it Disconnected.
TEST(Channel, EveryCopyOfTheSenderKeepsItOpen) {
  auto [tx, rx] = make_channel<int>();
  auto copy = std::make_unique<Sender<int>>(tx);
  { Sender<int> gone = std::move(tx); }
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
  copy.reset();
  EXPECT_EQ(rx.try_recv().error(), RecvError::Disconnected);
}

TEST(Channel, SendAfterTheReceiverIsGoneGivesTheMessageBackAndDropsQueuedOnes) {
  auto held = std::make_shared<int>(7);
  // A weak pointer watches the queued message without keeping it alive, so it expires once the
  // channel lets go.
  std::weak_ptr<int> queued_watch;
  auto channel = make_channel<std::shared_ptr<int>>();
  Sender<std::shared_ptr<int>> tx = channel.sender;
  {
    auto queued = std::make_shared<int>(1);
    queued_watch = queued;
    ASSERT_TRUE(tx.send(std::move(queued)));
    // Taking the receiver into this scope destroys it at the closing brace, with one message still
    // unread.
    auto rx = std::move(channel.receiver);
  }
  EXPECT_TRUE(queued_watch.expired());  // the receiver took the queued message with it
  EXPECT_TRUE(tx.disconnected());
  auto sent = tx.send(held);
  ASSERT_FALSE(sent);
  // The error carries the message itself, so a failed send does not lose what the caller handed
  // over.
  EXPECT_EQ(sent.error(), held);
}

TEST(Channel, BlockingReceiveWakesOnSendAndOnLastSenderGone) {
  auto [tx, rx] = make_channel<std::string>();
  // The thread's closure owns the only sender, so its end is what finishes the receive loop below;
  // otherwise recv would wait forever after "99".
  std::thread producer([tx = std::move(tx)] {
    for (int i = 0; i < 100; ++i) (void)tx.send(std::to_string(i));
  });
  std::vector<std::string> got;
  for (;;) {
    auto message = rx.recv();
    if (!message) {
      EXPECT_EQ(message.error(), RecvError::Disconnected);
      break;
    }
    got.push_back(*message);
  }
  producer.join();
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(got.front(), "0");
  EXPECT_EQ(got.back(), "99");
}

// A receiver often drops its end as soon as it wakes: the sender, still waking it, must not touch
// anything that went with it (the sanitizer build sees such a use).
TEST(Channel, TheReceiverMayDropItsEndAsSoonAsItWakes) {
  // The overlap depends on thread timing, hence the many rounds: even ones wake the receiver with
  // a message, odd ones by dropping the last sender.
  for (int round = 0; round < 300; ++round) {
    auto channel = make_channel<std::unique_ptr<int>>();
    auto rx = std::make_unique<Receiver<std::unique_ptr<int>>>(std::move(channel.receiver));
    const bool by_message = round % 2 == 0;
    std::thread sender([tx = std::move(channel.sender), by_message]() mutable {
      if (by_message) (void)tx.send(std::make_unique<int>(1));
      Sender<std::unique_ptr<int>> gone = std::move(tx);  // the last sender goes: a wake too
    });
    auto got = rx->recv();
    // Destroys the receiver while the sender's thread may still be inside send or the Sender's
    // destructor; the join comes only afterwards.
    rx.reset();
    sender.join();
    if (by_message) {
      ASSERT_TRUE(got) << round;
      EXPECT_EQ(**got, 1);
    } else {
      ASSERT_FALSE(got) << round;
      EXPECT_EQ(got.error(), RecvError::Disconnected);
    }
  }
}

// A timeout gives Empty rather than Disconnected because `tx` is still alive, so the caller can
// simply try again.
TEST(Channel, TimedReceiveAnswersEmptyWhenNothingCame) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(5)).error(), RecvError::Empty);
  ASSERT_TRUE(tx.send(4));
  EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(5)).value(), 4);
}

}  // namespace
}  // namespace vx::jobs
