// Adapter extrusion of a many-sided profile against the raw kernel calls on the same plane, at 1,000,
// 3,000 and 10,000 segments. The ratio counter of the BridgeOverRaw benchmark (median of alternated
// pairs) is the figure to watch, and ours_us_per_segment, which stays flat while the raw side's wire
// maker grows with the square of the segment count.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/adapter/profile_ops.hpp"
#include "paired.hpp"

namespace {

namespace kt = vx::kernel::traits;
namespace occt = vx::kernel::adapter;

constexpr int kSegments = 10000;
constexpr double kRadius = 50;
constexpr double kDepth = 10;

kt::Point2 corner(int i, int segments = kSegments) {
  const double a = 2 * std::numbers::pi * (i % segments) / segments;
  return {kRadius * std::cos(a), kRadius * std::sin(a)};
}

kt::ProfileInput polygon_profile(int segments = kSegments) {
  kt::ProfileRegion region;
  region.outer.reserve(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i)
    region.outer.push_back(kt::profile::Line{corner(i, segments), corner(i + 1, segments)});
  return {{region}, kt::Placement{}};
}

// Through the adapter: encode, extrude on the kernel side, map the history to face origins.
std::size_t adapter_run(const kt::ProfileInput& profile) {
  auto solid = occt::extrude(profile, 0, kDepth);
  if (!solid) return 0;
  std::size_t named = 0;
  for (const occt::FaceOrigin& o : solid->origins) named += o.tag != occt::FaceOriginTag::NoSource;
  return named;
}

// The same work with the kernel alone: edges, wire, face, prism and one origin per face.
std::size_t raw_run(int segments = kSegments) {
  std::vector<TopoDS_Edge> edges;
  edges.reserve(static_cast<std::size_t>(segments));
  BRepBuilderAPI_MakeWire wire;
  for (int i = 0; i < segments; ++i) {
    const kt::Point2 a = corner(i, segments);
    const kt::Point2 b = corner(i + 1, segments);
    edges.push_back(BRepBuilderAPI_MakeEdge(gp_Pnt(a.x, a.y, 0), gp_Pnt(b.x, b.y, 0)).Edge());
    wire.Add(edges.back());
  }
  // The plane is given, as the adapter gives it, rather than searched for from the wire.
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), wire.Wire(), true).Face();
  BRepPrimAPI_MakePrism prism(face, gp_Vec(0, 0, kDepth), false, true);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(prism.Shape(), TopAbs_FACE, faces);
  std::vector<std::int32_t> history(2 * static_cast<std::size_t>(faces.Extent()), -1);
  std::int32_t curve = 0;
  for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next(), ++curve) {
    for (const TopoDS_Shape& generated : prism.Generated(e.Current())) {
      const int k = faces.FindIndex(generated);
      if (k >= 1) {
        history[2 * (k - 1)] = 2;
        history[2 * (k - 1) + 1] = curve;
      }
    }
  }
  for (const TopoDS_Shape& cap : {prism.FirstShape(), prism.LastShape()}) {
    const int k = faces.FindIndex(cap);
    if (k >= 1) history[2 * (k - 1)] = 3;
  }
  std::size_t named = 0;
  for (std::size_t k = 0; k < history.size(); k += 2) named += history[k] != -1;
  return named;
}

void BM_AdapterExtrude(benchmark::State& state) {
  const kt::ProfileInput profile = polygon_profile();
  for (auto _ : state) benchmark::DoNotOptimize(adapter_run(profile));
}
BENCHMARK(BM_AdapterExtrude)->Unit(benchmark::kMillisecond);

void BM_RawExtrude(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(raw_run());
}
BENCHMARK(BM_RawExtrude)->Unit(benchmark::kMillisecond);

// Both in alternated pairs (median of the pairs); both must name the same number of faces.
void BM_BridgeOverRaw(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  std::size_t bridge_faces = 0, raw_faces = 0;
  const kt::ProfileInput profile = polygon_profile(segments);
  vx::bench::alternate(state, [&] { bridge_faces = adapter_run(profile); }, [&] { raw_faces = raw_run(segments); });
  if (bridge_faces != raw_faces || bridge_faces == 0) state.SkipWithError("the solids differ in their named faces");
  state.counters["named_faces"] = static_cast<double>(bridge_faces);
  state.counters["ours_us_per_segment"] = 1e3 * state.counters["ours_ms"] / segments;
  state.counters["plain_us_per_segment"] = 1e3 * state.counters["plain_ms"] / segments;
}
BENCHMARK(BM_BridgeOverRaw)->Arg(1000)->Arg(3000)->Arg(10000)->ArgName("segments")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
