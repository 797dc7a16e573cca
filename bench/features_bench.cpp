// A part of 200 features, 100 sketches each extruded or cut, rebuilt by evaluate_part: from an empty cache
// (full) and after the depth of the last feature changed (edit). Beside each, in the same run, the same
// kernel calls made directly, without the driver: the prism, its topology, the box tests, the boolean
// with the body it meets and that body's topology, and the compound of the bodies. The ratios ours /
// direct (target <= 1.2 both ways) are the counters ratio_full and ratio_edit of BM_FeatureOverheadRatio,
// one run per layout:
//   one body: a 1000 x 10 x 10 bar extruded, then 99 square holes cut through it;
//   several bodies: 50 blocks apart, each a new body, and 50 cuts, one through each block.
// bare_full and bare_edit compare with bare OCCT prisms and booleans (BRepPrimAPI_MakePrism,
// BRepAlgoAPI_Fuse/Cut) and, with several bodies, the compound of them after each feature, as the other
// two sides make it; they read no topology: the price of the naming data (target <= 1.3 full,
// <= 1.2 edit). The first full run and the first edit check that the three sides made the same solids:
// as many, with the same face counts and volumes.
//
// For callgrind, whose counts do not move with the machine's load, the environment narrows a run:
// VX_PROFILE_SIDE=ours|calls|bare runs that side alone, VX_PROFILE_FULL_ONLY=1 skips the edits,
// VX_PROFILE_ONCE=1 makes one iteration and VX_PROFILE_HOLES=n cuts n - 1 holes in the bar.
// VX_PROFILE_EDITS=1 instruments the edits alone, under valgrind --tool=callgrind --instr-atstart=no;
// VX_PROFILE_EDIT_ROUNDS=n makes n edits an iteration instead of 6 (for a sampling profiler started late).
#include <benchmark/benchmark.h>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <stdexcept>
#include <vector>

#include "features/evaluate.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "kernel/bridge/shape.hpp"
#include "sketch/model/model.hpp"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

using namespace vx;

// What the environment asks of a profiling run; all sides, six iterations with edits otherwise.
struct Profile {
  int side = -1;  // 0 ours, 1 calls, 2 bare
  bool full_only = false;
  bool once = false;
  bool edits_only = false;
  int edit_rounds = 6;
  int holes = 100;
};

const Profile& profile() {
  static const Profile p = [] {
    Profile r;
    if (const char* s = std::getenv("VX_PROFILE_SIDE")) {
      const std::string_view v(s);
      r.side = v == "ours" ? 0 : v == "calls" ? 1 : v == "bare" ? 2 : -1;
    }
    r.full_only = std::getenv("VX_PROFILE_FULL_ONLY") != nullptr;
    r.once = std::getenv("VX_PROFILE_ONCE") != nullptr;
    r.edits_only = std::getenv("VX_PROFILE_EDITS") != nullptr;
    if (const char* n = std::getenv("VX_PROFILE_EDIT_ROUNDS")) r.edit_rounds = std::clamp(std::atoi(n), 1, 10000);
    if (const char* h = std::getenv("VX_PROFILE_HOLES")) r.holes = std::clamp(std::atoi(h), 2, 100);
    return r;
  }();
  return p;
}

struct Block {
  double x, y, w, h, z, depth;
  bool cut;
};

std::vector<Block> layout(bool several) {
  std::vector<Block> blocks;
  if (!several) {
    blocks.push_back({0, 0, 1000, 10, 0, 10, false});
    for (int i = 1; i < profile().holes; ++i) blocks.push_back({10.0 * i - 2, 3, 4, 4, 10, 10, true});
    return blocks;
  }
  for (int i = 0; i < 50; ++i) blocks.push_back({20.0 * i, 0, 10, 10, 0, 10, false});
  for (int i = 0; i < 50; ++i) blocks.push_back({20.0 * i + 3, 3, 4, 4, 10, 10, true});
  return blocks;
}

doc::Part part_of(const std::vector<Block>& blocks) {
  doc::Part part;
  std::uint32_t id = 1;
  for (const Block& b : blocks) {
    sketch::Sketch s = sketch::empty_sketch();
    sketch::add_rectangle(s, b.x, b.y, b.w, b.h);
    part.features.push_back(doc::Feature{doc::FeatureId{id}, "Sketch", false,
                                         doc::feature_kind::Sketch{doc::SketchFeature{
                                             doc::sketch_plane::Base{doc::BasePlane::XY, b.z}, std::move(s), {}}},
                                         std::nullopt});
    doc::ExtrudeFeature e;
    e.sketch = doc::FeatureId{id};
    e.depth = b.depth;
    e.op = b.cut ? doc::BooleanOp::Difference : doc::BooleanOp::Union;
    if (b.cut) e.extent = doc::Extent::Reversed;
    part.features.push_back(
        doc::Feature{doc::FeatureId{id + 1}, "Extrude", false, doc::feature_kind::Extrude{e}, std::nullopt});
    id += 2;
  }
  part.next_id = id;
  return part;
}

TopoDS_Shape prism(const Block& b) {
  const double z = b.z;
  BRepBuilderAPI_MakePolygon polygon(gp_Pnt(b.x, b.y, z), gp_Pnt(b.x + b.w, b.y, z), gp_Pnt(b.x + b.w, b.y + b.h, z),
                                     gp_Pnt(b.x, b.y + b.h, z), true);
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire());
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, b.cut ? -b.depth : b.depth)).Shape();
}

// The bodies as one shape, which the evaluation makes after every feature that changed a body when there
// are several (what later features and the part at that feature read).
void compound_of(const std::vector<TopoDS_Shape>& bodies) {
  if (bodies.size() < 2) return;
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const TopoDS_Shape& body : bodies) builder.Add(compound, body);
  benchmark::DoNotOptimize(compound);
}

// The same solids made directly: each prism fused into or cut from the body it meets.
std::vector<TopoDS_Shape> direct(const std::vector<Block>& blocks, bool several, std::size_t from, std::size_t to,
                                 std::vector<TopoDS_Shape> bodies) {
  for (std::size_t i = from; i < to; ++i) {
    const TopoDS_Shape tool = prism(blocks[i]);
    if (!blocks[i].cut) {
      if (bodies.empty() || several) {
        bodies.push_back(tool);
      } else {
        bodies.back() = BRepAlgoAPI_Fuse(bodies.back(), tool).Shape();
      }
      compound_of(bodies);
      continue;
    }
    const std::size_t target = several ? i - 50 : 0;
    bodies[target] = BRepAlgoAPI_Cut(bodies[target], tool).Shape();
    compound_of(bodies);
  }
  return bodies;
}

namespace ko = vx::kernel::adapter;
using vx::kernel::bridge::ShapeHandle;

struct KernelBody {
  ShapeHandle shape;
  ko::ShapeTopology topology;
};

ko::ShapeWithOrigins kernel_prism(const Block& b) {
  vx::kernel::traits::ProfileInput input;
  input.placement.origin = {0, 0, b.z};
  vx::kernel::traits::ProfileRegion region;
  const vx::kernel::traits::Point2 p[4] = {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
  for (int i = 0; i < 4; ++i) region.outer.push_back(vx::kernel::traits::profile::Line{p[i], p[(i + 1) % 4]});
  input.regions.push_back(std::move(region));
  auto made = b.cut ? ko::extrude(input, -b.depth, 0) : ko::extrude(input, 0, b.depth);
  if (!made) throw std::runtime_error("extrude failed");
  return std::move(*made);
}

ko::ShapeTopology topology_of(const ShapeHandle& shape) {
  auto t = ko::read_shape_topology(shape);
  if (!t) throw std::runtime_error("topology failed");
  return std::move(*t);
}

bool overlap(const ShapeHandle& a, const ShapeHandle& b) {
  const ko::BoundingBox p = ko::bounding_box(a), q = ko::bounding_box(b);
  return p.min.x <= q.max.x && q.min.x <= p.max.x && p.min.y <= q.max.y && q.min.y <= p.max.y && p.min.z <= q.max.z &&
         q.min.z <= p.max.z;
}

// The evaluation's kernel calls made directly, from `from` to `to`.
std::vector<KernelBody> kernel_calls(const std::vector<Block>& blocks, std::size_t from, std::size_t to,
                                     std::vector<KernelBody> bodies) {
  for (std::size_t i = from; i < to; ++i) {
    ko::ShapeWithOrigins tool = kernel_prism(blocks[i]);
    ko::ShapeTopology tool_topology = topology_of(tool.shape);
    bool changed = false;
    if (!blocks[i].cut) {
      std::size_t hit = bodies.size();
      for (std::size_t k = 0; k < bodies.size(); ++k) {
        if (overlap(tool.shape, bodies[k].shape)) {
          hit = k;
          break;
        }
      }
      if (hit == bodies.size()) {
        bodies.push_back({std::move(tool.shape), std::move(tool_topology)});
      } else {
        auto fused = ko::boolean_op(bodies[hit].shape, tool.shape, ko::BooleanOp::Union);
        if (!fused) throw std::runtime_error("fuse failed");
        ko::ShapeTopology topology = topology_of(fused->shape);
        bodies[hit] = {std::move(fused->shape), std::move(topology)};
      }
      changed = true;
    } else {
      for (KernelBody& body : bodies) {
        if (!overlap(body.shape, tool.shape)) continue;
        auto cut = ko::boolean_op(body.shape, tool.shape, ko::BooleanOp::Difference);
        if (!cut) throw std::runtime_error("cut failed");
        ko::ShapeTopology topology = topology_of(cut->shape);
        body = {std::move(cut->shape), std::move(topology)};
        changed = true;
      }
    }
    if (changed && bodies.size() > 1) {
      std::vector<ShapeHandle> shapes;
      for (const KernelBody& b : bodies) shapes.push_back(vx::kernel::bridge::clone_shape_handle(b.shape));
      benchmark::DoNotOptimize(ko::make_compound(shapes));
    }
  }
  return bodies;
}

std::vector<KernelBody> copy_bodies(const std::vector<KernelBody>& bodies) {
  std::vector<KernelBody> out;
  for (const KernelBody& b : bodies) out.push_back({vx::kernel::bridge::clone_shape_handle(b.shape), b.topology});
  return out;
}

void check(const features::PartEvaluation& e) {
  for (const auto& [id, status] : e.statuses) {
    if (!std::holds_alternative<features::feature_status::Ok>(status)) throw std::runtime_error("feature failed");
  }
}

// Face count and volume of each solid, in order.
struct Solid {
  std::size_t faces = 0;
  double volume = 0;
};

Solid solid_of(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return {static_cast<std::size_t>(faces.Extent()), std::abs(props.Mass())};
}

Solid solid_of(const ShapeHandle& shape, std::size_t faces) { return {faces, ko::measure_volume(shape).volume}; }

std::vector<Solid> solids_of(const features::PartEvaluation& e) {
  std::vector<Solid> out;
  for (const features::EvaluatedBody& b : e.bodies) out.push_back(solid_of(b.data->shape, b.data->topology.faces.size()));
  return out;
}
std::vector<Solid> solids_of(const std::vector<KernelBody>& bodies) {
  std::vector<Solid> out;
  for (const KernelBody& b : bodies) out.push_back(solid_of(b.shape, b.topology.faces.size()));
  return out;
}
std::vector<Solid> solids_of(const std::vector<TopoDS_Shape>& bodies) {
  std::vector<Solid> out;
  for (const TopoDS_Shape& b : bodies) out.push_back(solid_of(b));
  return out;
}

// The three sides' solids agree: as many, the same face counts, volumes within 1e-9 relative.
void check_same(const std::vector<Solid>& ours, const std::vector<Solid>& calls, const std::vector<Solid>& bare) {
  const auto same = [](const std::vector<Solid>& a, const std::vector<Solid>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].faces != b[i].faces) return false;
      if (!(std::abs(a[i].volume - b[i].volume) <= 1e-9 * std::max(a[i].volume, 1.0))) return false;
    }
    return true;
  };
  if (!same(ours, calls) || !same(ours, bare)) throw std::runtime_error("the sides made different solids");
}

void edit_last(doc::Part& part, int round) {
  auto& e = std::get<doc::feature_kind::Extrude>(part.features.back().kind).value;
  e.depth = round % 2 ? 12 : 10;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The wall clock and the processor time of the whole process (every thread), in seconds. On a loaded
// machine the wall clock also counts the waits for a processor; the processor time does not.
struct Stamp {
  double wall = 0, cpu = 0;
};
Stamp stamp() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  const double cpu = static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  return {seconds(std::chrono::steady_clock::now().time_since_epoch()), cpu};
}

// The three sides of one round, each going first, second and third in turn from one round to the next,
// so that none always runs on the caches another one warmed or cooled.
template <class A, class B, class C>
void in_turn(int round, A& a, B& b, C& c) {
  if (profile().side >= 0) {
    if (profile().side == 0) a();
    else if (profile().side == 1) b();
    else c();
    return;
  }
  const int first = round % 3;
  for (int i = 0; i < 3; ++i) {
    switch ((first + i) % 3) {
      case 0: a(); break;
      case 1: b(); break;
      default: c(); break;
    }
  }
}

void BM_FeatureOverheadRatio(benchmark::State& state) {
  const bool several = state.range(0) != 0;
  const std::vector<Block> blocks = layout(several);
  doc::Part part = part_of(blocks);
  double ours_full = 0, calls_full = 0, bare_full = 0, ours_edit = 0, calls_edit = 0, bare_edit = 0;
  double ours_full_cpu = 0, calls_full_cpu = 0, bare_full_cpu = 0, ours_edit_cpu = 0, calls_edit_cpu = 0, bare_edit_cpu = 0;
  int round = 0;
  int iteration = 0;
  // The bodies before the last feature, which the direct edits start from.
  const Profile& p = profile();
  const bool edits = !p.full_only;
  const std::vector<KernelBody> prior_calls =
      edits && (p.side < 0 || p.side == 1) ? kernel_calls(blocks, 0, blocks.size() - 1, {}) : std::vector<KernelBody>{};
  const std::vector<TopoDS_Shape> prior_bare =
      edits && (p.side < 0 || p.side == 2) ? direct(blocks, several, 0, blocks.size() - 1, {}) : std::vector<TopoDS_Shape>{};
  // The first full run and the first edit keep what each side made, for the check.
  std::vector<Solid> ours_solids, calls_solids, bare_solids;
  const bool checked = p.side < 0;
  for (auto _ : state) {
    // The three sides take turns to go first from one iteration to the next.
    features::EvaluationCache cache;
    // What the direct sides made last, freed when their next edit replaces it.
    std::vector<KernelBody> calls_result;
    std::vector<TopoDS_Shape> bare_result;
    double full_time = 0;
    const auto ours = [&] {
      const Stamp a = stamp();
      const features::PartEvaluation full = features::evaluate_part(cache, part, {});
      const Stamp b = stamp();
      check(full);
      if (checked && iteration == 0) ours_solids = solids_of(full);
      ours_full += b.wall - a.wall;
      ours_full_cpu += b.cpu - a.cpu;
      full_time += (b.wall - a.wall);
    };
    const auto calls = [&] {
      const Stamp a = stamp();
      std::vector<KernelBody> made = kernel_calls(blocks, 0, blocks.size(), {});
      const Stamp b = stamp();
      if (checked && iteration == 0) calls_solids = solids_of(made);
      calls_result = std::move(made);
      calls_full += b.wall - a.wall;
      calls_full_cpu += b.cpu - a.cpu;
      full_time += (b.wall - a.wall);
    };
    const auto bare = [&] {
      const Stamp a = stamp();
      std::vector<TopoDS_Shape> made = direct(blocks, several, 0, blocks.size(), {});
      const Stamp b = stamp();
      if (checked && iteration == 0) bare_solids = solids_of(made);
      bare_result = std::move(made);
      bare_full += b.wall - a.wall;
      bare_full_cpu += b.cpu - a.cpu;
      full_time += (b.wall - a.wall);
    };
    in_turn(iteration, ours, calls, bare);
    if (checked && iteration == 0) check_same(ours_solids, calls_solids, bare_solids);
    ++iteration;

    // Edits are short: several per iteration, the three sides taking turns to go first. Each side
    // replaces the result of its previous edit, as the evaluation replaces its cached one: the old result
    // is freed within the timed edit on all three sides.
    double edit_time = 0;
    for (int k = 0; k < (edits ? p.edit_rounds : 0); ++k) {
      const bool check_edit = checked && iteration == 1 && k == 0;
      edit_last(part, ++round);
      std::vector<Block> last = blocks;
      last.back().depth = round % 2 ? 12 : 10;
      std::vector<KernelBody> from_calls = copy_bodies(prior_calls);
      std::vector<TopoDS_Shape> from_bare = prior_bare;
      const auto ours_edit_run = [&] {
        const Stamp a = stamp();
        const features::PartEvaluation edited = features::evaluate_part(cache, part, {});
        const Stamp b = stamp();
        if (edited.recomputed != 1) throw std::runtime_error("the edit re-ran more than one feature");
        check(edited);
        if (check_edit) ours_solids = solids_of(edited);
        ours_edit += b.wall - a.wall;
        ours_edit_cpu += b.cpu - a.cpu;
        edit_time += (b.wall - a.wall);
      };
      const auto calls_edit_run = [&] {
        const Stamp a = stamp();
        calls_result = kernel_calls(last, blocks.size() - 1, blocks.size(), std::move(from_calls));
        const Stamp b = stamp();
        if (check_edit) calls_solids = solids_of(calls_result);
        calls_edit += b.wall - a.wall;
        calls_edit_cpu += b.cpu - a.cpu;
        edit_time += (b.wall - a.wall);
      };
      const auto bare_edit_run = [&] {
        const Stamp a = stamp();
        bare_result = direct(last, several, blocks.size() - 1, blocks.size(), std::move(from_bare));
        const Stamp b = stamp();
        if (check_edit) bare_solids = solids_of(bare_result);
        bare_edit += b.wall - a.wall;
        bare_edit_cpu += b.cpu - a.cpu;
        edit_time += (b.wall - a.wall);
      };
      if (p.edits_only) CALLGRIND_START_INSTRUMENTATION;
      in_turn(k, ours_edit_run, calls_edit_run, bare_edit_run);
      if (p.edits_only) CALLGRIND_STOP_INSTRUMENTATION;
      if (check_edit) check_same(ours_solids, calls_solids, bare_solids);
    }

    state.SetIterationTime(full_time + edit_time);
  }
  const auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
  state.counters["ours_full_s"] = avg(ours_full);
  state.counters["calls_full_s"] = avg(calls_full);
  state.counters["ours_edit_s"] = avg(ours_edit / profile().edit_rounds);
  state.counters["calls_edit_s"] = avg(calls_edit / profile().edit_rounds);
  state.counters["ratio_full"] = calls_full > 0 ? ours_full / calls_full : 0;
  state.counters["ratio_edit"] = calls_edit > 0 ? ours_edit / calls_edit : 0;
  state.counters["bare_full"] = bare_full > 0 ? ours_full / bare_full : 0;
  state.counters["bare_edit"] = bare_edit > 0 ? ours_edit / bare_edit : 0;
  // The same ratios in processor time.
  state.counters["bare_full_cpu"] = bare_full_cpu > 0 ? ours_full_cpu / bare_full_cpu : 0;
  state.counters["bare_edit_cpu"] = bare_edit_cpu > 0 ? ours_edit_cpu / bare_edit_cpu : 0;
  state.counters["ratio_edit_cpu"] = calls_edit_cpu > 0 ? ours_edit_cpu / calls_edit_cpu : 0;
}

BENCHMARK(BM_FeatureOverheadRatio)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("several")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(profile().once ? 1 : 6);

}  // namespace

namespace {
// The price of re-using every feature: fingerprints, comparisons and list copies.
void BM_UnchangedRebuild(benchmark::State& state) {
  const std::vector<Block> blocks = layout(state.range(0) != 0);
  const doc::Part part = part_of(blocks);
  features::EvaluationCache cache;
  check(features::evaluate_part(cache, part, {}));
  for (auto _ : state) benchmark::DoNotOptimize(features::evaluate_part(cache, part, {}));
}
BENCHMARK(BM_UnchangedRebuild)->Arg(0)->Arg(1)->ArgName("several")->Unit(benchmark::kMillisecond);
}  // namespace
