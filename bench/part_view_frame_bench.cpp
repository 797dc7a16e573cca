// The window's frame in the Part workspace over a part of n features, one sketch and the extrusions of
// it that a long history's file holds (`LongHistory`, read as the window reads it), without a renderer:
// the frames after the rebuild, timed one by one. Their cost must follow n, not n²: a 120,000-feature
// part held the window's first frame after its open for minutes. Beside it, the features' report that
// the control tools answer with (every extrusion there fails, its empty sketch giving no profile), which
// named each failure through a search of all the features.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/records/settings_records.hpp"
#include "gui/frame/frame.hpp"
#include "long_history.hpp"
#include "no_upload.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/theme.hpp"
#include "persist/document_io.hpp"
#include "tools/handler_support.hpp"

namespace {

using namespace vx;

app::AppState opened_part(std::uint32_t n) {
  auto opened = persist::read_document(bench::LongHistory(n).text, std::nullopt, true);
  app::AppState app = app::init_app_state(doc::Settings{}, opened ? std::move(opened->document) : doc::new_document());
  app::wait_for_rebuild(app);
  return app;
}

struct StillHost : gui::WindowHost {
  void set_title(std::string_view) override {}
  bool close_requested() override { return false; }
  void cancel_close() override {}
  void close() override {}
};

void BM_PartViewFrameOfManyFeatures(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  app::AppState app = opened_part(n);
  if (app.document->parts.front().features.size() != n) {
    state.SkipWithError("the part does not open");
    return;
  }
  bench::NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  gui::FrameState frame;
  StillHost host;
  pennox::Context ui;
  ui.set_window({1280, 800});
  theme::apply_theme(ui, theme::Settings{theme::ThemeChoice::Paper});
  auto now = pennox::Context::Clock::now();
  const auto one_frame = [&] {
    now += std::chrono::milliseconds(16);
    ui.frame(now, [&](pennox::Ui& root) { gui::draw_frame_ui(app, frame, host, root); });
  };
  for (int i = 0; i < 3; ++i) one_frame();  // fonts, icons and the rebuild's result before timing
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    one_frame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["features"] = n;
  pennox::install_texture_cache(nullptr);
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
  const auto n = static_cast<std::uint32_t>(state.range(0));
  app::AppState app = opened_part(n);
  if (app.document->parts.front().features.size() != n) {
    state.SkipWithError("the part does not open");
    return;
  }
  std::size_t errors = 0;
  for (auto _ : state) {
    const tools::Json report = tools::feature_status_report(app, std::nullopt);
    errors = report.contains("errors") ? report["errors"].size() : 0;
  }
  state.counters["features"] = n;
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
