// Feeds arbitrary bytes to the control server's line protocol as a client's connection would, with a
// UI side that answers every call with its arguments: the first line's checks before the token, long
// lines, bytes that are not UTF-8, repeated keys. Whatever the bytes, the connection must end once the
// input does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "control/connection_file.hpp"
#include "control/control_server.hpp"
#include "control/tool_call.hpp"
#include "control_fuzz_support.hpp"

namespace {

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

struct Ui {
  vx::jobs::Channel<vx::control::ToolCall> channel = vx::jobs::make_channel<vx::control::ToolCall>();
  std::shared_ptr<vx::control::ControlShared> shared =
      std::make_shared<vx::control::ControlShared>(channel.sender, nullptr, std::string(kToken));
  std::thread thread{[this] {
    // Runs for the life of the process: every call is answered with its arguments.
    for (;;) {
      auto call = channel.receiver.recv();
      if (!call) return;
      vx::control::answer_call(call->reply, call->direct.get(), call->args);
    }
  }};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Ui* ui = new Ui();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  vx::fuzz::FedSocket fed(input);
  vx::control::run_control_server(fed.near(), *ui->shared);
  return 0;
}
