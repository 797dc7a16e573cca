// Display meshing of a part of about 1,000 faces: our unit (kernel mesher, repair pass, normals and
// per-face extraction into flat buffers) against a plain parallel BRepMesh_IncrementalMesh of the same
// shape. Every run starts from a shape without triangulations. The ratio benchmark times both in alternated
// pairs and reports the median of ours / plain (target at most 1.05) with both sides' triangle counts; the
// serial mesher is the baseline the parallel face work is measured against.
#include <benchmark/benchmark.h>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <cstdio>

#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "drilled_tiles.hpp"
#include "paired.hpp"

namespace {

using namespace vx::kernel::model;

constexpr double kDeflection = 0.02;  // about 0.01 % of the part's size

// 110 drilled and dimpled tiles, each built on its own (no face data shared between tiles): 990 faces.
const TopoDS_Shape& part() {
  static const TopoDS_Shape shape = [] {
    TopoDS_Shape tiles = vx::bench::drilled_tiles(11, 10);
    return tiles;
  }();
  return shape;
}

void plain_mesh(const TopoDS_Shape& shape) {
  BRepMesh_IncrementalMesh mesher(shape, kDeflection, false, 0.5, true);
  benchmark::DoNotOptimize(mesher.IsDone());
}

// The triangles the plain mesher left on the shape's faces.
std::size_t plain_triangles(const TopoDS_Shape& shape) {
  std::size_t n = 0;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
    if (!tri.IsNull()) n += static_cast<std::size_t>(tri->NbTriangles());
  }
  return n;
}

std::size_t our_mesh(const Shape& shape) {
  bool ok = false;
  MeshBuffersPtr buffers = triangulate_for_display(shape, kDeflection, ok);
  if (!ok) std::abort();
  benchmark::DoNotOptimize(buffers->triangles.data());
  return buffers->triangles.size() / 3;
}

void BM_PlainIncrementalMesh(benchmark::State& state) {
  const TopoDS_Shape& shape = part();
  for (auto _ : state) {
    state.PauseTiming();
    BRepTools::Clean(shape);
    state.ResumeTiming();
    plain_mesh(shape);
  }
}

void BM_PlainSerialMesh(benchmark::State& state) {
  const TopoDS_Shape& shape = part();
  for (auto _ : state) {
    state.PauseTiming();
    BRepTools::Clean(shape);
    state.ResumeTiming();
    BRepMesh_IncrementalMesh mesher(shape, kDeflection, false, 0.5, false);
    benchmark::DoNotOptimize(mesher.IsDone());
  }
}

void BM_TriangulateForDisplay(benchmark::State& state) {
  const Shape shape = make_shape(part());
  for (auto _ : state) {
    state.PauseTiming();
    BRepTools::Clean(shape_of(shape));
    state.ResumeTiming();
    our_mesh(shape);
  }
}

// Alternated pairs from shapes without triangulations (cleared untimed before every run), with both sides'
// triangle counts and peak memory.
void BM_DisplayMeshRatio(benchmark::State& state) {
  const Shape shape = make_shape(part());
  std::size_t plain_count = 0, our_count = 0;
  vx::bench::alternate(
      state, [&] { our_count = our_mesh(shape); },
      [&] {
        plain_mesh(shape_of(shape));
        plain_count = plain_triangles(shape_of(shape));
      },
      [&] { BRepTools::Clean(shape_of(shape)); });
  state.counters["plain_triangles"] = static_cast<double>(plain_count);
  state.counters["our_triangles"] = static_cast<double>(our_count);
  if (plain_count != our_count || our_count == 0) state.SkipWithError("the two sides made different meshes");
}

BENCHMARK(BM_PlainIncrementalMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSerialMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TriangulateForDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayMeshRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace
