/*
 * Turns a shape into one flat triangle mesh in two steps. The first lets the kernel's mesher store
 * triangulations on the faces, and the second walks the faces and appends their nodes, UVs,
 * normals and triangles to shared lists. Both steps write to topology that other handles may
 * share, so each holds the triangulation lock for writing; the lock is free between them.
 */
#include "kernel/bridge/triangulation.hpp"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <StdPrs_ToolTriangulatedShape.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::bridge {

struct MeshedShapeData {
  TopoDS_Shape shape;
};

// Defined here because the data type is complete only in this file.
void MeshedShapeDeleter::operator()(MeshedShapeData* data) const noexcept { delete data; }

std::expected<MeshedShapeHandle, BindingError> mesh_shape_kernel(const ShapeHandle& shape, double deflection) {
  const TopoDS_Shape& s = model::shape_of(shape.read());
  // Stays false when the guarded work breaks off early, so a kernel fault and an unfinished mesh
  // end in the same error. The lock below is taken outside the guard, because a fault jumps past
  // the frames inside it without running their destructors.
  bool done = false;
  // Meshing writes triangulations onto faces that other jobs may be reading or meshing.
  const auto lock = model::lock_triangulations_for_writing();
  model::kernel_guard([&] {
    BRepMesh_IncrementalMesh mesher(s, deflection, false, 0.5, true);
    done = mesher.IsDone();
  });
  if (!done) return std::unexpected(BindingError::TriangulationFailed);
  // Copying a TopoDS_Shape shares its topology, so the new handle sees the triangulations just
  // stored.
  return MeshedShapeHandle(std::unique_ptr<MeshedShapeData, MeshedShapeDeleter>(new MeshedShapeData{s}));
}

namespace {

// Min and max that pass over NaN values.
struct Range {
  // Starts inverted, so the first number added becomes both ends.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (std::isnan(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

}  // namespace

std::expected<ShapeMesh, BindingError> shape_mesh_from(MeshedShapeHandle&& meshed) {
  // Taking the handle over releases the meshed shape on every return, errors included.
  MeshedShapeHandle taken = std::move(meshed);
  // Normals are computed onto the stored triangulations, so this writes too.
  const auto lock = model::lock_triangulations_for_writing();
  const ShapeHandle shape(model::make_shape(taken.read()->shape));
  ExplorerHandle explorer = explore_shapes(shape, SubShape::Face);
  ShapeMesh mesh;
  std::uint64_t face_index = 0;
  while (std::optional<FaceHandle> face_handle = next_face(explorer)) {
    const TopoDS_Face& face = TopoDS::Face(model::shape_of(face_handle->read()));
    TopLoc_Location location;
    // The nodes are in the face's own coordinates; its placement comes back separately and is
    // applied to each node below.
    const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull()) return std::unexpected(BindingError::UntriangulatedFace);
    // Every orientation other than forward is handled as reversed.
    const bool forward = face.Orientation() == TopAbs_FORWARD;
    const int n = triangulation->NbNodes();
    // Nodes already in the mesh, which is the offset for this face. After two faces of 4 nodes
    // each it is 8, so the third face's node 1 gets index 8.
    const std::size_t s = mesh.vertices.size() / 3;
    const gp_Trsf& trsf = location.Transformation();
    for (int i = 1; i <= n; ++i) {
      const gp_Pnt p = triangulation->Node(i).Transformed(trsf);
      mesh.vertices.insert(mesh.vertices.end(), {p.X(), p.Y(), p.Z()});
    }
    Range u_range;
    Range v_range;
    const bool has_uv = triangulation->HasUVNodes();
    for (int i = 1; i <= n; ++i) {
      const gp_Pnt2d uv = has_uv ? triangulation->UVNode(i) : gp_Pnt2d(0, 0);
      u_range.add(uv.X());
      v_range.add(uv.Y());
      mesh.uvs.insert(mesh.uvs.end(), {uv.X(), uv.Y()});
    }
    // A face whose UVs share one u (or v) divides by zero; the values are kept as they come.
    for (std::size_t k = 2 * s; k < mesh.uvs.size(); k += 2) {
      double& u = mesh.uvs[k];
      double& v = mesh.uvs[k + 1];
      u = (u - u_range.lo) / (u_range.hi - u_range.lo);
      v = (v - v_range.lo) / (v_range.hi - v_range.lo);
      if (!forward) u = 1.0 - u;
    }
    StdPrs_ToolTriangulatedShape::ComputeNormals(face, triangulation);
    for (int i = 1; i <= n; ++i) {
      // A zero normal cannot be made a direction; it is kept as the zero vector.
      gp_Vec3f raw;
      triangulation->Normal(i, raw);
      gp_Vec normal(raw.x(), raw.y(), raw.z());
      const double length = normal.Magnitude();
      if (length > 0) normal /= length;
      if (!forward) normal.Reverse();
      mesh.normals.insert(mesh.normals.end(), {normal.X(), normal.Y(), normal.Z()});
    }
    const int triangles = triangulation->NbTriangles();
    for (int k = 1; k <= triangles; ++k) {
      int a = 0, b = 0, c = 0;
      triangulation->Triangle(k).Get(a, b, c);
      // Kernel nodes count from 1. A node of 0 would wrap to a huge number and be fatal here
      // instead of pointing into another face's nodes.
      const auto at = [&](int node) { return static_cast<std::uint64_t>(s + checked_index(static_cast<std::size_t>(node - 1), static_cast<std::size_t>(n))); };
      if (forward) {
        mesh.indices.insert(mesh.indices.end(), {at(a), at(b), at(c)});
      } else {
        // Swapping the first and last corner turns the winding round.
        mesh.indices.insert(mesh.indices.end(), {at(c), at(b), at(a)});
      }
      mesh.face_ids.push_back(face_index);
    }
    // Counts every face walked, even one that added no triangles, so the ids stay equal to
    // exploration indices.
    ++face_index;
  }
  return mesh;
}

}  // namespace vx::kernel::bridge
