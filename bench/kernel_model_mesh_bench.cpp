// Display meshing of a part of about 1,000 faces: our unit (kernel mesher, repair pass, normals and
// per-face extraction into flat buffers) against a plain parallel BRepMesh_IncrementalMesh of the same
// shape. Every run starts from a shape without triangulations. The ratio benchmark times both in alternated
// pairs and reports the median of ours / plain (target at most 1.05) with both sides' triangle counts; the
// serial mesher is the baseline the parallel face work is measured against. The flat-face pair times our
// triangulator of flat faces bounded by straight edges against OCCT's mesher on those faces alone.
#include <benchmark/benchmark.h>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/mesh/flat_face_mesh_kernel.hpp"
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

// The part's flat faces bounded by straight edges (four sides of each tile, 440 faces), meshed by our own
// triangulator against OCCT's mesher given the same faces, both after the other faces were meshed
// (untimed) so that every flat face finds its neighbours' nodes; both sides' triangle counts are checked.
void BM_FlatFaceMeshRatio(benchmark::State& state) {
  const TopoDS_Shape& shape = part();
  std::vector<TopoDS_Face> flat;
  BRep_Builder builder;
  TopoDS_Compound flat_faces, others;
  builder.MakeCompound(flat_faces);
  builder.MakeCompound(others);
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    const TopoDS_Face& face = TopoDS::Face(it.Current());
    if (is_flat_polygon_face(face)) {
      flat.push_back(face);
      builder.Add(flat_faces, face);
    } else {
      builder.Add(others, face);
    }
  }
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  std::size_t plain_count = 0, our_count = 0;
  vx::bench::alternate(
      state,
      [&] {
        const std::vector<std::uint8_t> meshed = mesh_flat_polygon_faces(flat, edge_faces);
        if (std::count(meshed.begin(), meshed.end(), 1) != static_cast<std::ptrdiff_t>(flat.size())) std::abort();
        our_count = plain_triangles(flat_faces);
      },
      [&] {
        plain_mesh(flat_faces);
        plain_count = plain_triangles(flat_faces);
      },
      [&] {
        BRepTools::Clean(shape);
        plain_mesh(others);
      });
  state.counters["faces"] = static_cast<double>(flat.size());
  state.counters["plain_triangles"] = static_cast<double>(plain_count);
  state.counters["our_triangles"] = static_cast<double>(our_count);
  if (plain_count != our_count || our_count == 0) state.SkipWithError("the two sides made different meshes");
}

BENCHMARK(BM_PlainIncrementalMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSerialMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TriangulateForDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayMeshRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_FlatFaceMeshRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace
