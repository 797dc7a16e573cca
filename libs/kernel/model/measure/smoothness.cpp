/*
 * Decides whether an edge is a smooth transition between the first and last of its ancestor faces.
 * A strict test picks its method from the two surface kinds, while a batch test compares normals
 * with the caller's angle. Where points are sampled, the edge's parameter-space curve on each face
 * supplies them, so one fraction gives matching places on both sides. What cannot be evaluated
 * counts as not smooth. Edge numbers are 0-based positions in the edge-to-face map, whose own
 * indices start at 1.
 */
#include "kernel/model/measure/smoothness_kernel.hpp"

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/mesh/display_mesh_kernel.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Lin.hxx>

#include <cmath>

namespace vx::kernel::model {
namespace {

struct CurveOnFace {
  Handle(Geom2d_Curve) curve;
  double first = 0.0;
  double last = 0.0;

  // Maps 0..1 onto the curve's range: with first 2 and last 6, fraction 0.25 evaluates at 3.
  gp_Pnt2d at(double fraction) const { return curve->Value(first + (last - first) * fraction); }
};

bool curve_on_face(const TopoDS_Edge& edge, const TopoDS_Face& face, CurveOnFace& out) {
  out.curve = BRep_Tool::CurveOnSurface(edge, face, out.first, out.last);
  return !out.curve.IsNull();
}

// Samples normals and curvatures at three inner points. Absolute values are compared because a
// surface's normal, and with it the sign of its mean curvature, depends on which way its
// parameters run.
bool bspline_faces_smooth(const TopoDS_Face& a, const TopoDS_Face& b, const CurveOnFace& ca, const CurveOnFace& cb) {
  BRepAdaptor_Surface sa(a, true);
  BRepAdaptor_Surface sb(b, true);
  for (double fraction : {0.25, 0.5, 0.75}) {
    const gp_Pnt2d uva = ca.at(fraction);
    const gp_Pnt2d uvb = cb.at(fraction);
    // Order 2 asks for second derivatives, which the curvatures below need.
    BRepLProp_SLProps pa(sa, uva.X(), uva.Y(), 2, 1e-9);
    BRepLProp_SLProps pb(sb, uvb.X(), uvb.Y(), 2, 1e-9);
    if (!pa.IsNormalDefined() || !pb.IsNormalDefined() || !pa.IsCurvatureDefined() || !pb.IsCurvatureDefined())
      return false;
    if (std::abs(pa.Normal().Dot(pb.Normal())) < 0.999999) return false;
    // Sum of the principal curvatures, used to make the tolerances relative. With curvatures 0.1
    // and 0, t is 0.1 and the means (0.05 here) may differ by 0.002. Gaussian curvature is a
    // product of two curvatures, hence t squared. The tiny addend keeps the tolerance above zero
    // on flat spots.
    const double t = std::abs(pa.MaxCurvature()) + std::abs(pa.MinCurvature()) + 1e-9;
    if (std::abs(std::abs(pa.MeanCurvature()) - std::abs(pb.MeanCurvature())) > 0.02 * t) return false;
    if (std::abs(std::abs(pa.GaussianCurvature()) - std::abs(pb.GaussianCurvature())) > 0.04 * t * t) return false;
  }
  return true;
}

}  // namespace

bool faces_share_surface(const TopTools_ListOfShape& ancestor_faces) {
  if (ancestor_faces.Size() < 2) return false;
  const TopoDS_Face& a = TopoDS::Face(ancestor_faces.First());
  const TopoDS_Face& b = TopoDS::Face(ancestor_faces.Last());
  // On a seam the list can hold the same face at both ends; that is not a pair of neighbours.
  if (a.IsSame(b)) return false;
  TopLoc_Location la;
  TopLoc_Location lb;
  const Handle(Geom_Surface)& sa = BRep_Tool::Surface(a, la);
  const Handle(Geom_Surface)& sb = BRep_Tool::Surface(b, lb);
  // Compares the surface objects, not their geometry: two equal planes stored as separate objects
  // give false here and are left to the tests in is_smooth_edge.
  return !sa.IsNull() && !sb.IsNull() && sa == sb && la.IsEqual(lb);
}

bool is_smooth_edge(const TopoDS_Edge& edge, const TopTools_ListOfShape& ancestor_faces) {
  // Comes before the degenerated check, so an edge between two faces of one surface passes without
  // any geometry being evaluated.
  if (faces_share_surface(ancestor_faces)) return true;
  if (ancestor_faces.Size() < 2 || BRep_Tool::Degenerated(edge)) return false;
  const TopoDS_Face& a = TopoDS::Face(ancestor_faces.First());
  const TopoDS_Face& b = TopoDS::Face(ancestor_faces.Last());
  if (a.IsSame(b)) return false;
  // The kinds of the two surfaces come first, unbounded: a bounded adaptor reads the UV box of every
  // edge of its face, and a curve on a plane is projected anew at each call, which made this test cost
  // more than meshing the face. On two planes an edge with a 3D curve has its curves on both.
  const BRepAdaptor_Surface sa(a, false);
  const BRepAdaptor_Surface sb(b, false);
  const GeomAbs_SurfaceType ka = sa.GetType();
  const GeomAbs_SurfaceType kb = sb.GetType();
  const bool elementary =
      (ka == GeomAbs_Plane && kb == GeomAbs_Plane) || (ka == GeomAbs_Cylinder && kb == GeomAbs_Cylinder);
  // Mixed kinds stop here: a plane running tangentially into a cylinder still counts as a crease.
  if (!elementary && !(ka == GeomAbs_BSplineSurface && kb == GeomAbs_BSplineSurface)) return false;
  CurveOnFace ca;
  CurveOnFace cb;
  double first = 0.0, last = 0.0;
  const bool planes = ka == GeomAbs_Plane && kb == GeomAbs_Plane;
  const bool has_curve = planes && !BRep_Tool::Curve(edge, first, last).IsNull();
  // Cylinders need both curves only to exist; the B-spline test samples them.
  if (!has_curve && (!curve_on_face(edge, a, ca) || !curve_on_face(edge, b, cb))) return false;

  if (planes) {
    const gp_Dir na = sa.Plane().Axis().Direction();
    const gp_Dir nb = sb.Plane().Axis().Direction();
    // Both planes contain the edge, so parallel normals mean one plane, whichever way each faces.
    // The limit is about 4.5e-5 radians.
    return std::abs(na.Dot(nb)) > 0.999999999;
  }
  if (ka == GeomAbs_Cylinder && kb == GeomAbs_Cylinder) {
    const gp_Cylinder cyl_a = sa.Cylinder();
    const gp_Cylinder cyl_b = sb.Cylinder();
    const double ra = cyl_a.Radius();
    // Length tolerance that grows with the radius: 1e-5 for radius 9, never below 1e-6.
    const double h = (ra + 1.0) * 1e-6;
    if (std::abs(ra - cyl_b.Radius()) > h) return false;
    if (std::abs(cyl_a.Axis().Direction().Dot(cyl_b.Axis().Direction())) <= 0.999999999) return false;
    // With the axes already known to be parallel, the distance of one point of the second axis
    // from the first is enough.
    return gp_Lin(cyl_a.Axis()).Distance(cyl_b.Axis().Location()) <= h;
  }
  return bspline_faces_smooth(a, b, ca, cb);
}

std::vector<std::uint8_t> classify_smooth_edges(const TopoDS_Shape& shape, std::span<const std::int32_t> numbers,
                                                double angle) {
  std::vector<std::uint8_t> result;
  // Compared with absolute dot products, so flipped normals do not matter. For an angle of 2.0 the
  // cosine is negative and any edge with defined normals passes.
  const double c = std::cos(angle);
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  // An empty map makes each number out of range below, so the result still has one byte per
  // number, all 0.
  if (!kernel_guard([&] { TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces); }))
    edge_faces.Clear();
  result.reserve(numbers.size());
  for (const std::int32_t number : numbers) {
    bool smooth = false;
    // One guard per edge: a kernel failure leaves this edge at 0 and the loop goes on. The returns
    // inside leave only the lambda.
    kernel_guard([&] {
      if (number < 0 || number >= edge_faces.Extent()) return;
      const TopoDS_Edge& edge = TopoDS::Edge(edge_faces.FindKey(number + 1));
      const TopTools_ListOfShape& faces = edge_faces(number + 1);
      if (faces.Size() < 2 || BRep_Tool::Degenerated(edge)) return;
      const TopoDS_Face& a = TopoDS::Face(faces.First());
      const TopoDS_Face& b = TopoDS::Face(faces.Last());
      if (a.IsSame(b)) return;
      CurveOnFace ca;
      CurveOnFace cb;
      if (!curve_on_face(edge, a, ca) || !curve_on_face(edge, b, cb)) return;
      BRepAdaptor_Surface sa(a, true);
      BRepAdaptor_Surface sb(b, true);
      for (double fraction : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const gp_Pnt2d uva = ca.at(fraction);
        const gp_Pnt2d uvb = cb.at(fraction);
        BRepLProp_SLProps pa(sa, uva.X(), uva.Y(), 1, 1e-9);
        BRepLProp_SLProps pb(sb, uvb.X(), uvb.Y(), 1, 1e-9);
        if (!pa.IsNormalDefined() || !pb.IsNormalDefined()) return;
        if (std::abs(pa.Normal().Dot(pb.Normal())) < c) return;
      }
      smooth = true;
    });
    result.push_back(smooth ? 1 : 0);
  }
  return result;
}

std::vector<std::uint8_t> classify_smooth_edges(const Shape& shape, std::span<const std::int32_t> numbers,
                                                double angle) {
  std::vector<std::uint8_t> result;
  // A failed read may leave the result empty or partial; it is refilled to keep one byte per
  // number.
  if (!read_shared_shape([&] { result = classify_smooth_edges(shape_of(shape), numbers, angle); }))
    result.assign(numbers.size(), 0);
  return result;
}

}  // namespace vx::kernel::model
