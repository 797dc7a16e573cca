// The command-line program's own costs, each beside its floor in the same run:
// - a whole `--headless ping` process (engine loaded and built, one tool) and `version` (no engine loaded),
//   each beside a bare program that prints a line: the ratios are printed at the end, and the paired runs
//   alternate both sides and give theirs as a counter;
// - one MCP "tools/call" of ping over the stdio pipes of a running `mcp --headless` beside the same line
//   handed to mcp_handle_line in this process over an application state of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "control/mcp.hpp"
#include "doc-model/document/document.hpp"
#include "tools/dispatch.hpp"
#include "paired.hpp"
#include "ratios.hpp"

extern char** environ;

namespace {

const std::string kCli = VX_CLI_EXE;
const std::string kPrintLine = VX_PRINT_LINE_EXE;
constexpr std::string_view kPingCall =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ping","arguments":{}}})";

// A scratch home, so that no user file is read or written.
struct ScratchHome {
  ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-cli-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    ::setenv("HOME", dir.c_str(), 1);
    ::unsetenv("APPDATA");
  }
  ~ScratchHome() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

int run_quiet(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

void BM_BarePrintLine(benchmark::State& state) {
  ScratchHome home;
  for (auto _ : state)
    if (run_quiet({kPrintLine}) != 0) state.SkipWithError("print failed");
}
BENCHMARK(BM_BarePrintLine)->Unit(benchmark::kMillisecond);

void BM_CliVersion(benchmark::State& state) {
  ScratchHome home;
  for (auto _ : state)
    if (run_quiet({kCli, "version"}) != 0) state.SkipWithError("version failed");
}
BENCHMARK(BM_CliVersion)->Unit(benchmark::kMillisecond);

void BM_CliHeadlessPing(benchmark::State& state) {
  ScratchHome home;
  for (auto _ : state)
    if (run_quiet({kCli, "--headless", "ping"}) != 0) state.SkipWithError("ping failed");
}
BENCHMARK(BM_CliHeadlessPing)->Unit(benchmark::kMillisecond);

// The same starts in alternated pairs beside the bare program: the ratio counter is the median of the
// pairs' own ratios. Every run must succeed.
void BM_CliVersionPaired(benchmark::State& state) {
  ScratchHome home;
  bool ok = true;
  vx::bench::pair_counters(
      state,
      vx::bench::time_pairs(
          state, [&] { ok = run_quiet({kCli, "version"}) == 0 && ok; },
          [&] { ok = run_quiet({kPrintLine}) == 0 && ok; }, [] {}),
      "print_line");
  if (!ok) state.SkipWithError("a run failed");
}
BENCHMARK(BM_CliVersionPaired)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CliHeadlessPingPaired(benchmark::State& state) {
  ScratchHome home;
  bool ok = true;
  vx::bench::pair_counters(
      state,
      vx::bench::time_pairs(
          state, [&] { ok = run_quiet({kCli, "--headless", "ping"}) == 0 && ok; },
          [&] { ok = run_quiet({kPrintLine}) == 0 && ok; }, [] {}),
      "print_line");
  if (!ok) state.SkipWithError("a run failed");
}
BENCHMARK(BM_CliHeadlessPingPaired)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_McpStdioRoundTrip(benchmark::State& state) {
  ScratchHome home;
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return state.SkipWithError("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {kCli, "mcp", "--headless"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) return state.SkipWithError("spawn");
  const std::string line = std::string(kPingCall) + "\n";
  std::string buffer;
  char chunk[65536];
  auto round_trip = [&] {
    if (::write(in[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    while (buffer.find('\n') == std::string::npos) {
      ssize_t n = ::read(out[0], chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    buffer.erase(0, buffer.find('\n') + 1);
    return true;
  };
  if (!round_trip()) state.SkipWithError("no reply");  // the engine is built by the first call
  for (auto _ : state)
    if (!round_trip()) {
      state.SkipWithError("no reply");
      break;
    }
  ::close(in[1]);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
}
BENCHMARK(BM_McpStdioRoundTrip)->Unit(benchmark::kMicrosecond);

class StateCaller : public vx::control::ToolCaller {
 public:
  vx::control::ToolResult call(std::string_view tool, vx::control::Json args) override {
    return vx::tools::control_dispatch(app_, tool, args);
  }

 private:
  vx::app::AppState app_ = vx::app::init_app_state(vx::doc::Settings{}, vx::doc::new_document());
};

void BM_McpHandleLineInProcess(benchmark::State& state) {
  ScratchHome home;
  StateCaller caller;
  for (auto _ : state) benchmark::DoNotOptimize(vx::control::mcp_handle_line(kPingCall, caller, true));
}
BENCHMARK(BM_McpHandleLineInProcess)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return vx::bench::run_with_ratios(argc, argv,
                                   {{"BM_CliVersion", "BM_BarePrintLine"},
                                    {"BM_CliHeadlessPing", "BM_BarePrintLine"},
                                    {"BM_McpStdioRoundTrip", "BM_McpHandleLineInProcess"}});
}
