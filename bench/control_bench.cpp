// The cost of the control layer on one call: a ping-sized request over the TCP line protocol (read and
// token check on the connection's thread, queue, run on the "UI" thread of a headless pump, which writes
// the answer to the socket) and the same tool call as MCP over HTTP, each against a bare 127.0.0.1 echo
// of the same bytes on one kept-open connection. The two ratios are printed at the end, and the HTTP
// request's answer made in process is timed beside them. The paired runs time both sides in alternation,
// with the replies checked, and give the ratio and each side's peak memory as counters.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "control/connection_file.hpp"
#include "control/control_server.hpp"
#include "control/mcp.hpp"
#include "control/mcp_http.hpp"
#include "control/net.hpp"
#include "control/script.hpp"
#include "control/tool_call.hpp"
#include "control/wire.hpp"
#include "jobs/listener.hpp"
#include "paired.hpp"
#include "ratios.hpp"
#include "scratch_folder.hpp"
#include "record/release.hpp"

namespace {

using namespace vx::control;
namespace jobs = vx::jobs;

// Reads until `size` bytes have come.
void read_bytes(const jobs::Socket& s, std::string& buf, std::size_t size) {
  buf.clear();
  char tmp[4096];
  while (buf.size() < size) {
    ssize_t n = ::recv(s.fd(), tmp, sizeof tmp, 0);
    if (n <= 0) std::abort();
    buf.append(tmp, static_cast<std::size_t>(n));
  }
}

// Reads one HTTP response with its Content-Length body.
void read_http(const jobs::Socket& s, std::string& buf) {
  buf.clear();
  char tmp[4096];
  std::size_t want = std::string::npos;
  while (buf.size() < want) {
    ssize_t n = ::recv(s.fd(), tmp, sizeof tmp, 0);
    if (n <= 0) std::abort();
    buf.append(tmp, static_cast<std::size_t>(n));
    if (want == std::string::npos) {
      auto end = buf.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      auto at = buf.find("Content-Length: ");
      want = end + 4 + std::stoul(buf.substr(at + 16));
    }
  }
}

struct Fixture {
  std::filesystem::path home;
  std::unique_ptr<ControlServer> server;
  std::thread pump;
  std::atomic<bool> running{true};
  std::string token;
  std::uint16_t echo_port = 0;
  std::optional<jobs::Listener> echo;

  Fixture() {
    home = vx::bench::scratch_folder("vx-bench-control");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("APPDATA");
    ::setenv("VEXTREL_MCP_PORT", "0", 1);
    auto started = start_control_server(nullptr);
    if (!started) std::abort();
    server = std::move(*started);
    token = read_connection_info(server->connection_file())->token;
    pump = std::thread([this] {
      while (running.load()) {
        if (server->wait_for_calls(std::chrono::milliseconds(20)))
          server->drain(1, [](std::string_view, const Json&) -> ToolResult {
            return Json::object({{"pong", true}});
          });
      }
    });
    // The bare peer: sends back whatever it reads.
    auto listening = jobs::listen_loopback(0);
    echo_port = *jobs::local_port(*listening);
    echo.emplace(*jobs::start_accept_loop("", std::move(*listening), nullptr, [](jobs::Socket s) {
      net::set_blocking(s);
      char buf[65536];
      for (ssize_t n; (n = ::recv(s.fd(), buf, sizeof buf, 0)) > 0;)
        if (!net::send_all(s, std::string_view(buf, static_cast<std::size_t>(n)))) return;
    }));
  }
  ~Fixture() {
    running = false;
    pump.join();
    server.reset();
    echo.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  std::string tcp_request() const {
    return R"({"token":")" + token +
           R"(","tool":"ping","args":{}})"
           "\n";
  }
  std::string http_request() const {
    std::string body =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ping","arguments":{}}})";
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

jobs::Socket connect(std::uint16_t port) {
  auto s = jobs::connect_loopback(port);
  if (!s) std::abort();
  return std::move(*s);
}

void TcpCall(benchmark::State& state) {
  auto& f = fixture();
  auto s = connect(f.server->port());
  std::string request = f.tcp_request(), reply;
  const std::size_t reply_size = std::string(R"({"ok":true,"result":{"pong":true}})"
                                             "\n")
                                     .size();
  for (auto _ : state) {
    net::send_all(s, request);
    read_bytes(s, reply, reply_size);
  }
}

void TcpEcho(benchmark::State& state) {
  auto& f = fixture();
  auto s = connect(f.echo_port);
  std::string request = f.tcp_request(), reply;
  for (auto _ : state) {
    net::send_all(s, request);
    read_bytes(s, reply, request.size());
  }
}

void HttpCall(benchmark::State& state) {
  auto& f = fixture();
  auto s = connect(*f.server->mcp_endpoint());
  std::string request = f.http_request(), reply;
  for (auto _ : state) {
    net::send_all(s, request);
    read_http(s, reply);
  }
}

void HttpEcho(benchmark::State& state) {
  auto& f = fixture();
  auto s = connect(f.echo_port);
  std::string request = f.http_request(), reply;
  for (auto _ : state) {
    net::send_all(s, request);
    read_bytes(s, reply, request.size());
  }
}

// The MCP side of HttpCall alone: the same request answered in this thread, without sockets or the
// hand-off to the pump, so that HttpCall's overhead can be told apart into work and waiting.
struct PongCaller : ToolCaller {
  ToolResult call(std::string_view, Json) override { return Json::object({{"pong", true}}); }
};
// An MCP endpoint answered in this thread, and a POST to it with the token it takes.
struct InProcessMcp {
  jobs::Channel<ToolCall> channel = jobs::make_channel<ToolCall>();
  McpHttpEndpoint ep;
  HttpRequest request;
  explicit InProcessMcp(std::string body) {
    ep.control = std::make_shared<ControlShared>(channel.sender, nullptr, "abc");
    request.method = "POST";
    request.target = "/mcp";
    request.headers = {{"Host", "127.0.0.1"}, {"Authorization", "Bearer abc"}, {"Content-Type", "application/json"}};
    request.body = std::move(body);
  }
};
void HttpAnswerInProcess(benchmark::State& state) {
  InProcessMcp mcp(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ping","arguments":{}}})");
  auto& [channel, ep, r] = mcp;
  PongCaller caller;
  for (auto _ : state) {
    HttpResponse resp = answer_mcp_request(r, ep, caller);
    std::string text = http_response_text(resp);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(HttpAnswerInProcess)->Unit(benchmark::kMicrosecond);

// A large request of small integers (one digit and a comma each) answered in process, over HTTP and as
// one standard-input line: the peak memory it takes beside its own size. A 50 MB body once peaked at
// 1.14 GB (23 times its size): the parsed array grown by doubling, then a second copy of it made by the
// JSON library's teardown. Parsed once into its values, counted ahead and freed from the leaves up, it
// takes what the parsed array holds (16 bytes a value, 8 times the text).
std::string large_arguments_message(std::size_t count) {
  std::string body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ping","arguments":{"values":[)";
  body.reserve(body.size() + 2 * count + 8);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) body += ',';
    body += static_cast<char>('0' + i % 10);
  }
  body += "]}}}";
  return body;
}

void large_request_counters(benchmark::State& state, std::size_t bytes, double peak) {
  const double mib = static_cast<double>(bytes) / 1048576.0;
  state.counters["body_MiB"] = mib;
  state.counters["peak_MiB"] = peak;
  state.counters["peak_over_body"] = mib > 0 ? peak / mib : 0.0;
}

// The window's way: the HTTP thread's caller queues the call, a pump on another thread runs it (the UI
// thread, where the arguments end).
void HttpLargeBodyPeak(benchmark::State& state) {
  InProcessMcp mcp(large_arguments_message(static_cast<std::size_t>(state.range(0))));
  auto& [channel, ep, r] = mcp;
  std::atomic<bool> running{true};
  std::atomic<int> drains{0};
  std::thread pump([&] {
    PendingReplies parked;
    const ToolDispatch pong = [](std::string_view, const Json&) -> ToolOutcome {
      return ToolResult(Json::object({{"pong", true}}));
    };
    while (running.load())
      if (auto first = channel.receiver.recv_for(std::chrono::milliseconds(20)))
        if (drain_tool_calls(channel.receiver, pong, parked, std::move(*first)) > 0) drains.fetch_add(1);
  });
  HttpToolCaller caller(*ep.control, -1);
  double peak = 0.0;
  bool answered = true;
  for (auto _ : state) {
    peak = vx::bench::peak_mib([&] {
      const HttpResponse resp = answer_mcp_request(r, ep, caller);
      answered = answered && resp.status == 200 && resp.body.find(R"("pong":true)") != std::string::npos;
      // The call's arguments end on the pump, after its answer: the peak waits for them.
      while (drains.load() == 0) std::this_thread::yield();
    });
  }
  running = false;
  pump.join();
  large_request_counters(state, r.body.size(), peak);
  if (!answered) state.SkipWithError("the large request was not answered");
}
BENCHMARK(HttpLargeBodyPeak)->Arg(25'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// vextrel-cli's way: the line read as a request and answered by the tool, which frees what it was handed
// as the program's caller does.
struct ReleasingPongCaller : ToolCaller {
  ToolResult call(std::string_view, Json args) override {
    vx::record::release_tree(args);
    return Json::object({{"pong", true}});
  }
};
void StdinLargeLinePeak(benchmark::State& state) {
  const std::string line = large_arguments_message(static_cast<std::size_t>(state.range(0)));
  ReleasingPongCaller caller;
  double peak = 0.0;
  bool answered = true;
  for (auto _ : state) {
    peak = vx::bench::peak_mib([&] {
      auto request = read_wire_request(line);
      const auto reply = mcp_answer_text(line, request, caller, true);
      answered = answered && reply && reply->find(R"(\"pong\": true)") != std::string::npos;
    });
  }
  large_request_counters(state, line.size(), peak);
  if (!answered) state.SkipWithError("the large line was not answered");
}
BENCHMARK(StdinLargeLinePeak)->Arg(25'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Two such calls in one batch line, half the values each: each call's arguments go to its tool as a lone
// call's do, so the batch peaks as the lone line does. Copied to the tools, they were held twice.
void StdinLargeBatchPeak(benchmark::State& state) {
  const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
  std::string second = large_arguments_message(half);
  second.replace(second.find(R"("id":1)"), 6, R"("id":2)");
  const std::string line = "[" + large_arguments_message(half) + "," + second + "]";
  ReleasingPongCaller caller;
  double peak = 0.0;
  bool answered = true;
  for (auto _ : state) {
    peak = vx::bench::peak_mib([&] {
      auto request = read_wire_request(line);
      const auto reply = mcp_answer_text(line, request, caller, true);
      answered = answered && reply && reply->find(R"("id":2)") != std::string::npos &&
                 reply->find(R"(\"pong\": true)") != std::string::npos;
    });
  }
  large_request_counters(state, line.size(), peak);
  if (!answered) state.SkipWithError("the large batch was not answered");
}
BENCHMARK(StdinLargeBatchPeak)->Arg(25'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each side in alternated pairs of a few calls in a row, on connections kept open: the ratio counter is
// the median of the pairs' own ratios, so a load that comes and goes weighs on both sides alike.
constexpr int kCallsPerSide = 16;

template <class Ours, class Plain>
void pair_counters_with_peaks(benchmark::State& state, Ours& ours, Plain& plain) {
  vx::bench::pair_counters(state, vx::bench::time_pairs(state, ours, plain, [] {}), "echo");
  state.counters["ours_MiB"] = vx::bench::peak_mib(ours);
  state.counters["echo_MiB"] = vx::bench::peak_mib(plain);
}

void TcpCallPaired(benchmark::State& state) {
  auto& f = fixture();
  auto call = connect(f.server->port());
  auto echo = connect(f.echo_port);
  const std::string request = f.tcp_request();
  const std::string expected = R"({"ok":true,"result":{"pong":true}})"
                               "\n";
  std::string reply;
  bool same = true;
  auto ours = [&] {
    for (int i = 0; i < kCallsPerSide; ++i) {
      net::send_all(call, request);
      read_bytes(call, reply, expected.size());
      same = same && reply == expected;
    }
  };
  auto plain = [&] {
    for (int i = 0; i < kCallsPerSide; ++i) {
      net::send_all(echo, request);
      read_bytes(echo, reply, request.size());
      same = same && reply == request;
    }
  };
  pair_counters_with_peaks(state, ours, plain);
  if (!same) state.SkipWithError("a reply differs from the one expected");
}
BENCHMARK(TcpCallPaired)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void HttpCallPaired(benchmark::State& state) {
  auto& f = fixture();
  auto call = connect(*f.server->mcp_endpoint());
  auto echo = connect(f.echo_port);
  const std::string request = f.http_request();
  std::string reply;
  bool same = true;
  auto ours = [&] {
    for (int i = 0; i < kCallsPerSide; ++i) {
      net::send_all(call, request);
      read_http(call, reply);
      same = same && reply.starts_with("HTTP/1.1 200") && reply.find("pong") != std::string::npos &&
                    reply.find("\"error\"") == std::string::npos;
    }
  };
  auto plain = [&] {
    for (int i = 0; i < kCallsPerSide; ++i) {
      net::send_all(echo, request);
      read_bytes(echo, reply, request.size());
      same = same && reply == request;
    }
  };
  pair_counters_with_peaks(state, ours, plain);
  if (!same) state.SkipWithError("a reply differs from the one expected");
}
BENCHMARK(HttpCallPaired)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(TcpEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TcpCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(HttpEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(HttpCall)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A statement whose bracket stays open over as many lines as the argument: its read is linear in the
// text, 100,000 lines taking a tenth of the time of 1,000,000.
void ScriptOpenBracketLines(benchmark::State& state) {
  std::string text = "primitive shape=box position=[\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "1,\n";
  for (auto _ : state) {
    auto parsed = parse_script(text);
    if (parsed) state.SkipWithError("an unclosed bracket was read as a statement");
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ScriptOpenBracketLines)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return vx::bench::run_with_ratios(argc, argv,
                                   {{"TcpCall", "TcpEcho"},
                                    {"HttpCall", "HttpEcho"}});
}
