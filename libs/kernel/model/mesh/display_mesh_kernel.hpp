#pragma once
// Kernel-side steps of display meshing, shared with the refiner; for the unit's own sources and tests.
#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <shared_mutex>
#include <vector>

namespace vx::kernel::model {

struct VextrelRefiner;

// Runs `read` with the triangulation lock held shared, for entries that walk a caller's shape: display
// meshing appends to the same face and edge data. False when `read` or the lock failed.
template <class Read>
bool read_shared_shape(Read&& read) noexcept {
  return kernel_guard_holding([] { return std::shared_lock(triangulation_mutex()); }, std::forward<Read>(read));
}

// One face's mesh, vertex indices local to the face.
struct FaceMeshRecord {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::int32_t> triangles;
  std::vector<std::int32_t> segments;
  std::vector<std::int32_t> quads;
};

MeshBuffersPtr triangulate_for_display(const TopoDS_Shape& shape, double deflection, bool& ok);

TopoDS_Shape shape_to_mesh(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces,
                           double deflection);
void complete_face_meshes(std::vector<TopoDS_Face>& faces, double deflection);
bool has_triangles(const TopoDS_Face& face);
void adjacency_quads(FaceMeshRecord& record);

void extract_face_mesh(const TopoDS_Face& face, FaceMeshRecord& record,
                       const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces);
void extract_refiner_face_mesh(const TopoDS_Face& face, FaceMeshRecord& record,
                               const VextrelRefiner& refiner, const std::vector<std::uint8_t>& selected);

// Computes the faces' vertex normals and appends their meshes to `buffers`, in the faces' order.
void assemble_mesh_buffers(const std::vector<TopoDS_Face>& faces, const std::vector<std::int32_t>& numbers,
                           const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces, MeshBuffers& buffers);
void assemble_mesh_buffers(const std::vector<TopoDS_Face>& faces, const std::vector<std::int32_t>& numbers,
                           const VextrelRefiner& refiner, const std::vector<std::uint8_t>& selected,
                           MeshBuffers& buffers);

}  // namespace vx::kernel::model
