// Holes and lofts through evaluate_part beside the same modelling made with plain OCCT calls, in the same
// run. Each iteration runs both sides, the side going first alternating; the counters are the medians
// over the iterations: `ratio` (ours / plain OCCT, target <= 1.2), `ours_s`, `direct_s`. Both sides'
// results are compared (face count exactly, volume to 1e-6, the loft's to 1e-5) before any figure.
//   BM_TappedPlate: a 200 x 110 x 10 plate and 100 through M6 tapped holes with modelled threads; plainly,
//     every revolved tap drill cut, then for all the bores at once: the crest rings fused, the volume, one
//     groove lofted turn by turn between two helical bands, glued, moved to every bore and cut, the volume
//     and the entry chamfers cut;
//   BM_RailedLoft: five circles of radius 10, 10 apart, lofted with two straight rails on their outline;
//     plainly, from the same sampled sections, the patch grids interpolated and sewn, the two free loops
//     filled, all sewn into a solid.
#include <benchmark/benchmark.h>
#include <BOPAlgo_GlueEnum.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepFill_Filling.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "doc-model/tables/hole_sizes.hpp"
#include "features/evaluate.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/made/loft_geometry.hpp"
#include "features/made/revolved.hpp"
#include "features/vec.hpp"
#include "kernel/adapter/measurement.hpp"
#include "sketch/model/model.hpp"

namespace {

using namespace vx;
namespace ko = vx::kernel::adapter;
using features::Point2;
using features::Point3;
using features::operator*;
using features::operator+;
using features::operator-;
using clock_type = std::chrono::steady_clock;

double seconds(clock_type::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Outcome {
  double volume = 0;
  std::size_t faces = 0;
};

// Ours: the part evaluated from scratch; its final body's volume and face count.
Outcome ours_outcome(const features::PartEvaluation& e) {
  for (const auto& [id, status] : e.statuses) {
    if (!std::holds_alternative<features::feature_status::Ok>(status)) throw std::runtime_error("feature failed");
  }
  if (!e.model) throw std::runtime_error("no model");
  auto p = ko::mass_properties(e.model->shape, std::nullopt);
  if (!p) throw std::runtime_error("volume failed");
  return {(*p)[0], e.model->topology.faces.size()};
}

double plain_volume(const TopoDS_Shape& s) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props, false, false, false);
  return props.Mass();
}

Outcome plain_outcome(const TopoDS_Shape& s) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(s, TopAbs_FACE, faces);
  return {std::abs(plain_volume(s)), static_cast<std::size_t>(faces.Extent())};
}

// Each side builds its result, timing the build alone into `seconds`, then measures what it built.
using Side = std::function<Outcome(double& seconds)>;

template <class Build, class Measure>
Outcome timed(double& t, Build build, Measure measure) {
  const auto start = clock_type::now();
  auto built = build();
  t = seconds(clock_type::now() - start);
  return measure(built);
}

// Runs the two sides of one benchmark, alternating which goes first, and reports the medians.
// `tolerance` is the relative volume difference allowed between the two results.
void run_pairs(benchmark::State& state, const Side& ours, const Side& plain, double tolerance) {
  std::vector<double> ours_times, plain_times, ratios;
  Outcome a, b;
  for (auto _ : state) {
    double t_ours = 0, t_plain = 0;
    if (ours_times.size() % 2 == 0) {
      a = ours(t_ours);
      b = plain(t_plain);
    } else {
      b = plain(t_plain);
      a = ours(t_ours);
    }
    if (a.faces != b.faces || std::abs(a.volume - b.volume) > tolerance * std::max(1.0, std::abs(b.volume))) {
      state.SkipWithError(("the two sides differ: ours " + std::to_string(a.volume) + " / " + std::to_string(a.faces) +
                           " faces, plain " + std::to_string(b.volume) + " / " + std::to_string(b.faces) + " faces")
                              .c_str());
      return;
    }
    ours_times.push_back(t_ours);
    plain_times.push_back(t_plain);
    ratios.push_back(t_ours / t_plain);
    state.SetIterationTime(t_ours + t_plain);
  }
  state.counters["ours_s"] = median(ours_times);
  state.counters["direct_s"] = median(plain_times);
  state.counters["ratio"] = median(ratios);
  state.counters["volume"] = a.volume;
  state.counters["faces"] = static_cast<double>(a.faces);
}

doc::Feature sketch_feature(std::uint32_t id, sketch::Sketch s, double z) {
  return doc::Feature{
      doc::FeatureId{id}, "Sketch", false,
      doc::feature_kind::Sketch{doc::SketchFeature{doc::sketch_plane::Base{doc::BasePlane::XY, z}, std::move(s), {}}},
      std::nullopt};
}

// ---- the tapped plate

// Holes at (10 + 20 i, 10 + 10 j) on the plate's top face.
doc::Part tapped_plate(int nx = 10, int ny = 10) {
  doc::Part part;
  sketch::Sketch plate = sketch::empty_sketch();
  sketch::add_rectangle(plate, 0, 0, 20 * nx, 10 * ny + 10);
  part.features.push_back(sketch_feature(1, std::move(plate), 0));
  doc::ExtrudeFeature e;
  e.sketch = doc::FeatureId{1};
  e.depth = 10;
  part.features.push_back(doc::Feature{doc::FeatureId{2}, "Plate", false, doc::feature_kind::Extrude{e}, std::nullopt});
  sketch::Sketch points = sketch::empty_sketch();
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) sketch::add_point(points, 10 + 20 * i, 10 + 10 * j);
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

gp_Pnt pnt(Point3 p) { return {p.x, p.y, p.z}; }
gp_Dir dir(Point3 p) { return {p.x, p.y, p.z}; }

// The polygon (radius, height) in the half plane of `radial` and `axis`, turned a full turn about the axis.
TopoDS_Shape plain_turned(const std::vector<Point2>& polygon, Point3 origin, Point3 radial, Point3 axis) {
  BRepBuilderAPI_MakePolygon outline;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    if (std::hypot(a.x - b.x, a.y - b.y) > 1e-9) outline.Add(pnt(origin + radial * a.x + axis * a.y));
  }
  outline.Close();
  const BRepBuilderAPI_MakeFace face(outline.Wire(), true);
  BRepPrimAPI_MakeRevol revol(face.Face(), gp_Ax1(pnt(origin), dir(axis)), 2 * std::numbers::pi, true);
  if (!revol.IsDone()) throw std::runtime_error("revolve failed");
  return revol.Shape();
}

TopoDS_Shape plain_boolean(const TopoDS_Shape& body, const TopTools_ListOfShape& tools, bool fuse) {
  TopTools_ListOfShape arguments;
  arguments.Append(body);
  auto run = [&](BRepAlgoAPI_BooleanOperation& op) {
    op.SetArguments(arguments);
    op.SetTools(tools);
    op.SetRunParallel(true);
    op.Build();
    if (!op.IsDone() || op.HasErrors()) throw std::runtime_error("boolean failed");
    return op.Shape();
  };
  if (fuse) {
    BRepAlgoAPI_Fuse op;
    return run(op);
  }
  BRepAlgoAPI_Cut op;
  return run(op);
}

// A closed wire on the cylinder around the helical band rising by `rise` over `angle`.
TopoDS_Wire band_wire(const Handle(Geom_CylindricalSurface) & cylinder, double angle, double rise, double low,
                      double high) {
  const gp_Pnt2d a(0, low), b(angle, low + rise), c(angle, high + rise), d(0, high);
  const auto edge = [&](const gp_Pnt2d& p, const gp_Pnt2d& q) {
    return BRepBuilderAPI_MakeEdge(GCE2d_MakeSegment(p, q).Value(), cylinder).Edge();
  };
  BRepBuilderAPI_MakeWire wire;
  wire.Add(edge(a, b));
  wire.Add(edge(b, c));
  wire.Add(edge(c, d));
  wire.Add(edge(d, a));
  TopoDS_Wire w = wire.Wire();
  BRepLib::BuildCurves3d(w, 1e-7, GeomAbs_C2, 14, 0);
  return w;
}

// The groove of a flat-crested profile: one loft between the inner and outer bands per turn, fused.
TopoDS_Shape plain_groove(const std::vector<Point2>& profile, Point3 origin, Point3 axis, double pitch, double turns) {
  const gp_Ax3 frame(pnt(origin), dir(axis));
  const double inner = profile[0].x, outer = profile[2].x;
  const double low_a = std::min(profile[0].y, profile[1].y), high_a = std::max(profile[0].y, profile[1].y);
  const double low_b = std::min(profile[2].y, profile[3].y), high_b = std::max(profile[2].y, profile[3].y);
  std::vector<TopoDS_Shape> pieces;
  for (int k = 0; turns - 1e-9 > k; ++k) {
    const double fraction = std::min(turns - k, 1.0);
    const gp_Ax3 at = frame.Translated(gp_Vec(dir(axis)) * (pitch * k));
    BRepOffsetAPI_ThruSections loft(true, true, 1e-6);
    loft.AddWire(band_wire(new Geom_CylindricalSurface(at, inner), 2 * std::numbers::pi * fraction, pitch * fraction,
                           low_a, high_a));
    loft.AddWire(band_wire(new Geom_CylindricalSurface(at, outer), 2 * std::numbers::pi * fraction, pitch * fraction,
                           low_b, high_b));
    loft.CheckCompatibility(false);
    loft.Build();
    if (!loft.IsDone()) throw std::runtime_error("loft failed");
    const TopoDS_Shape piece = loft.Shape();
    pieces.push_back(plain_volume(piece) < 0 ? piece.Reversed() : piece);
  }
  TopTools_ListOfShape arguments, tools;
  arguments.Append(pieces.front());
  for (std::size_t k = 1; k < pieces.size(); ++k) tools.Append(pieces[k]);
  BRepAlgoAPI_Fuse fuse;
  fuse.SetArguments(arguments);
  fuse.SetTools(tools);
  fuse.SetGlue(BOPAlgo_GlueFull);
  fuse.SetRunParallel(true);
  fuse.Build();
  if (!fuse.IsDone() || fuse.HasErrors()) throw std::runtime_error("groove fuse failed");
  return fuse.Shape();
}

TopoDS_Shape plain_tapped_plate(int nx = 10, int ny = 10) {
  TopoDS_Shape body = BRepPrimAPI_MakeBox(20 * nx, 10 * ny + 10, 10).Shape();
  doc::HoleFeature h = std::get<doc::feature_kind::Hole>(tapped_plate().features[3].kind).value;
  h = doc::resolve_hole_dimensions(h);
  const Point3 down{0, 0, -1}, radial = features::half_plane_radial(down);
  const double depth = 2 * std::sqrt(400.0 * nx * nx + (10.0 * ny + 10) * (10.0 * ny + 10) + 100) + 10;
  const std::vector<Point2> drill = features::drill_profile(h, depth);
  const double p = 1, e = 6, hh = std::sqrt(3.0) / 2 * p, crest = (e - 1.25 * hh) / 2, r = h.diameter / 2;
  const double w = 0.375 * p + 0.1 * p * 0.5773502691896257, k = 0.525 * e, c = k - crest;
  const std::vector<Point2> groove{{e / 2, -p / 16}, {e / 2, p / 16}, {crest - 0.1 * p, w}, {crest - 0.1 * p, -w}};
  // As the feature does: every hole drilled first, then each bore threaded in turn.
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      TopTools_ListOfShape tool;
      tool.Append(plain_turned(drill, {10.0 + 20 * i, 10.0 + 10 * j, 10}, radial, down));
      body = plain_boolean(body, tool, false);
    }
  }
  // The bores threaded from the top face down, along the drilling direction, as the feature does: the
  // ring's seam and the groove's first turn then start on the same half plane. All the rings in one
  // fuse, one groove built and moved to every bore, all the grooves in one cut, all the chamfers in
  // another.
  TopTools_ListOfShape rings, grooves, chamfers;
  const TopoDS_Shape groove_tool = plain_groove(groove, Point3{10, 10, 10} - down * p, down, p, (10 + 2 * p) / p);
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      const Point3 base{10.0 + 20 * i, 10.0 + 10 * j, 10};
      rings.Append(plain_turned({{crest, 0}, {r + 0.05 * p, 0}, {r + 0.05 * p, 10}, {crest, 10}}, base, radial, down));
      gp_Trsf move;
      move.SetTranslation(gp_Vec(20.0 * i, 10.0 * j, 0));
      grooves.Append(groove_tool.Moved(move));
      chamfers.Append(plain_turned({{0, c}, {crest, c}, {k, 0}, {k + p / 2, -p / 2}, {0, -p / 2}}, base, radial, down));
      chamfers.Append(plain_turned({{0, 10 + p / 2}, {k + p / 2, 10 + p / 2}, {k, 10}, {crest, 10 - c}, {0, 10 - c}},
                                   base, radial, down));
    }
  }
  body = plain_boolean(body, rings, true);
  benchmark::DoNotOptimize(plain_volume(body));
  body = plain_boolean(body, grooves, false);
  benchmark::DoNotOptimize(plain_volume(body));
  body = plain_boolean(body, chamfers, false);
  return body;
}

void BM_TappedPlate(benchmark::State& state) {
  const doc::Part part = tapped_plate();
  run_pairs(
      state,
      [&](double& t) {
        features::EvaluationCache cache;
        return timed(
            t, [&] { return features::evaluate_part(cache, part, {}); }, ours_outcome);
      },
      [](double& t) {
        return timed(
            t, [] { return plain_tapped_plate(); }, plain_outcome);
      },
      1e-6);
}
BENCHMARK(BM_TappedPlate)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

// ---- the railed loft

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

// The grids of the railed loft, from the sections the feature lofts: each sketch circle drawn as the
// 64-sided polygon of its outline, resampled to 48 points along it, lined up with the previous one; the
// two rails straight on columns 0 and 24.
std::vector<features::LoftGrid> railed_grids() {
  std::vector<features::PreparedSection> sections;
  for (int k = 0; k < 5; ++k) {
    std::vector<Point3> outline;
    for (int i = 0; i <= 64; ++i) {
      const double a = 2 * std::numbers::pi * (i % 64) / 64.0;
      outline.push_back({10 * std::cos(a), 10 * std::sin(a), 10.0 * k});
    }
    features::PreparedSection section{{features::resample_polyline(outline, 48)}, std::nullopt, true};
    sections.push_back(sections.empty() ? std::move(section) : features::align_section(sections.back(), section));
  }
  auto grids = features::loft_grid(sections, {}, {}, false, false);
  std::vector<std::vector<Point3>> rails{{{10, 0, 0}, {10, 0, 40}}, {{-10, 0, 0}, {-10, 0, 40}}};
  if (!features::apply_rails(grids, sections, rails, false)) throw std::runtime_error("rails failed");
  return grids;
}

TopoDS_Shape closed_solid_of(const TopoDS_Shape& sewn) {
  for (TopExp_Explorer it(sewn, TopAbs_SHELL); it.More(); it.Next()) {
    if (!BRep_Tool::IsClosed(it.Current())) continue;
    BRepBuilderAPI_MakeSolid make(TopoDS::Shell(it.Current()));
    if (!make.IsDone()) continue;
    const TopoDS_Shape solid = make.Solid();
    return plain_volume(solid) < 0 ? solid.Reversed() : solid;
  }
  return {};
}

TopoDS_Shape plain_railed_loft(const std::vector<features::LoftGrid>& grids) {
  BRepBuilderAPI_Sewing tube(1e-5 * 41, true, true, true, false);
  for (const features::LoftGrid& g : grids) {
    // Row j of the grid is array column j.
    TColgp_Array2OfPnt points(1, static_cast<int>(g.columns), 1, static_cast<int>(g.rows));
    for (std::uint32_t j = 0; j < g.rows; ++j) {
      for (std::uint32_t i = 0; i < g.columns; ++i) {
        points(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = pnt(g.points[j * g.columns + i]);
      }
    }
    GeomAPI_PointsToBSplineSurface interpolation;
    interpolation.Interpolate(points, Approx_IsoParametric, false);
    if (!interpolation.IsDone()) throw std::runtime_error("interpolation failed");
    tube.Add(BRepBuilderAPI_MakeFace(interpolation.Surface(), 1e-7).Face());
  }
  tube.Perform();
  const TopoDS_Shape open = tube.SewedShape();
  // The tube's free edges (on one face only), gathered into loops by their shared vertices, each loop
  // filled against its face.
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(open, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  std::vector<TopoDS_Edge> free;
  for (int i = 1; i <= edge_faces.Extent(); ++i) {
    if (edge_faces(i).Extent() == 1) free.push_back(TopoDS::Edge(edge_faces.FindKey(i)));
  }
  std::vector<int> loop_of(free.size(), -1);
  int loops = 0;
  for (std::size_t seed = 0; seed < free.size(); ++seed) {
    if (loop_of[seed] >= 0) continue;
    loop_of[seed] = loops;
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t a = 0; a < free.size(); ++a) {
        if (loop_of[a] != loops) continue;
        for (std::size_t b = 0; b < free.size(); ++b) {
          if (loop_of[b] >= 0) continue;
          TopoDS_Vertex a0, a1, b0, b1;
          TopExp::Vertices(free[a], a0, a1);
          TopExp::Vertices(free[b], b0, b1);
          if (a0.IsSame(b0) || a0.IsSame(b1) || a1.IsSame(b0) || a1.IsSame(b1)) {
            loop_of[b] = loops;
            grew = true;
          }
        }
      }
    }
    ++loops;
  }
  BRepBuilderAPI_Sewing solid(0.001 * 40, true, true, true, false);
  for (TopExp_Explorer it(open, TopAbs_FACE); it.More(); it.Next()) solid.Add(it.Current());
  for (int loop = 0; loop < loops; ++loop) {
    BRepFill_Filling filling(3, 15, 2, false, 1e-5, 1e-4, 0.01, 0.1, 8, 9);
    for (std::size_t e = 0; e < free.size(); ++e) {
      if (loop_of[e] != loop) continue;
      filling.Add(free[e], TopoDS::Face(edge_faces.FindFromKey(free[e]).First()), GeomAbs_C0, true);
    }
    filling.Build();
    if (!filling.IsDone()) throw std::runtime_error("filling failed");
    solid.Add(filling.Face());
  }
  if (loops != 2) throw std::runtime_error("the tube has not two ends");
  solid.Perform();
  const TopoDS_Shape result = closed_solid_of(solid.SewedShape());
  if (result.IsNull()) throw std::runtime_error("not closed");
  return result;
}

void BM_RailedLoft(benchmark::State& state) {
  const doc::Part part = railed_loft();
  run_pairs(
      state,
      [&](double& t) {
        features::EvaluationCache cache;
        return timed(
            t, [&] { return features::evaluate_part(cache, part, {}); }, ours_outcome);
      },
      [](double& t) {
        return timed(
            t, [] { return plain_railed_loft(railed_grids()); }, plain_outcome);
      },
      1e-5);
}
BENCHMARK(BM_RailedLoft)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
