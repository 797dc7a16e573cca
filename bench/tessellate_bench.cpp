// Fine sampling of 100,000 mixed curves (arcs, conics, ellipses, B-splines, cubic Béziers) at a
// sketch-like tolerance, and display meshes of the drilled-tile part (990 faces) through the tessellate
// module against a plain parallel BRepMesh_IncrementalMesh of the same shape. Both meshers start from a
// shape without triangulations; the ratio benchmark runs both in the same iterations, alternating which
// goes first, and reports triangles per second of each.
#include <benchmark/benchmark.h>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "drilled_tiles.hpp"
#include "kernel/traits/fine_sampling.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "tessellate/display_mesh.hpp"

namespace {

namespace kt = vx::kernel::traits;
using kt::Point2;

// The curves are split evenly over the five kinds, so this should stay a multiple of five.
constexpr std::size_t kCurves = 100'000;
// Both meshers are given this same linear deflection; a change made for one side alone would make
// the ratio meaningless.
constexpr double kDeflection = 0.02;  // about 0.01 % of the part's size

// One record serves all five kinds, and sample() reads just the fields its kind needs. An arc uses
// a, r and s, for example, and leaves b, c and d unread.
struct Curve {
  int kind = 0;
  Point2 a, b, c, d;
  double r = 1.0, s = 0.0;
};

const std::vector<Curve>& curves() {
  // Built once, on the first call. The fixed seed repeats the same curves from run to run, so
  // timings stay comparable.
  static const std::vector<Curve> list = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    std::uniform_real_distribution<double> unit(0.05, 0.95);
    std::vector<Curve> out(kCurves);
    for (std::size_t i = 0; i < kCurves; ++i) {
      Curve& c = out[i];
      // Interleaves the kinds, 20,000 of each: curve 7 has kind 2, an ellipse.
      c.kind = static_cast<int>(i % 5);
      c.a = {coord(random), coord(random)};
      c.b = {coord(random), coord(random)};
      c.c = {coord(random), coord(random)};
      c.d = {coord(random), coord(random)};
      // Gives 2 up to 20, since unit() yields 0.05 to 0.95.
      c.r = 1.0 + 20.0 * unit(random);
      // Stays clear of 0 and 1, so an arc, which ends at 2π times s, is neither empty nor a full
      // circle.
      c.s = unit(random);
    }
    return out;
  }();
  return list;
}

std::size_t sample(const Curve& c, const kt::FixedTolerance& tolerance) {
  switch (c.kind) {
    case 0: return kt::sample_arc_fine(c.a, c.r, 0.0, 2.0 * std::numbers::pi * c.s, tolerance).size();
    case 1: return kt::sample_conic_fine(c.a, c.b, c.c, c.s, tolerance).size();
    case 2: return kt::sample_ellipse_fine(c.a, c.b, c.r * c.s, tolerance).size();
    case 3: {
      // The fifth control point is a moved by r along x, which spares the record another field.
      const Point2 control[] = {c.a, c.b, c.c, c.d, {c.a.x + c.r, c.a.y}};
      // Five control points of degree 3 need 5 + 3 + 1 = 9 knots. The fourfold end knots make the
      // curve start at control[0] and end at control[4]; the knot at 0.5 splits it into two spans.
      const double knots[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
      return kt::sample_bspline_fine(control, knots, 3, control[4], tolerance).size();
    }
    default: return kt::sample_cubic_bezier_fine(c.a, c.b, c.c, c.d, 0.0, 1.0, 4, tolerance).size();
  }
}

void BM_SampleMixedCurves(benchmark::State& state) {
  const kt::FixedTolerance tolerance{std::nullopt, 0.01};
  std::size_t points = 0;
  for (auto _ : state) {
    // Reset on each pass, so that the average below divides the points of one pass by the curves
    // of one pass.
    points = 0;
    for (const Curve& c : curves()) points += sample(c, tolerance);
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCurves));
  state.counters["points_per_curve"] = static_cast<double>(points) / kCurves;
}

const TopoDS_Shape& part() {
  // One shape for all the mesh benchmarks. Meshing stores triangulations on it, which is why each
  // run cleans it first.
  static const TopoDS_Shape shape = vx::bench::drilled_tiles(11, 10);
  return shape;
}

std::size_t plain_mesh(const TopoDS_Shape& shape) {
  // The deflection is absolute, not relative to edge size (false), the angular limit is 0.5
  // radians, and the last argument turns on parallel meshing.
  BRepMesh_IncrementalMesh mesher(shape, kDeflection, false, 0.5, true);
  if (!mesher.IsDone()) std::abort();
  std::size_t triangles = 0;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
    // A face that got no mesh has a null triangulation and adds nothing.
    if (!t.IsNull()) triangles += static_cast<std::size_t>(t->NbTriangles());
  }
  return triangles;
}

std::size_t display_mesh(const vx::kernel::bridge::ShapeHandle& shape) {
  auto mesh = vx::tessellate::mesh_shape(shape, kDeflection);
  if (!mesh) std::abort();
  benchmark::DoNotOptimize(mesh->triangles.data());
  return mesh->triangle_faces.size();
}

vx::kernel::bridge::ShapeHandle part_handle() {
  return vx::kernel::bridge::ShapeHandle(vx::kernel::model::make_shape(part()));
}

void BM_PlainKernelMesh(benchmark::State& state) {
  const TopoDS_Shape& shape = part();
  std::size_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, later iterations would find the previous triangulation still good enough and
    // have little to mesh. The pause keeps the cleaning out of the time.
    BRepTools::Clean(shape);
    state.ResumeTiming();
    triangles = plain_mesh(shape);
  }
  // The count of one mesh times the iterations is the total, which kIsRate divides by the elapsed
  // time.
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(triangles * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DisplayMesh(benchmark::State& state) {
  const auto shape = part_handle();
  std::size_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BRepTools::Clean(vx::kernel::model::shape_of(shape.read()));
    state.ResumeTiming();
    triangles = display_mesh(shape);
  }
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(triangles * state.iterations()), benchmark::Counter::kIsRate);
}

// Both meshers in the same iterations, each going first every other time.
void BM_DisplayMeshBesidePlainKernel(benchmark::State& state) {
  const auto shape = part_handle();
  const TopoDS_Shape& occt = vx::kernel::model::shape_of(shape.read());
  using Clock = std::chrono::steady_clock;
  double plain_seconds = 0.0, ours_seconds = 0.0;
  std::size_t plain_triangles = 0, our_triangles = 0;
  bool plain_first = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      // With plain_first true, k = 0 runs the plain mesher and k = 1 the other; with it false, the
      // comparison swaps them.
      const bool plain = plain_first == (k == 0);
      // Cleaned before each mesher, not once per iteration, or the second would start from the
      // first one's triangulation. It happens before the clock starts.
      BRepTools::Clean(occt);
      const auto start = Clock::now();
      if (plain) plain_triangles += plain_mesh(occt);
      else our_triangles += display_mesh(shape);
      (plain ? plain_seconds : ours_seconds) += std::chrono::duration<double>(Clock::now() - start).count();
    }
    plain_first = !plain_first;
  }
  state.counters["ours_triangles_per_second"] = static_cast<double>(our_triangles) / ours_seconds;
  state.counters["plain_triangles_per_second"] = static_cast<double>(plain_triangles) / plain_seconds;
  // Below 1 means that the tessellate module took less time than the plain mesher.
  state.counters["ours_over_plain_time"] = ours_seconds / plain_seconds;
}

}  // namespace

BENCHMARK(BM_SampleMixedCurves)->Unit(benchmark::kMillisecond);
// Wall-clock time, because the mesher's worker threads do not show in the main thread's CPU time.
BENCHMARK(BM_PlainKernelMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayMeshBesidePlainKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
