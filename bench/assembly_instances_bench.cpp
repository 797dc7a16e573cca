// An assembly of N components that all place the same part (the features fixtures' plate), shown as the
// window shows it: its job evaluated and meshed the part once, then the scene merged. The heap in use
// after, less before, is reported in all and per instance, with the scene's own figure and whether it
// was built: past the memory the machine can still give it is refused, not built.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <optional>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "one_part_grid.hpp"

namespace {

namespace app = vx::app;
namespace doc = vx::doc;

std::uint64_t heap_in_use() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

void BM_InstancesOfOnePart(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  std::uint64_t used = 0, scene = 0;
  bool built = false;
  for (auto _ : state) {
    const std::uint64_t before = heap_in_use();
    {
      app::AppState a = app::init_app_state(doc::Settings{}, vx::bench::components_of_one_part(count));
      a.edit_mode = app::EditMode::Assembly;
      app::start_assembly_jobs(a);
      app::wait_assembly_jobs(a);
      used = heap_in_use() - before;
      const auto& s = a.assembly->scene;
      if (s.mesh) {
        const vx::tessellate::DisplayMesh& m = *s.mesh;
        scene = m.positions.size() * 40 + m.triangles.size() * 4 + m.triangle_faces.size() * 4 + m.edges.size() * 8 +
                m.silhouettes.size() * 16 + s.face_map.size() * 8;
        built = !m.positions.empty();
      }
    }
  }
  state.counters["instances"] = count;
  state.counters["heap_MB"] = static_cast<double>(used) / (1 << 20);
  state.counters["heap_KB_per_instance"] = static_cast<double>(used) / 1024.0 / count;
  state.counters["scene_MB"] = static_cast<double>(scene) / (1 << 20);
  state.counters["scene_built"] = built ? 1 : 0;
}
BENCHMARK(BM_InstancesOfOnePart)->Arg(10'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
