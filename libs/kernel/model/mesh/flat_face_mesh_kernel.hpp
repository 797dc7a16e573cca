#pragma once
// Display triangulation of our own for flat faces bounded by straight edges, which need no nodes inside:
// the boundary nodes are each edge's end vertices, or the nodes a meshed face across the edge already
// put on it, so that the two faces' meshes share them. For the unit's own sources and tests.
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Face.hxx>

#include <cstdint>
#include <vector>

namespace vx::kernel::model {

// A plane bounded by wires of straight, non-degenerate edges, each on the face once.
bool is_flat_polygon_face(const TopoDS_Face& face);

// Replaces the face's triangulation by one over its boundary nodes and gives each of its edges a polygon
// on it. `edge_faces` maps the shape's edges to their faces: an edge whose other face is meshed takes the
// nodes of that face's polygon. False, with the face untouched, when the face does not qualify or its
// outline cannot be triangulated. The caller holds triangulation_mutex() exclusively.
bool mesh_flat_polygon_face(const TopoDS_Face& face, const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces);

// mesh_flat_polygon_face for each of `faces`, the outlines worked out in parallel and stored after in
// the faces' order. A face of the list across an edge counts as unmeshed, being meshed anew; nodes come
// from the other meshed faces there, else the edge's ends. One flag a face: 1 when meshed here.
std::vector<std::uint8_t> mesh_flat_polygon_faces(const std::vector<TopoDS_Face>& faces,
                                                  const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces);

}  // namespace vx::kernel::model
