// Hidden-line projection of a part of about 500 faces: our unit (removal, extraction of six classes,
// curve rebuilding and sampling into flat polylines) against the plain kernel removal and extraction of
// the same shape and view, timed in the same iterations. The mesh runs start from faces already meshed
// at the deflection, so both sides measure the removal, not the mesher.
#include <benchmark/benchmark.h>

#include <BRepMesh_IncrementalMesh.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <gp_Ax2.hxx>

#include <chrono>
#include <cstdio>
#include <vector>

#include "kernel/model/mesh/hidden_line.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "drilled_tiles.hpp"

namespace {

using namespace vx::kernel::model;

constexpr double kDeflection = 0.05;
const std::vector<double> kView{0, 0, 0, 1, 1, 1, 1, -1, 0};

// 55 drilled and dimpled tiles built apart: 495 faces.
const TopoDS_Shape& part() {
  static const TopoDS_Shape shape = [] {
    TopoDS_Shape tiles = vx::bench::drilled_tiles(11, 5);
    BRepMesh_IncrementalMesh(tiles, kDeflection, false, 0.5, true);
    return tiles;
  }();
  return shape;
}

HLRAlgo_Projector projector() {
  return HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0)));
}

template <class ToShape>
void extract(ToShape& to_shape) {
  for (const TopoDS_Shape& s : {to_shape.VCompound(), to_shape.Rg1LineVCompound(), to_shape.OutLineVCompound(),
                                to_shape.HCompound(), to_shape.Rg1LineHCompound(), to_shape.OutLineHCompound()})
    benchmark::DoNotOptimize(s);
}

void plain(bool exact) {
  if (exact) {
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    algo->Add(part(), 0);
    algo->Projector(projector());
    algo->Update();
    algo->Hide();
    HLRBRep_HLRToShape to_shape(algo);
    extract(to_shape);
  } else {
    Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
    algo->Load(part());
    algo->Projector(projector());
    algo->Update();
    HLRBRep_PolyHLRToShape to_shape;
    to_shape.Update(algo);
    extract(to_shape);
  }
}

void ours(bool exact) {
  static const Shape shape = make_shape(part());
  std::vector<double> out;
  bool ok = false;
  vextrel_project(shape, kView, true, exact, kDeflection, out, ok);
  if (!ok) std::abort();
  benchmark::DoNotOptimize(out.data());
}

// Both in the same iterations, each going first every other time.
void BM_ProjectionRatio(benchmark::State& state) {
  const bool exact = state.range(0) != 0;
  part();
  using Clock = std::chrono::steady_clock;
  double plain_s = 0, ours_s = 0;
  bool ours_first = false;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const bool run_ours = (k == 0) == ours_first;
      const auto start = Clock::now();
      run_ours ? ours(exact) : plain(exact);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      (run_ours ? ours_s : plain_s) += seconds;
    }
    ours_first = !ours_first;
  }
  state.SetLabel(exact ? "exact" : "mesh");
  state.counters["plain_ms"] = 1e3 * plain_s / static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1e3 * ours_s / static_cast<double>(state.iterations());
  state.counters["ratio"] = ours_s / plain_s;
}

}  // namespace

BENCHMARK(BM_ProjectionRatio)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
