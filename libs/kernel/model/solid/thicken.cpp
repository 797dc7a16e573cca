#include "kernel/model/solid/thicken.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepTools.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/sweep/path_wire.hpp"

namespace vx::kernel::model {

namespace {

// The kernel's simple offset moves each surface without looking at its curvature: a cylinder, a sphere or
// a torus offset towards its axis, centre or tube centre by its radius or more comes back as a wrong solid
// (the whole cylinder, a ring of the wrong radius, a skewed one) instead of a failure. True when one of
// the faces, offset along its normal by every distance from `low` to `high`, would reach it.
bool offset_collapses(const std::vector<TopoDS_Face>& faces, double low, double high) {
  for (const TopoDS_Face& face : faces) {
    const BRepAdaptor_Surface surface(face, true);
    const GeomAbs_SurfaceType kind = surface.GetType();
    if (kind != GeomAbs_Cylinder && kind != GeomAbs_Sphere && kind != GeomAbs_Torus) continue;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    BRepTools::UVBounds(face, umin, umax, vmin, vmax);
    gp_Pnt p;
    gp_Vec du, dv;
    surface.D1((umin + umax) / 2, (vmin + vmax) / 2, p, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (normal.Magnitude() <= 1e-12) continue;
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    gp_Vec radial;
    double radius = 0;
    if (kind == GeomAbs_Cylinder) {
      const gp_Cylinder c = surface.Cylinder();
      const gp_Ax1 axis = c.Axis();
      const gp_Vec along(axis.Direction());
      const gp_Vec from_axis(axis.Location(), p);
      radial = from_axis - along * from_axis.Dot(along);
      radius = c.Radius();
    } else if (kind == GeomAbs_Sphere) {
      const gp_Sphere sphere = surface.Sphere();
      radial = gp_Vec(sphere.Location(), p);
      radius = sphere.Radius();
    } else {
      // From the nearest point of the tube's centre circle.
      const gp_Torus torus = surface.Torus();
      const gp_Ax1 axis = torus.Axis();
      const gp_Vec along(axis.Direction());
      const gp_Vec from_centre(axis.Location(), p);
      const gp_Vec in_plane = from_centre - along * from_centre.Dot(along);
      if (in_plane.Magnitude() <= 1e-12) continue;
      radial = from_centre - in_plane.Normalized() * torus.MajorRadius();
      radius = torus.MinorRadius();
    }
    // Moving along the normal changes the radius by the distance, grown or shrunk by the side it faces.
    const double outward = normal.Dot(radial) >= 0 ? 1.0 : -1.0;
    if (std::min(radius + outward * low, radius + outward * high) <= 1e-7 * radius) return true;
  }
  return false;
}

}  // namespace

Shape vextrel_thicken(const Shape& shape, std::span<const std::int32_t> faces, double thickness, bool both_sides,
                      FaceHistory& history, bool& ok) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape_of(shape), TopAbs_FACE, map);
    std::vector<TopoDS_Face> chosen;
    for (const std::int32_t index : faces) {
      if (index < 0 || index >= map.Extent()) return;
      chosen.push_back(TopoDS::Face(map(index + 1)));
    }
    if (faces.empty()) {
      for (int i = 1; i <= map.Extent(); ++i) chosen.push_back(TopoDS::Face(map(i)));
    }
    if (chosen.empty()) return;
    if (both_sides ? offset_collapses(chosen, -thickness / 2, thickness / 2) : offset_collapses(chosen, 0, thickness)) {
      return;
    }
    TopoDS_Shape sheet;
    if (chosen.size() == 1) {
      sheet = chosen.front();
    } else {
      BRepBuilderAPI_Sewing sewing(1e-6, true, true, true, false);
      for (const TopoDS_Face& face : chosen) sewing.Add(face);
      sewing.Perform(Message_ProgressRange());
      sheet = sewing.SewedShape();
    }
    // The offset algorithms must not share geometry with the input body.
    sheet = BRepBuilderAPI_Copy(sheet, true, false).Shape();
    if (both_sides) {
      BRepOffsetAPI_MakeOffsetShape offset;
      offset.PerformBySimple(sheet, -thickness / 2);
      if (!offset.IsDone()) return;
      sheet = offset.Shape();
    }
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidBySimple(sheet, thickness);
    if (!thick.IsDone()) return;
    result = orient_solid(thick.Shape());
    own_face_history(result, out);
  });
}

}  // namespace vx::kernel::model
