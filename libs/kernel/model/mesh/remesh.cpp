#include "kernel/model/mesh/remesh_kernel.hpp"

#include "kernel/model/mesh/display_mesh_kernel.hpp"
#include "kernel/model/mesh/flat_face_mesh_kernel.hpp"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <cstdint>

namespace vx::kernel::model {
namespace {

bool has_triangulation(const TopoDS_Shape& face) {
  TopLoc_Location location;
  return !BRep_Tool::Triangulation(TopoDS::Face(face), location).IsNull();
}

// Meshing a compound of some faces re-discretises their boundary edges without touching the meshed
// faces across those edges, whose edge polygons then no longer match (cracks in a display mesh; the
// hidden-line removal pairs the two polygons of an edge node by node and reads out of range). The
// compound is only meshed alone when none of its faces borders a meshed face outside it; otherwise the
// mesher gets the whole shape, which keeps the faces that still fit and re-meshes the neighbours whose
// edges change.
TopoDS_Shape safe_shape_to_mesh(const TopoDS_Shape& shape, const TopoDS_Shape& selected, const EdgeFacesReady& ready) {
  if (selected.IsSame(shape)) return shape;
  const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces = ready();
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

bool mesh(const TopoDS_Shape& shape, double deflection) {
  int faces = 0;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More() && faces < kParallelMeshFaces; it.Next()) ++faces;
  BRepMesh_IncrementalMesh mesher(shape, deflection, false, 0.5, faces >= kParallelMeshFaces);
  return mesher.IsDone();
}

bool fine_enough(const TopoDS_Face& face, double deflection) {
  TopLoc_Location location;
  const Handle(Poly_Triangulation)& tri = BRep_Tool::Triangulation(face, location);
  return !tri.IsNull() && tri->NbTriangles() > 0 && tri->Deflection() <= 1.1 * deflection;
}

TopoDS_Compound compound_of(const std::vector<TopoDS_Face>& faces, const TopTools_MapOfShape& left_out) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  TopTools_MapOfShape added;
  for (const TopoDS_Face& face : faces)
    if (!left_out.Contains(face) && added.Add(face)) builder.Add(compound, face);
  return compound;
}

// What the general mesher gets when the flat faces are left to our own: the other faces needing a mesh
// alone, unless one of them borders a meshed face outside them (the flat ones are meshed after, on its
// nodes), then every face but the flat ones, which keeps the faces that still fit. The edges walked are
// those of the smaller side: a first mesh has no fine faces and walks none.
TopoDS_Shape others_to_mesh(const std::vector<TopoDS_Face>& faces, const std::vector<std::uint8_t>& fine,
                            const TopTools_MapOfShape& flat, const EdgeFacesReady& ready) {
  TopTools_MapOfShape needing, kept;
  std::vector<TopoDS_Face> needing_faces, kept_faces;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (flat.Contains(faces[f])) continue;
    if (fine[f] != 0) {
      if (kept.Add(faces[f])) kept_faces.push_back(faces[f]);
    } else if (needing.Add(faces[f])) {
      needing_faces.push_back(faces[f]);
    }
  }
  const TopTools_MapOfShape none;
  if (needing_faces.empty()) return compound_of({}, none);
  if (kept_faces.empty()) return compound_of(needing_faces, none);
  const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces = ready();
  const bool from_needing = needing_faces.size() <= kept_faces.size();
  const std::vector<TopoDS_Face>& walked = from_needing ? needing_faces : kept_faces;
  const TopTools_MapOfShape& across = from_needing ? kept : needing;
  for (const TopoDS_Face& face : walked) {
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
      const int at = edge_faces.FindIndex(it.Current());
      if (at == 0) continue;
      for (const TopoDS_Shape& other : edge_faces(at))
        if (across.Contains(other)) return compound_of(faces, flat);
    }
  }
  return compound_of(needing_faces, none);
}

}  // namespace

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

// The faces on edges whose polygons are missing, leave their triangulation's nodes or differ in node
// count between the edge's meshed faces; faces without a triangulation are not looked at.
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

bool mesh_needing_faces(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces,
                        const EdgeFacesReady& edge_faces, double deflection) {
  bool done = true;
  // Flat faces bounded by straight edges are triangulated here on their boundary nodes, after the faces
  // around them, whose nodes on shared edges they take; the general mesher does the rest.
  std::vector<std::uint8_t> fine(faces.size());
  TopTools_MapOfShape flat;
  std::vector<TopoDS_Face> flat_faces;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    fine[f] = fine_enough(faces[f], deflection) ? 1 : 0;
    if (fine[f] == 0 && !flat.Contains(faces[f]) && is_flat_polygon_face(faces[f])) {
      flat.Add(faces[f]);
      flat_faces.push_back(faces[f]);
    }
  }
  const TopoDS_Shape to_mesh = flat_faces.empty()
                                   ? safe_shape_to_mesh(shape, shape_to_mesh(shape, faces, deflection), edge_faces)
                                   : others_to_mesh(faces, fine, flat, edge_faces);
  if (TopoDS_Iterator(to_mesh).More()) done = mesh(to_mesh, deflection);
  const std::vector<std::uint8_t> meshed =
      flat_faces.empty() ? std::vector<std::uint8_t>{} : mesh_flat_polygon_faces(flat_faces, edge_faces());
  TopTools_MapOfShape ours;
  for (std::size_t f = 0; f < flat_faces.size(); ++f)
    if (meshed[f] != 0) ours.Add(flat_faces[f]);
  if (ours.Extent() < static_cast<int>(flat_faces.size())) done = mesh(compound_of(faces, ours), deflection) && done;
  return done;
}

// Faces whose meshes no longer match their edges (also after other shapes sharing faces with this one
// were re-meshed) lose their triangulation and are meshed again with the whole shape, since the mesher
// keeps any mesh that is fine enough; if that still leaves a mismatch, a fresh copy is meshed on its own.
TopoDS_Shape mend_broken_edges(const TopoDS_Shape& shape, const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces,
                               double deflection, bool& done) {
  const std::vector<TopoDS_Face> broken = faces_on_broken_edges(edge_faces);
  if (broken.empty()) return shape;
  BRep_Builder builder;
  for (const TopoDS_Face& face : broken) builder.UpdateFace(face, Handle(Poly_Triangulation)());
  done = mesh(shape, deflection) && done;
  if (faces_on_broken_edges(edge_faces).empty()) return shape;
  const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape, true, false).Shape();
  done = mesh(copy, deflection) && done;
  return copy;
}

TopoDS_Shape mesh_with_matching_edges(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces,
                                      const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces,
                                      double deflection, bool& done) {
  done = mesh_needing_faces(shape, faces, [&]() -> const TopTools_IndexedDataMapOfShapeListOfShape& { return edge_faces; },
                            deflection);
  return mend_broken_edges(shape, edge_faces, deflection, done);
}

}  // namespace vx::kernel::model
