// A depth typed into the open extrusion dialog on a part of 20 separate blocks, from the commit to the
// installed mesh, beside the warm evaluation of the same edit by features::evaluate_part, in alternated
// pairs. The dialog's share is what it adds to the bare evaluation: the step, the rebuild job and the
// display of its result. The mass properties and the refiner seed that the worker makes after the mesh
// is in the view end untimed before the next pair; the whole cycle, commit to the rebuild's end, is
// given beside.
#include <benchmark/benchmark.h>

#include <chrono>
#include <variant>
#include <vector>

#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/param_rules.hpp"
#include "app/edit/rebuild_outcome.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/bridge/shape.hpp"
#include "paired.hpp"

namespace {

namespace app = vx::app;
namespace doc = vx::doc;
namespace features = vx::features;
using namespace features::testing;

constexpr int kBlocks = 20;

doc::Part blocks() {
  std::vector<doc::Feature> list;
  for (int i = 0; i < kBlocks; ++i) {
    const auto sketch = static_cast<std::uint32_t>(2 * i + 1);
    list.push_back(sketch_feature(sketch, rectangle(20.0 * i, 0, 10, 10)));
    list.push_back(extrude_feature(sketch + 1, extrusion(sketch, 10)));
  }
  return part_of(std::move(list));
}

doc::Feature with_depth(doc::Feature f, double depth) {
  std::get<doc::feature_kind::Extrude>(f.kind).value.depth = depth;
  return f;
}

void BM_DepthCommitToInstalledMeshBesideEvaluation(benchmark::State& state) {
  vx::kernel::bridge::init_kernel_thread();
  doc::Document d = doc::new_document();
  d.parts[0] = blocks();
  app::AppState a = app::init_app_state(doc::Settings{}, std::move(d));
  app::wait_for_rebuild(a);
  const doc::FeatureId last = a.document->parts[0].features.back().id;
  a.selected_feature = last;
  app::follow_selected_feature(a);

  features::EvaluationCache cache;
  doc::Part plain_part = blocks();
  (void)features::evaluate_part(cache, plain_part, {});

  double depth = 10;
  double plain_depth = 10;
  // The worker's own stages, from the stats of each rebuild: where the time beyond the evaluation goes.
  std::vector<double> evaluation_ms, mesh_ms, mass_ms, seed_ms, cycle_ms, meshed_pieces;
  const auto ms = [](app::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  bool pending = false;
  std::chrono::steady_clock::time_point committed{};
  const auto ours = [&] {
    depth = depth == 10 ? 11 : 10;
    const doc::Feature edited = with_depth(a.document->parts[0].features.back(), depth);
    committed = std::chrono::steady_clock::now();
    app::commit_dialog_edit(a, edited, {}, false);
    pending = true;
    const std::uint64_t before = a.results_applied;
    // As the frame's poll does, one message at a time, until the new mesh is in the view.
    while (a.results_applied == before && a.part_state->rebuild_receiver) {
      app::RebuildUpdate update = app::rebuild_status_text(*a.part_state, a.part_state->rebuild_receiver->recv());
      if (!std::holds_alternative<app::rebuild_update::NoUpdate>(update)) app::apply_rebuild_outcome(a, std::move(update));
    }
    if (a.results_applied == before) state.SkipWithError("the rebuilt mesh was not installed");
  };
  // The rest of the rebuild, untimed, before either side runs.
  const auto finish = [&] {
    if (!pending) return;
    app::wait_for_rebuild(a);
    pending = false;
    cycle_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - committed).count());
    const app::RebuildStats& stats = a.part_state->last_stats;
    evaluation_ms.push_back(ms(stats.evaluation));
    mesh_ms.push_back(ms(stats.mesh));
    mass_ms.push_back(ms(stats.mass));
    seed_ms.push_back(ms(stats.seed));
    meshed_pieces.push_back(stats.reuse == app::MeshReuse::Partial ? static_cast<double>(stats.meshed)
                            : stats.reuse == app::MeshReuse::Kept ? 0.0 : static_cast<double>(kBlocks));
  };
  const auto plain = [&] {
    plain_depth = plain_depth == 10 ? 11 : 10;
    plain_part.features.back() = with_depth(plain_part.features.back(), plain_depth);
    auto evaluation = features::evaluate_part(cache, plain_part, {});
    benchmark::DoNotOptimize(evaluation);
  };
  vx::bench::pair_counters(state, vx::bench::time_pairs(state, ours, plain, finish), "evaluate");
  finish();
  state.counters["cycle_ms"] = vx::bench::median(cycle_ms);
  state.counters["worker_evaluation_ms"] = vx::bench::median(evaluation_ms);
  state.counters["worker_mesh_ms"] = vx::bench::median(mesh_ms);
  state.counters["worker_mass_ms"] = vx::bench::median(mass_ms);
  state.counters["worker_seed_ms"] = vx::bench::median(seed_ms);
  state.counters["worker_meshed_pieces"] = vx::bench::median(meshed_pieces);
}

}  // namespace

BENCHMARK(BM_DepthCommitToInstalledMeshBesideEvaluation)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
