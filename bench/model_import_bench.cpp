// The items of a model file made into a document's parts and assemblies: one box placed 2^n times through
// n levels of one sub-assembly used twice, as a STEP file's assembly structure unfolds into instances
// (each level an assembly of one name), and the same placements flat under one assembly, every component
// of one name. The naming took time near the cube of the items (4,096 / 8,192 / 16,384 placements:
// 2.9 / 15.7 / 101.8 s); the target is time near-linear in the items: each doubling about doubles it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/documents/model_import.hpp"
#include "doc-model/document/document.hpp"

namespace {

using namespace vx;
using kernel::adapter::ImportedInstance;
using kernel::adapter::ImportSummary;

constexpr std::array<double, 12> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// Levels of a sub-assembly "wrap" placed twice, the box under the deepest: 2^levels placements.
ImportSummary nested_file(int levels) {
  ImportSummary file;
  file.bodies = {{std::nullopt, "Box", {}, true}};
  file.instances.push_back({std::nullopt, std::nullopt, "Top", kIdentity});
  std::vector<std::int32_t> parents{0};
  for (int level = 0; level < levels; ++level) {
    std::vector<std::int32_t> next;
    for (std::int32_t parent : parents)
      for (int copy = 0; copy < 2; ++copy) {
        const bool leaf = level + 1 == levels;
        file.instances.push_back({parent, leaf ? std::optional<std::int32_t>(0) : std::nullopt, leaf ? "Box" : "wrap",
                                  kIdentity});
        next.push_back(static_cast<std::int32_t>(file.instances.size() - 1));
      }
    parents = std::move(next);
  }
  return file;
}

// 2^levels placements of the box side by side under one assembly.
ImportSummary flat_file(int levels) {
  ImportSummary file;
  file.bodies = {{std::nullopt, "Box", {}, true}};
  file.instances.push_back({std::nullopt, std::nullopt, "Top", kIdentity});
  for (std::int64_t i = 0; i < (std::int64_t{1} << levels); ++i) file.instances.push_back({0, 0, "Box", kIdentity});
  return file;
}

void run(benchmark::State& state, const ImportSummary& file) {
  const doc::Document empty = doc::new_document();
  for (auto _ : state) {
    auto made = app::import_model_items(empty, "/bench/boxes.step", doc::FileFormat::Step, {true, 1e-5}, file);
    if (!made) state.SkipWithError(made.error().c_str());
    benchmark::DoNotOptimize(made);
  }
  state.counters["placements"] = static_cast<double>(std::int64_t{1} << state.range(0));
}

void BM_ImportNested(benchmark::State& state) { run(state, nested_file(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ImportNested)->DenseRange(12, 17, 1)->Unit(benchmark::kMillisecond);

void BM_ImportFlat(benchmark::State& state) { run(state, flat_file(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ImportFlat)->DenseRange(12, 17, 1)->Unit(benchmark::kMillisecond);

}  // namespace
