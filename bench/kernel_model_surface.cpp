// A Form body to a solid: a rounded cube of 6 x 8 x 8 patches of 4 x 4 points (384 patches) through the
// unit, against the bare interpolation of the same grids on one thread, in the same iterations.
#include <benchmark/benchmark.h>

// OCCT's two-dimensional array reaches its rows through a pointer offset by its lower bound, which g++ 12
// at -O3 reads as a subscript past a 4-row table here.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
#include <BRepBuilderAPI_MakeFace.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/model/surface/form_solid.hpp"

namespace {

using namespace vx::kernel::model;

constexpr int kSplit = 8;
constexpr int kPoints = 4;

// A point of the cube [-1, 1]^3 pushed halfway out to the sphere of radius 2.
std::array<double, 3> rounded(double x, double y, double z) {
  const double r = std::sqrt(x * x + y * y + z * z);
  const double s = 0.5 + 1.0 / r;
  return {x * s, y * s, z * s};
}

// Face f of the cube, patch (i, j): the point at grid position (u, v) in [0, 1]^2.
std::array<double, 3> face_point(int f, double u, double v) {
  const double a = 2 * u - 1;
  const double b = 2 * v - 1;
  switch (f) {
    case 0: return rounded(a, b, -1);
    case 1: return rounded(b, a, 1);
    case 2: return rounded(b, -1, a);
    case 3: return rounded(a, 1, b);
    case 4: return rounded(-1, a, b);
    default: return rounded(1, b, a);
  }
}

const std::vector<double>& stream() {
  static const std::vector<double> values = [] {
    std::vector<double> s{6.0 * kSplit * kSplit};
    for (int f = 0; f < 6; ++f)
      for (int i = 0; i < kSplit; ++i)
        for (int j = 0; j < kSplit; ++j) {
          s.insert(s.end(), {double{kPoints}, double{kPoints}});
          for (int g = 0; g < kPoints; ++g)
            for (int p = 0; p < kPoints; ++p) {
              const double u = (i + static_cast<double>(g) / (kPoints - 1)) / kSplit;
              const double v = (j + static_cast<double>(p) / (kPoints - 1)) / kSplit;
              const auto q = face_point(f, u, v);
              s.insert(s.end(), q.begin(), q.end());
            }
        }
    return s;
  }();
  return values;
}

void ours() {
  FaceHistory history;
  std::uint8_t flag = 0;
  bool ok = false;
  const Shape shape = vextrel_form_solid(stream(), 1e-4, history, flag, ok);
  if (!ok || flag == 0) std::abort();
  benchmark::DoNotOptimize(shape.get());
}

void serial_faces() {
  const std::vector<double>& s = stream();
  std::size_t at = 1;
  for (int k = 0; k < 6 * kSplit * kSplit; ++k) {
    at += 2;
    TColgp_Array2OfPnt points(1, kPoints, 1, kPoints);
    for (int g = 1; g <= kPoints; ++g)
      for (int p = 1; p <= kPoints; ++p, at += 3) points(p, g) = gp_Pnt(s[at], s[at + 1], s[at + 2]);
    GeomAPI_PointsToBSplineSurface interpolation;
    interpolation.Interpolate(points, Approx_IsoParametric, false);
    benchmark::DoNotOptimize(BRepBuilderAPI_MakeFace(interpolation.Surface(), 1e-7).Face());
  }
}

void BM_FormSolid(benchmark::State& state) {
  stream();
  using Clock = std::chrono::steady_clock;
  double serial_s = 0, ours_s = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    ours();
    ours_s += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    serial_faces();
    serial_s += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["ours_ms"] = 1e3 * ours_s / static_cast<double>(state.iterations());
  state.counters["serial_interpolation_ms"] = 1e3 * serial_s / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_FormSolid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
