// Writers against a plain buffered write of as many bytes: each case reports bytes per second, so the
// ratio of a writer's rate to the plain rate of its own output is read off one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "io/drawing/dxf_reader.hpp"
#include "io/plot/dxf_writer.hpp"
#include "io/plot/pdf_writer.hpp"
#include "io/plot/svg_writer.hpp"

// g++ 12 at -O3 takes the move of each item pushed into the page's variants for a read of the Image
// alternative's unset members, which that move never reads.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "ratios.hpp"

namespace {

using namespace vx::io;

// A sheet of a drawing's usual mix: strokes of a few points, circles, texts and arrowhead fills.
const PlotPage& sheet() {
  static const PlotPage page = [] {
    PlotPage p{{}, 841, 594};
    p.items.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
      const double x = std::fmod(i * 7.31, 800.0) + 10.37, y = std::fmod(i * 3.77, 560.0) + 12.113;
      switch (i % 5) {
        case 0:
        case 1:
          p.items.push_back(plot::Polyline{{{x, y}, {x + 12.5, y + 0.25}, {x + 13.125, y + 8.0625}}, i % 2 ? 0.5 : 0.25});
          break;
        case 2: p.items.push_back(plot::Circle{{x, y}, 3.175 + (i % 7), 0.35, false}); break;
        case 3: p.items.push_back(plot::Text{"\xC3\x98" + std::to_string(i % 97) + " H7", {x, y}, 3.5, 0.0}); break;
        default: p.items.push_back(plot::Polygon{{{x, y}, {x + 2.5, y + 0.6}, {x + 2.5, y - 0.6}}}); break;
      }
    }
    return p;
  }();
  return page;
}

template <class Write>
void writer(benchmark::State& state, Write write) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = write(sheet());
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// The same number of bytes through a buffered file stream, as the caller's file write does.
void plain_write(benchmark::State& state, std::size_t (*size)()) {
  const std::string bytes(size(), 'x');
  const auto path = std::filesystem::temp_directory_path() / ("vx-io-bench-" + std::to_string(getpid()));
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t at = 0; at < bytes.size(); at += 4096)
      out.write(bytes.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(4096, bytes.size() - at)));
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
}

std::size_t dxf_size() {
  static const std::size_t n = write_dxf(sheet()).size();
  return n;
}
std::size_t pdf_size() {
  static const std::size_t n = write_pdf({sheet()}).size();
  return n;
}
std::size_t svg_size() {
  static const std::size_t n = write_svg(sheet()).size();
  return n;
}

void BM_WriteDxf(benchmark::State& s) { writer(s, [](const PlotPage& p) { return write_dxf(p); }); }
void BM_PlainWriteDxfBytes(benchmark::State& s) { plain_write(s, dxf_size); }
void BM_WritePdf(benchmark::State& s) { writer(s, [](const PlotPage& p) { return write_pdf({p}); }); }
void BM_PlainWritePdfBytes(benchmark::State& s) { plain_write(s, pdf_size); }
void BM_WriteSvg(benchmark::State& s) { writer(s, [](const PlotPage& p) { return write_svg(p); }); }
void BM_PlainWriteSvgBytes(benchmark::State& s) { plain_write(s, svg_size); }

void BM_ReadDxfBack(benchmark::State& state) {
  const std::string text = write_dxf(sheet());
  for (auto _ : state) {
    auto read = read_dxf_drawing(text);
    benchmark::DoNotOptimize(read->curves.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}

BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteDxfBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWritePdfBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteSvgBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDxfBack)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return vx::bench::run_with_ratios(argc, argv, {
      {"BM_WriteDxf", "BM_PlainWriteDxfBytes"},
      {"BM_WritePdf", "BM_PlainWritePdfBytes"},
      {"BM_WriteSvg", "BM_PlainWriteSvgBytes"},
  });
}
