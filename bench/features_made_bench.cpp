// Holes and lofts through evaluate_part beside the same kernel calls made directly, without the driver.
// The ratio ours / direct (target <= 1.2) is the counter `ratio` of each benchmark:
//   BM_TappedPlate: a 200 x 110 x 10 plate and 100 through M6 tapped holes with modelled threads; directly,
//     per hole the revolved tap drill and its cut, then the crest ring, the groove swept along the helix,
//     its cut, the entry chamfers and the volume checks, each result's topology read;
//   BM_RailedLoft: five circles of radius 10, 10 apart, lofted with two straight rails on their outline;
//     directly, the same patch grids sewn, the open tube capped at both ends and stitched, each result's
//     topology read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "doc-model/tables/hole_sizes.hpp"
#include "features/evaluate.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/made/loft_geometry.hpp"
#include "features/made/revolved.hpp"
#include "kernel-occt/adapter.hpp"
#include "kernel-occt/adapter_sections.hpp"
#include "kernel-occt/adapter_surfaces.hpp"
#include "kernel-occt/adapter_sweeps.hpp"
#include "kernel-occt/measurement.hpp"
#include "kernel-occt/profile_ops.hpp"
#include "kernel/bridge/shape.hpp"
#include "sketch/model/model.hpp"

namespace {

using namespace vx;
namespace ko = vx::kernel_occt;
using features::Point2;
using features::Point3;
using clock_type = std::chrono::steady_clock;

double seconds(clock_type::duration d) { return std::chrono::duration<double>(d).count(); }

doc::Feature sketch_feature(std::uint32_t id, sketch::Sketch s, double z) {
  return doc::Feature{
      doc::FeatureId{id}, "Sketch", false,
      doc::feature_kind::Sketch{doc::SketchFeature{doc::sketch_plane::Base{doc::BasePlane::XY, z}, std::move(s), {}}},
      std::nullopt};
}

void check(const features::PartEvaluation& e) {
  for (const auto& [id, status] : e.statuses) {
    if (!std::holds_alternative<features::feature_status::Ok>(status)) throw std::runtime_error("feature failed");
  }
}

// Holes at (10 + 20 i, 10 + 10 j) on the plate's top face.
doc::Part tapped_plate() {
  doc::Part part;
  sketch::Sketch plate = sketch::empty_sketch();
  sketch::add_rectangle(plate, 0, 0, 200, 110);
  part.features.push_back(sketch_feature(1, std::move(plate), 0));
  doc::ExtrudeFeature e;
  e.sketch = doc::FeatureId{1};
  e.depth = 10;
  part.features.push_back(doc::Feature{doc::FeatureId{2}, "Plate", false, doc::feature_kind::Extrude{e}, std::nullopt});
  sketch::Sketch points = sketch::empty_sketch();
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) sketch::add_point(points, 10 + 20 * i, 10 + 10 * j);
  }
  part.features.push_back(sketch_feature(3, std::move(points), 10));
  doc::HoleFeature h;
  h.sketch = doc::FeatureId{3};
  h.through = true;
  h.standard = doc::HoleStandard{doc::HoleFit::Tapped, 6, 1, true};
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Holes", false, doc::feature_kind::Hole{h}, std::nullopt});
  part.next_id = 5;
  return part;
}

ko::ShapeTopology topology_of(const ko::ShapeHandle& shape) {
  auto t = ko::read_shape_topology(shape);
  if (!t) throw std::runtime_error("topology failed");
  return std::move(*t);
}

ko::ShapeHandle turned(const std::vector<Point2>& polygon, Point3 origin, Point3 radial, Point3 axis) {
  kernel_traits::ProfileInput input;
  input.placement = {origin, radial, axis};
  kernel_traits::ProfileRegion region;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    if (std::hypot(a.x - b.x, a.y - b.y) > 1e-9) region.outer.push_back(kernel_traits::profile::Line{a, b});
  }
  input.regions.push_back(std::move(region));
  auto tool = ko::revolve(input, {0, 0}, {0, 1}, 2 * std::numbers::pi);
  if (!tool) throw std::runtime_error("revolve failed");
  topology_of(tool->shape);
  return std::move(tool->shape);
}

ko::ShapeHandle apply(const ko::ShapeHandle& body, const ko::ShapeHandle& tool, ko::BooleanOp op) {
  auto r = ko::boolean_op(body, tool, op);
  if (!r) throw std::runtime_error("boolean failed");
  topology_of(r->shape);
  return std::move(r->shape);
}

double volume(const ko::ShapeHandle& s) {
  auto p = ko::mass_properties(s, std::nullopt);
  if (!p) throw std::runtime_error("volume failed");
  return (*p)[0];
}

// The kernel calls of the hole feature, made one after the other.
ko::ShapeHandle tapped_plate_directly() {
  auto plate = ko::make_primitive(ko::primitive::Box{200, 110, 10}, {100, 55, 5});
  if (!plate) throw std::runtime_error("plate failed");
  ko::ShapeHandle body = std::move(*plate);
  doc::HoleFeature h = std::get<doc::feature_kind::Hole>(tapped_plate().features[3].kind).value;
  h = doc::resolve_hole_dimensions(h);
  const Point3 down{0, 0, -1}, radial = features::half_plane_radial(down);
  const double depth = 2 * std::sqrt(200.0 * 200 + 110 * 110 + 100) + 10;
  const std::vector<Point2> drill = features::drill_profile(h, depth);
  const double p = 1, e = 6, hh = std::sqrt(3.0) / 2 * p, crest = (e - 1.25 * hh) / 2, r = h.diameter / 2;
  const double w = 0.375 * p + 0.1 * p * 0.5773502691896257, k = 0.525 * e, c = k - crest;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const Point3 at{10.0 + 20 * i, 10.0 + 10 * j, 10};
      body = apply(body, turned(drill, at, radial, down), ko::BooleanOp::Difference);
      // The axis runs from the bottom face up: t from 0 to 10 along +Z.
      const Point3 base{at.x, at.y, 0}, up{0, 0, 1}, out = features::half_plane_radial(up);
      body = apply(body, turned({{crest, 0}, {r + 0.05 * p, 0}, {r + 0.05 * p, 10}, {crest, 10}}, base, out, up),
                   ko::BooleanOp::Union);
      benchmark::DoNotOptimize(volume(body));
      ko::ThreadInput groove{{{e / 2, -p / 16}, {e / 2, p / 16}, {crest - 0.1 * p, w}, {crest - 0.1 * p, -w}},
                             {base.x, base.y, -p},
                             up,
                             p,
                             (10 + 2 * p) / p,
                             false};
      auto swept = ko::thread(groove);
      if (!swept) throw std::runtime_error("thread failed");
      topology_of(swept->shape);
      body = apply(body, swept->shape, ko::BooleanOp::Difference);
      benchmark::DoNotOptimize(volume(body));
      body = apply(body, turned({{0, c}, {crest, c}, {k, 0}, {k + p / 2, -p / 2}, {0, -p / 2}}, base, out, up),
                   ko::BooleanOp::Difference);
      body = apply(
          body,
          turned({{0, 10 + p / 2}, {k + p / 2, 10 + p / 2}, {k, 10}, {crest, 10 - c}, {0, 10 - c}}, base, out, up),
          ko::BooleanOp::Difference);
    }
  }
  return body;
}

void BM_TappedPlate(benchmark::State& state) {
  const doc::Part part = tapped_plate();
  double ours = 0, direct = 0;
  int iteration = 0;
  for (auto _ : state) {
    const auto run_ours = [&] {
      features::EvaluationCache cache;
      const auto a = clock_type::now();
      const features::PartEvaluation e = features::evaluate_part(cache, part, {});
      ours += seconds(clock_type::now() - a);
      check(e);
    };
    const auto run_direct = [&] {
      const auto a = clock_type::now();
      benchmark::DoNotOptimize(tapped_plate_directly());
      direct += seconds(clock_type::now() - a);
    };
    const double before = ours + direct;
    if (iteration++ % 2 == 0) {
      run_ours();
      run_direct();
    } else {
      run_direct();
      run_ours();
    }
    state.SetIterationTime(ours + direct - before);
  }
  state.counters["ours_s"] = ours / iteration;
  state.counters["direct_s"] = direct / iteration;
  state.counters["ratio"] = ours / direct;
}
BENCHMARK(BM_TappedPlate)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

sketch::Sketch circle_sketch() {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_circle(s, sketch::add_point(s, 0, 0), 10);
  return s;
}

doc::Part railed_loft() {
  doc::Part part;
  doc::LoftFeature loft;
  for (std::uint32_t k = 0; k < 5; ++k) {
    part.features.push_back(sketch_feature(k + 1, circle_sketch(), 10.0 * k));
    loft.sections.push_back(doc::loft_section::Sketch{doc::FeatureId{k + 1}});
  }
  // Two straight rails on the outline, in the XZ plane at x = ±10.
  for (std::uint32_t r = 0; r < 2; ++r) {
    sketch::Sketch s = sketch::empty_sketch();
    const double x = r == 0 ? 10 : -10;
    sketch::add_line(s, sketch::add_point(s, x, 0), sketch::add_point(s, x, 40));
    part.features.push_back(doc::Feature{
        doc::FeatureId{6 + r}, "Rail", false,
        doc::feature_kind::Sketch{doc::SketchFeature{doc::sketch_plane::Base{doc::BasePlane::XZ, 0}, std::move(s), {}}},
        std::nullopt});
    loft.rails.push_back(doc::path_ref::Sketch{doc::FeatureId{6 + r}, {}});
  }
  part.features.push_back(doc::Feature{doc::FeatureId{8}, "Loft", false, doc::feature_kind::Loft{loft}, std::nullopt});
  part.next_id = 9;
  return part;
}

// The grids of the railed loft: five circles of 48 points, the two rails straight on columns 0 and 24.
std::vector<features::LoftGrid> railed_grids() {
  std::vector<features::PreparedSection> sections;
  for (int k = 0; k < 5; ++k) {
    std::vector<Point3> ring;
    for (int i = 0; i <= 47; ++i) {
      const double a = 2 * std::numbers::pi * i / 47.0;
      ring.push_back({10 * std::cos(a), 10 * std::sin(a), 10.0 * k});
    }
    sections.push_back({{ring}, std::nullopt, true});
  }
  auto grids = features::loft_grid(sections, {}, {}, false, false);
  std::vector<std::vector<Point3>> rails{{{10, 0, 0}, {10, 0, 40}}, {{-10, 0, 0}, {-10, 0, 40}}};
  if (!features::apply_rails(grids, sections, rails, false)) throw std::runtime_error("rails failed");
  return grids;
}

void BM_RailedLoft(benchmark::State& state) {
  const doc::Part part = railed_loft();
  double ours = 0, direct = 0;
  int iteration = 0;
  for (auto _ : state) {
    const auto run_ours = [&] {
      features::EvaluationCache cache;
      const auto a = clock_type::now();
      const features::PartEvaluation e = features::evaluate_part(cache, part, {});
      ours += seconds(clock_type::now() - a);
      check(e);
    };
    const auto run_direct = [&] {
      const auto a = clock_type::now();
      const auto grids = railed_grids();
      auto skin = ko::form_to_solid(grids, 1e-5 * 41);
      if (!skin) throw std::runtime_error("sewing failed");
      // The open tube capped at both ends and sewn into a solid.
      const ko::ShapeTopology tube = topology_of(skin->result.shape);
      const auto loops = features::edge_chains(tube.edges, features::free_edges(tube.edges, 0, tube.edges.size()));
      if (loops.size() != 2) throw std::runtime_error("the tube has not two ends");
      std::vector<ko::ShapeHandle> pieces;
      pieces.push_back(vx::kernel::bridge::clone_shape_handle(skin->result.shape));
      for (const auto& loop : loops) {
        ko::surface_edit_kind::PatchFromEdges patch;
        for (std::size_t e : loop) patch.edges.push_back(static_cast<std::uint32_t>(e));
        auto cap = ko::surface_edit(skin->result.shape, patch);
        if (!cap) throw std::runtime_error("cap failed");
        topology_of(cap->result.shape);
        pieces.push_back(std::move(cap->result.shape));
      }
      auto solid = ko::surface_edit(ko::make_compound(pieces), ko::surface_edit_kind::Stitch{{}, 0.001 * 40});
      if (!solid || !solid->flag) throw std::runtime_error("stitch failed");
      topology_of(solid->result.shape);
      direct += seconds(clock_type::now() - a);
    };
    const double before = ours + direct;
    if (iteration++ % 2 == 0) {
      run_ours();
      run_direct();
    } else {
      run_direct();
      run_ours();
    }
    state.SetIterationTime(ours + direct - before);
  }
  state.counters["ours_s"] = ours / iteration;
  state.counters["direct_s"] = direct / iteration;
  state.counters["ratio"] = ours / direct;
}
BENCHMARK(BM_RailedLoft)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
