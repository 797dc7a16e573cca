#include "kernel/model/solid/thicken.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepTools.hxx>
#include <Geom2d_Curve.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/solid/offset_reach_kernel.hpp"
#include "kernel/model/sweep/path_wire.hpp"

namespace vx::kernel::model {

bool offset_reaches_axis(const TopoDS_Face& face, double low, double high) {
  const BRepAdaptor_Surface surface(face, true);
  const GeomAbs_SurfaceType kind = surface.GetType();
  if (kind != GeomAbs_Cylinder && kind != GeomAbs_Sphere && kind != GeomAbs_Torus) return false;
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  BRepTools::UVBounds(face, umin, umax, vmin, vmax);
  gp_Pnt p;
  gp_Vec du, dv;
  surface.D1((umin + umax) / 2, (vmin + vmax) / 2, p, du, dv);
  gp_Vec normal = du.Crossed(dv);
  if (normal.Magnitude() <= 1e-12) return false;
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
    if (in_plane.Magnitude() <= 1e-12) return false;
    radial = from_centre - in_plane.Normalized() * torus.MajorRadius();
    radius = torus.MinorRadius();
  }
  // Moving along the normal changes the radius by the distance, grown or shrunk by the side it faces.
  const double outward = normal.Dot(radial) >= 0 ? 1.0 : -1.0;
  return std::min(radius + outward * low, radius + outward * high) <= 1e-7 * radius;
}

namespace {

// The kernel's simple offset moves each surface without looking at its curvature: a cylinder, a sphere or
// a torus offset towards its axis, centre or tube centre by its radius or more comes back as a wrong solid
// (the whole cylinder, a ring of the wrong radius, a skewed one) instead of a failure.
bool offset_collapses(const std::vector<TopoDS_Face>& faces, double low, double high) {
  return std::any_of(faces.begin(), faces.end(),
                     [&](const TopoDS_Face& face) { return offset_reaches_axis(face, low, high); });
}

// The sheet's edges with their faces; a seam is listed twice under its one face.
TopTools_IndexedDataMapOfShapeListOfShape edge_faces(const TopoDS_Shape& sheet) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndAncestors(sheet, TopAbs_EDGE, TopAbs_FACE, map);
  return map;
}

// A sheet without a free edge: a sphere's or a torus's whole face, every face of a closed body.
bool sheet_closed(const TopTools_IndexedDataMapOfShapeListOfShape& edges) {
  for (int i = 1; i <= edges.Extent(); ++i) {
    if (BRep_Tool::Degenerated(TopoDS::Edge(edges.FindKey(i)))) continue;
    if (edges(i).Extent() < 2) return false;
  }
  return true;
}

// The unit normal of a face at an edge's middle, turned with the face.
bool normal_at_edge(const TopoDS_Edge& edge, const TopoDS_Face& face, gp_Dir& normal) {
  double first = 0, last = 0;
  const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
  if (curve.IsNull()) return false;
  const gp_Pnt2d uv = curve->Value((first + last) / 2);
  BRepLProp_SLProps props(BRepAdaptor_Surface(face), uv.X(), uv.Y(), 1, 1e-9);
  if (!props.IsNormalDefined()) return false;
  normal = props.Normal();
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return true;
}

// Whether two of the sheet's faces meet at an angle of more than 5 degrees: the simple offset moves
// each face on its own and leaves nothing between them there (or makes a solid that crosses itself).
bool sheet_has_sharp_edge(const TopTools_IndexedDataMapOfShapeListOfShape& edges) {
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& edge = TopoDS::Edge(edges.FindKey(i));
    const TopTools_ListOfShape& faces = edges(i);
    if (BRep_Tool::Degenerated(edge) || faces.Extent() != 2) continue;
    const TopoDS_Face& a = TopoDS::Face(faces.First());
    const TopoDS_Face& b = TopoDS::Face(faces.Last());
    if (a.IsSame(b)) continue;
    gp_Dir na, nb;
    if (!normal_at_edge(edge, a, na) || !normal_at_edge(edge, b, nb)) return true;
    if (na.Angle(nb) > 5.0 * std::numbers::pi / 180.0) return true;
  }
  return false;
}

// The thickened sheet with its walls joined where its faces meet: the offset faces extended to their
// intersections, and a closed sheet's offset kept as the other wall of the shell between the two.
TopoDS_Shape joined_thick_solid(const TopoDS_Shape& sheet, double thickness) {
  BRepOffset_MakeOffset offset;
  offset.Initialize(sheet, thickness, 1e-7, BRepOffset_Skin, false, false, GeomAbs_Intersection, true, false);
  offset.MakeOffsetShape();
  if (!offset.IsDone()) return {};
  return offset.Shape();
}

TopoDS_Shape simple_thick_solid(const TopoDS_Shape& sheet, double thickness) {
  BRepOffsetAPI_MakeThickSolid thick;
  thick.MakeThickSolidBySimple(sheet, thickness);
  if (!thick.IsDone()) return {};
  return thick.Shape();
}

// One solid whose shells close, valid for the kernel: anything else is a broken body, not a result.
bool one_closed_solid(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return false;
  TopTools_IndexedMapOfShape solids;
  TopExp::MapShapes(shape, TopAbs_SOLID, solids);
  if (solids.Extent() != 1) return false;
  if (!sheet_closed(edge_faces(solids(1)))) return false;
  return BRepCheck_Analyzer(shape, true).IsValid();
}

}  // namespace

Shape vextrel_thicken(const Shape& shape, std::span<const std::int32_t> faces, double thickness, bool both_sides,
                      FaceHistory& history, bool& ok) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    if (!std::isfinite(thickness)) return;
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
    // The simple offset serves a smooth open sheet; a closed one, or one with sharp edges between its
    // faces, needs its walls joined.
    const TopTools_IndexedDataMapOfShapeListOfShape edges = edge_faces(sheet);
    TopoDS_Shape thick;
    if (sheet_closed(edges)) {
      thick = joined_thick_solid(sheet, thickness);
    } else if (sheet_has_sharp_edge(edges)) {
      thick = joined_thick_solid(sheet, thickness);
      if (!one_closed_solid(thick)) thick = simple_thick_solid(sheet, thickness);
    } else {
      thick = simple_thick_solid(sheet, thickness);
    }
    if (!one_closed_solid(thick)) return;
    result = orient_solid(thick);
    own_face_history(result, out);
  });
}

}  // namespace vx::kernel::model
