#include "kernel/model/sweep/thread.hpp"

#include <BOPAlgo_GlueEnum.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRep_Builder.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Message_Gravity.hxx>
#include <Message_ProgressRange.hxx>
#include <Message_Report.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/stop_indicator_kernel.hpp"
#include "kernel/model/sweep/path_wire.hpp"

namespace vx::kernel::model {
namespace {

struct Band {
  double radius = 0;
  double low = 0;
  double high = 0;
};

// A closed wire on the cylinder (u the angle, v the height) around the helical band that rises by
// `rise` over `angle`: lower helical edge, axial edge, upper helical edge backwards, axial edge.
TopoDS_Wire helical_band_wire(const Handle(Geom_CylindricalSurface) & cylinder, double angle, double rise,
                              double low, double high) {
  const gp_Pnt2d a(0, low);
  const gp_Pnt2d b(angle, low + rise);
  const gp_Pnt2d c(angle, high + rise);
  const gp_Pnt2d d(0, high);
  const auto edge = [&](const gp_Pnt2d& p, const gp_Pnt2d& q) {
    const Handle(Geom2d_TrimmedCurve) segment = GCE2d_MakeSegment(p, q).Value();
    return BRepBuilderAPI_MakeEdge(segment, cylinder).Edge();
  };
  BRepBuilderAPI_MakeWire builder;
  builder.Add(edge(a, b));
  builder.Add(edge(b, c));
  builder.Add(edge(c, d));
  builder.Add(edge(d, a));
  TopoDS_Wire wire = builder.Wire();
  BRepLib::BuildCurves3d(wire, 1e-7, GeomAbs_C2, 14, 0);
  return wire;
}

// One turn (or the fraction of a turn) of the tooth between the two bands, smaller radius first; null
// when the loft is not done.
TopoDS_Shape thread_turn_solid(const gp_Ax3& frame, Band a, Band b, double pitch, double fraction,
                               bool left_hand) {
  if (a.radius > b.radius) std::swap(a, b);
  const double angle = 2.0 * std::numbers::pi * fraction * (left_hand ? -1.0 : 1.0);
  const double rise = pitch * fraction;
  const Handle(Geom_CylindricalSurface) inner = new Geom_CylindricalSurface(frame, a.radius);
  const Handle(Geom_CylindricalSurface) outer = new Geom_CylindricalSurface(frame, b.radius);
  BRepOffsetAPI_ThruSections loft(true, true, 1e-6);
  loft.AddWire(helical_band_wire(inner, angle, rise, a.low, a.high));
  loft.AddWire(helical_band_wire(outer, angle, rise, b.low, b.high));
  loft.CheckCompatibility(false);
  loft.Build(Message_ProgressRange());
  if (!loft.IsDone()) return {};
  return loft.Shape();
}

// The solids of the compound fused into one; the compound itself when there is at most one solid or
// the fuse fails. A set `stop` breaks the fuse off: null then.
TopoDS_Shape fuse_solids(const TopoDS_Compound& compound, const std::atomic<bool>* stop) {
  std::vector<TopoDS_Shape> solids;
  for (TopExp_Explorer e(compound, TopAbs_SOLID); e.More(); e.Next()) solids.push_back(e.Current());
  if (solids.size() <= 1) return compound;
  TopTools_ListOfShape arguments;
  TopTools_ListOfShape tools;
  arguments.Append(solids.front());
  for (std::size_t k = 1; k < solids.size(); ++k) tools.Append(solids[k]);
  BRepAlgoAPI_Fuse fuse;
  fuse.SetArguments(arguments);
  fuse.SetTools(tools);
  fuse.SetGlue(BOPAlgo_GlueFull);
  fuse.SetRunParallel(true);
  const Handle(StopIndicator) indicator = new StopIndicator(stop);
  fuse.Build(indicator->Start());
  if (stop_set(stop)) return {};
  if (!fuse.IsDone() || !fuse.GetReport()->GetAlerts(Message_Fail).IsEmpty()) return compound;
  return fuse.Shape();
}

// Null when `stop` was set on the way: the caller makes nothing else.
std::optional<TopoDS_Shape> turn_by_turn(const gp_Ax3& axis, const std::vector<gp_Pnt2d>& points, double pitch,
                                         double turns, bool left_hand, const std::atomic<bool>* stop) {
  const Band a{points[0].X(), std::min(points[0].Y(), points[1].Y()), std::max(points[0].Y(), points[1].Y())};
  const Band b{points[2].X(), std::min(points[2].Y(), points[3].Y()), std::max(points[2].Y(), points[3].Y())};
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  const gp_Vec w(axis.Direction());
  for (int k = 0; turns - 1e-9 > k; ++k) {
    if (stop_set(stop)) return TopoDS_Shape();
    const double fraction = std::min(turns - k, 1.0);
    const gp_Ax3 frame = axis.Translated(w * (pitch * k));
    const TopoDS_Shape piece = thread_turn_solid(frame, a, b, pitch, fraction, left_hand);
    if (piece.IsNull()) return std::nullopt;
    builder.Add(compound, orient_solid(piece));
  }
  return fuse_solids(compound, stop);
}

bool flat_crest(const std::vector<gp_Pnt2d>& p) {
  return p.size() == 4 && std::abs(p[0].X() - p[1].X()) < 1e-12 && std::abs(p[2].X() - p[3].X()) < 1e-12 &&
         p[0].X() > 0 && p[2].X() > 0;
}

}  // namespace

Shape vextrel_thread(double origin_x, double origin_y, double origin_z, double dir_x, double dir_y, double dir_z,
                     double radius, double pitch, double turns, std::span<const double> profile, bool left_hand,
                     FaceHistory& history, bool& ok, const std::atomic<bool>* stop) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    std::vector<gp_Pnt2d> points;
    for (std::size_t k = 0; k + 1 < profile.size(); k += 2) points.emplace_back(profile[k], profile[k + 1]);
    if (!(radius > 0) || !(pitch > 0) || !(turns > 0) || points.size() < 3) return;
    if (!std::isfinite(radius) || !std::isfinite(pitch) || !std::isfinite(turns)) return;
    const gp_Pnt origin(origin_x, origin_y, origin_z);
    const gp_Ax3 axis(origin, gp_Dir(dir_x, dir_y, dir_z));
    const gp_Dir w = axis.Direction();
    if (flat_crest(points)) {
      if (std::optional<TopoDS_Shape> turns_solid = turn_by_turn(axis, points, pitch, turns, left_hand, stop)) {
        if (turns_solid->IsNull()) return;
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(*turns_solid, TopAbs_FACE, faces);
        reset_face_history(out, faces.Extent());
        for (int i = 1; i <= faces.Extent(); ++i) set_face_origin(out, i, kGeneratedOrigin, (i - 1) % 6);
        result = *turns_solid;
        return;
      }
    }
    const Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(axis, radius);
    const double a = left_hand ? -2.0 * std::numbers::pi : 2.0 * std::numbers::pi;
    const Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(a, pitch));
    TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(line, cylinder, 0, std::sqrt(a * a + pitch * pitch) * turns).Edge();
    BRepLib::BuildCurves3d(helix);
    const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(helix).Wire();
    gp_Vec radial(origin, cylinder->Value(0, 0));
    radial -= gp_Vec(w) * radial.Dot(gp_Vec(w));
    const gp_Vec r(gp_Dir(radial).XYZ());
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt2d& p : points) polygon.Add(origin.Translated(r * p.X() + gp_Vec(w) * p.Y()));
    polygon.Close();
    if (!polygon.IsDone()) return;
    const TopoDS_Wire section = polygon.Wire();
    BRepOffsetAPI_MakePipeShell shell(spine);
    shell.SetMode(w);
    shell.SetTolerance(1e-6, 1e-6, 1e-4);
    shell.Add(section, false, false);
    if (stop_set(stop)) return;
    const Handle(StopIndicator) indicator = new StopIndicator(stop);
    shell.Build(indicator->Start());
    if (stop_set(stop) || !shell.IsDone() || !shell.MakeSolid()) return;
    const TopoDS_Shape built = orient_solid(shell.Shape());
    section_sweep_history(shell, section, built, out);
    result = built;
  });
}

}  // namespace vx::kernel::model
