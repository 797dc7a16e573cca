// The window's frames while a box is added from outside to the part that every component of an
// assembly places: the call goes through the window's dispatch in the Assembly workspace, and each frame
// is the window's own (the parked answer asked, the rebuild and the assembly job polled, the whole
// interface laid out, without a renderer), from the call until the assembly's scene shows the edited
// part. The time is the mean frame; the counters give the longest frame, the frames drawn, the time to
// the answer and to the updated scene, and the interface thread's processor time over that span.
// Target: the longest frame under 100 ms whatever the count (the update's work runs off the frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/upkeep.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "one_part_grid.hpp"
#include "record/json.hpp"
#include "tools/dispatch.hpp"
#include "window_frames.hpp"

namespace {

using namespace vx;
using Clock = std::chrono::steady_clock;

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_FramesDuringPartEditUnderAssembly(benchmark::State& state) {
  app::AppState app = app::init_app_state(
      doc::Settings{}, bench::components_of_one_part(static_cast<std::uint32_t>(state.range(0))));
  app.edit_mode = app::EditMode::Assembly;
  app.active_assembly = 0;
  app::start_assembly_jobs(app);
  app::wait_assembly_jobs(app);
  app::wait_for_rebuild(app);
  bench::WindowFrames window;
  const auto draw = [&] { window(app); };
  // Fonts, icons and the scene's first frames, and the view still long enough for its refinement,
  // refined, before timing: the window as its user has it when the part is edited.
  const auto settle = [&] {
    for (int i = 0; i < 20; ++i) draw();
    (void)app.assembly->refinement.wait_until_idle(std::chrono::minutes(2));
    for (int i = 0; i < 3; ++i) draw();
  };
  settle();
  const record::Json box = record::Json::parse(R"({"shape": "box", "width": 5, "depth": 5, "height": 5,
                                                   "position": [0, 0, 20], "operation": "new_body"})");
  double longest = 0, frames = 0, answered_s = 0, shown_s = 0, ui_cpu = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const double cpu_start = thread_seconds();
    const auto meshed_before = app.assembly->part_meshes.empty() || !app.assembly->part_meshes[0]
                                   ? nullptr
                                   : app.assembly->part_meshes[0]->second;
    control::ToolOutcome outcome = tools::window_dispatch(app, "primitive", box);
    auto* later = std::get_if<control::LaterAnswer>(&outcome);
    bool answered = later == nullptr;
    double total = 0;
    std::int64_t n = 0;
    // Until the call has answered and the assembly's scene stands on a new mesh of the part.
    for (const Clock::time_point give_up = start + std::chrono::seconds(120); Clock::now() < give_up;) {
      // Shown, and refined for the still view: the refinement asked nothing more and its meshes are drawn.
      const app::AssemblyState& a = *app.assembly;
      const bool shown = answered && !app::jobs_running(app) && !a.part_meshes.empty() && a.part_meshes[0] &&
                         a.part_meshes[0]->second != meshed_before && !a.scene_dirty && a.refine_sent &&
                         a.refine_sent_generation == a.refinement.generation() && !a.refinement.refining() &&
                         n > 12 && !a.scene_merge && !a.scene_wanted;
      if (shown) break;
      const Clock::time_point before = Clock::now();
      if (!answered && (*later)().has_value()) {
        answered = true;
        answered_s += std::chrono::duration<double>(Clock::now() - start).count();
      }
      draw();
      const double took = std::chrono::duration<double>(Clock::now() - before).count();
      total += took;
      longest = std::max(longest, took);
      ++n;
    }
    shown_s += std::chrono::duration<double>(Clock::now() - start).count();
    ui_cpu += thread_seconds() - cpu_start;
    frames += static_cast<double>(n);
    state.SetIterationTime(n > 0 ? total / static_cast<double>(n) : 0.0);
    state.PauseTiming();
    (void)tools::control_dispatch(app, "undo", record::Json::object());
    app::wait_for_rebuild(app);
    app::start_assembly_jobs(app);
    app::wait_assembly_jobs(app);
    settle();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["components"] = static_cast<double>(state.range(0));
  state.counters["longest_ms"] = longest * 1000.0;
  state.counters["frames"] = frames / runs;
  state.counters["answer_s"] = answered_s / runs;
  state.counters["shown_s"] = shown_s / runs;
  state.counters["ui_cpu_s"] = ui_cpu / runs;
}
// One full scene update of the shown assembly as the frame makes it after a part's new mesh, timed on the
// interface thread: `off_frame` 0 merges there (`update_assembly_scene`), 1 only prepares the update and
// hands the merge to its thread (`request_assembly_scene`); the counter `merged_ms` is the wait until
// that merge stands.
void BM_AssemblySceneUpdate(benchmark::State& state) {
  app::AppState app = app::init_app_state(
      doc::Settings{}, bench::components_of_one_part(static_cast<std::uint32_t>(state.range(0))));
  app.edit_mode = app::EditMode::Assembly;
  app.active_assembly = 0;
  app::start_assembly_jobs(app);
  app::wait_assembly_jobs(app);
  const bool off_frame = state.range(1) != 0;
  double merged = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (off_frame) app::request_assembly_scene(app, false);
    else app::update_assembly_scene(app, false);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    app::finish_assembly_scene(app);
    merged += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["merged_ms"] = 1000.0 * merged / static_cast<double>(state.iterations());
  state.counters["components"] = static_cast<double>(state.range(0));
}
// The update after a new mesh of a part that one component in a hundred places, the others placing
// another part: the time from the ask on the interface thread until the merge stands, and the instances
// the merge moved anew (`moved`, for each update). The two meshes of the edited part take turns, as edits do.
void BM_SceneUpdateAfterOnePartsMesh(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  doc::Document d = bench::components_of_one_part(n);
  d.parts.push_back(d.parts[0]);
  for (std::uint32_t i = 0; i < n; i += 100) d.assemblies[0].components[i].source = doc::component_source::Part{1};
  app::AppState app = app::init_app_state(doc::Settings{}, std::move(d));
  app.edit_mode = app::EditMode::Assembly;
  app.active_assembly = 0;
  app::start_assembly_jobs(app);
  app::wait_assembly_jobs(app);
  app::AssemblyState& s = *app.assembly;
  if (s.part_meshes.size() < 2 || !s.part_meshes[1]) {
    state.SkipWithError("the second part has no mesh");
    return;
  }
  const app::PartMesh one = s.part_meshes[1];
  app::PartMesh other = one;
  other->second = std::make_shared<const tessellate::DisplayMesh>(*one->second);
  bool turn = false;
  const std::uint64_t moved = s.scene_instances_moved;
  for (auto _ : state) {
    s.part_meshes[1] = (turn = !turn) ? other : one;
    const Clock::time_point start = Clock::now();
    app::request_assembly_scene(app, false);
    app::finish_assembly_scene(app);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["moved"] = static_cast<double>(s.scene_instances_moved - moved) / static_cast<double>(state.iterations());
  state.counters["components"] = static_cast<double>(n);
}
BENCHMARK(BM_SceneUpdateAfterOnePartsMesh)
    ->ArgName("components")
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AssemblySceneUpdate)
    ->ArgNames({"components", "off_frame"})
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FramesDuringPartEditUnderAssembly)
    ->ArgName("components")
    ->Arg(100)
    ->Arg(10'000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
