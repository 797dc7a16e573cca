// The window's frame in the Part workspace over a part of n features, one sketch and the extrusions of
// it that a long history's file holds (`LongHistory`, read as the window reads it), without a renderer:
// the frames after the rebuild, timed one by one. Their cost must follow n, not n²: a 120,000-feature
// part held the window's first frame after its open for minutes. Beside it, the features' report that
// the control tools answer with (every extrusion there fails, its empty sketch giving no profile), which
// named each failure through a search of all the features.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/records/settings_records.hpp"
#include "long_history.hpp"
#include "persist/document_io.hpp"
#include "tools/handler_support.hpp"
#include "window_frames.hpp"

namespace {

using namespace vx;

// The part of the benchmark's n features as the window opens it, rebuilt; none, the run skipped, when it
// does not open whole.
std::optional<app::AppState> opened_part(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  auto opened = persist::read_document(bench::LongHistory(n).text, std::nullopt, true);
  app::AppState app = app::init_app_state(doc::Settings{}, opened ? std::move(opened->document) : doc::new_document());
  app::wait_for_rebuild(app);
  if (app.document->parts.front().features.size() == n) return app;
  state.SkipWithError("the part does not open");
  return std::nullopt;
}

void BM_PartViewFrameOfManyFeatures(benchmark::State& state) {
  std::optional<app::AppState> app = opened_part(state);
  if (!app) return;
  bench::WindowFrames window;
  const auto one_frame = [&] { window(*app); };
  for (int i = 0; i < 3; ++i) one_frame();  // fonts, icons and the rebuild's result before timing
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    one_frame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["features"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PartViewFrameOfManyFeatures)
    ->ArgName("features")
    ->Arg(2'500)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Arg(120'000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_ReportOfManyFailedFeatures(benchmark::State& state) {
  std::optional<app::AppState> app = opened_part(state);
  if (!app) return;
  std::size_t errors = 0;
  for (auto _ : state) {
    const tools::Json report = tools::feature_status_report(*app, std::nullopt);
    errors = report.contains("errors") ? report["errors"].size() : 0;
  }
  state.counters["features"] = static_cast<double>(state.range(0));
  state.counters["errors"] = static_cast<double>(errors);
}
BENCHMARK(BM_ReportOfManyFailedFeatures)
    ->ArgName("features")
    ->Arg(2'500)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Arg(120'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
