// The window program under a private Xvfb, measured as its user meets it.
// BM_WindowAssemblyFrames: frames a second while the pointer moves over the Assembly workspace's view of
// one, 10,000 and 100,000 components of one plate (`components_of_one_part`), all of them framed or the
// camera close on a few (`few`, the place `vx_assembly_view_frame_bench` uses). The target: the
// few-on-screen frame at 100,000 within 1.5 times the 10,000 frame.
// BM_WindowLongHistoryOpen: a 120,000-step history opened through the control connection: the open's
// time, the frames drawn meanwhile and how long a `ping` waits for its answer then (the busy answer,
// at once); then the opened part's frames a second while the pointer moves. BM_WindowLongHistoryCancel: the same open through the MCP endpoint, cancelled after a second:
// how long after the cancellation the call ends, the job stops, and that the file did not open.
// BM_WindowPartEditUnderAssembly: a box added to the part that 10,000 components place: the answer, the
// frames and the longest `ping` until the window is at rest with the edited part shown.
// The window runs with its debugging tool on (the frame counter), which reads the frame's pixels back
// every frame: the frame rates carry that read-back, alike in every row. Counters give the machine's
// load (the 1-minute average) at the start of the case.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/client.hpp"
#include "control/net.hpp"
#include "control/wire.hpp"
#include "jobs/listener.hpp"
#include "long_history.hpp"
#include "one_part_grid.hpp"
#include "persist/document_io.hpp"
#include "record/parser.hpp"
#include "scratch_folder.hpp"
#include "testing/x_session.hpp"
#include "x_pointer.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Json = vx::control::Json;
namespace fs = std::filesystem;
namespace wt = vx::window_tests;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double load_average() {
  std::ifstream in("/proc/loadavg");
  double one = -1;
  in >> one;
  return one;
}

std::expected<Json, std::string> call(const std::string& tool, const Json& args = Json::object()) {
  auto connection = vx::control::connect_to_window();
  if (!connection) return std::unexpected(connection.error());
  return vx::control::send_request(*connection, tool, args);
}

std::optional<std::uint64_t> frame_count() {
  auto answer = call("ui_debug", {{"prefix", "~no widget~"}});
  if (!answer) return std::nullopt;
  return (*answer)["frame"].get<std::uint64_t>();
}

// The program started under its own X server and HOME (which the control client reads), until it has
// drawn its first frames.
class Window {
 public:
  explicit Window(const std::string& name) : home_(vx::bench::scratch_folder(name)) {
    ::setenv("HOME", home_.c_str(), 1);
    server_ = wt::start_xvfb(20s);
    if (!server_) return;
    const std::vector<std::string> env{"DISPLAY=" + server_->display, "HOME=" + home_.string(),
                                       "LIBGL_ALWAYS_SOFTWARE=1",     "VEXTREL_NO_UPDATE=1",
                                       "VEXTREL_MCP_PORT=0",          "VEXTREL_UI_DEBUG=1",
                                       "WAYLAND_DISPLAY"};
    app_ = wt::spawn({VX_VEXTREL_EXE}, env, (home_ / "stderr.txt").string());
    for (const auto until = Clock::now() + 120s; Clock::now() < until;) {
      if (const auto frame = frame_count(); frame && *frame >= 2) {
        if (const auto id = wt::xdotool(server_->display, {"search", "--name", "Vextrel"}); id && !id->empty()) {
          window_ = std::stoul(*id);
          return;
        }
      }
      std::this_thread::sleep_for(200ms);
    }
  }
  ~Window() {
    wt::kill_child(app_);
    if (server_) wt::kill_child(server_->child);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ready() const { return window_ != 0; }
  const fs::path& home() const { return home_; }
  const std::string& display() const { return server_->display; }
  unsigned long window() const { return window_; }
  pid_t pid() const { return app_.pid; }

 private:
  fs::path home_;
  std::optional<wt::XServer> server_;
  wt::Child app_;
  unsigned long window_ = 0;
};

// Until the window reports no job running and its frames have stopped coming (the scene drawn).
bool wait_settled(std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  std::optional<std::uint64_t> last;
  int still = 0;
  while (Clock::now() < until) {
    const auto state = call("get_ui_state");
    const bool busy = !state || (*state)["busy"].get<bool>();
    const auto frame = frame_count();
    // Each look draws one frame of its own; two rounds with no more than that is the window at rest.
    still = !busy && frame && last && *frame <= *last + 2 ? still + 1 : 0;
    if (still >= 2) return true;
    last = frame;
    std::this_thread::sleep_for(300ms);
  }
  return false;
}

// The pointer moving over the window while it lives: every batch of moves asks for a frame, so the window
// draws as fast as it can.
class PointerWiggle {
 public:
  PointerWiggle(const std::string& display, unsigned long window, int x, int y)
      : thread_([this, display, window, x, y] { (void)vx::bench::wiggle_pointer(display, window, x, y, stop_); }) {}
  ~PointerWiggle() {
    stop_ = true;
    thread_.join();
  }
  PointerWiggle(const PointerWiggle&) = delete;
  PointerWiggle& operator=(const PointerWiggle&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::optional<std::array<float, 4>> widget_rect(const std::string& role) {
  const auto answer = call("ui_debug", Json::object());
  if (!answer) return std::nullopt;
  for (const Json& w : (*answer)["widgets"])
    if (w["role"].get<std::string>() == role) {
      const Json& r = w["rect"];
      return std::array<float, 4>{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
  return std::nullopt;
}

// The window's height in pixels, as the X server has it.
std::optional<int> window_height(const Window& window) {
  const auto shell = wt::xdotool(window.display(), {"getwindowgeometry", "--shell", std::to_string(window.window())});
  if (!shell) return std::nullopt;
  std::istringstream lines(*shell);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("HEIGHT=")) return std::stoi(line.substr(7));
  return std::nullopt;
}

bool write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

void BM_WindowAssemblyFrames(benchmark::State& state) {
  const auto components = static_cast<std::uint32_t>(state.range(0));
  const bool few = state.range(1) != 0;
  const bool over_view = state.range(2) != 0;
  state.counters["load"] = load_average();
  Window window("vx-bench-window-frames");
  if (!window.ready()) {
    state.SkipWithError("the window program did not answer");
    return;
  }
  const fs::path file = window.home() / "grid.vxtl";
  {
    auto saved = vx::persist::save_document_file(vx::bench::components_of_one_part(components), {},
                                                 vx::persist::kInteractiveSave, std::nullopt);
    if (!saved || !write_text(file, saved->text)) {
      state.SkipWithError("the assembly does not save");
      return;
    }
  }
  const auto opened_at = Clock::now();
  if (auto opened = call("open_document", {{"path", file.string()}}); !opened) {
    state.SkipWithError(("open_document: " + opened.error()).c_str());
    return;
  }
  if (auto shown = call("set_active", {{"assembly", 0}}); !shown) {
    state.SkipWithError(("set_active: " + shown.error()).c_str());
    return;
  }
  if (!wait_settled(600s)) {
    state.SkipWithError("the assembly's scene did not settle");
    return;
  }
  state.counters["open_s"] = seconds_since(opened_at);
  // Above the plate of the grid's row 5, column 50, as the frame benchmark puts it; else all framed.
  const Json view = few ? Json{{"fit", false}, {"camera", {{"target", {120.0 * 50 + 20, 120.0 * 5 + 15, 5}}, {"distance", 300}}}}
                        : Json{{"view", "iso"}};
  if (auto set = call("set_view", view); !set) {
    state.SkipWithError(("set_view: " + set.error()).c_str());
    return;
  }
  (void)wait_settled(120s);
  const auto rect = widget_rect("assembly-view");
  if (!rect) {
    state.SkipWithError("no assembly view on screen");
    return;
  }
  // Over the view off its middle, where no plate of the close view stands under the pointer (its hover
  // looked for each frame); or over the status line at the window's foot, where only the frame is drawn.
  int x = static_cast<int>((*rect)[0] + 0.1f * ((*rect)[2] - (*rect)[0]));
  int y = static_cast<int>((*rect)[1] + 0.9f * ((*rect)[3] - (*rect)[1]));
  if (!over_view) {
    const auto height = window_height(window);
    if (!height) {
      state.SkipWithError("no window geometry");
      return;
    }
    x = static_cast<int>(0.5f * ((*rect)[0] + (*rect)[2]));
    y = *height - 6;
  }
  for (auto _ : state) {
    PointerWiggle wiggle(window.display(), window.window(), x, y);
    std::this_thread::sleep_for(1s);  // the first frames of the moves, and the hover's first look
    const auto f0 = frame_count();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(5s);
    const auto f1 = frame_count();
    const double t = seconds_since(t0);
    if (!f0 || !f1) {
      state.SkipWithError("the window stopped answering");
      break;
    }
    const double frames = static_cast<double>(*f1 - *f0);
    state.SetIterationTime(t);
    state.counters["frames"] = frames;
    state.counters["fps"] = frames / t;
    state.counters["frame_ms"] = frames > 0 ? 1000.0 * t / frames : -1;
  }
  state.counters["components"] = components;
  state.counters["few"] = few;
  state.counters["over_view"] = over_view;
}
BENCHMARK(BM_WindowAssemblyFrames)
    ->ArgNames({"components", "few", "over_view"})
    ->Args({1, 0, 1})
    ->Args({10'000, 0, 1})
    ->Args({10'000, 1, 1})
    ->Args({100'000, 1, 1})
    ->Args({100'000, 0, 1})
    ->Args({1, 0, 0})
    ->Args({10'000, 1, 0})
    ->Args({100'000, 1, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

const fs::path& long_history_file() {
  static const fs::path path = [] {
    const fs::path folder = vx::bench::scratch_folder("vx-bench-window-history");
    const vx::bench::LongHistory made(120'000);
    const fs::path file = folder / "history.vxtl";
    return !made.text.empty() && write_text(file, made.text) ? file : fs::path();
  }();
  return path;
}

// What a ping meets while the open runs: the longest wait for its answer and how many were told of the task.
struct PingWatch {
  double longest_ms = 0;
  int answered = 0, busy = 0;
  std::string busy_text;
  void look() {
    const auto start = Clock::now();
    const auto answer = call("ping");
    longest_ms = std::max(longest_ms, 1000.0 * seconds_since(start));
    ++answered;
    if (!answer) {
      ++busy;
      busy_text = answer.error();
    }
  }
};

// The processor time of a process's main thread (the interface's), in seconds.
double main_thread_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A box added through the control connection to the part that every component of a 10,000-component
// assembly places, the Assembly workspace shown: the call's answer, the time until the window is at rest
// with the edited part shown, the frames drawn meanwhile, the longest of the `ping`s sent every 100 ms
// and the interface thread's processor time over the span.
void BM_WindowPartEditUnderAssembly(benchmark::State& state) {
  const auto components = static_cast<std::uint32_t>(state.range(0));
  state.counters["load"] = load_average();
  Window window("vx-bench-window-part-edit");
  if (!window.ready()) {
    state.SkipWithError("the window program did not answer");
    return;
  }
  const fs::path file = window.home() / "grid.vxtl";
  {
    auto saved = vx::persist::save_document_file(vx::bench::components_of_one_part(components), {},
                                                 vx::persist::kInteractiveSave, std::nullopt);
    if (!saved || !write_text(file, saved->text)) {
      state.SkipWithError("the assembly does not save");
      return;
    }
  }
  if (auto opened = call("open_document", {{"path", file.string()}}); !opened) {
    state.SkipWithError(("open_document: " + opened.error()).c_str());
    return;
  }
  if (auto shown = call("set_active", {{"assembly", 0}}); !shown) {
    state.SkipWithError(("set_active: " + shown.error()).c_str());
    return;
  }
  if (!wait_settled(600s)) {
    state.SkipWithError("the assembly's scene did not settle");
    return;
  }
  const auto rect = widget_rect("assembly-view");
  if (!rect) {
    state.SkipWithError("no assembly view on screen");
    return;
  }
  int height = 0;
  for (auto _ : state) {
    // The pointer moving at the window's foot asks for frames, as a user's hand does.
    const auto h = window_height(window);
    if (!h) {
      state.SkipWithError("no window geometry");
      break;
    }
    height = *h;
    PointerWiggle wiggle(window.display(), window.window(), static_cast<int>(0.5f * ((*rect)[0] + (*rect)[2])),
                         height - 6);
    std::this_thread::sleep_for(1s);
    const auto fr = frame_count();
    const auto tr = Clock::now();
    const double cpur = main_thread_seconds(window.pid());
    std::this_thread::sleep_for(2s);
    const auto f0 = frame_count();
    const double cpu0 = main_thread_seconds(window.pid());
    state.counters["fps_before"] = fr && f0 ? static_cast<double>(*f0 - *fr) / seconds_since(tr) : 0;
    state.counters["ui_cpu_share_before"] = (cpu0 - cpur) / seconds_since(tr);
    const auto t0 = Clock::now();
    std::atomic<bool> done{false};
    double answer_s = -1;
    std::thread edit([&] {
      (void)call("primitive", {{"shape", "box"}, {"width", 5}, {"depth", 5}, {"height", 5},
                               {"position", {0, 0, 20}}, {"operation", "new_body"}});
      answer_s = seconds_since(t0);
      done = true;
    });
    PingWatch pings;
    while (!done) {
      pings.look();
      std::this_thread::sleep_for(100ms);
    }
    edit.join();
    // Until the window is idle again and its frame rate steady (the edited part, two bodies, may draw
    // slower than before), pinging meanwhile.
    const auto until = Clock::now() + 300s;
    for (double last_rate = -1;;) {
      const auto fa = frame_count();
      const auto ta = Clock::now();
      for (int i = 0; i < 5; ++i) {
        pings.look();
        std::this_thread::sleep_for(100ms);
      }
      const auto fb = frame_count();
      const auto ui = call("get_ui_state");
      const bool busy = !ui || (*ui)["busy"].get<bool>();
      const double rate = fa && fb ? static_cast<double>(*fb - *fa) / seconds_since(ta) : 0;
      if ((!busy && rate > 0 && std::abs(rate - last_rate) <= 0.15 * rate) || Clock::now() > until) break;
      last_rate = rate;
    }
    const double span = seconds_since(t0);
    const auto f1 = frame_count();
    const double cpu = main_thread_seconds(window.pid()) - cpu0;
    if (!f0 || !f1) {
      state.SkipWithError("the window stopped answering");
      break;
    }
    state.SetIterationTime(span);
    state.counters["answer_s"] = answer_s;
    state.counters["frames"] = static_cast<double>(*f1 - *f0);
    state.counters["ping_longest_ms"] = pings.longest_ms;
    state.counters["pings"] = pings.answered;
    state.counters["ui_cpu_s"] = cpu;
    state.counters["fps"] = static_cast<double>(*f1 - *f0) / span;
  }
  state.counters["components"] = components;
}

void BM_WindowLongHistoryOpen(benchmark::State& state) {
  state.counters["load"] = load_average();
  const fs::path& file = long_history_file();
  if (file.empty()) {
    state.SkipWithError("the history does not save");
    return;
  }
  Window window("vx-bench-window-open");
  if (!window.ready()) {
    state.SkipWithError("the window program did not answer");
    return;
  }
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::expected<Json, std::string> opened = std::unexpected(std::string("not answered"));
    const auto f0 = frame_count().value_or(0);
    const auto t0 = Clock::now();
    std::thread opening([&] {
      opened = call("open_document", {{"path", file.string()}});
      done = true;
    });
    PingWatch pings;
    std::uint64_t frames = 0;
    while (!done.load()) {
      pings.look();
      if (const auto f = frame_count()) frames = *f - f0;
      std::this_thread::sleep_for(100ms);
    }
    const double t = seconds_since(t0);
    opening.join();
    state.SetIterationTime(t);
    state.counters["open_s"] = t;
    state.counters["frames_during"] = static_cast<double>(frames);
    state.counters["fps_during"] = static_cast<double>(frames) / t;
    state.counters["ping_longest_ms"] = pings.longest_ms;
    state.counters["pings"] = pings.answered;
    state.counters["pings_busy"] = pings.busy;
    std::cerr << "ping meanwhile: " << pings.busy_text << "\nopen_document: "
              << (opened ? vx::control::wire_json(*opened) : "refused: " + opened.error()).substr(0, 600) << "\n";
    // Then the opened part's frames while the pointer moves over the status line at the window's foot.
    const auto height = window_height(window);
    if (!opened || !height) continue;
    PointerWiggle wiggle(window.display(), window.window(), 200, *height - 6);
    std::this_thread::sleep_for(1s);
    const auto a0 = frame_count();
    const auto s0 = Clock::now();
    std::this_thread::sleep_for(3s);
    const auto a1 = frame_count();
    const double after = seconds_since(s0);
    if (a0 && a1 && *a1 > *a0) {
      state.counters["fps_after"] = static_cast<double>(*a1 - *a0) / after;
      state.counters["frame_ms_after"] = 1000.0 * after / static_cast<double>(*a1 - *a0);
    }
  }
}
BENCHMARK(BM_WindowLongHistoryOpen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// One HTTP exchange with the window's MCP endpoint on a connection of its own: the status line and body.
struct HttpAnswer {
  std::string status, session, body;
};
std::optional<HttpAnswer> mcp_post(std::uint16_t port, const std::string& token, const std::string& session,
                                   const std::string& body) {
  auto socket = vx::jobs::connect_loopback(port);
  if (!socket || !vx::control::net::set_receive_timeout(*socket, 600s)) return std::nullopt;
  std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nAuthorization: Bearer " + token + "\r\nContent-Type: application/json\r\n";
  if (!session.empty()) request += "Mcp-Session-Id: " + session + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  if (!vx::control::net::send_all(*socket, request)) return std::nullopt;
  vx::control::net::Reader reader(*socket);
  HttpAnswer answer;
  std::string line;
  std::size_t length = 0;
  for (bool first = true;; first = false) {
    if (reader.read_line(line, 1 << 16) != vx::control::net::Reader::Status::Ok) return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (first) answer.status = line;
    if (line.empty()) break;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string value = line.substr(line.find_first_not_of(' ', colon + 1));
    if (name == "content-length") length = std::stoul(value);
    if (name == "mcp-session-id") answer.session = value;
  }
  if (length > 0 && reader.read_exact(answer.body, length) != vx::control::net::Reader::Status::Ok) return std::nullopt;
  return answer;
}

void BM_WindowLongHistoryCancel(benchmark::State& state) {
  state.counters["load"] = load_average();
  const fs::path& file = long_history_file();
  if (file.empty()) {
    state.SkipWithError("the history does not save");
    return;
  }
  Window window("vx-bench-window-cancel");
  if (!window.ready()) {
    state.SkipWithError("the window program did not answer");
    return;
  }
  std::ifstream in(window.home() / ".config" / "vextrel" / "control.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto connection = vx::record::parse(text);
  const std::string url = connection && (*connection)["mcp_url"].is_string() ? (*connection)["mcp_url"].get<std::string>() : "";
  const auto port_at = url.rfind(':');
  if (url.empty() || port_at == std::string::npos) {
    state.SkipWithError("no MCP endpoint in control.json");
    return;
  }
  const auto port = static_cast<std::uint16_t>(std::stoul(url.substr(port_at + 1)));
  const std::string token = (*connection)["token"].get<std::string>();
  const auto started =
      mcp_post(port, token, "", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
  if (!started || started->session.empty()) {
    state.SkipWithError("the MCP endpoint did not start a session");
    return;
  }
  const std::string session = started->session;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::optional<HttpAnswer> answer;
    Clock::time_point ended;
    const std::string open = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"open_document",)"
                             R"("arguments":{"path":)" + vx::control::wire_json(Json(file.string())) + "}}}";
    std::thread opening([&] {
      answer = mcp_post(port, token, session, open);
      ended = Clock::now();
      done = true;
    });
    // Once a ping is told that the task runs, a second more.
    for (const auto until = Clock::now() + 60s; Clock::now() < until && !call("ping");)
      std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s);
    const auto cancelled = Clock::now();
    const auto accepted =
        mcp_post(port, token, session, R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":2}})");
    while (!done.load()) std::this_thread::sleep_for(5ms);
    opening.join();
    // Until the window's jobs are done with it: the open job stopped.
    double job_ms = -1;
    for (const auto until = Clock::now() + 600s; Clock::now() < until;) {
      const auto ui = call("get_ui_state");
      if (ui && !(*ui)["busy"].get<bool>()) {
        job_ms = 1000.0 * seconds_since(cancelled);
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    const auto info = call("info");
    const bool opened = info && (*info)["file"].is_string();
    state.SetIterationTime(seconds_since(cancelled));
    state.counters["call_end_ms"] = 1000.0 * std::chrono::duration<double>(ended - cancelled).count();
    state.counters["job_end_ms"] = job_ms;
    state.counters["opened"] = opened;
    std::cerr << "cancellation: " << (accepted ? accepted->status : "no answer")
              << "\nopen_document: " << (answer ? answer->status + " " + answer->body.substr(0, 400) : "no answer")
              << "\n";
  }
}
BENCHMARK(BM_WindowLongHistoryCancel)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_WindowPartEditUnderAssembly)
    ->ArgName("components")
    ->Arg(10'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
