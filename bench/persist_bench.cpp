// Saving and opening a document file of 2,000 features and 50 MB of stored solids, in MB/s of file text,
// beside nlohmann's dump and parse of the same text in the same run (and in alternated pairs: targets
// save <= 1.2 x dump, open <= 1.2 x parse). Both go the whole way through the
// record conversions (record_codec()): saving from the document's records (with the read-back check),
// opening to the records (with validation).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "persist/journal_records.hpp"
#include "record/printer.hpp"
#include "long_history.hpp"
#include "paired.hpp"

namespace {

using Json = nlohmann::json;
using namespace vx;
using namespace vx::persist;

constexpr std::uint32_t kFeatures = 2000;
constexpr std::size_t kBlobBytes = 50u << 20;
constexpr std::uint32_t kSolids = 25;  // one every kFeatures / kSolids features, kBlobBytes / kSolids each

std::uint32_t seed = 12345;
double rnd() {
  seed = seed * 1664525u + 1013904223u;
  return (seed >> 8) / double(1 << 24);
}

doc::Feature feature(std::uint32_t id, std::string name, doc::FeatureKind kind) {
  doc::Feature f;
  f.id = doc::feature_id(id);
  f.name = std::move(name);
  f.kind = std::move(kind);
  return f;
}

// A closed polygon of 12 points and lines, each side held by a distance.
doc::feature_kind::Sketch polygon_sketch() {
  doc::SketchFeature s;
  for (std::uint64_t p = 0; p < 12; ++p) s.sketch.points.push_back({{rnd() * 100, rnd() * 100}, p == 0, {}});
  for (std::uint64_t l = 0; l < 12; ++l) {
    sketch::PointId a{l}, b{(l + 1) % 12};
    s.sketch.lines.push_back({a, b, false, false});
    s.sketch.constraints.push_back(sketch::kind::Distance{a, b, rnd() * 50});
  }
  return {s};
}

// Sketches and extrusions taking turns; every 80th feature a stored solid of 2 MB of binary B-rep bytes
// (base64 in the file).
doc::Document make_document() {
  doc::Document d = doc::new_document();
  doc::Part& part = d.parts.front();
  for (std::uint32_t id = 1; id <= kFeatures; ++id) {
    if (id % (kFeatures / kSolids) == 0) {
      doc::Bytes bytes(kBlobBytes / kSolids);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rnd() * 256);
      doc::SolidFeature s;
      s.brep = doc::make_brep_form(std::move(bytes), 0x9e3779b97f4a7c15ull * id, true);
      part.features.push_back(feature(id, "Solide" + std::to_string(id), doc::feature_kind::Solid{s}));
    } else if (id % 2 == 1) {
      part.features.push_back(feature(id, "Esquisse" + std::to_string(id), polygon_sketch()));
    } else {
      doc::ExtrudeFeature e;
      e.sketch = doc::feature_id(id - 1);
      e.depth = rnd() * 20;
      part.features.push_back(feature(id, "Extrusion" + std::to_string(id), doc::feature_kind::Extrude{e}));
    }
  }
  part.next_id = kFeatures + 1;
  d.parameters = {{"d", "10 mm", doc::Unit::Length}};
  return d;
}

const doc::Document& document() {
  static const doc::Document d = make_document();
  return d;
}
const std::string& file_text() {
  static const std::string t = [] {
    auto saved = save_document_file(document(), {}, kInteractiveSave, std::nullopt);
    return saved ? saved->text : std::string();
  }();
  return t;
}

void count_text(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_text().size()));
  state.counters["MB"] = static_cast<double>(file_text().size()) / 1e6;
}

void BM_Save(benchmark::State& state) {
  if (file_text().empty()) state.SkipWithError("the document does not save");
  for (auto _ : state) {
    auto saved = save_document_file(document(), {}, kInteractiveSave, std::nullopt);
    if (!saved) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(saved);
  }
  count_text(state);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state) {
  if (file_text().empty()) state.SkipWithError("the document does not save");
  for (auto _ : state) {
    auto opened = read_document(file_text(), std::nullopt, true);
    if (!opened || opened->document.parts.front().features.size() != kFeatures) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(opened);
  }
  count_text(state);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// nlohmann's side writes the same layout as the file (two-space indent, short arrays on one line, which
// takes the fold after its dump) and counts the bytes it wrote itself.
std::string nlohmann_file_text(const Json& whole) { return record::fold_short_arrays(whole.dump(2)); }

void BM_NlohmannDump(benchmark::State& state) {
  const Json whole = Json::parse(file_text());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = nlohmann_file_text(whole);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["same_text"] = bytes == file_text().size();
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  for (auto _ : state) {
    Json v = Json::parse(file_text());
    benchmark::DoNotOptimize(v);
  }
  count_text(state);
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

// Save beside nlohmann's dump of the same text, and open beside its parse, in alternated pairs.
void BM_SaveBesideDump(benchmark::State& state) {
  const Json whole = Json::parse(file_text());
  bool ok = true;
  vx::bench::alternate(
      state,
      [&] {
        auto saved = save_document_file(document(), {}, kInteractiveSave, std::nullopt);
        ok = saved && saved->text == file_text() && ok;
      },
      [&] { benchmark::DoNotOptimize(nlohmann_file_text(whole)); });
  if (!ok) state.SkipWithError("save failed or wrote another text");
}
BENCHMARK(BM_SaveBesideDump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_OpenBesideParse(benchmark::State& state) {
  bool ok = true;
  vx::bench::alternate(
      state,
      [&] {
        auto opened = read_document(file_text(), std::nullopt, true);
        ok = opened && opened->document.parts.front().features.size() == kFeatures && ok;
      },
      [&] { benchmark::DoNotOptimize(Json::parse(file_text())); });
  if (!ok) state.SkipWithError("open failed");
}
BENCHMARK(BM_OpenBesideParse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// A part of n stored solids of 256 bytes each, with one edit in its history so that the open replays and
// checks it (converting the document, and so every solid's key, twice). The work is linear in the number
// of solids: the opening executes 98,300 instructions per solid at 4,000 solids and 98,700 at 16,000
// (callgrind), with the same shares of the profile (the allocator 38 %, the tree parse, key compares and
// map walks). The "per_solid" time still grows, about 1.3 times per fourfold size (15 and 20 us at 4,000
// and 16,000 solids), because the same steps slow as the tree and the heap outgrow the caches, the
// allocator's walks over freed nodes most.
struct StoredSolids {
  doc::Document document = doc::new_document();
  doc::UndoJournal history;
  std::string text;
  explicit StoredSolids(std::uint32_t n) {
    doc::Part& part = document.parts.front();
    for (std::uint32_t id = 1; id <= n; ++id) {
      doc::Bytes bytes(256);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rnd() * 256);
      doc::SolidFeature s;
      s.brep = doc::make_brep_form(std::move(bytes), 0x9e3779b97f4a7c15ull * id, true);
      part.features.push_back(feature(id, "Solide" + std::to_string(id), doc::feature_kind::Solid{s}));
    }
    part.next_id = n + 1;
    doc::Feature renamed = part.features.front();
    renamed.name = "Premier";
    (void)doc::edit_feature(history, document, renamed, false);
    auto saved = save_document_file(document, history, kInteractiveSave, std::nullopt);
    if (saved) text = std::move(saved->text);
  }
};

const StoredSolids& stored_solids(std::uint32_t n) {
  static std::map<std::uint32_t, StoredSolids> made;
  return made.try_emplace(n, n).first->second;
}

void per_solid(benchmark::State& state, std::uint32_t n) {
  state.counters["solids"] = n;
  state.counters["per_solid"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SaveStoredSolids(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const StoredSolids& d = stored_solids(n);
  for (auto _ : state) {
    auto saved = save_document_file(d.document, d.history, kInteractiveSave, std::nullopt);
    if (!saved) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(saved);
  }
  per_solid(state, n);
}
BENCHMARK(BM_SaveStoredSolids)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_OpenStoredSolids(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const StoredSolids& d = stored_solids(n);
  if (d.text.empty()) state.SkipWithError("the document does not save");
  for (auto _ : state) {
    auto opened = read_document(d.text, std::nullopt, true);
    if (!opened || opened->document.parts.front().features.size() != n || opened->history.done.size() != 1)
      state.SkipWithError("open failed or lost its history");
    benchmark::DoNotOptimize(opened);
  }
  per_solid(state, n);
}
BENCHMARK(BM_OpenStoredSolids)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The open of a long history keeps the newest 500 steps and replays them, each checking only the feature
// it adds, so its time follows the file's size rather than n^2 (a 120,000-step file took 203 s when every
// replayed step checked the whole part).
void BM_OpenLongHistory(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  static std::map<std::uint32_t, bench::LongHistory> made;
  const bench::LongHistory& d = made.try_emplace(n, n).first->second;
  if (d.text.empty()) state.SkipWithError("the document does not save");
  for (auto _ : state) {
    auto opened = read_document(d.text, std::nullopt, true);
    if (!opened || opened->history.done.size() != kHistoryLimit) state.SkipWithError("open failed or kept no history");
    benchmark::DoNotOptimize(opened);
  }
  state.counters["steps"] = n;
  state.counters["MB"] = static_cast<double>(d.text.size()) / 1e6;
}
BENCHMARK(BM_OpenLongHistory)->Arg(6000)->Arg(24000)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
