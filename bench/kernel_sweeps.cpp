// Build times of a sweep, a loft and a modelled thread through the kernel adapter, beside the plain
// kernel calls they wrap, in alternated pairs. The `ratio` counter is the median of the pairs' ours / plain
// (target <= 1.15). The sized cases sweep and loft a polygon of 64, 256 and 1,024 sides, where the face
// history matches every profile edge to its curve: `us_per_side` is our time per side, flat when the
// matching grows no faster than the solid.
#include <BOPAlgo_GlueEnum.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRep_Builder.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <benchmark/benchmark.h>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/adapter/adapter_sweeps.hpp"
#include "paired.hpp"

namespace {

namespace kt = vx::kernel::traits;
using vx::kernel::adapter::LoftProfile;

// --- the cases, as the adapter receives them -------------------------------------------------------

kt::ProfileInput rectangle() {
  // Four sides in a closed ring, each starting where the last ended: a 4 by 2 rectangle centred on
  // the origin. plain_sweep has the same corners, which the face comparison in ratio_run relies
  // on.
  kt::ProfileInput in;
  kt::ProfileRegion r;
  r.outer = {kt::profile::Line{{-2, -1}, {2, -1}}, kt::profile::Line{{2, -1}, {2, 1}},
             kt::profile::Line{{2, 1}, {-2, 1}}, kt::profile::Line{{-2, 1}, {-2, -1}}};
  in.regions.push_back(r);
  return in;
}

// The middle of a quarter circle of radius 20 about (20, 0, 10): 20 · √0.5 ≈ 14.142 puts it at
// (5.858, 0, 24.142). The arc starts at (0, 0, 10) heading straight up, so it continues the line
// below it without a corner. plain_sweep uses the same constant, so both paths agree to the last
// bit.
const double kArcMid = 20 * std::sqrt(0.5);
std::vector<kt::SpaceCurve> curved_path() {
  return {kt::space::Line{{0, 0, 0}, {0, 0, 10}},
          kt::space::Arc{{0, 0, 10}, {20 - kArcMid, 0, 10 + kArcMid}, {20, 0, 30}}};
}

// Radii 5, 3 and 4 at heights 0, 5 and 10, the same list as in plain_loft; change both together.
std::vector<LoftProfile> three_circles() {
  const auto at = [](double z) { return kt::Placement{{0, 0, z}, {1, 0, 0}, {0, 1, 0}}; };
  const auto c = [](double r) { return kt::ProfileCurve{kt::profile::Circle{{0, 0}, r, false}}; };
  return {{{{c(5)}}, at(0)}, {{{c(3)}}, at(5)}, {{{c(4)}}, at(10)}};
}

vx::kernel::adapter::ThreadInput flat_crest() {
  vx::kernel::adapter::ThreadInput in;
  // Pairs of radius and height, going round the section: 0 to 0.2 at radius 4.5, then 0.6 back to
  // 0.4 at radius 5. With the pitch and turns below, they are the numbers plain_thread writes out
  // in its two bands and its loop.
  in.profile = {{4.5, 0}, {4.5, 0.2}, {5, 0.6}, {5, 0.4}};
  in.pitch = 1;
  in.turns = 3;
  return in;
}

// A regular polygon of `n` sides and radius 5 in its plane.
std::vector<kt::ProfileCurve> polygon_curves(int n) {
  std::vector<kt::ProfileCurve> loop;
  const auto at = [n](int k) {
    const double a = 2 * std::numbers::pi * k / n;
    return kt::Point2{5 * std::cos(a), 5 * std::sin(a)};
  };
  // The modulo makes the last side end on the very point where the first starts: for n = 64, side
  // 63 runs from at(63) to at(0). An angle of a full 2π would give a sine that is not exactly 0
  // and leave a tiny gap.
  for (int k = 0; k < n; ++k) loop.push_back(kt::profile::Line{at(k), at((k + 1) % n)});
  return loop;
}

kt::ProfileInput polygon(int n) {
  kt::ProfileInput in;
  kt::ProfileRegion r;
  r.outer = polygon_curves(n);
  in.regions.push_back(r);
  return in;
}

std::vector<LoftProfile> two_polygons(int n) {
  const auto at = [](double z) { return kt::Placement{{0, 0, z}, {1, 0, 0}, {0, 1, 0}}; };
  // The same polygon at heights 0 and 10, so the loft is a straight prism and side k of one
  // section faces side k of the other.
  return {{{polygon_curves(n)}, at(0)}, {{polygon_curves(n)}, at(10)}};
}

// --- the same solids with plain kernel calls -------------------------------------------------------

TopoDS_Shape plain_sweep() {
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(-2, -1, 0), gp_Pnt(2, -1, 0), gp_Pnt(2, 1, 0), gp_Pnt(-2, 1, 0), true);
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(outline.Wire(), true).Face();
  // The edges go in from the start of the path to its end: each added edge has to touch the wire
  // built so far, and the line's end (0, 0, 10) is the arc's first point.
  BRepBuilderAPI_MakeWire path;
  path.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 10)).Edge());
  path.Add(BRepBuilderAPI_MakeEdge(
               GC_MakeArcOfCircle(gp_Pnt(0, 0, 10), gp_Pnt(20 - kArcMid, 0, 10 + kArcMid), gp_Pnt(20, 0, 30)).Value())
               .Edge());
  BRepOffsetAPI_MakePipe pipe(path.Wire(), face, GeomFill_IsCorrectedFrenet, false);
  pipe.Build();
  return pipe.Shape();
}

// The corners of polygon_curves, lifted to height z. Only n points are added; Close makes the last
// side back to the first one.
TopoDS_Wire polygon_wire(int n, double z) {
  BRepBuilderAPI_MakePolygon outline;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    outline.Add(gp_Pnt(5 * std::cos(a), 5 * std::sin(a), z));
  }
  outline.Close();
  return outline.Wire();
}

TopoDS_Shape plain_polygon_sweep(int n) {
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon_wire(n, 0), true).Face();
  // 20 long, as the path in BM_SweepSidesRatio.
  const TopoDS_Wire path = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 20)).Edge());
  BRepOffsetAPI_MakePipe pipe(path, face, GeomFill_IsCorrectedFrenet, false);
  pipe.Build();
  return pipe.Shape();
}

TopoDS_Shape plain_polygon_loft(int n) {
  // Solid and ruled: flat faces join the two sections side by side, giving n faces and two caps,
  // 66 for 64 sides.
  BRepOffsetAPI_ThruSections loft(true, true, 1e-6);
  loft.AddWire(polygon_wire(n, 0));
  loft.AddWire(polygon_wire(n, 10));
  loft.CheckCompatibility(true);
  loft.Build();
  return loft.Shape();
}

TopoDS_Shape plain_loft() {
  // Not ruled, unlike the polygon loft: one smooth surface passes through all three circles, where
  // a ruled loft would make a separate band between each two neighbours.
  BRepOffsetAPI_ThruSections loft(true, false, 1e-6);
  for (const auto& [r, z] : {std::pair{5.0, 0.0}, {3.0, 5.0}, {4.0, 10.0}}) {
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), r);
    loft.AddWire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
  }
  loft.CheckCompatibility(true);
  loft.Build();
  return loft.Shape();
}

// A four-sided outline drawn in the cylinder's own coordinates, angle across and height up, where
// a slanted straight line is a helix. With angle 2π, rise 1, low 0 and high 0.2 the corners are
// (0, 0), (2π, 1), (2π, 1.2) and (0, 0.2).
TopoDS_Wire band(const Handle(Geom_CylindricalSurface) & s, double angle, double rise, double low, double high) {
  const gp_Pnt2d a(0, low), b(angle, low + rise), c(angle, high + rise), d(0, high);
  BRepBuilderAPI_MakeWire w;
  for (const auto& [p, q] : {std::pair{a, b}, {b, c}, {c, d}, {d, a}}) {
    w.Add(BRepBuilderAPI_MakeEdge(GCE2d_MakeSegment(p, q).Value(), s).Edge());
  }
  TopoDS_Wire wire = w.Wire();
  // The edges were made from 2D curves on the surface and have no 3D curve yet; the loft works on
  // 3D curves, so they are computed here before the wire is handed out.
  BRepLib::BuildCurves3d(wire, 1e-7, GeomAbs_C2, 14, 0);
  return wire;
}

TopoDS_Shape plain_thread() {
  const gp_Ax3 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  // A fuse needs shapes in both lists: the first turn is the argument and the other two are the
  // tools.
  TopTools_ListOfShape arguments, tools;
  for (int k = 0; k < 3; ++k) {
    // One pitch up per turn, so each turn ends where the next begins: turn 0 ends at radius 4.5
    // between heights 1 and 1.2, just where turn 1 starts.
    const gp_Ax3 frame = axis.Translated(gp_Vec(0, 0, k));
    BRepOffsetAPI_ThruSections loft(true, true, 1e-6);
    loft.AddWire(band(new Geom_CylindricalSurface(frame, 4.5), 2 * std::numbers::pi, 1, 0, 0.2));
    loft.AddWire(band(new Geom_CylindricalSurface(frame, 5), 2 * std::numbers::pi, 1, 0.4, 0.6));
    // Both bands have four edges made in the same order, so they already correspond and no
    // matching is asked for.
    loft.CheckCompatibility(false);
    loft.Build();
    (k == 0 ? arguments : tools).Append(loft.Shape());
  }
  BRepAlgoAPI_Fuse fuse;
  fuse.SetArguments(arguments);
  fuse.SetTools(tools);
  // Full glue suits solids that only touch along coinciding faces, as the ends of these turns do,
  // and skips the search for other intersections. Turns that overlapped would break that
  // condition, so a change of pitch or profile has to keep them apart.
  fuse.SetGlue(BOPAlgo_GlueFull);
  fuse.SetRunParallel(true);
  fuse.Build();
  return fuse.Shape();
}

// --- timing ---------------------------------------------------------------------------------------

int face_count(const TopoDS_Shape& shape) {
  // The map holds a shape once however often it is reached, so a face shared by two solids counts
  // as one.
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces.Extent();
}

// Alternated pairs (median of the pairs); our solid must have as many faces as the plain one.
template <class Plain, class Ours>
void ratio_run(benchmark::State& state, Plain plain, Ours ours) {
  // Different values for "not built" on each side: if both builds fail, -2 against -1 still
  // differs and the run is reported as an error.
  int plain_faces = -1, ours_faces = -2;
  vx::bench::alternate(
      state,
      [&] {
        auto built = ours();
        ours_faces = built ? static_cast<int>(built->origins.size()) : -2;
      },
      [&] {
        const TopoDS_Shape reference = plain();
        plain_faces = reference.IsNull() ? -1 : face_count(reference);
      });
  // Both counts are overwritten by each call, so this compares the last build of each side, made
  // in the memory runs that follow the timed pairs.
  if (plain_faces != ours_faces) state.SkipWithError("a build failed or the solids differ in their faces");
  state.counters["faces"] = ours_faces;
}

void BM_SweepRatio(benchmark::State& state) {
  const auto profile = rectangle();
  const auto path = curved_path();
  ratio_run(state, plain_sweep, [&] { return vx::kernel::adapter::sweep_along_path_3d(profile, path, 0); });
}

void BM_LoftRatio(benchmark::State& state) {
  const auto sections = three_circles();
  // The first flag follows the ruled argument of the plain loft: false here as in plain_loft, true
  // in BM_LoftSidesRatio as in plain_polygon_loft.
  ratio_run(state, plain_loft, [&] { return vx::kernel::adapter::loft(sections, false, false); });
}

void BM_SweepSidesRatio(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto profile = polygon(n);
  const std::vector<kt::SpaceCurve> path{kt::space::Line{{0, 0, 0}, {0, 0, 20}}};
  ratio_run(state, [n] { return plain_polygon_sweep(n); },
            [&] { return vx::kernel::adapter::sweep_along_path_3d(profile, path, 0); });
  // Read after ratio_run, which sets ours_ms; before it the counter would read 0. Milliseconds
  // become microseconds, then are shared among the sides: 12.8 ms for 64 sides is 200 µs each.
  state.counters["us_per_side"] = 1e3 * state.counters["ours_ms"] / n;
}

void BM_LoftSidesRatio(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto sections = two_polygons(n);
  ratio_run(state, [n] { return plain_polygon_loft(n); }, [&] { return vx::kernel::adapter::loft(sections, true, false); });
  state.counters["us_per_side"] = 1e3 * state.counters["ours_ms"] / n;
}

void BM_ThreadRatio(benchmark::State& state) {
  const auto input = flat_crest();
  ratio_run(state, plain_thread, [&] { return vx::kernel::adapter::thread(input); });
}

// Manual time, because time_pairs reports the sum of both sides as the iteration's time. Fifteen
// iterations are fifteen pairs, an odd number, so each median is a measured value and not a mean
// of two.
BENCHMARK(BM_SweepRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_LoftRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_ThreadRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
// The sides grow fourfold at each step, so a cost quadratic in them would show as us_per_side
// rising about fourfold too.
BENCHMARK(BM_SweepSidesRatio)->ArgName("sides")->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_LoftSidesRatio)->ArgName("sides")->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace
