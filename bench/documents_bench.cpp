// Opening and saving a document of 2,000 features through the application core (the open job with its
// installation and rebuild, save_document_to with its renaming check and status) beside persistence
// alone (read_document_file, save_document_file and the atomic write) in the same run. BM_OpenRatio and
// BM_SaveRatio report core / persist, the medians of alternated pairs; the target is 1.1 at most. The
// features are suppressed so that the rebuild that follows an open stays small beside the reading. Both
// sides save the same content: the core saves under the part's own name, so that no renaming step (two
// copies of the document in the history) joins the file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <time.h>

#include <unistd.h>

#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/saving.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "persist/atomic_write.hpp"
#include "persist/document_io.hpp"
#include "sketch/model/model.hpp"

#include "paired.hpp"

namespace {

using namespace vx;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kFeatures = 2000;

doc::Document make_document() {
  doc::Document d = doc::new_document();
  doc::Part& part = d.parts.front();
  part.name = "bench";
  for (std::uint32_t id = 1; id <= kFeatures; ++id) {
    doc::Feature f;
    f.id = doc::FeatureId{id};
    f.suppressed = true;
    if (id % 2 == 1) {
      doc::SketchFeature s;
      s.sketch = sketch::empty_sketch();
      sketch::add_rectangle(s.sketch, id, id, 10 + id % 7, 5 + id % 3);
      f.name = "Esquisse" + std::to_string(id);
      f.kind = doc::feature_kind::Sketch{std::move(s)};
    } else {
      doc::ExtrudeFeature e;
      e.sketch = doc::FeatureId{id - 1};
      e.depth = 1 + id % 11;
      f.name = "Extrusion" + std::to_string(id);
      f.kind = doc::feature_kind::Extrude{e};
    }
    part.features.push_back(std::move(f));
  }
  part.next_id = kFeatures + 1;
  return d;
}

// The scratch folder, removed when the program ends.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("vx-documents-bench-" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path / "core"); }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& folder() {
  static const ScratchFolder f;
  return f.path;
}

const fs::path& document_file() {
  static const fs::path file = [] {
    const fs::path p = folder() / "bench.vxtl";
    auto saved = persist::save_document_file(make_document(), {}, persist::kInteractiveSave, std::nullopt);
    if (saved) (void)persist::write_file_atomically(saved->text, p);
    return p;
  }();
  return file;
}

app::AppState& app_state() {
  static app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  return app;
}

// Closing the document the previous open installed, and its rebuild, are not part of the next open.
void close_opened(app::AppState& app) {
  app::close_current_document(app);
  app::wait_for_rebuild(app);
}

void core_open() {
  app::AppState& app = app_state();
  app::open_document_path(app, document_file());
  while (app.file_task->has_value()) {
    app::poll_document_job(app);
    app::wait_for_rebuild(app);
    if (app.file_task->has_value()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

double core_open_seconds() {
  (void)document_file();  // written once, outside the clock
  close_opened(app_state());
  const auto start = Clock::now();
  core_open();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The read document is dropped outside the clock, as the core's previous document is.
std::optional<std::expected<persist::LoadedDocument, persist::PersistError>> persist_opened;

void persist_open() { persist_opened = persist::read_document_file(document_file()); }

double persist_open_seconds() {
  (void)document_file();
  persist_opened.reset();
  const auto start = Clock::now();
  persist_open();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void core_save() { (void)app::save_document_to(app_state(), folder() / "core" / "bench.vxtl"); }

double core_save_seconds() {
  const auto start = Clock::now();
  core_save();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void persist_save(const persist::LoadedDocument& loaded) {
  auto saved = persist::save_document_file(loaded.document, loaded.history, persist::kInteractiveSave, std::nullopt);
  if (saved) (void)persist::write_file_atomically(saved->text, folder() / "persist.vxtl");
}

double persist_save_seconds(const persist::LoadedDocument& loaded) {
  const auto start = Clock::now();
  persist_save(loaded);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of every thread of the process, in seconds: the core's open reads on a job thread
// and rebuilds on another, so the wall time beside it tells the work from the waiting.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Pairs of runs, the side that goes first alternating, so both see the same machine load; the counters
// are the medians of the pairs (core_ms, persist_ms, core_over_persist: the median of the pairs' own
// ratios) and of each side's processor time (core_cpu_ms, persist_cpu_ms).
template <class Core, class Persist, class Reset>
void paired(benchmark::State& state, Core&& core, Persist&& persist, Reset&& reset) {
  std::vector<double> core_wall, persist_wall, core_cpu, persist_cpu, ratios;
  bool core_first = true;
  for (auto _ : state) {
    double wall[2] = {0, 0}, cpu[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const int side = (k == 0) == core_first ? 0 : 1;
      reset();
      const double cpu_start = process_cpu_seconds();
      wall[side] = vx::bench::wall_seconds([&] { side == 0 ? core() : persist(); });
      cpu[side] = process_cpu_seconds() - cpu_start;
    }
    core_first = !core_first;
    core_wall.push_back(wall[0]);
    persist_wall.push_back(wall[1]);
    core_cpu.push_back(cpu[0]);
    persist_cpu.push_back(cpu[1]);
    ratios.push_back(wall[0] / wall[1]);
    state.SetIterationTime(wall[0] + wall[1]);
  }
  using vx::bench::median;
  state.counters["core_ms"] = 1e3 * median(core_wall);
  state.counters["persist_ms"] = 1e3 * median(persist_wall);
  state.counters["core_cpu_ms"] = 1e3 * median(core_cpu);
  state.counters["persist_cpu_ms"] = 1e3 * median(persist_cpu);
  state.counters["core_over_persist"] = median(ratios);
}

// The evaluation that the rebuild after an open runs, alone and with an empty cache: every feature,
// suppressed ones included, leaves a copy of its definition in its cache entry.
void BM_EvaluateSuppressed(benchmark::State& state) {
  const doc::Document d = make_document();
  for (auto _ : state) {
    features::EvaluationCache cache;
    auto evaluation = features::evaluate_part(cache, d.parts.front(), {});
    benchmark::DoNotOptimize(evaluation);
  }
}
BENCHMARK(BM_EvaluateSuppressed)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenCore(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(core_open_seconds());
  if (app_state().document->parts.front().features.size() != kFeatures) state.SkipWithError("open failed");
}
BENCHMARK(BM_OpenCore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_OpenPersist(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(persist_open_seconds());
}
BENCHMARK(BM_OpenPersist)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SaveCore(benchmark::State& state) {
  core_open_seconds();
  for (auto _ : state) state.SetIterationTime(core_save_seconds());
  if (!app_state().journal->done.empty()) state.SkipWithError("the save recorded a step");
}
BENCHMARK(BM_SaveCore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SavePersist(benchmark::State& state) {
  auto loaded = persist::read_document_file(document_file());
  if (!loaded) state.SkipWithError("open failed");
  for (auto _ : state) state.SetIterationTime(persist_save_seconds(*loaded));
}
BENCHMARK(BM_SavePersist)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_OpenRatio(benchmark::State& state) {
  (void)document_file();
  bool opened = true;
  const auto core = [&] {
    core_open();
    opened = opened && app_state().document->parts.front().features.size() == kFeatures;
  };
  paired(state, core, persist_open, [] {
    close_opened(app_state());
    persist_opened.reset();
  });
  if (!opened) state.SkipWithError("open failed");
}
BENCHMARK(BM_OpenRatio)->UseManualTime()->Iterations(21);

void BM_SaveRatio(benchmark::State& state) {
  core_open_seconds();
  auto loaded = persist::read_document_file(document_file());
  if (!loaded) state.SkipWithError("open failed");
  paired(state, core_save, [&] { persist_save(*loaded); }, [] {});
  if (!app_state().journal->done.empty()) state.SkipWithError("the save recorded a step");
}
BENCHMARK(BM_SaveRatio)->UseManualTime()->Iterations(21);

}  // namespace
