#include "kernel/model/hidden_line.hpp"

#include "kernel/model/display_mesh_kernel.hpp"
#include "kernel/model/model_shape_impl.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax2.hxx>

#include <array>
#include <mutex>

namespace vx::kernel::model {
namespace {

using Results = std::array<TopoDS_Shape, 6>;

void append_polylines(const TopoDS_Shape& result, double visible, double kind, double deflection,
                      std::vector<double>& out, std::size_t& count) {
  if (result.IsNull()) return;
  BRepLib::BuildCurves3d(result);
  for (TopExp_Explorer it(result, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    std::vector<double> points;
    const bool sampled = kernel_guard([&] {
      if (BRep_Tool::Degenerated(edge)) return;
      BRepAdaptor_Curve curve(edge);
      if (curve.GetType() == GeomAbs_Line) {
        for (const double u : {curve.FirstParameter(), curve.LastParameter()}) {
          const gp_Pnt p = curve.Value(u);
          points.insert(points.end(), {p.X(), p.Y()});
        }
        return;
      }
      GCPnts_TangentialDeflection sampler(curve, 0.08, deflection, 2, 1e-9, 1e-7);
      for (int i = 1; i <= sampler.NbPoints(); ++i) {
        const gp_Pnt p = sampler.Value(i);
        points.insert(points.end(), {p.X(), p.Y()});
      }
    });
    if (!sampled || points.size() < 4) continue;
    out.insert(out.end(), {visible, kind, static_cast<double>(points.size() / 2)});
    out.insert(out.end(), points.begin(), points.end());
    ++count;
  }
}

template <class ToShape>
void take_results(ToShape& to_shape, bool with_hidden, Results& results) {
  results[0] = to_shape.VCompound();
  results[1] = to_shape.Rg1LineVCompound();
  results[2] = to_shape.OutLineVCompound();
  if (!with_hidden) return;
  results[3] = to_shape.HCompound();
  results[4] = to_shape.Rg1LineHCompound();
  results[5] = to_shape.OutLineHCompound();
}

void project_exact(const TopoDS_Shape& shape, const HLRAlgo_Projector& projector, bool with_hidden,
                   Results& results) {
  Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
  algo->Add(shape, 0);
  algo->Projector(projector);
  algo->Update();
  algo->Hide();
  HLRBRep_HLRToShape to_shape(algo);
  take_results(to_shape, with_hidden, results);
}

bool has_triangulation(const TopoDS_Shape& face) {
  TopLoc_Location location;
  return !BRep_Tool::Triangulation(TopoDS::Face(face), location).IsNull();
}

// Meshing a compound of some faces re-discretises their boundary edges without touching the meshed
// faces across those edges, whose edge polygons then no longer match (the removal pairs the two
// polygons of an edge node by node and reads out of range). The compound is only meshed alone when
// none of its faces borders a meshed face outside it; otherwise the mesher gets the whole shape, which
// keeps the faces that still fit and re-meshes the neighbours whose edges change.
TopoDS_Shape safe_shape_to_mesh(const TopoDS_Shape& shape, const TopoDS_Shape& selected,
                                const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces) {
  if (selected.IsSame(shape)) return shape;
  TopTools_MapOfShape chosen;
  for (TopExp_Explorer it(selected, TopAbs_FACE); it.More(); it.Next()) chosen.Add(it.Current());
  for (TopExp_Explorer it(selected, TopAbs_EDGE); it.More(); it.Next()) {
    const int at = edge_faces.FindIndex(it.Current());
    if (at == 0) continue;
    for (const TopoDS_Shape& face : edge_faces(at)) {
      if (!chosen.Contains(face) && has_triangulation(face)) return shape;
    }
  }
  return selected;
}

bool edge_polygons_match(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces) {
  int nodes = -1;
  for (const TopoDS_Shape& face : faces) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& tri = BRep_Tool::Triangulation(TopoDS::Face(face), location);
    if (tri.IsNull()) continue;
    const Handle(Poly_PolygonOnTriangulation) polygon = BRep_Tool::PolygonOnTriangulation(edge, tri, location);
    if (polygon.IsNull()) return false;
    if (nodes >= 0 && polygon->NbNodes() != nodes) return false;
    nodes = polygon->NbNodes();
    const TColStd_Array1OfInteger& indices = polygon->Nodes();
    for (int i = indices.Lower(); i <= indices.Upper(); ++i) {
      if (indices(i) < 1 || indices(i) > tri->NbNodes()) return false;
    }
  }
  return true;
}

// The faces on edges whose polygons do not exist, leave their triangulation's nodes or differ in node
// count between the edge's faces, which the removal relies on. Faces of other shapes that share edges
// with this one may have been re-meshed since this shape was.
std::vector<TopoDS_Face> faces_on_broken_edges(const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces) {
  TopTools_MapOfShape seen;
  std::vector<TopoDS_Face> broken;
  for (int e = 1; e <= edge_faces.Extent(); ++e) {
    if (edge_polygons_match(TopoDS::Edge(edge_faces.FindKey(e)), edge_faces(e))) continue;
    for (const TopoDS_Shape& face : edge_faces(e)) {
      if (seen.Add(face)) broken.push_back(TopoDS::Face(face));
    }
  }
  return broken;
}

void mesh(const TopoDS_Shape& shape, double deflection) {
  BRepMesh_IncrementalMesh mesher(shape, deflection, false, 0.5, true);
}

// The shape whose meshes the removal reads: the shape itself once its faces carry matching meshes at
// the deflection (faces whose meshes no longer match their edges are meshed again with the whole shape,
// since the mesher keeps any mesh that is fine enough), else a fresh copy meshed on its own.
TopoDS_Shape meshed_for_removal(const TopoDS_Shape& shape, double deflection) {
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) faces.push_back(TopoDS::Face(it.Current()));
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  const TopoDS_Shape to_mesh = safe_shape_to_mesh(shape, shape_to_mesh(shape, faces, deflection), edge_faces);
  if (TopoDS_Iterator(to_mesh).More()) mesh(to_mesh, deflection);
  const std::vector<TopoDS_Face> broken = faces_on_broken_edges(edge_faces);
  if (broken.empty()) return shape;
  BRep_Builder builder;
  for (const TopoDS_Face& face : broken) builder.UpdateFace(face, Handle(Poly_Triangulation)());
  mesh(shape, deflection);
  if (faces_on_broken_edges(edge_faces).empty()) return shape;
  const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape, true, false).Shape();
  mesh(copy, deflection);
  return copy;
}

// The removal reads the faces' triangulations, which other projections and display meshing may be
// rewriting on shared faces: the exclusive triangulation lock is held from meshing to the last read.
void project_on_mesh(const TopoDS_Shape& shape, const HLRAlgo_Projector& projector, bool with_hidden,
                     double deflection, Results& results) {
  const std::unique_lock lock(triangulation_mutex());
  const TopoDS_Shape meshed = meshed_for_removal(shape, deflection);
  Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
  algo->Load(meshed);
  algo->Projector(projector);
  algo->Update();
  HLRBRep_PolyHLRToShape to_shape;
  to_shape.Update(algo);
  take_results(to_shape, with_hidden, results);
}

}  // namespace

void vextrel_project(const Shape& shape, std::span<const double> view, bool with_hidden, bool exact,
                     double deflection, std::vector<double>& out, bool& ok) {
  ok = false;
  out.clear();
  if (view.size() < 9) return;
  const bool done = kernel_guard([&] {
    const gp_Ax2 frame(gp_Pnt(view[0], view[1], view[2]), gp_Dir(view[3], view[4], view[5]),
                       gp_Dir(view[6], view[7], view[8]));
    const HLRAlgo_Projector projector(frame);
    Results results;
    const TopoDS_Shape& source = shape_of(shape);
    if (exact) {
      project_exact(source, projector, with_hidden, results);
    } else {
      project_on_mesh(source, projector, with_hidden, deflection, results);
    }
    out.push_back(0.0);
    std::size_t count = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
      append_polylines(results[i], i < 3 ? 1.0 : 0.0, static_cast<double>(i % 3), deflection, out, count);
    }
    out[0] = static_cast<double>(count);
  });
  if (!done) {
    out.clear();
    return;
  }
  ok = true;
}

}  // namespace vx::kernel::model
