// `insert_drawing_import` of a DXF-like drawing of N chained segments into an empty sketch, one insert
// per iteration (the import made again before each, outside the timing). Each joint is shared by two
// segments, so the insert looks each new end point up among all the points made so far.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

#include "app/sketch/drawing_insert.hpp"
#include "app/sketch/editor.hpp"
#include "sketch/model/model.hpp"

namespace {

using namespace vx;

io::DrawingImport chain(std::size_t segments) {
  io::DrawingImport d;
  d.layers = {""};
  d.curves.reserve(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
    d.curves.emplace_back(0, kernel::traits::profile::Line{{x, y}, {x + 1, y}});
  }
  return d;
}

void BM_DrawingInsert(benchmark::State& state) {
  const auto segments = static_cast<std::size_t>(state.range(0));
  std::size_t lines = 0;
  for (auto _ : state) {
    app::SketchEditor e = app::new_sketch_editor();
    app::load_sketch(e, sketch::empty_sketch());
    app::begin_drawing_import(e, "chain.dxf", chain(segments));
    const auto start = std::chrono::steady_clock::now();
    app::insert_drawing_import(e);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    lines = e.sketch.lines.size() - 2;
  }
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["inserted"] = static_cast<double>(lines);
}
BENCHMARK(BM_DrawingInsert)
    ->ArgName("segments")
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(60'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
