// Display meshing of a part of about 1,000 faces: our unit (kernel mesher, repair pass, normals and
// per-face extraction into flat buffers) against a plain parallel BRepMesh_IncrementalMesh of the same
// shape. Every run starts from a shape without triangulations. The ratio benchmark times both in the
// same iterations and reports ours / plain (target at most 1.15); the serial mesher is the baseline the
// parallel face work is measured against.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <chrono>
#include <cstdio>

#include "kernel/model/display_mesh.hpp"
#include "kernel/model/model_shape_impl.hpp"

namespace {

using namespace vx::kernel::model;

constexpr double kDeflection = 0.02;  // about 0.01 % of the part's size

// 110 drilled and dimpled tiles, each built on its own (no face data shared between tiles): 990 faces.
const TopoDS_Shape& part() {
  static const TopoDS_Shape shape = [] {
    BRep_Builder builder;
    TopoDS_Compound tiles;
    builder.MakeCompound(tiles);
    for (int i = 0; i < 11; ++i)
      for (int j = 0; j < 10; ++j) {
        const double x = 20.0 * i, y = 20.0 * j;
        TopTools_ListOfShape arguments;
        arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0), 18.0, 18.0, 10.0).Shape());
        TopTools_ListOfShape tools;
        tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x + 9, y + 9, -1), gp_Dir(0, 0, 1)), 4.0, 12.0).Shape());
        tools.Append(BRepPrimAPI_MakeSphere(gp_Pnt(x + 3.5, y + 3.5, 10.0), 2.0).Shape());
        tools.Append(BRepPrimAPI_MakeSphere(gp_Pnt(x + 14.5, y + 14.5, 10.0), 2.0).Shape());
        BRepAlgoAPI_Cut cut;
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.Build();
        builder.Add(tiles, cut.Shape());
      }
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(tiles, TopAbs_FACE, faces);
    std::fprintf(stderr, "part: %d faces\n", faces.Extent());
    return TopoDS_Shape(tiles);
  }();
  return shape;
}

void plain_mesh(const TopoDS_Shape& shape) {
  BRepMesh_IncrementalMesh mesher(shape, kDeflection, false, 0.5, true);
  benchmark::DoNotOptimize(mesher.IsDone());
}

void our_mesh(const Shape& shape) {
  bool ok = false;
  MeshBuffersPtr buffers = triangulate_for_display(shape, kDeflection, ok);
  if (!ok) std::abort();
  benchmark::DoNotOptimize(buffers->triangles.data());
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

// Both in the same iterations, each going first every other time, so that load and caches affect them alike.
void BM_DisplayMeshRatio(benchmark::State& state) {
  const Shape shape = make_shape(part());
  using Clock = std::chrono::steady_clock;
  double plain = 0.0, ours = 0.0;
  bool plain_first = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      BRepTools::Clean(shape_of(shape));
      const auto start = Clock::now();
      if (plain_first == (k == 0)) plain_mesh(shape_of(shape));
      else our_mesh(shape);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      (plain_first == (k == 0) ? plain : ours) += seconds;
    }
    plain_first = !plain_first;
  }
  state.counters["plain_ms"] = 1e3 * plain / static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1e3 * ours / static_cast<double>(state.iterations());
  state.counters["ratio"] = ours / plain;
}

BENCHMARK(BM_PlainIncrementalMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSerialMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TriangulateForDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayMeshRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
