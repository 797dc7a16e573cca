// Fifty components through parallel_queue beside oneTBB's parallel_for on the same work, in alternated
// pairs (each side going first every other time); the counters are the medians of the pairs. Every
// item builds its own kernel solid, so no run finds another's results.
//
// BM_QueueBesideTbb meshes each solid at a quarter of its display deflection. Meshing holds the
// kernel's one triangulation lock, so on both sides one mesh is made at a time (one thread meshing the
// fifty alone is as fast as either): the pair measures fifteen threads waiting on that lock, each mesh
// with the mesher's own parallel loop on oneTBB's workers, more than the queue. BM_QueueBesideTbbMeasuring
// computes each solid's mass properties instead, which take no shared lock: there the pair measures the
// queue itself.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "jobs/parallel.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/bridge/shape.hpp"
#include "tessellate/display_mesh.hpp"

#include "paired.hpp"

namespace {

namespace bridge = vx::kernel::bridge;
namespace jobs = vx::jobs;
namespace tess = vx::tessellate;

constexpr int kComponents = 50;

// Uneven items, as assembly components are: cylinders and spheres of growing size.
bridge::ShapeHandle component_solid(int index) {
  bridge::init_kernel_thread();
  const double size = 5.0 + 3.0 * (index % 10);
  return index % 2 == 0 ? bridge::make_cylinder({0, 0, 0}, {0, 0, 1}, size, 2 * size)
                        : bridge::make_sphere({0, 0, 0}, size, 6.283185307179586);
}

// The triangle count of the solid's mesh.
std::uint64_t mesh_component(int index) {
  const bridge::ShapeHandle shape = component_solid(index);
  auto mesh = tess::mesh_shape(shape, tess::display_deflection(tess::shape_bounds(shape)) / 4);
  return mesh ? mesh->triangles.size() / 3 : 0;
}

// The number of mass property runs that succeeded, out of 20 on the same solid.
std::uint64_t measure_component(int index) {
  const bridge::ShapeHandle shape = component_solid(index);
  std::uint64_t done = 0;
  for (int k = 0; k < 20; ++k) done += vx::kernel::adapter::mass_properties(shape, std::nullopt) ? 1 : 0;
  return done;
}

template <class Work>
std::uint64_t through_queue(Work work) {
  std::vector<int> items;
  for (int i = 0; i < kComponents; ++i) items.push_back(i);
  jobs::Guarded<std::vector<int>> queue(std::move(items));
  jobs::Guarded<std::vector<std::uint64_t>> results;
  jobs::parallel_queue(queue, results, [&](int i) -> std::optional<std::uint64_t> { return work(i); });
  std::uint64_t total = 0;
  for (std::uint64_t t : **results.lock()) total += t;
  return total;
}

template <class Work>
std::uint64_t through_tbb(Work work) {
  std::atomic<std::uint64_t> total{0};
  tbb::parallel_for(0, kComponents, [&](int i) { total += work(i); });
  return total.load();
}

// same_work: every run of either side gave the same total.
template <class Work>
void queue_beside_tbb(benchmark::State& state, Work work) {
  std::vector<std::uint64_t> totals;
  const vx::bench::PairTimes times = vx::bench::time_pairs(
      state, [&] { totals.push_back(through_queue(work)); }, [&] { totals.push_back(through_tbb(work)); }, [] {});
  vx::bench::pair_counters(state, times, "tbb", true);
  bool same = !totals.empty();
  for (std::uint64_t t : totals) same = same && t == totals.front();
  state.counters["same_work"] = same ? 1 : 0;
}

void BM_QueueBesideTbb(benchmark::State& state) { queue_beside_tbb(state, mesh_component); }
BENCHMARK(BM_QueueBesideTbb)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_QueueBesideTbbMeasuring(benchmark::State& state) { queue_beside_tbb(state, measure_component); }
BENCHMARK(BM_QueueBesideTbbMeasuring)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace
