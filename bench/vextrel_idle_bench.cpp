// The window at rest: once started and past its last deadline, the program should draw nothing and spend
// next to no CPU. Measured under a private Xvfb over 10 s, beside a bare GLFW window in glfwWaitEvents.
// Counters: frames (drawn in the 10 s), cpu_ms (user and system time of the program), bare_cpu_ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/client.hpp"
#include "testing/x_session.hpp"
#include "scratch_folder.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace wt = vx::window_tests;

// User and system time of a running process, in milliseconds (fields 14 and 15 of /proc/<pid>/stat).
double cpu_ms(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<std::uint64_t> frame_count() {
  auto connection = vx::control::connect_to_window();
  if (!connection) return std::nullopt;
  auto answer = vx::control::send_request(*connection, "ui_debug", vx::control::Json::object());
  if (!answer) return std::nullopt;
  return (*answer)["frame"].get<std::uint64_t>();
}

void BM_IdleWindow(benchmark::State& state) {
  const fs::path home = vx::bench::scratch_folder("vx-bench-idle");
  ::setenv("HOME", home.c_str(), 1);
  auto server = wt::start_xvfb(20s);
  if (!server) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  const std::vector<std::string> env{"DISPLAY=" + server->display, "HOME=" + home.string(), "LIBGL_ALWAYS_SOFTWARE=1",
                                     "VEXTREL_NO_UPDATE=1", "VEXTREL_MCP_PORT=39519", "VEXTREL_UI_DEBUG=1",
                                     "WAYLAND_DISPLAY"};
  for (auto _ : state) {
    wt::Child app = wt::spawn({VX_VEXTREL_EXE}, env);
    std::optional<std::uint64_t> first;
    for (int i = 0; i < 600 && !first; ++i) {
      std::this_thread::sleep_for(200ms);
      first = frame_count();
    }
    if (!first) {
      wt::kill_child(app);
      state.SkipWithError("the window program did not answer");
      break;
    }
    // Past the start's deadlines (the first rebuild's repaints, the status message's three seconds).
    std::this_thread::sleep_for(5s);
    first = frame_count();
    // That query draws a frame of its own (the frames counter leaves it out): its processor time is not
    // the window at rest's either, so the count starts once it has been drawn.
    std::this_thread::sleep_for(1s);
    const double cpu_before = cpu_ms(app.pid);
    std::this_thread::sleep_for(10s);
    const double cpu_after = cpu_ms(app.pid);
    const auto last = frame_count();
    // The first query's own frame is not idle.
    state.counters["frames"] = first && last ? static_cast<double>(*last - *first) - 1.0 : -1.0;
    state.counters["cpu_ms"] = cpu_after - cpu_before;
    wt::kill_child(app);

    wt::Child bare = wt::spawn({VX_BARE_EXE}, {"DISPLAY=" + server->display, "LIBGL_ALWAYS_SOFTWARE=1"});
    std::this_thread::sleep_for(3s);
    const double bare_before = cpu_ms(bare.pid);
    std::this_thread::sleep_for(10s);
    state.counters["bare_cpu_ms"] = cpu_ms(bare.pid) - bare_before;
    wt::kill_child(bare);
  }
  wt::kill_child(server->child);
  std::error_code ec;
  fs::remove_all(home, ec);
}
BENCHMARK(BM_IdleWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
