// Fillets and patterns through the feature evaluation beside the same modelling done in the same run in
// other ways, the sides taking turns to go first: by the kernel adapter's calls alone (blend or boolean,
// then the topology read and the face names), by raw OCCT making the kernel calls the feature makes, and
// by bare OCCT, which makes only the modelling call. The counter `ratio` is ours / raw OCCT (target
// <= 1.2); `calls_ratio` and `bare_ratio` are for information, the latter being the price of the history,
// the check and the naming data. All are medians over iterations, and every side's result must have the
// same number of faces.
//   fillet: 120 drilled and dimpled tiles (1,080 faces); the four top edges of 50 tiles (200 edges) in
//   three groups of radii 1, 0.8 and 0.6, each group on the body the previous one made. Raw and bare OCCT
//   find each group's edges again by their mid points and fillet them with BRepFilletAPI_MakeFillet; raw
//   OCCT then asks the fillet's history of every input face and blended edge, checks the faces the fillet
//   made or changed with BRepCheck_Analyzer (in its parallel mode), and works out the records the
//   topology read computes afresh: of those faces and of the edges the fillet made (the read keeps the
//   records of the faces and edges it has met before).
//   pattern: a 10 x 10 x 10 block with a bore of radius 3, copied 10 x 10: 99 copies 15 apart (a
//   compound) or 10 apart (fused one by one); the copies set apart also on grids of 5 x 5 and 20 x 20, for
//   the growth (`us_per_copy`), with the resident memory a run of ours and of bare OCCT adds at its peak
//   (`ours_MiB`, `bare_MiB`). Bare OCCT places each copy by a location, as the feature
//   places a rigid copy (the geometry is shared, not copied), and fuses with BRepAlgoAPI_Fuse in the
//   mode the feature's boolean chooses: parallel only when both operands have 32 faces or more, so on
//   one thread for a block of 7 faces. The union of touching copies merges the faces that lie on one
//   surface: both other sides follow their fuses with the kernel's same-domain merge (its own time in
//   `bare_merge_s`). These are the feature's kernel calls, so there the ratio is ours / bare, and the
//   results must also agree in volume.
// After the runs, one line per pair: "run: ours / peer = ratio", below 1 where ours is faster.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>

#include <time.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <stdexcept>
#include <vector>

#include "drilled_tiles.hpp"
#include "paired.hpp"
#include "ratios.hpp"
#include "features/kind_hooks.hpp"
#include "features/modify/body_transform.hpp"
#include "features/naming.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace {

using namespace vx;
// Every side of one case in each iteration, ours first in every other iteration and last in the others;
// the counters are medians over the iterations, by wall clock, with the process CPU time of each side
// beside (every thread: the work done, whatever the machine's load made of the wall time) and the
// one-minute load average when the case started.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double load_average() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

template <class Work>
std::pair<double, double> wall_and_cpu(Work&& work) {
  const double cpu = process_cpu_seconds();
  const double wall = vx::bench::wall_seconds(work);
  return {wall, process_cpu_seconds() - cpu};
}

struct Side {
  const char* name;
  std::function<void()> run;
};

// Counters per side: `<name>_s` (median wall time), `<name>_ratio` (median of ours / that side) and
// `<name>_cpu_s`; `ratio` is ours / the side named `target`.
void compare_sides(benchmark::State& state, const std::function<void()>& ours, const std::vector<Side>& sides,
                   std::string_view target) {
  std::vector<double> ours_s, ours_cpu;
  std::vector<std::vector<double>> side_s(sides.size()), side_cpu(sides.size()), ratios(sides.size());
  const double load = load_average();
  bool ours_first = true;
  for (auto _ : state) {
    std::vector<std::pair<double, double>> times(sides.size());
    std::pair<double, double> o;
    if (ours_first) o = wall_and_cpu(ours);
    for (std::size_t i = 0; i < sides.size(); ++i) {
      const std::size_t k = ours_first ? i : sides.size() - 1 - i;
      times[k] = wall_and_cpu(sides[k].run);
    }
    if (!ours_first) o = wall_and_cpu(ours);
    ours_first = !ours_first;
    ours_s.push_back(o.first);
    ours_cpu.push_back(o.second);
    double total = o.first;
    for (std::size_t i = 0; i < sides.size(); ++i) {
      side_s[i].push_back(times[i].first);
      side_cpu[i].push_back(times[i].second);
      ratios[i].push_back(times[i].first > 0 ? o.first / times[i].first : 0);
      total += times[i].first;
    }
    state.SetIterationTime(total);
  }
  state.counters["ours_s"] = vx::bench::median(ours_s);
  state.counters["ours_cpu_s"] = vx::bench::median(ours_cpu);
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const std::string name = sides[i].name;
    state.counters[name + "_s"] = vx::bench::median(side_s[i]);
    state.counters[name + "_cpu_s"] = vx::bench::median(side_cpu[i]);
    state.counters[name + "_ratio"] = vx::bench::median(ratios[i]);
    if (name == target) state.counters["ratio"] = vx::bench::median(ratios[i]);
  }
  state.counters["load"] = load;
}

double solid_volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

int face_count(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces.Extent();
}

features::SharedBody body_of(const TopoDS_Shape& shape) {
  kernel::bridge::ShapeHandle handle(kernel::model::make_shape(shape));
  auto topology = kernel::adapter::read_shape_topology(handle);
  if (!topology) throw std::runtime_error("topology");
  std::vector<std::string> names;
  for (std::size_t i = 0; i < topology->faces.size(); ++i) names.push_back(fmt::format("f{}", i));
  auto body = features::body_with_names(std::move(handle), std::move(names));
  if (!body) throw std::runtime_error("names");
  return features::share(std::move(*body));
}

gp_Pnt edge_middle(const TopoDS_Edge& edge) {
  const BRepAdaptor_Curve curve(edge);
  return curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
}

// The top edges of the first 50 tiles: straight edges at z = 10 on a tile's outline.
std::vector<std::vector<std::size_t>> fillet_groups(const features::BodyTopology& t) {
  std::vector<std::vector<std::size_t>> groups(3);
  for (std::size_t i = 0; i < t.edges.size(); ++i) {
    const auto& e = t.edges[i];
    if (e.degenerate || e.circle || std::abs(e.mid_point.z - 10) > 1e-6) continue;
    const int column = static_cast<int>(std::floor(e.mid_point.x / 20)),
              row = static_cast<int>(std::floor(e.mid_point.y / 20));
    const double u = e.mid_point.x - 20 * column, v = e.mid_point.y - 20 * row;
    const bool outline = std::abs(u) < 1e-6 || std::abs(u - 18) < 1e-6 || std::abs(v) < 1e-6 || std::abs(v - 18) < 1e-6;
    const int tile = column * 10 + row;
    if (!outline || tile >= 50) continue;
    groups[static_cast<std::size_t>(tile < 17 ? 0 : tile < 34 ? 1 : 2)].push_back(i);
  }
  return groups;
}

void BM_FilletGroupsRatio(benchmark::State& state) {
  const TopoDS_Shape tiles = bench::drilled_tiles(12, 10);
  const features::SharedBody body = body_of(tiles);
  const auto groups = fillet_groups(body->topology);
  const double radii[3] = {1.0, 0.8, 0.6};
  doc::FinishFeature record;
  record.value = radii[0];
  std::vector<std::vector<gp_Pnt>> middles(3);
  for (int g = 0; g < 3; ++g) {
    std::vector<doc::EdgeRef> refs;
    for (const std::size_t e : groups[static_cast<std::size_t>(g)]) {
      refs.push_back(*features::edge_ref_of(body->topology, e));
      const auto& m = body->topology.edges[e].mid_point;
      middles[static_cast<std::size_t>(g)].emplace_back(m.x, m.y, m.z);
    }
    if (g == 0) {
      record.edges = std::move(refs);
    } else {
      record.sets.push_back(doc::EdgeSet{std::move(refs), radii[g]});
    }
  }
  std::vector<const std::vector<doc::EdgeRef>*> group_refs{&record.edges, &record.sets[0].edges, &record.sets[1].edges};
  std::size_t ours_faces = 0, calls_faces = 0, bare_faces = 0;
  const auto run_calls = [&] {
    kernel::bridge::ShapeHandle current = kernel::bridge::clone_shape_handle(body->shape);
    features::BodyTopology topology = body->topology;
    for (int g = 0; g < 3; ++g) {
      std::vector<std::int32_t> edges;
      for (const doc::EdgeRef& ref : *group_refs[static_cast<std::size_t>(g)])
        edges.push_back(static_cast<std::int32_t>(*features::find_edge(topology, ref)));
      auto blended = kernel::adapter::blend_edges(current, edges, {0, radii[g], 0});
      if (!blended) throw std::runtime_error("adapter blend");
      auto read = kernel::adapter::read_shape_topology(blended->shape);
      if (!read) throw std::runtime_error("adapter topology");
      std::vector<std::string> names = features::name_faces(doc::FeatureId{7}, read->faces.size(), blended->origins,
                                                            features::naming::Blend{&topology, edges});
      topology = features::BodyTopology{std::move(names), std::move(read->faces), std::move(read->edges)};
      current = std::move(blended->shape);
    }
    calls_faces = topology.faces.size();
  };
  const auto run_ours = [&] {
    auto blended = features::blend_edges(body, doc::FeatureId{7}, record, false);
    if (!blended) throw std::runtime_error(blended.error().text);
    ours_faces = (*blended)->topology.faces.size();
  };
  std::size_t raw_faces = 0;
  const auto run_raw = [&] {
    TopoDS_Shape current = tiles;
    for (int g = 0; g < 3; ++g) {
      TopTools_IndexedDataMapOfShapeListOfShape edges;
      TopExp::MapShapesAndAncestors(current, TopAbs_EDGE, TopAbs_FACE, edges);
      std::vector<gp_Pnt> edge_middles;
      edge_middles.reserve(static_cast<std::size_t>(edges.Extent()));
      for (int i = 1; i <= edges.Extent(); ++i) edge_middles.push_back(edge_middle(TopoDS::Edge(edges.FindKey(i))));
      BRepFilletAPI_MakeFillet fillet(current);
      std::vector<TopoDS_Edge> added;
      for (const gp_Pnt& m : middles[static_cast<std::size_t>(g)]) {
        for (std::size_t i = 0; i < edge_middles.size(); ++i) {
          if (edge_middles[i].Distance(m) < 1e-6) {
            added.push_back(TopoDS::Edge(edges.FindKey(static_cast<int>(i) + 1)));
            fillet.Add(radii[g], added.back());
            break;
          }
        }
      }
      fillet.Build();
      if (!fillet.IsDone()) throw std::runtime_error("raw fillet");
      const TopoDS_Shape result = fillet.Shape();
      TopTools_IndexedMapOfShape old_faces;
      TopExp::MapShapes(current, TopAbs_FACE, old_faces);
      std::size_t images = 0;
      for (int i = 1; i <= old_faces.Extent(); ++i) {
        if (!fillet.IsDeleted(old_faces(i))) images += static_cast<std::size_t>(fillet.Modified(old_faces(i)).Extent());
      }
      for (const TopoDS_Edge& e : added) images += static_cast<std::size_t>(fillet.Generated(e).Extent());
      benchmark::DoNotOptimize(images);
      BRep_Builder builder;
      TopoDS_Compound fresh;
      builder.MakeCompound(fresh);
      TopTools_IndexedMapOfShape result_faces;
      TopExp::MapShapes(result, TopAbs_FACE, result_faces);
      for (int i = 1; i <= result_faces.Extent(); ++i) {
        if (!old_faces.Contains(result_faces(i))) builder.Add(fresh, result_faces(i));
      }
      if (!BRepCheck_Analyzer(fresh, true, true).IsValid()) throw std::runtime_error("raw check");
      for (TopoDS_Iterator it(fresh); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Value());
        BRepAdaptor_Surface surface(face, true);
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        BRepTools::UVBounds(face, umin, umax, vmin, vmax);
        gp_Pnt p;
        gp_Vec du, dv;
        surface.D1((umin + umax) / 2, (vmin + vmax) / 2, p, du, dv);
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props, false, false);
        benchmark::DoNotOptimize(props.Mass());
      }
      TopTools_IndexedDataMapOfShapeListOfShape result_edges;
      TopExp::MapShapesAndAncestors(result, TopAbs_EDGE, TopAbs_FACE, result_edges);
      for (int i = 1; i <= result_edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(result_edges.FindKey(i));
        if (edges.Contains(edge) || BRep_Tool::Degenerated(edge)) continue;
        const BRepAdaptor_Curve curve(edge);
        const double first = curve.FirstParameter(), last = curve.LastParameter();
        double length = GCPnts_AbscissaPoint::Length(curve);
        const int n = curve.GetType() == GeomAbs_Line ? 2 : 33;
        for (int k = 0; k < n; ++k) length += curve.Value(first + k * (last - first) / (n - 1)).X();
        benchmark::DoNotOptimize(length);
      }
      current = result;
    }
    raw_faces = static_cast<std::size_t>(face_count(current));
  };
  const auto run_bare = [&] {
    TopoDS_Shape current = tiles;
    for (int g = 0; g < 3; ++g) {
      TopTools_IndexedMapOfShape edges;
      TopExp::MapShapes(current, TopAbs_EDGE, edges);
      std::vector<gp_Pnt> edge_middles;
      edge_middles.reserve(static_cast<std::size_t>(edges.Extent()));
      for (int i = 1; i <= edges.Extent(); ++i) edge_middles.push_back(edge_middle(TopoDS::Edge(edges(i))));
      BRepFilletAPI_MakeFillet fillet(current);
      for (const gp_Pnt& m : middles[static_cast<std::size_t>(g)]) {
        for (std::size_t i = 0; i < edge_middles.size(); ++i) {
          if (edge_middles[i].Distance(m) < 1e-6) {
            fillet.Add(radii[g], TopoDS::Edge(edges(static_cast<int>(i) + 1)));
            break;
          }
        }
      }
      fillet.Build();
      if (!fillet.IsDone()) throw std::runtime_error("bare fillet");
      current = fillet.Shape();
    }
    bare_faces = static_cast<std::size_t>(face_count(current));
  };
  compare_sides(state, run_ours, {{"calls", run_calls}, {"raw", run_raw}, {"bare", run_bare}}, "raw");
  if (ours_faces != calls_faces || ours_faces != raw_faces || ours_faces != bare_faces)
    state.SkipWithError("the filleted solids differ in faces");
  state.counters["edges"] = static_cast<double>(groups[0].size() + groups[1].size() + groups[2].size());
  state.counters["faces"] = static_cast<double>(body->topology.faces.size());
  state.counters["result_faces"] = static_cast<double>(ours_faces);
}

TopoDS_Shape drilled_block() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
  const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 3, 12).Shape();
  return BRepAlgoAPI_Cut(box, bore).Shape();
}

void BM_LinearPatternRatio(benchmark::State& state) {
  const double spacing = state.range(0) != 0 ? 10 : 15;
  const int side = static_cast<int>(state.range(1));
  const TopoDS_Shape block = drilled_block();
  const features::SharedBody body = body_of(block);
  std::vector<features::Instance> instances;
  std::vector<gp_Trsf> placements;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      if (i == 0 && j == 0) continue;
      features::AffineTransform t;
      t.m[3] = spacing * i;
      t.m[7] = spacing * j;
      instances.push_back({t, fmt::format("#{}.{}", i, j)});
      gp_Trsf trsf;
      trsf.SetTranslation(gp_Vec(spacing * i, spacing * j, 0));
      placements.push_back(trsf);
    }
  }
  // The feature's boolean goes parallel only from 32 faces in each operand (boolean_ops.cpp); the
  // smaller operand is always the block, so the bare fuse runs in the mode the block's count gives.
  const bool parallel = face_count(block) >= 32;
  std::size_t ours_faces = 0, calls_faces = 0, bare_faces = 0;
  TopoDS_Shape ours_shape, bare_shape;
  std::vector<double> merge_s;  // the bare side's merge, of its time
  const auto run_calls = [&] {
    kernel::bridge::ShapeHandle result = kernel::bridge::clone_shape_handle(body->shape);
    std::vector<kernel::bridge::ShapeHandle> shapes;
    shapes.push_back(kernel::bridge::clone_shape_handle(body->shape));
    std::size_t faces = 0;
    for (const features::Instance& i : instances) {
      auto placed = kernel::adapter::place_shape(body->shape, i.transform.m);
      if (!placed) throw std::runtime_error("adapter place");
      if (spacing > 10) {
        shapes.push_back(std::move(*placed));
        continue;
      }
      auto fused = kernel::adapter::boolean_op(result, *placed, kernel::adapter::BooleanOp::Union);
      if (!fused) throw std::runtime_error("adapter fuse");
      auto read = kernel::adapter::read_shape_topology(fused->shape);
      if (!read) throw std::runtime_error("adapter topology");
      faces = read->faces.size();
      result = std::move(fused->shape);
    }
    if (spacing > 10) {
      auto read = kernel::adapter::read_shape_topology(kernel::adapter::make_compound(shapes));
      if (!read) throw std::runtime_error("adapter topology");
      faces = read->faces.size();
    } else {
      // The union's faces that lie on one surface merged, as the pattern merges them, every face its own rank.
      std::vector<std::int32_t> ranks(faces);
      for (std::size_t f = 0; f < faces; ++f) ranks[f] = static_cast<std::int32_t>(f);
      auto merged = kernel::adapter::unify_faces(result, {}, ranks);
      if (!merged) throw std::runtime_error("adapter merge");
      auto read = kernel::adapter::read_shape_topology(merged->shape);
      if (!read) throw std::runtime_error("adapter topology");
      faces = read->faces.size();
    }
    calls_faces = faces;
  };
  const auto run_ours = [&] {
    auto fused = features::combine_instances(doc::FeatureId{7}, body, instances);
    if (!fused) throw std::runtime_error(fused.error().text);
    ours_faces = (*fused)->topology.faces.size();
    ours_shape = kernel::model::shape_of((*fused)->shape.read());
  };
  const auto run_bare = [&] {
    TopoDS_Shape result = block;
    if (spacing > 10) {
      BRep_Builder builder;
      TopoDS_Compound all;
      builder.MakeCompound(all);
      builder.Add(all, block);
      for (const gp_Trsf& t : placements) builder.Add(all, block.Moved(TopLoc_Location(t)));
      result = all;
    } else {
      for (const gp_Trsf& t : placements) {
        TopTools_ListOfShape arguments, tools;
        arguments.Append(result);
        tools.Append(block.Moved(TopLoc_Location(t)));
        BRepAlgoAPI_Fuse fuse;
        fuse.SetArguments(arguments);
        fuse.SetTools(tools);
        fuse.SetRunParallel(parallel);
        fuse.Build();
        if (!fuse.IsDone()) throw std::runtime_error("bare fuse");
        result = fuse.Shape();
      }
      // The kernel's same-domain merge of the touching copies' faces, as the pattern's union does it.
      merge_s.push_back(vx::bench::wall_seconds([&] {
        ShapeUpgrade_UnifySameDomain unify(result, true, true, false);
        unify.Build();
        result = unify.Shape();
      }));
    }
    bare_faces = static_cast<std::size_t>(face_count(result));
    bare_shape = result;
  };
  compare_sides(state, run_ours, {{"calls", run_calls}, {"bare", run_bare}}, "bare");
  if (ours_faces != calls_faces || ours_faces != bare_faces) return state.SkipWithError("the patterns differ in faces");
  const double ours_volume = solid_volume(ours_shape), bare_volume = solid_volume(bare_shape);
  if (!(std::abs(ours_volume - bare_volume) <= 1e-6 * std::abs(bare_volume)))
    return state.SkipWithError("the patterns differ in volume");
  state.counters["volume"] = ours_volume;
  if (!merge_s.empty()) state.counters["bare_merge_s"] = vx::bench::median(merge_s);
  // What one run adds to the resident memory at its peak, once each after the timed runs.
  state.counters["ours_MiB"] = vx::bench::peak_mib(run_ours);
  state.counters["bare_MiB"] = vx::bench::peak_mib(run_bare);
  state.counters["result_faces"] = static_cast<double>(ours_faces);
  state.counters["us_per_copy"] = 1e6 * state.counters["ours_s"] / static_cast<double>(instances.size());
}

BENCHMARK(BM_FilletGroupsRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
// The copies set apart take well under a millisecond a side: more iterations steady their medians.
BENCHMARK(BM_LinearPatternRatio)
    ->ArgNames({"touching", "side"})
    ->Args({0, 5})
    ->Args({0, 10})
    ->Args({0, 20})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(60);
BENCHMARK(BM_LinearPatternRatio)
    ->ArgNames({"touching", "side"})
    ->Args({1, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  using vx::bench::RatioPair;
  return vx::bench::run_with_ratios(argc, argv,
                                    {RatioPair::within("BM_FilletGroupsRatio", "raw OCCT"),
                                     RatioPair::within("BM_LinearPatternRatio/touching:0/side:5", "bare OCCT"),
                                     RatioPair::within("BM_LinearPatternRatio/touching:0/side:10", "bare OCCT"),
                                     RatioPair::within("BM_LinearPatternRatio/touching:0/side:20", "bare OCCT"),
                                     RatioPair::within("BM_LinearPatternRatio/touching:1/side:10", "bare OCCT")});
}
