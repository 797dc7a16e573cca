// Opening and saving a document of 2,000 features through the application core (the open job with its
// installation and rebuild, save_document_to with its renaming check and status) beside persistence
// alone (read_document_file, save_document_file and the atomic write) in the same run. BM_OpenRatio and
// BM_SaveRatio report core / persist; the target is 1.1 at most. The features are suppressed so that the
// rebuild that follows an open stays small beside the reading. Both sides save the same content: the
// core saves under the part's own name, so that no renaming step (two copies of the document in the
// history) joins the file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/saving.hpp"
#include "app/state/app_state.hpp"
#include "app/state/rebuild_requests.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "persist/atomic_write.hpp"
#include "persist/document_io.hpp"
#include "sketch/model/model.hpp"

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

double core_open_seconds() {
  app::AppState& app = app_state();
  const fs::path& file = document_file();  // written once, outside the clock
  const auto start = Clock::now();
  app::close_current_document(app);
  app::open_document_path(app, file);
  while (app.file_task->has_value()) {
    app::poll_document_job(app);
    app::wait_for_rebuild(app);
    if (app.file_task->has_value()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double persist_open_seconds() {
  const fs::path& file = document_file();
  const auto start = Clock::now();
  auto opened = persist::read_document_file(file);
  benchmark::DoNotOptimize(opened);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double core_save_seconds() {
  app::AppState& app = app_state();
  const auto start = Clock::now();
  (void)app::save_document_to(app, folder() / "core" / "bench.vxtl");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double persist_save_seconds(const persist::LoadedDocument& loaded) {
  const auto start = Clock::now();
  auto saved = persist::save_document_file(loaded.document, loaded.history, persist::kInteractiveSave, std::nullopt);
  if (saved) (void)persist::write_file_atomically(saved->text, folder() / "persist.vxtl");
  return std::chrono::duration<double>(Clock::now() - start).count();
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

// Alternating runs, the best of each, so that both sides see the same machine load.
void BM_OpenRatio(benchmark::State& state) {
  double core = 1e9, alone = 1e9;
  for (auto _ : state)
    for (int i = 0; i < 3; ++i) {
      core = std::min(core, core_open_seconds());
      alone = std::min(alone, persist_open_seconds());
    }
  state.counters["core_over_persist"] = core / alone;
}
BENCHMARK(BM_OpenRatio)->Iterations(1);

void BM_SaveRatio(benchmark::State& state) {
  core_open_seconds();
  auto loaded = persist::read_document_file(document_file());
  if (!loaded) state.SkipWithError("open failed");
  double core = 1e9, alone = 1e9;
  for (auto _ : state)
    for (int i = 0; i < 3; ++i) {
      core = std::min(core, core_save_seconds());
      alone = std::min(alone, persist_save_seconds(*loaded));
    }
  state.counters["core_over_persist"] = core / alone;
}
BENCHMARK(BM_SaveRatio)->Iterations(1);

}  // namespace
