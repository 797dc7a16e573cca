#pragma once
// Meshing a shape whose faces may already carry triangulations (from earlier meshing at another
// deflection, or through other shapes sharing faces) so that every edge between meshed faces ends up
// with matching polygons on both. For the unit's own sources and tests.
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <vector>

namespace vx::kernel::model {

// Spreading faces over the kernel's thread pool pays only from this many faces on: a few faces mesh
// sooner on the calling thread than the pool is woken, most of all on a busy machine. Each face's mesh
// is the same either way.
inline constexpr int kParallelMeshFaces = 32;

// Meshes what `shape` needs at `deflection` (absolute, in parallel) and mends edges whose polygons no
// longer match. `faces` are the shape's faces in explorer order and `edge_faces` its edge-to-face map.
// Returns the shape whose triangulations to read: `shape` itself, or a copy meshed on its own when the
// shared faces could not be brought to agree. `done` is false when a mesher run reported failure.
// The caller holds triangulation_mutex() exclusively.
TopoDS_Shape mesh_with_matching_edges(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces,
                                      const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces,
                                      double deflection, bool& done);

// Gives the shape's edge-to-face map, waiting for it if it is still being built; called only where the
// map is read, so that a caller can build it while the faces are sorted and meshed.
using EdgeFacesReady = std::function<const TopTools_IndexedDataMapOfShapeListOfShape&()>;

// The two halves of mesh_with_matching_edges, for a caller that checks the edges itself on the way:
// the meshing (false when a mesher run reported failure), then the mending, which finds the broken
// edges again and returns the shape to read as mesh_with_matching_edges does, clearing `done` on failure.
bool mesh_needing_faces(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces,
                        const EdgeFacesReady& edge_faces, double deflection);
TopoDS_Shape mend_broken_edges(const TopoDS_Shape& shape, const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces,
                               double deflection, bool& done);

// Whether the edge's polygons on its meshed faces `faces` exist, stay within their triangulations' nodes
// and have one node count; faces without a triangulation are not looked at. Reads only.
bool edge_polygons_match(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces);

}  // namespace vx::kernel::model
