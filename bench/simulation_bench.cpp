// The simulation workspace's two per-result costs beside the plain work they cannot avoid, in alternated
// pairs of one run: the results view of a solved study of about 50,000 ten-node elements after a new solve
// (the skin moved and coloured again) beside the nodal field it colours by plus a copy of the boundary
// triangles, and the VTU file beside the base64 blocks of the same arrays. Targets: 1.5 and 1.2 times.
// Beside them: a switch of quantity (target 1.5 too) and, with no target, a skin made from nothing; and a
// beam's topology optimisation through its job, idle and beside one busy process per core, with a fixed
// one-thread chain of arithmetic under the same loads for the share of a core one thread gets at that moment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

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
#include "busy_load.hpp"
#include "paired.hpp"
#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/solver/results.hpp"
#include "quorlax/solver/vtu_block.hpp"
#include "ratios.hpp"

namespace {

using namespace vx;
using namespace std::chrono_literals;

// The study's part: one box, rebuilt.
bool add_box(app::AppState& app, double width, double depth, double height) {
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{width, depth, height};
  doc::Feature feature;
  feature.id = doc::FeatureId{1};
  feature.name = "Box1";
  feature.kind = doc::feature_kind::Primitive{std::move(box)};
  if (!app::insert_feature(app, std::move(feature))) return false;
  app::wait_for_rebuild(app);
  return true;
}

// A 100 x 40 x 20 block held at one end and pulled at the other, meshed with 10-node elements of 2.4 mm.
struct SolvedStudy {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  bool solved = false;

  SolvedStudy() {
    if (!add_box(app, 100, 40, 20)) return;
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

// The plain side of the results-view pairs: the field of the shown quantity and a copy of the skin,
// written into the storage of the last pair as ours writes into its kept skin, on the pool in blocks when
// ours runs on the pool and in order on the calling thread when ours runs alone.
struct FieldAndSkin {
  std::vector<double> values;
  std::vector<quorlax::BoundaryTriangle> skin;
};

FieldAndSkin field_and_skin(const app::StudyResults& r, quorlax::ResultQuantity quantity) {
  FieldAndSkin out{quorlax::nodal_result_field(r.outcome->solution.cases.front(), quantity,
                                               r.outcome->solution.body_node_offsets, r.outcome->yield_strengths),
                   r.meshes.front()->boundary_triangles};
  benchmark::DoNotOptimize(out.values.data());
  benchmark::DoNotOptimize(out.skin.data());
  return out;
}

enum class Threads { Pool, One };

template <class Body>
void plain_blocks(std::size_t count, Threads threads, Body&& body) {
  if (threads == Threads::One) return body(std::size_t{0}, count);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 4096),
                    [&](const tbb::blocked_range<std::size_t>& b) { body(b.begin(), b.end()); });
}

// The von Mises field or the displacement's length (the two quantities the pairs show), as
// nodal_result_field gives them.
void fill_field_and_skin(const app::StudyResults& r, quorlax::ResultQuantity quantity, Threads threads,
                         FieldAndSkin& out) {
  const quorlax::LoadCaseResult& c = r.outcome->solution.cases.front();
  const std::vector<quorlax::BoundaryTriangle>& skin = r.meshes.front()->boundary_triangles;
  const bool stress = quantity == quorlax::ResultQuantity::VonMises;
  out.values.resize(stress ? c.von_mises.size() : c.displacements.size());
  out.skin.resize(skin.size());
  plain_blocks(out.values.size(), threads, [&](std::size_t begin, std::size_t end) {
    if (stress) {
      std::copy(c.von_mises.begin() + static_cast<std::ptrdiff_t>(begin),
                c.von_mises.begin() + static_cast<std::ptrdiff_t>(end), out.values.begin() + static_cast<std::ptrdiff_t>(begin));
      return;
    }
    for (std::size_t i = begin; i < end; ++i) {
      const quorlax::Vec3& d = c.displacements[i];
      out.values[i] = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
  });
  plain_blocks(skin.size(), threads, [&](std::size_t begin, std::size_t end) {
    std::copy(skin.begin() + static_cast<std::ptrdiff_t>(begin), skin.begin() + static_cast<std::ptrdiff_t>(end),
              out.skin.begin() + static_cast<std::ptrdiff_t>(begin));
  });
  benchmark::DoNotOptimize(out.values.data());
  benchmark::DoNotOptimize(out.skin.data());
}

// The plain side's arrays are those of the library's own call.
std::string plain_mismatch(const app::StudyResults& r, quorlax::ResultQuantity quantity, const FieldAndSkin& plain) {
  const FieldAndSkin library = field_and_skin(r, quantity);
  if (plain.values != library.values) return "the plain field is not the library's";
  if (plain.skin != library.skin) return "the plain skin is not the mesh's";
  return {};
}

// Both sides made the same picture: four shown triangles per quadratic boundary triangle, and every
// vertex in the colour of its node's band of the plain side's field. An empty answer when they agree.
std::string display_mismatch(SolvedStudy& s, const FieldAndSkin& plain, app::ShownQuantity quantity) {
  const app::SimulationState& state = *s.app.simulation;
  const tessellate::DisplayMesh* mesh = state.viewport.mesh.get();
  if (!mesh || !state.result_display_range) return "no coloured skin shown";
  const std::size_t subs = s.results().meshes.front()->quadratic ? 4 : 1;
  if (mesh->triangles.size() != 3 * subs * plain.skin.size()) return "another number of triangles";
  const std::vector<std::uint32_t>& nodes = state.skin_cache.node_numbers;
  if (nodes.size() != mesh->positions.size() || mesh->colors.size() != mesh->positions.size())
    return "vertices without a node or a colour";
  const auto [low, high] = *state.result_display_range;
  for (std::size_t v = 0; v < nodes.size(); ++v)
    if (mesh->colors[v] != app::mesh_display_colour(plain.values.at(nodes[v]), low, high, quantity))
      return "a vertex out of its band";
  return {};
}

// The shown skin is the one a rebuild from nothing on one thread makes, bit for bit (the move's parallel
// stores included). An empty answer when they agree.
std::string rebuild_mismatch(SolvedStudy& s) {
  app::SimulationState& state = *s.app.simulation;
  const std::shared_ptr<const tessellate::DisplayMesh> shown = state.viewport.mesh;
  if (!shown) return "no skin shown";
  state.result_display_key.clear();
  state.skin_cache = {};
  tbb::task_arena(1).execute([&] { app::refresh_result_display(s.app); });
  const tessellate::DisplayMesh& alone = *state.viewport.mesh;
  if (shown->positions != alone.positions) return "positions other than a rebuild's";
  if (shown->normals != alone.normals) return "normals other than a rebuild's";
  if (shown->colors != alone.colors) return "colours other than a rebuild's";
  if (shown->triangles != alone.triangles) return "triangles other than a rebuild's";
  return {};
}

// Writes over more memory than the caches hold: after a solve neither side finds its arrays cached, as
// the solve ran on other threads and frames were drawn meanwhile.
void evict_caches() {
  static std::vector<std::uint64_t> sweep(std::size_t{96} << 17);  // 96 MiB
  for (std::size_t i = 0; i < sweep.size(); i += 8) sweep[i] += i;
  benchmark::DoNotOptimize(sweep.data());
}

// The view after a new solve of the same mesh (a new outcome, as a solve hands over): the skin moved and
// coloured again, beside the field it colours by plus a copy of the boundary triangles, both sides on the
// pool. `one_thread`: both on the calling thread alone, the work the pool shares out, which a loaded
// machine changes less.
void result_display_beside_field(benchmark::State& state, bool one_thread) {
  SolvedStudy& s = study();
  if (!s.solved) return state.SkipWithError("the study did not solve");
  app::StudyResults& r = *s.app.simulation->results;
  const quorlax::FemMesh& mesh = *r.meshes.front();
  s.app.simulation->result_quantity = app::ShownQuantity::VonMises;
  app::refresh_result_display(s.app);
  FieldAndSkin plain;
  // The outcomes replaced are let go outside the timed calls: the view holds the one it last showed,
  // up to two resets back.
  std::array<std::shared_ptr<const app::SolveOutcome>, 3> previous;
  tbb::task_arena alone(1);
  vx::bench::alternate(
      state,
      [&] {
        if (one_thread) {
          alone.execute([&] { app::refresh_result_display(s.app); });
        } else {
          app::refresh_result_display(s.app);
        }
        benchmark::DoNotOptimize(s.app.simulation->viewport.mesh.get());
      },
      [&] { fill_field_and_skin(r, quorlax::ResultQuantity::VonMises, one_thread ? Threads::One : Threads::Pool, plain); },
      [&] {
        std::rotate(previous.begin(), previous.begin() + 1, previous.end());
        previous.back() = r.outcome;
        r.outcome = std::make_shared<const app::SolveOutcome>(*r.outcome);
        evict_caches();
      });
  if (const std::string why = plain_mismatch(r, quorlax::ResultQuantity::VonMises, plain); !why.empty())
    return state.SkipWithError(why.c_str());
  if (const std::string why = display_mismatch(s, plain, app::ShownQuantity::VonMises); !why.empty())
    return state.SkipWithError(why.c_str());
  if (const std::string why = rebuild_mismatch(s); !why.empty()) return state.SkipWithError(why.c_str());
  state.counters["elements"] = static_cast<double>(mesh.element_count());
  state.counters["boundary_triangles"] = static_cast<double>(mesh.boundary_triangles.size());
}
void BM_ResultDisplayBesideField(benchmark::State& state) { result_display_beside_field(state, false); }
BENCHMARK(BM_ResultDisplayBesideField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
void BM_ResultDisplayOneThreadBesideField(benchmark::State& state) { result_display_beside_field(state, true); }
BENCHMARK(BM_ResultDisplayOneThreadBesideField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The floor under the new-solve pair: only storing the skin's vertices (a position, a normal and a colour
// for every corner of a flat-shaded sub-triangle, into storage kept from the last time) and reading the new
// displacement of each skin node, with nothing computed, on one thread beside the same plain side on one
// thread. The plain side reads
// one array and writes its copy; a skin cannot be shown with less than these writes, so this ratio is the
// least the results view can reach in this vertex format.
void BM_SkinStoresBesideField(benchmark::State& state) {
  SolvedStudy& s = study();
  if (!s.solved) return state.SkipWithError("the study did not solve");
  app::StudyResults& r = *s.app.simulation->results;
  s.app.simulation->result_quantity = app::ShownQuantity::VonMises;
  app::refresh_result_display(s.app);
  // The skin's distinct nodes in ascending order, each read once.
  std::vector<std::uint32_t> nodes = s.app.simulation->skin_cache.node_numbers;
  const std::size_t vertices = nodes.size();
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  tessellate::DisplayMesh out;
  out.positions.resize(vertices);
  out.normals.resize(vertices);
  out.colors.resize(vertices);
  FieldAndSkin plain;
  double sum = 0;
  vx::bench::alternate(
      state,
      [&] {
        const std::vector<quorlax::Vec3>& d = r.outcome->solution.cases.front().displacements;
        for (const std::uint32_t n : nodes) sum += d[n][0];
        const float f = static_cast<float>(sum);
        std::fill(out.positions.begin(), out.positions.end(), std::array<float, 3>{f, f, f});
        std::fill(out.normals.begin(), out.normals.end(), std::array<float, 3>{f, 0, 0});
        std::fill(out.colors.begin(), out.colors.end(), std::array<float, 4>{f, 0, 0, 1});
        benchmark::DoNotOptimize(out.positions.data());
        benchmark::DoNotOptimize(out.normals.data());
        benchmark::DoNotOptimize(out.colors.data());
      },
      [&] { fill_field_and_skin(r, quorlax::ResultQuantity::VonMises, Threads::One, plain); },
      [&] {
        r.outcome = std::make_shared<const app::SolveOutcome>(*r.outcome);
        evict_caches();
      });
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["skin_nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_SkinStoresBesideField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// A switch of the shown quantity: the moved skin is kept, only its colours are made again; both sides on
// the pool.
void BM_QuantitySwitchBesideField(benchmark::State& state) {
  SolvedStudy& s = study();
  if (!s.solved) return state.SkipWithError("the study did not solve");
  const app::StudyResults& r = s.results();
  bool stress = false;
  FieldAndSkin plain;
  app::refresh_result_display(s.app);
  vx::bench::alternate(
      state,
      [&] {
        stress = !stress;
        s.app.simulation->result_quantity = stress ? app::ShownQuantity::VonMises : app::ShownQuantity::Displacement;
        app::refresh_result_display(s.app);
        benchmark::DoNotOptimize(s.app.simulation->viewport.mesh.get());
      },
      [&] {
        fill_field_and_skin(r, stress ? quorlax::ResultQuantity::VonMises : quorlax::ResultQuantity::Displacement,
                            Threads::Pool, plain);
      });
  const app::ShownQuantity shown = s.app.simulation->result_quantity;
  if (const std::string why = plain_mismatch(r, app::nodal_field(shown), plain); !why.empty())
    return state.SkipWithError(why.c_str());
  if (const std::string why = display_mismatch(s, plain, shown); !why.empty()) return state.SkipWithError(why.c_str());
  if (const std::string why = rebuild_mismatch(s); !why.empty()) return state.SkipWithError(why.c_str());
  s.app.simulation->result_quantity = app::ShownQuantity::VonMises;
}
BENCHMARK(BM_QuantitySwitchBesideField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The skin moved and coloured from nothing, as when the study view opens on its results, beside the plain
// side into new storage; both on the pool.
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
      [&] {
        FieldAndSkin fresh;
        fill_field_and_skin(r, quorlax::ResultQuantity::VonMises, Threads::Pool, fresh);
      });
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

// Stop during a long meshing (a 100 x 40 x 20 block at 1 mm, ten-node elements), as the ribbon's Stop does:
// the time from the Stop to an idle study (target: within a second). The window test of the same Stop only
// waits for the idle study.
void BM_MeshingStopToIdle(benchmark::State& state) {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  if (!add_box(app, 100, 40, 20)) return state.SkipWithError("no block");
  doc::Simulation settings = app::active_study(app);
  settings.mesh.order = doc::ElementOrder::Quadratic;
  settings.mesh.size = 1.0;
  app::commit_study_change(app, std::move(settings), "bench", false);
  const auto poll_while = [&](auto&& more) {
    while (more()) {
      std::this_thread::sleep_for(1ms);
      app::poll_simulation_jobs(app);
    }
  };
  double worst = 0;
  for (auto _ : state) {
    app::start_simulation_action(app, app::SimAction::Mesh);
    const auto started = std::chrono::steady_clock::now();
    // Half a second into the work, well past its start.
    poll_while([&] { return app::simulation_busy(*app.simulation) && std::chrono::steady_clock::now() - started < 500ms; });
    if (!app::simulation_busy(*app.simulation)) return state.SkipWithError("the 1 mm mesh ended before the Stop");
    const auto stopped = std::chrono::steady_clock::now();
    app::start_simulation_action(app, app::SimAction::Cancel);
    poll_while([&] { return app::simulation_busy(*app.simulation); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.counters["worst_ms"] = 1000 * worst;
}
BENCHMARK(BM_MeshingStopToIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The topology optimisation of a 20 x 20 x 100 steel beam (about 2,700 ten-node elements) held at one
// end and loaded at the other, through the job a `simulation_run` with action "optimize" starts: 40
// iterations (target 10 s), idle and under one busy process per core (target 1.5 times idle).
struct BeamStudy {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  bool meshed = false;

  BeamStudy() {
    if (!add_box(app, 100, 20, 20)) return;
    doc::Simulation study = app::active_study(app);
    study.material = doc::SimMaterial{"Steel", 210000.0, 0.3, 7.85e-9, 250.0};
    study.mesh.order = doc::ElementOrder::Quadratic;
    study.mesh.size = 5.0;
    study.supports = {{"Fixed1", {*app::sim_face_at(app, 0)}, doc::support_type::Fixed{}}};
    study.loads = {{"Force1", {*app::sim_face_at(app, 1)}, doc::load_type::Force{{0.0, 0.0, -1000.0}}}};
    study.topology.max_iterations = 40;
    app::commit_study_change(app, std::move(study), "bench", false);
    app::start_simulation_action(app, app::SimAction::Mesh);
    settle();
    meshed = !app.simulation->meshes.empty();
  }

  void settle() {
    while (app::simulation_busy(*app.simulation) || app.simulation->action_after_meshing) {
      std::this_thread::sleep_for(2ms);
      app::poll_simulation_jobs(app);
    }
  }
};

BeamStudy& beam() {
  static BeamStudy b;
  return b;
}

void beam_optimisation(benchmark::State& state, std::optional<vx::bench::BusyLoad::Sessions> load_sessions) {
  BeamStudy& b = beam();
  if (!b.meshed) return state.SkipWithError("the beam did not mesh");
  std::size_t iterations = 0;
  double load = 0, cpu = 0, wall = 0;
  for (auto _ : state) {
    std::optional<vx::bench::BusyLoad> busy;
    if (load_sessions) busy.emplace(*load_sessions);
    b.app.simulation->topology.reset();
    const double cpu0 = vx::bench::process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    app::start_simulation_action(b.app, app::SimAction::Optimize);
    b.settle();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    cpu = vx::bench::process_cpu_seconds() - cpu0;
    load = vx::bench::load_average();
    if (!b.app.simulation->topology) return state.SkipWithError("the optimisation gave no result");
    iterations = b.app.simulation->topology->history.size();
  }
  std::size_t elements = 0;
  for (const app::SharedFemMesh& m : b.app.simulation->topology->meshes) elements += m->element_count();
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["iterations"] = static_cast<double>(iterations);
  state.counters["load"] = load;
  // The processor time of the last run, all our threads (the settling loop's polls included).
  state.counters["cpu_s"] = cpu;
  // The cores our threads got on average.
  state.counters["share"] = wall > 0 ? cpu / wall : 0;
}
void BM_BeamOptimisation(benchmark::State& state) { beam_optimisation(state, std::nullopt); }
BENCHMARK(BM_BeamOptimisation)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);
// The busy processes each in a session of their own (about one core for all our threads), then in ours
// (fair per thread).
void BM_BeamOptimisationUnderLoad(benchmark::State& state) {
  beam_optimisation(state, vx::bench::BusyLoad::Sessions::Own);
}
BENCHMARK(BM_BeamOptimisationUnderLoad)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);
void BM_BeamOptimisationUnderLoadOneSession(benchmark::State& state) {
  beam_optimisation(state, vx::bench::BusyLoad::Sessions::Shared);
}
BENCHMARK(BM_BeamOptimisationUnderLoadOneSession)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

// The beam's run is one thread's work at a time (its share idle is 1.0: the factorisations, about four
// fifths of it, on one BLAS thread, the rest on the job's thread), so beside the busy processes its time
// is that work over the share of one core the scheduler gives one thread then. A fixed chain of dependent
// arithmetic on one thread (about 1.5 s idle), idle and under the same two loads right after the beam's
// runs, shows that share at that moment: its ratio is the floor of the beam's.
void one_thread_chain(benchmark::State& state, std::optional<vx::bench::BusyLoad::Sessions> load_sessions) {
  double load = 0;
  for (auto _ : state) {
    std::optional<vx::bench::BusyLoad> busy;
    if (load_sessions) busy.emplace(*load_sessions);
    const auto start = std::chrono::steady_clock::now();
    double x = 1.0;
    for (long i = 0; i < 1'000'000'000; ++i) x = x * 1.0000001 + 1e-9;
    benchmark::DoNotOptimize(x);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    load = vx::bench::load_average();
  }
  state.counters["load"] = load;
}
void BM_OneThreadChain(benchmark::State& state) { one_thread_chain(state, std::nullopt); }
BENCHMARK(BM_OneThreadChain)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);
void BM_OneThreadChainUnderLoad(benchmark::State& state) {
  one_thread_chain(state, vx::bench::BusyLoad::Sessions::Own);
}
BENCHMARK(BM_OneThreadChainUnderLoad)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);
void BM_OneThreadChainUnderLoadOneSession(benchmark::State& state) {
  one_thread_chain(state, vx::bench::BusyLoad::Sessions::Shared);
}
BENCHMARK(BM_OneThreadChainUnderLoadOneSession)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  using vx::bench::RatioPair;
  const int status = vx::bench::run_with_ratios(argc, argv,
                                                {RatioPair::within("BM_ResultDisplayBesideField", "plain"),
                                                 RatioPair::within("BM_ResultDisplayOneThreadBesideField", "plain"),
                                                 RatioPair::within("BM_SkinStoresBesideField", "plain"),
                                                 RatioPair::within("BM_QuantitySwitchBesideField", "plain"),
                                                 RatioPair::within("BM_SkinRebuildBesideField", "plain"),
                                                 RatioPair::within("BM_VtuBesideBlocks", "plain"),
                                                 {"BM_BeamOptimisationUnderLoad", "BM_BeamOptimisation"},
                                                 {"BM_BeamOptimisationUnderLoadOneSession", "BM_BeamOptimisation"},
                                                 {"BM_OneThreadChainUnderLoad", "BM_OneThreadChain"},
                                                 {"BM_OneThreadChainUnderLoadOneSession", "BM_OneThreadChain"}});
  (void)jobs::wait_for_threads(std::chrono::milliseconds(60000));
  return status;
}
