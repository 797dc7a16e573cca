// The rebuild after an edit of the last feature of a 200-feature part (a hundred blocks, each a sketch
// and its extrusion), from launch_rebuild to Finished, beside the same evaluation, display meshing and
// measurement called in turn on the calling thread, in the same iterations, each going first every
// other time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/rebuild/rebuild.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/bridge/shape.hpp"
#include "tessellate/display_mesh.hpp"

namespace {

namespace app = vx::app;
namespace doc = vx::doc;
namespace features = vx::features;
using namespace features::testing;

constexpr int kBlocks = 100;

doc::Part blocks(double last_depth) {
  std::vector<doc::Feature> list;
  for (int i = 0; i < kBlocks; ++i) {
    const auto sketch = static_cast<std::uint32_t>(2 * i + 1);
    list.push_back(sketch_feature(sketch, rectangle(20.0 * i, 0, 10, 10)));
    list.push_back(extrude_feature(sketch + 1, extrusion(sketch, i + 1 == kBlocks ? last_depth : 10)));
  }
  return part_of(std::move(list));
}

void rebuild_once(app::RebuildState& state, doc::Part part) {
  (void)app::launch_rebuild(state, std::move(part), std::nullopt, nullptr, false, doc::FeatureId{});
  (void)app::receive_rebuild(state, true);
}

void in_turn_once(features::EvaluationCache& cache, const doc::Part& part) {
  const features::PartEvaluation evaluation = features::evaluate_part(cache, part, {});
  const auto& shape = evaluation.snapshot->shape;
  auto mesh = vx::tessellate::mesh_shape(shape, vx::tessellate::display_deflection(vx::tessellate::shape_bounds(shape)));
  benchmark::DoNotOptimize(mesh);
  auto mass = vx::kernel::adapter::mass_properties(shape, std::nullopt);
  benchmark::DoNotOptimize(mass);
}

void BM_RebuildBesideCallsInTurn(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  vx::kernel::bridge::init_kernel_thread();
  app::RebuildState rebuild;
  features::EvaluationCache cache;
  rebuild_once(rebuild, blocks(10));
  in_turn_once(cache, blocks(10));
  double rebuild_seconds = 0, in_turn_seconds = 0;
  bool rebuild_first = true;
  double depth = 10;
  for (auto _ : state) {
    depth = depth == 10 ? 11 : 10;
    const doc::Part part = blocks(depth);
    for (int pass = 0; pass < 2; ++pass) {
      const bool ours = (pass == 0) == rebuild_first;
      const auto start = Clock::now();
      if (ours) {
        rebuild_once(rebuild, part);
      } else {
        in_turn_once(cache, part);
      }
      (ours ? rebuild_seconds : in_turn_seconds) += std::chrono::duration<double>(Clock::now() - start).count();
    }
    rebuild_first = !rebuild_first;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["rebuild_ms"] = 1000 * rebuild_seconds / n;
  state.counters["in_turn_ms"] = 1000 * in_turn_seconds / n;
  state.counters["rebuild_over_in_turn_time"] = rebuild_seconds / in_turn_seconds;
}

}  // namespace

BENCHMARK(BM_RebuildBesideCallsInTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
