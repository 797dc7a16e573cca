// Saving and opening a document file of 2,000 features and 50 MB of stored-shape blobs, in MB/s of file
// text, beside nlohmann's dump and parse of the same text in the same run. Saving here starts from the
// converted document (envelope, blob encoding, layout); opening ends with the blob table decoded.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "persist/document_file.hpp"

namespace {

using Json = nlohmann::json;
using namespace vx::persist;

constexpr int kFeatures = 2000;
constexpr std::size_t kBlobBytes = 50u << 20;
constexpr std::size_t kBlobs = 25;

std::uint32_t seed = 12345;
double rnd() {
  seed = seed * 1664525u + 1013904223u;
  return (seed >> 8) / double(1 << 24);
}

std::string fmt_blob_id(int i);

// Sketches with points, lines and constraints, extrusions with face references, parameters.
Json make_document() {
  Json features = Json::array();
  for (int i = 1; i <= kFeatures; ++i) {
    Json kind;
    if (i % 2 == 1) {
      Json points = Json::array(), lines = Json::array(), constraints = Json::array();
      for (int p = 0; p < 12; ++p) points.push_back({{"pos", {rnd() * 100, rnd() * 100}}, {"fixed", p == 0}});
      for (int l = 0; l < 12; ++l) lines.push_back({{"a", l}, {"b", (l + 1) % 12}, {"construction", false}});
      for (int c = 0; c < 12; ++c) constraints.push_back({{"Distance", {c, (c + 1) % 12, rnd() * 50}}});
      kind = {{"Sketch", {{"points", points}, {"lines", lines}, {"constraints", constraints},
                          {"plane", {{"Base", "XY"}}}}}};
    } else {
      Json faces = Json::array();
      for (int f = 0; f < 4; ++f)
        faces.push_back({{"name", "F" + std::to_string(i - 1) + "/side" + std::to_string(f)},
                         {"hint", {rnd(), rnd(), rnd()}}});
      std::string blob = fmt_blob_id(i);
      kind = {{"Extrude", {{"sketch", i - 1}, {"depth", rnd() * 20}, {"op", "Union"}, {"faces", faces},
                           {"shape", (i / 2) % 40 < static_cast<int>(kBlobs) ? Json(blob) : Json(nullptr)}}}};
    }
    features.push_back({{"id", i}, {"name", "Feature " + std::to_string(i)}, {"suppressed", false}, {"kind", kind}});
  }
  Json part = {{"name", "Part1"}, {"features", features}, {"next_id", kFeatures + 1}, {"parameters", Json::array()}};
  return {{"parts", Json::array({part})}, {"active", 0}, {"parameters", Json::array()},
          {"assemblies", Json::array()}, {"drawings", Json::array()}, {"render", Json::object()}};
}

std::string fmt_blob_id(int i) { return "blob-" + std::to_string(i % static_cast<int>(kBlobs)); }

// The document and history as converted values with their collected blobs: what a save writes after
// the record conversion.
ConvertedDocument make_converted() {
  ConvertedDocument c;
  c.document = make_document();
  c.history = empty_journal_value();
  for (std::size_t b = 0; b < kBlobs; ++b) {
    auto bytes = std::make_shared<vx::doc::Bytes>(kBlobBytes / kBlobs);
    for (auto& ch : *bytes) ch = static_cast<std::uint8_t>(rnd() * 256);  // binary B-rep: base64 in the file
    c.blobs.emplace_back("blob-" + std::to_string(b), std::move(bytes));
  }
  return c;
}

const ConvertedDocument& converted() {
  static const ConvertedDocument c = make_converted();
  return c;
}
const std::string& file_text() {
  static const std::string t = write_converted_document(converted(), SaveOptions{}, std::nullopt)->text;
  return t;
}

void BM_Save(benchmark::State& state) {
  for (auto _ : state) {
    auto saved = write_converted_document(converted(), SaveOptions{}, std::nullopt);
    benchmark::DoNotOptimize(saved);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_text().size()));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state) {
  for (auto _ : state) {
    auto prepared = prepare_envelope(file_text(), true);
    benchmark::DoNotOptimize(prepared);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_text().size()));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
  Json whole = Json::parse(file_text());
  for (auto _ : state) {
    std::string text = whole.dump(2);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_text().size()));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  for (auto _ : state) {
    Json v = Json::parse(file_text());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_text().size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
