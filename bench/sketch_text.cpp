// Per-redraw cost of sketch text (parsed from the cached font bytes on every call) and the cost of
// the Offset tool on a long closed chain, copy of the sketch included.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/model/model.hpp"
#include "sketch/text/layout.hpp"
#include "sketch/tools/offset.hpp"

namespace {

using namespace vx::sketch;

Sketch text_sketch(bool on_circle) {
  Sketch s = empty_sketch();
  const PointId anchor = add_point(s, 0, -12);
  add_circle(s, s.origin, 10);
  Text t;
  t.anchor = anchor;
  t.content = "Vextrel sketch text 0123456789\nSecond line, italic";
  t.height = 5;
  t.italic = true;
  if (on_circle) t.path = TextPath{path_curve::Circle(CircleId(0)), false};
  s.texts.push_back(t);
  return s;
}

void BM_TextStraight(benchmark::State& state) {
  const Sketch s = text_sketch(false);
  for (auto _ : state) benchmark::DoNotOptimize(text_curves(s, 0));
}
BENCHMARK(BM_TextStraight)->Unit(benchmark::kMicrosecond);

void BM_TextOnCircle(benchmark::State& state) {
  const Sketch s = text_sketch(true);
  for (auto _ : state) benchmark::DoNotOptimize(text_curves(s, 0));
}
BENCHMARK(BM_TextOnCircle)->Unit(benchmark::kMicrosecond);

// A closed star of n lines.
void BM_OffsetClosedChain(benchmark::State& state) {
  const std::size_t n = std::size_t(state.range(0));
  Sketch s = empty_sketch();
  std::vector<PointId> corners;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(n), r = i % 2 ? 80.0 : 100.0;
    corners.push_back(add_point(s, r * std::cos(a), r * std::sin(a)));
  }
  SketchSelection sel;
  for (std::size_t i = 0; i < n; ++i) sel.lines.push_back(add_line(s, corners[i], corners[(i + 1) % n]).index);
  for (auto _ : state) {
    Sketch work = s;
    benchmark::DoNotOptimize(offset_curves(work, sel, 2.0));
  }
  state.SetItemsProcessed(std::int64_t(state.iterations() * n));
}
BENCHMARK(BM_OffsetClosedChain)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
