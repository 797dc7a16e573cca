// Reading and writing a generated document-like tree of about 20 MB through the record engine, against
// nlohmann's own parse and dump of the same text in the same run. The ratios are printed at the end:
// targets are parse-and-read within 1.5x of nlohmann's parse, writing within 1x of its dump.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "record/record.hpp"

namespace bench {

// These plain structs make up the tree both engines handle. The VX_ descriptions after the
// namespace name their fields one by one, so a field added, removed or renamed here has to be
// followed up there. Members have defaults, which lets make_document and the reader start from an
// empty value.
struct Vec2 {
  double x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};
struct Point {
  Vec2 pos;
  bool fixed = false;
  bool operator==(const Point&) const = default;
};
struct Line {
  // Positions in Sketch::points as make_document fills them: the line made at i = 4 joins points 4
  // and 5.
  std::uint64_t a = 0, b = 0;
  bool construction = false;
  bool centerline = false;
  bool operator==(const Line&) const = default;
};
struct Circle {
  // Also a position in Sketch::points; the generator uses 0 to 7.
  std::uint64_t center = 0;
  double radius = 0;
  bool construction = false;
  bool operator==(const Circle&) const = default;
};
namespace constraint {
// Each constraint is its own type, so the variant's alternative alone tells them apart, even where
// the fields match as in Coincident and the start of Distance.
struct Coincident { std::uint64_t a = 0, b = 0; bool operator==(const Coincident&) const = default; };
struct Distance { std::uint64_t a = 0, b = 0; double value = 0; bool operator==(const Distance&) const = default; };
// A position in Sketch::lines, not in points. The generator goes up to 29, the last of a sketch's
// 30 lines.
struct Horizontal { std::uint64_t line = 0; bool operator==(const Horizontal&) const = default; };
}  // namespace constraint
using Constraint = std::variant<constraint::Coincident, constraint::Distance, constraint::Horizontal>;
struct Sketch {
  std::vector<Point> points;
  std::vector<Line> lines;
  std::vector<Circle> circles;
  std::vector<Constraint> constraints;
  bool operator==(const Sketch&) const = default;
};
struct FaceRef {
  std::string name;
  std::array<double, 3> hint{};
  bool operator==(const FaceRef&) const = default;
};
enum class BooleanOp : std::uint8_t { Union, Difference, Intersection, NewBody };
struct Extrude {
  std::uint32_t sketch = 0;
  double depth = 0;
  BooleanOp op = BooleanOp::NewBody;
  std::vector<FaceRef> faces;
  bool operator==(const Extrude&) const = default;
};
namespace kind {
struct SketchK { Sketch value; bool operator==(const SketchK&) const = default; };
struct ExtrudeK { Extrude value; bool operator==(const ExtrudeK&) const = default; };
}  // namespace kind
using FeatureKind = std::variant<kind::SketchK, kind::ExtrudeK>;
struct Feature {
  std::uint32_t id = 0;
  std::string name;
  bool suppressed = false;
  FeatureKind kind;
  bool operator==(const Feature&) const = default;
};
struct Part {
  std::string name;
  std::vector<Feature> features;
  std::uint32_t next_id = 0;
  bool operator==(const Part&) const = default;
};
struct Document {
  std::vector<Part> parts;
  bool operator==(const Document&) const = default;
};

}  // namespace bench

// The name handed to the engine, DVec2, is set apart from the C++ name, so renaming the struct
// leaves it as it is.
VX_RECORD_WITH(bench::Vec2, (vx::record::RecordOptions{.name = "DVec2", .array_only = true, .plain_length = true}),
               VX_F(x), VX_F(y))
VX_RECORD(bench::Point, VX_F(pos), VX_F(fixed))
VX_RECORD(bench::Line, VX_F(a), VX_F(b), VX_F(construction), VX_F(centerline, def()))
VX_RECORD(bench::Circle, VX_F(center), VX_F(radius), VX_F(construction, def()))
VX_RECORD(bench::constraint::Coincident, VX_F(a), VX_F(b))
VX_RECORD(bench::constraint::Distance, VX_F(a), VX_F(b), VX_F(value))
VX_ENUM(bench::Constraint, VX_TUPLE(bench::constraint::Coincident), VX_TUPLE(bench::constraint::Distance),
        VX_NEWTYPE(bench::constraint::Horizontal, line))
VX_RECORD(bench::Sketch, VX_F(points), VX_F(lines), VX_F(circles), VX_F(constraints))
VX_RECORD(bench::FaceRef, VX_F(name), VX_F(hint))
VX_UNIT_ENUM(bench::BooleanOp, Union, Difference, Intersection, NewBody)
VX_RECORD(bench::Extrude, VX_F(sketch), VX_F(depth), VX_F(op), VX_F(faces))
VX_ENUM(bench::FeatureKind, VX_NEWTYPE(bench::kind::SketchK, value, vx::record::name("Sketch")),
        VX_NEWTYPE(bench::kind::ExtrudeK, value, vx::record::name("Extrude")))
VX_RECORD(bench::Feature, VX_F(id), VX_F(name), VX_F(suppressed), VX_F(kind))
VX_RECORD(bench::Part, VX_F(name), VX_F(features), VX_F(next_id))
VX_RECORD(bench::Document, VX_F(parts))

namespace {

using namespace vx::record;

// Adds whole parts until an estimated size reaches the target. The estimate for one part is 20
// sketches of 6500 and 20 extrusions of 500, or 140,000 bytes, so a target of 20,971,520 gives 150
// parts. The true length is known only once the text is written, and main prints it. A target of 0
// gives an empty document.
bench::Document make_document(std::size_t target_bytes) {
  bench::Document doc;
  std::size_t approx = 0;
  // A fixed seed gives the same document on each run, which keeps timings of different runs
  // comparable.
  std::uint32_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The 32-bit seed wraps by unsigned arithmetic; dropping its low 8 bits leaves 24, so the
    // quotient lies from 0 up to but not including 1.
    return (seed >> 8) / double(1 << 24);
  };
  while (approx < target_bytes) {
    bench::Part part;
    part.name = "Part " + std::to_string(doc.parts.size());
    for (std::uint32_t f = 0; f < 40; ++f) {
      bench::Feature feat;
      // Ids run from 1 to 40 while f runs from 0 to 39.
      feat.id = f + 1;
      feat.name = (f % 2 ? "Extrusion " : "Esquisse ") + std::to_string(f);
      if (f % 2 == 0) {
        bench::Sketch s;
        // Braces fix the order of the two rnd() calls from left to right; in a plain function call
        // the compiler could choose it, and x and y might swap. Points 0, 7, 14 up to 56 are
        // fixed, 9 of 60.
        for (int i = 0; i < 60; ++i) s.points.push_back({{rnd() * 100, rnd() * 100}, i % 7 == 0});
        // The step of 2 pairs the 60 points into 30 separate lines; those at i = 0, 10, 20, 30, 40
        // and 50 are centrelines, so the optional field takes both values.
        for (std::uint64_t i = 0; i + 1 < 60; i += 2) s.lines.push_back({i, i + 1, false, i % 10 == 0});
        for (std::uint64_t i = 0; i < 8; ++i) s.circles.push_back({i, rnd() * 10, false});
        // Ten of each kind, so reading and writing go through all three alternatives of the
        // variant.
        for (std::uint64_t i = 0; i < 30; ++i) {
          if (i % 3 == 0) s.constraints.push_back(bench::constraint::Coincident{i, i + 1});
          else if (i % 3 == 1) s.constraints.push_back(bench::constraint::Distance{i, i + 2, rnd() * 50});
          else s.constraints.push_back(bench::constraint::Horizontal{i});
        }
        feat.kind = bench::kind::SketchK{std::move(s)};
        approx += 6500;
      } else {
        // The value f is the id of the sketch just before: at f = 1 that sketch was feature 0 and
        // got id 1.
        bench::Extrude e{f, rnd() * 20, bench::BooleanOp::Union, {}};
        for (int i = 0; i < 6; ++i) e.faces.push_back({"Face" + std::to_string(i), {rnd(), rnd(), rnd()}});
        feat.kind = bench::kind::ExtrudeK{std::move(e)};
        approx += 500;
      }
      part.features.push_back(std::move(feat));
    }
    // One past the last id given, 40.
    part.next_id = 41;
    doc.parts.push_back(std::move(part));
  }
  return doc;
}

// Members are initialised in the order they are declared, and each one builds on those above it:
// the tree on doc, the text on the tree, ntree on the text. Reordering them would read members not
// yet built.
struct Data {
  bench::Document doc = make_document(20u << 20);
  Json tree = to_value(doc);
  std::string text = to_compact(tree);
  // This parse throws on malformed text, so the engine's output has to be valid JSON before a
  // benchmark can start.
  nlohmann::json ntree = nlohmann::json::parse(text);
  // The direct writer must give byte for byte the text that goes through the tree; main prints the
  // result.
  bool same = to_compact_text(doc) == text;
};

Data& data() {
  // Built once, on the first call. Main makes that call before the benchmarks run, so generating
  // the document stays out of their times.
  static Data d;
  return d;
}

void set_bytes(benchmark::State& state) {
  // Counts the compact text's length for each iteration whatever the benchmark itself puts out, so
  // the rates all refer to the same document.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().text.size()));
}

void NlohmannParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(data().text));
  set_bytes(state);
}

void EngineParseAndRead(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = parse(data().text);
    // Moving the tree lets the reader take its contents over. The result is dereferenced directly
    // because the text was written by this same engine. Both tree and doc are destroyed inside the
    // loop, so freeing them is timed as well.
    auto doc = from_value<bench::Document>(std::move(*tree));
    benchmark::DoNotOptimize(doc);
  }
  set_bytes(state);
}

void EngineParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parse(data().text));
  set_bytes(state);
}

void NlohmannDump(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(data().ntree.dump());
  set_bytes(state);
}

void EngineWrite(benchmark::State& state) {
  // Builds a new tree in each iteration and then prints it; EnginePrint starts from the finished
  // tree, so the gap between the two is roughly the cost of building it.
  for (auto _ : state) benchmark::DoNotOptimize(to_compact(to_value(data().doc)));
  set_bytes(state);
}

void EngineWriteText(benchmark::State& state) {
  // Goes from the structs to text in one call, without the caller building a tree.
  for (auto _ : state) benchmark::DoNotOptimize(to_compact_text(data().doc));
  set_bytes(state);
}

void EnginePrint(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(to_compact(data().tree));
  set_bytes(state);
}

void EngineStream(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(to_pretty_stream(data().doc));
  set_bytes(state);
}

}  // namespace

// The function names become the benchmark names, and main pairs them as strings, so a rename has
// to be made in both places.
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineParse)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineParseAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK(EnginePrint)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineStream)->Unit(benchmark::kMillisecond);

// After the record descriptions: its vx::bench would shadow this file's ::bench inside them.
#include "ratios.hpp"

int main(int argc, char** argv) {
  // This first use of data() builds the document and its texts. A "NO" is only printed; the
  // benchmarks still run.
  std::printf("document text: %zu bytes; direct text equals the tree's: %s\n", data().text.size(),
              data().same ? "yes" : "NO");
  // Each pair sets an engine benchmark beside the nlohmann one that does the matching work:
  // reading against parse, writing against dump.
  return vx::bench::run_with_ratios(argc, argv,
                                    {{"EngineParseAndRead", "NlohmannParse"},
                                     {"EngineParse", "NlohmannParse"},
                                     {"EngineWriteText", "NlohmannDump"},
                                     {"EngineWrite", "NlohmannDump"},
                                     {"EnginePrint", "NlohmannDump"},
                                     {"EngineStream", "NlohmannDump"}});
}
