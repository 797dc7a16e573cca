// 10,000 feature edits and then their 10,000 undos on a 500-feature part (250 blocks, each a sketch and
// its extrusion), through the application's commit_feature_edit and undo, beside doc::edit_feature and
// doc::undo_history_step on the same document, in the same iterations, each going first every other time.
// The application's rebuild requests find a rebuild running (a job that never answers), so they cost what
// they cost while the user types: the flag; the rebuild itself is measured by the app benchmark.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/edit/edits.hpp"
#include "app/rebuild/rebuild.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"

namespace {

namespace app = vx::app;
namespace doc = vx::doc;
using namespace vx::features::testing;

constexpr int kBlocks = 250;
constexpr int kEdits = 10'000;

doc::Document blocks() {
  std::vector<doc::Feature> list;
  for (int i = 0; i < kBlocks; ++i) {
    const auto sketch = static_cast<std::uint32_t>(2 * i + 1);
    list.push_back(sketch_feature(sketch, rectangle(20.0 * i, 0, 10, 10)));
    list.push_back(extrude_feature(sketch + 1, extrusion(sketch, 10)));
  }
  doc::Document d = doc::new_document();
  d.parts[0] = part_of(std::move(list));
  return d;
}

// The last extrusion at a depth that differs from one edit to the next.
doc::Feature edited(const doc::Document& d, int i) {
  doc::Feature f = d.parts[0].features.back();
  std::get<doc::feature_kind::Extrude>(f.kind).value.depth = 11 + i % 2;
  return f;
}

void BM_EditsAndUndosBesideTheJournal(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  app::AppState application;
  *application.document = blocks();
  auto never = vx::jobs::make_channel<app::RebuildMessage>();
  application.part_state->rebuild_receiver = std::move(never.receiver);
  application.part_state->feature_cache.reset();

  doc::Document document = blocks();
  doc::UndoJournal journal;
  double app_seconds = 0, journal_seconds = 0;
  bool app_first = true;
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      const bool ours = (pass == 0) == app_first;
      const auto start = Clock::now();
      if (ours) {
        for (int i = 0; i < kEdits; ++i) app::commit_feature_edit(application, edited(*application.document, i), false);
        for (int i = 0; i < kEdits; ++i) app::undo(application);
      } else {
        for (int i = 0; i < kEdits; ++i) (void)doc::edit_feature(journal, document, edited(document, i), false);
        for (int i = 0; i < kEdits; ++i) (void)doc::undo_history_step(journal, document);
      }
      (ours ? app_seconds : journal_seconds) += std::chrono::duration<double>(Clock::now() - start).count();
    }
    app_first = !app_first;
    if (application.journal->done.size() != 0 || journal.done.size() != 0) state.SkipWithError("edits left undone");
    doc::clear_history(*application.journal);
    doc::clear_history(journal);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["app_ms"] = 1000 * app_seconds / n;
  state.counters["journal_ms"] = 1000 * journal_seconds / n;
  state.counters["app_over_journal_time"] = app_seconds / journal_seconds;
  application.part_state->rebuild_receiver.reset();
}

}  // namespace

BENCHMARK(BM_EditsAndUndosBesideTheJournal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
