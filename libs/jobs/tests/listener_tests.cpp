/*
 * Runs the accept loop on real loopback sockets and checks how connections are served, refused and
 * ended. The echo handler reads one line, reports it on a channel and writes it back, so a test
 * sees both the reply and the order in which handlers worked. Port 0 lets the system choose a free
 * port, which is read back before the socket is moved into the loop.
 */
#include "jobs/listener.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>

#include "jobs/channel.hpp"
#include "jobs/thread.hpp"

namespace vx::jobs {
namespace {

using namespace std::chrono_literals;

// Reads byte by byte so that nothing past the newline is consumed. The newline is dropped; an end
// of stream or an error also ends the line, and what came before it is returned.
std::string read_line(const Socket& socket) {
  std::string line;
  char c = 0;
  while (::recv(socket.fd(), &c, 1, 0) == 1 && c != '\n') line.push_back(c);
  return line;
}

// MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE would end the test
// program.
void write_text(const Socket& socket, std::string_view text) {
  (void)::send(socket.fd(), text.data(), text.size(), MSG_NOSIGNAL);
}

// Echoes one line per connection, so two clients show two independent connection threads.
ConnectionHandler echo_handler(Sender<std::string> seen) {
  return [seen = std::move(seen)](Socket connection) {
    std::string line = read_line(connection);
    (void)seen.send(line);
    // Written after the report, so a client that has read its echo knows its line is already in
    // the channel.
    write_text(connection, "echo " + line + "\n");
  };
}

TEST(Listener, ServesClientsOnTheirOwnThreadsAndFreesItsPortWhenStopped) {
  auto listening = listen_loopback(0);
  ASSERT_TRUE(listening) << listening.error().en;
  std::uint16_t port = local_port(*listening).value();
  auto [seen_tx, seen_rx] = make_channel<std::string>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto listener = start_accept_loop("vextrel-control", std::move(*listening), stop, echo_handler(seen_tx));
  ASSERT_TRUE(listener);

  // Both connect before either speaks: each is served on its own thread.
  auto first = connect_loopback(port);
  auto second = connect_loopback(port);
  ASSERT_TRUE(first && second);
  // The later client speaks first: a loop serving one connection at a time would still be reading
  // from the first, and this echo would not come.
  write_text(*second, "two\n");
  EXPECT_EQ(read_line(*second), "echo two");
  write_text(*first, "one\n");
  EXPECT_EQ(read_line(*first), "echo one");

  // A client still connected after the stop is served until its handler returns.
  auto lingering = connect_loopback(port);
  ASSERT_TRUE(lingering);
  EXPECT_EQ(seen_rx.recv_for(5s).value(), "two");
  EXPECT_EQ(seen_rx.recv_for(5s).value(), "one");
  listener->request_stop();
  EXPECT_TRUE(stop->load());
  EXPECT_TRUE(listener->wait_stopped(2s));
  write_text(*lingering, "late\n");
  EXPECT_EQ(read_line(*lingering), "echo late");

  // Binding the same port again works only once the listening socket is closed.
  auto again = listen_loopback(port);
  EXPECT_TRUE(again) << again.error().en;
  EXPECT_TRUE(wait_for_threads(5s));
}

TEST(Listener, AConnectionWhoseThreadCannotStartIsClosedAndTheLoopGoesOn) {
  auto listening = listen_loopback(0);
  ASSERT_TRUE(listening);
  std::uint16_t port = local_port(*listening).value();
  auto [seen_tx, seen_rx] = make_channel<std::string>();
  auto listener = start_accept_loop("", std::move(*listening), nullptr, echo_handler(seen_tx));
  ASSERT_TRUE(listener);

  // Armed after the loop has started, because the next start takes the failure whichever thread it
  // is for; here that is the first connection's.
  testing::fail_next_thread_starts(1);
  auto refused = connect_loopback(port);
  // The system completes the connection before the listener accepts it, so connecting succeeds
  // even for a client that is then dropped.
  ASSERT_TRUE(refused);
  char c = 0;
  EXPECT_EQ(::recv(refused->fd(), &c, 1, 0), 0);  // closed by the listener, nothing sent

  auto served = connect_loopback(port);
  ASSERT_TRUE(served);
  write_text(*served, "after\n");
  EXPECT_EQ(read_line(*served), "echo after");
  listener->request_stop();
  EXPECT_TRUE(listener->wait_stopped(2s));
  EXPECT_TRUE(wait_for_threads(5s));
}

TEST(Listener, PortInUseIsAnErrorInBothLanguages) {
  auto first = listen_loopback(0);
  ASSERT_TRUE(first);
  std::uint16_t port = local_port(*first).value();
  auto second = listen_loopback(port);
  ASSERT_FALSE(second);
  // Only the part before the system's own reason is compared.
  std::string prefix_en = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": ";
  std::string prefix_fr = "impossible d'ecouter sur 127.0.0.1:" + std::to_string(port) + " : ";
  EXPECT_EQ(second.error().en.substr(0, prefix_en.size()), prefix_en);
  EXPECT_EQ(second.error().fr.substr(0, prefix_fr.size()), prefix_fr);
}

}  // namespace
}  // namespace vx::jobs
