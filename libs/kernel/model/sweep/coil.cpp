/*
 * Builds a coil by drawing a straight line in the parameter space of a cylinder or cone, which
 * becomes a helix in space, and sweeping a section wire along it. The section is placed at the
 * helix start, the pipe is closed into a solid, and the face history is read while the pipe
 * builder still exists.
 */
#include "kernel/model/sweep/coil.hpp"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/sweep/path_wire.hpp"
#include "kernel/model/sweep/pipe_kernel.hpp"

namespace vx::kernel::model {

Shape vextrel_coil(double origin_x, double origin_y, double origin_z, double dir_x, double dir_y, double dir_z,
                   double diameter, double pitch, double turns, double taper, std::int32_t section, double size,
                   std::int32_t position, bool clockwise, FaceHistory& history, bool& ok) noexcept {
  ok = false;
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(diameter > 0) || !(pitch > 0) || !(turns > 0) || !(size > 0)) return nullptr;
  // An infinite size or count, or a taper that is no number, has no helix to sweep along.
  if (!std::isfinite(diameter) || !std::isfinite(pitch) || !std::isfinite(turns) || !std::isfinite(size) ||
      !std::isfinite(taper))
    return nullptr;
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    const gp_Pnt origin(origin_x, origin_y, origin_z);
    const gp_Ax3 axis(origin, gp_Dir(dir_x, dir_y, dir_z));
    const gp_Dir w = axis.Direction();
    // For diameter 20 and size 4 the helix radius is 8 inside, 12 outside and 10 for any other
    // position.
    double radius = diameter * 0.5;
    if (position == static_cast<std::int32_t>(SectionPosition::Inside)) radius -= size * 0.5;
    if (position == static_cast<std::int32_t>(SectionPosition::Outside)) radius += size * 0.5;
    if (!(radius > 0)) return;
    Handle(Geom_Surface) surface;
    double rise = pitch;
    if (std::abs(taper) < 1e-9) {
      surface = new Geom_CylindricalSurface(axis, radius);
    } else {
      surface = new Geom_ConicalSurface(axis, taper, radius);
      // The cone's second parameter runs along its generatrix.
      rise = pitch / std::cos(taper);
    }
    const double a = clockwise ? -2.0 * std::numbers::pi : 2.0 * std::numbers::pi;
    const Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(a, rise));
    // The line's direction is normalised, so its parameter is a length in (u, v). Pitch 10 on a
    // cylinder gives about 11.81 per turn; 3 turns end at v = 30.
    const double length = std::sqrt(a * a + rise * rise) * turns;
    TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(line, surface, 0, length).Edge();
    // The edge so far has only its curve on the surface; this adds the 3D curve.
    BRepLib::BuildCurves3d(helix);
    const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(helix).Wire();

    const gp_Pnt start = surface->Value(0, 0);
    gp_Vec radial(origin, start);
    radial -= gp_Vec(w) * radial.Dot(gp_Vec(w));
    const gp_Dir radial_dir(radial);
    // Perpendicular to both the axis and the radius, so the section plane contains the axis.
    const gp_Dir normal = w.Crossed(radial_dir);
    const TopoDS_Wire profile = section_wire(section, gp_Ax2(start, normal, radial_dir), size);

    BRepOffsetAPI_MakePipeShell shell(spine);
    shell.SetMode(w);
    shell.Add(profile, false, false);
    shell.Build(Message_ProgressRange());
    if (!shell.IsDone() || !shell.MakeSolid()) return;
    const TopoDS_Shape built = shell.Shape();
    section_sweep_history(shell, profile, built, out);
    result = built;
  });
}

}  // namespace vx::kernel::model
