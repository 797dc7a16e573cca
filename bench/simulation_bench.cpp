// The simulation workspace's two per-result costs beside the plain work they cannot avoid, in alternated
// pairs of one run: the results view of a solved study of about 50,000 ten-node elements (the skin moved
// and coloured) beside the nodal field it colours by plus a copy of the boundary triangles, and the VTU
// file beside the base64 blocks of the same arrays. Targets: 1.5 and 1.2 times. Beside them, with no
// target, the view's two real updates: a switch of quantity and a skin made from nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/simulation/result_display.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/simulation/vtu_file.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "jobs/thread.hpp"
#include "paired.hpp"
#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/solver/results.hpp"
#include "quorlax/solver/vtu_block.hpp"
#include "ratios.hpp"

namespace {

using namespace vx;
using namespace std::chrono_literals;

// A 100 x 40 x 20 block held at one end and pulled at the other, meshed with 10-node elements of 2.4 mm.
struct SolvedStudy {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  bool solved = false;

  SolvedStudy() {
    doc::PrimitiveFeature box;
    box.shape = doc::primitive::Box{100, 40, 20};
    doc::Feature feature;
    feature.id = doc::FeatureId{1};
    feature.name = "Box1";
    feature.kind = doc::feature_kind::Primitive{std::move(box)};
    if (!app::insert_feature(app, std::move(feature))) return;
    app::wait_for_rebuild(app);
    doc::Simulation study = app::active_study(app);
    study.mesh.order = doc::ElementOrder::Quadratic;
    study.mesh.size = 2.4;
    study.supports = {{"Fixed1", {*app::sim_face_at(app, 0)}, doc::support_type::Fixed{}}};
    study.loads = {{"Force1", {*app::sim_face_at(app, 1)}, doc::load_type::Force{{0.0, 0.0, -1000.0}}}};
    app::commit_study_change(app, std::move(study), "bench", false);
    app::start_simulation_action(app, app::SimAction::Solve);
    while (app::simulation_busy(*app.simulation) || app.simulation->action_after_meshing) {
      std::this_thread::sleep_for(10ms);
      app::poll_simulation_jobs(app);
    }
    solved = app::simulation_results_current(app);
  }

  const app::StudyResults& results() const { return *app.simulation->results; }
};

SolvedStudy& study() {
  static SolvedStudy s;
  return s;
}

void BM_ResultDisplayBesideField(benchmark::State& state) {
  SolvedStudy& s = study();
  if (!s.solved) return state.SkipWithError("the study did not solve");
  const app::StudyResults& r = s.results();
  const quorlax::FemMesh& mesh = *r.meshes.front();
  vx::bench::alternate(
      state,
      [&] {
        s.app.simulation->result_display_key.clear();
        app::refresh_result_display(s.app);
        benchmark::DoNotOptimize(s.app.simulation->viewport.mesh.get());
      },
      [&] {
        std::vector<double> values = quorlax::nodal_result_field(r.outcome->solution.cases.front(),
                                                                 quorlax::ResultQuantity::VonMises,
                                                                 r.outcome->solution.body_node_offsets,
                                                                 r.outcome->yield_strengths);
        std::vector<quorlax::BoundaryTriangle> skin = mesh.boundary_triangles;
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(skin.data());
      });
  state.counters["elements"] = static_cast<double>(mesh.element_count());
  state.counters["boundary_triangles"] = static_cast<double>(mesh.boundary_triangles.size());
}
BENCHMARK(BM_ResultDisplayBesideField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The plain side of the two results-view updates below: the field of the shown quantity and a copy of
// the skin.
void field_and_skin(const app::StudyResults& r, quorlax::ResultQuantity quantity) {
  std::vector<double> values = quorlax::nodal_result_field(r.outcome->solution.cases.front(), quantity,
                                                           r.outcome->solution.body_node_offsets,
                                                           r.outcome->yield_strengths);
  std::vector<quorlax::BoundaryTriangle> skin = r.meshes.front()->boundary_triangles;
  benchmark::DoNotOptimize(values.data());
  benchmark::DoNotOptimize(skin.data());
}

// A switch of the shown quantity: the moved skin is kept, only its colours are made again.
void BM_QuantitySwitchBesideField(benchmark::State& state) {
  SolvedStudy& s = study();
  if (!s.solved) return state.SkipWithError("the study did not solve");
  const app::StudyResults& r = s.results();
  bool stress = false;
  vx::bench::alternate(
      state,
      [&] {
        stress = !stress;
        s.app.simulation->result_quantity = stress ? app::ShownQuantity::VonMises : app::ShownQuantity::Displacement;
        app::refresh_result_display(s.app);
        benchmark::DoNotOptimize(s.app.simulation->viewport.mesh.get());
      },
      [&] { field_and_skin(r, stress ? quorlax::ResultQuantity::VonMises : quorlax::ResultQuantity::Displacement); });
  s.app.simulation->result_quantity = app::ShownQuantity::VonMises;
}
BENCHMARK(BM_QuantitySwitchBesideField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The skin moved and coloured from nothing, as after a new solve.
void BM_SkinRebuildBesideField(benchmark::State& state) {
  SolvedStudy& s = study();
  if (!s.solved) return state.SkipWithError("the study did not solve");
  const app::StudyResults& r = s.results();
  vx::bench::alternate(
      state,
      [&] {
        s.app.simulation->result_display_key.clear();
        s.app.simulation->skin_cache = {};
        app::refresh_result_display(s.app);
        benchmark::DoNotOptimize(s.app.simulation->viewport.mesh.get());
      },
      [&] { field_and_skin(r, quorlax::ResultQuantity::VonMises); });
}
BENCHMARK(BM_SkinRebuildBesideField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

template <class T>
std::vector<std::uint8_t> raw_bytes(const T* data, std::size_t count) {
  std::vector<std::uint8_t> bytes(count * sizeof(T));
  if (count) std::memcpy(bytes.data(), data, bytes.size());
  return bytes;
}

// The arrays of the file, each turned into its bytes and its base64 block: what any VTU writer must do.
std::size_t vtu_blocks(const std::vector<app::SharedFemMesh>& meshes, const quorlax::StaticSolution& solution) {
  std::size_t chars = 0;
  auto block = [&](std::vector<std::uint8_t> bytes) { chars += quorlax::encode_vtu_block(std::move(bytes)).size(); };
  for (const quorlax::LoadCaseResult& c : solution.cases) {
    block(raw_bytes(c.displacements.data()->data(), 3 * c.displacements.size()));
    block(raw_bytes(c.von_mises.data(), c.von_mises.size()));
    block(raw_bytes(c.stress.data()->data(), 6 * c.stress.size()));
    block(raw_bytes(c.principal.data()->data(), 3 * c.principal.size()));
    block(raw_bytes(c.energy_density.data(), c.energy_density.size()));
  }
  std::vector<std::int32_t> bodies;
  std::vector<double> points;
  std::vector<std::int64_t> connectivity, offsets;
  std::vector<std::uint8_t> types;
  std::int64_t base = 0, offset = 0;
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    const quorlax::FemMesh& mesh = *meshes[m];
    for (const quorlax::Point& p : mesh.nodes) points.insert(points.end(), p.begin(), p.end());
    const std::size_t per = mesh.nodes_per_element();
    for (std::size_t e = 0; e < mesh.element_count(); ++e) {
      bodies.push_back(static_cast<std::int32_t>(m));
      for (std::size_t k = 0; k < per; ++k) connectivity.push_back(base + mesh.elements[e * per + k]);
      offsets.push_back(offset += static_cast<std::int64_t>(per));
      types.push_back(mesh.quadratic ? 24 : 10);
    }
    base += static_cast<std::int64_t>(mesh.nodes.size());
  }
  block(raw_bytes(bodies.data(), bodies.size()));
  block(raw_bytes(points.data(), points.size()));
  block(raw_bytes(connectivity.data(), connectivity.size()));
  block(raw_bytes(offsets.data(), offsets.size()));
  block(std::move(types));
  return chars;
}

void BM_VtuBesideBlocks(benchmark::State& state) {
  SolvedStudy& s = study();
  if (!s.solved) return state.SkipWithError("the study did not solve");
  const app::StudyResults& r = s.results();
  std::size_t written = 0;
  vx::bench::alternate(
      state,
      [&] {
        std::string out;
        app::write_vtu(out, r.meshes, r.outcome->solution.cases);
        written = out.size();
        benchmark::DoNotOptimize(out.data());
      },
      [&] { benchmark::DoNotOptimize(vtu_blocks(r.meshes, r.outcome->solution)); });
  state.counters["MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_VtuBesideBlocks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
  const int status = vx::bench::run_with_ratios(argc, argv, {});
  (void)jobs::wait_for_threads(std::chrono::milliseconds(60000));
  return status;
}
