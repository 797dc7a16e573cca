// The window's frames while a pattern called from outside rebuilds: the call goes through the window's
// dispatch, and each frame is the window's own (the parked answer asked, the rebuild polled, the whole
// interface laid out, without a renderer), from the call until its answer. The time is the mean frame;
// the counters give the longest frame, the frames drawn and the rebuild's duration. Target: the longest
// frame under 100 ms (the rebuild itself runs on its thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "record/json.hpp"
#include "tools/dispatch.hpp"
#include "window_frames.hpp"

namespace {

using namespace vx;
using Clock = std::chrono::steady_clock;

void BM_FramesDuringPatternRebuild(benchmark::State& state) {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  bench::WindowFrames window;
  const auto draw = [&] { window(app); };
  (void)tools::control_dispatch(app, "primitive", record::Json::parse(R"({"shape": "box", "width": 5, "depth": 5, "height": 5})"));
  app::wait_for_rebuild(app);
  for (int i = 0; i < 3; ++i) draw();  // fonts and icons baked before timing
  const std::int64_t side = state.range(0);
  const record::Json pattern = {{"type", "rectangular"}, {"axis", "X"}, {"count", side}, {"spacing", 10},
                                {"second", {{"axis", "Y"}, {"count", side}, {"spacing", 10}}}};
  double longest = 0, frames = 0, rebuild = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    control::ToolOutcome outcome = tools::window_dispatch(app, "pattern", pattern);
    auto* later = std::get_if<control::LaterAnswer>(&outcome);
    double total = 0;
    std::int64_t n = 0;
    for (bool answered = later == nullptr; !answered;) {
      const Clock::time_point before = Clock::now();
      answered = (*later)().has_value();
      draw();
      const double took = std::chrono::duration<double>(Clock::now() - before).count();
      total += took;
      longest = std::max(longest, took);
      ++n;
    }
    rebuild += std::chrono::duration<double>(Clock::now() - start).count();
    frames += static_cast<double>(n);
    state.SetIterationTime(n > 0 ? total / static_cast<double>(n) : 0.0);
    (void)tools::control_dispatch(app, "undo", record::Json::object());
    app::wait_for_rebuild(app);
    draw();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["copies"] = static_cast<double>(side * side);
  state.counters["longest_ms"] = longest * 1000.0;
  state.counters["frames"] = frames / runs;
  state.counters["rebuild_s"] = rebuild / runs;
}
BENCHMARK(BM_FramesDuringPatternRebuild)->ArgName("side")->Arg(30)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
