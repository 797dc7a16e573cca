// Fifty components meshed through parallel_queue beside oneTBB's parallel_for on the same work, in the
// same iterations, each going first every other time. Every item builds its own kernel solid and meshes
// it at its display deflection, so no run finds another's triangulation.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "jobs/parallel.hpp"
#include "kernel/bridge/shape.hpp"
#include "tessellate/display_mesh.hpp"

namespace {

namespace bridge = vx::kernel::bridge;
namespace jobs = vx::jobs;
namespace tess = vx::tessellate;

constexpr int kComponents = 50;

// Uneven items, as assembly components are: cylinders and spheres of growing size.
std::uint64_t mesh_component(int index) {
  bridge::init_kernel_thread();
  const double size = 5.0 + 3.0 * (index % 10);
  bridge::ShapeHandle shape = index % 2 == 0
                                  ? bridge::make_cylinder({0, 0, 0}, {0, 0, 1}, size, 2 * size)
                                  : bridge::make_sphere({0, 0, 0}, size, 6.283185307179586);
  auto mesh = tess::mesh_shape(shape, tess::display_deflection(tess::shape_bounds(shape)) / 4);
  return mesh ? mesh->triangles.size() / 3 : 0;
}

std::uint64_t through_queue() {
  std::vector<int> items;
  for (int i = 0; i < kComponents; ++i) items.push_back(i);
  jobs::Guarded<std::vector<int>> queue(std::move(items));
  jobs::Guarded<std::vector<std::uint64_t>> results;
  jobs::parallel_queue(queue, results, [](int i) -> std::optional<std::uint64_t> { return mesh_component(i); });
  std::uint64_t triangles = 0;
  for (std::uint64_t t : **results.lock()) triangles += t;
  return triangles;
}

std::uint64_t through_tbb() {
  std::atomic<std::uint64_t> triangles{0};
  tbb::parallel_for(0, kComponents, [&](int i) { triangles += mesh_component(i); });
  return triangles.load();
}

void BM_QueueBesideTbb(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double queue_seconds = 0, tbb_seconds = 0;
  std::uint64_t queue_triangles = 0, tbb_triangles = 0;
  bool queue_first = true;
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      const bool queue = (pass == 0) == queue_first;
      const auto start = Clock::now();
      (queue ? queue_triangles : tbb_triangles) += queue ? through_queue() : through_tbb();
      (queue ? queue_seconds : tbb_seconds) += std::chrono::duration<double>(Clock::now() - start).count();
    }
    queue_first = !queue_first;
  }
  state.counters["queue_seconds"] = queue_seconds / static_cast<double>(state.iterations());
  state.counters["tbb_seconds"] = tbb_seconds / static_cast<double>(state.iterations());
  state.counters["queue_over_tbb_time"] = queue_seconds / tbb_seconds;
  state.counters["same_work"] = queue_triangles == tbb_triangles ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_QueueBesideTbb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
