// The window's frame in the Assembly workspace over an assembly of N components that all place the
// same part, laid on a grid: the frames after the scene is shown, timed one by one, with every component
// on screen or the camera close on about ten of them (`few`). Their cost must not grow with the
// components the view does not show; the target is a frame well under 50 ms at 100,000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "one_part_grid.hpp"
#include "window_frames.hpp"

namespace {

using namespace vx;

void BM_AssemblyViewFrame(benchmark::State& state) {
  app::AppState app =
      app::init_app_state(doc::Settings{}, bench::components_of_one_part(static_cast<std::uint32_t>(state.range(0))));
  app.edit_mode = app::EditMode::Assembly;
  app.active_assembly = 0;
  app::start_assembly_jobs(app);
  app::wait_assembly_jobs(app);
  bench::WindowFrames window;
  const auto one_frame = [&] { window(app); };
  for (int i = 0; i < 3; ++i) one_frame();  // fonts, icons and the scene's first frames before timing
  if (state.range(1) != 0) {
    // Above the plate of the grid's row 5, column 50 (120 mm apart), near enough to show its neighbours.
    render::OrbitCamera& camera = app.assembly_viewport.camera;
    camera.target = {120.0f * 50 + 20, 120.0f * 5 + 15, 5};
    camera.distance = 300.0f;
    for (int i = 0; i < 3; ++i) one_frame();
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    one_frame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["components"] = static_cast<double>(state.range(0));
  state.counters["few"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_AssemblyViewFrame)
    ->ArgNames({"components", "few"})
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
