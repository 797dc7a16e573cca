#pragma once
// What the control fuzz targets share: a connected socket pair whose far end takes everything the
// near end writes (so that no answer blocks the code under test), and a caller that answers every
// tool call at once with its arguments.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "control/net.hpp"
#include "control/tool_result.hpp"

namespace vx::fuzz {

// The input written to one end, which is then shut for writing; what comes back is drained.
class FedSocket {
 public:
  explicit FedSocket(std::string_view input) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    near_ = control::net::Socket(fds[0]);
    far_ = control::net::Socket(fds[1]);
    // The far end writes the input and then reads back until the near end closes.
    writer_ = std::thread([this, input = std::string(input)] {
      (void)control::net::send_all(far_, input);
      ::shutdown(far_.fd(), SHUT_WR);
      char buf[65536];
      while (::recv(far_.fd(), buf, sizeof buf, 0) > 0) {
      }
    });
  }
  ~FedSocket() {
    near_.close();
    writer_.join();
  }
  control::net::Socket& near() { return near_; }

 private:
  control::net::Socket near_, far_;
  std::thread writer_;
};

class EchoCaller final : public control::ToolCaller {
 public:
  control::ToolResult call(std::string_view tool, control::Json args) override {
    if (tool == "fail") return std::unexpected(std::string("outil en panne"));
    return args;
  }
};

}  // namespace vx::fuzz
