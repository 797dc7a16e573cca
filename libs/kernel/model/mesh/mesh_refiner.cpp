/*
 * Builds a private, numbered set of faces from a shape or from existing refiners, then meshes
 * chosen subsets of it into display buffers. Creation and combination both fill the face list, the
 * first-occurrence map and the edge-to-face map, and set `valid` last, so a build that stops
 * partway reads as not valid. Meshing checks that flag first, and writes its triangulations onto
 * the faces held by the refiner.
 */
#include "kernel/model/mesh/mesh_refiner_kernel.hpp"

#include "kernel/model/mesh/display_mesh_kernel.hpp"
#include "kernel/model/mesh/remesh_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <IMeshTools_Parameters.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <shared_mutex>

namespace vx::kernel::model {
namespace {

// A face met again gets another place in `faces` but keeps its first number and enters the
// compound once. Adding A, B, A gives three list entries, A bound to 0, B to 1, and a compound of
// two faces.
void refiner_add_face(VextrelRefiner& refiner, BRep_Builder& builder, TopoDS_Compound& compound,
                      const TopoDS_Face& face) {
  if (!refiner.face_numbers.IsBound(face)) {
    refiner.face_numbers.Bind(face, static_cast<int>(refiner.faces.size()));
    builder.Add(compound, face);
  }
  refiner.faces.push_back(face);
}

}  // namespace

Refiner create_refiner(const TopoDS_Shape& shape) {
  Refiner refiner(new VextrelRefiner);
  // The copy is the one step that reads the caller's shape, which display meshing may be updating.
  bool copied = false;
  const bool read = kernel_guard_holding([] { return std::shared_lock(triangulation_mutex()); }, [&] {
    // Geometry is copied but existing triangulations are not, so the refiner's faces start without
    // a mesh.
    BRepBuilderAPI_Copy copy(shape, true, false);
    if (!copy.IsDone()) return;
    refiner->shape = copy.Shape();
    copied = true;
  });
  // A copy that did not finish skips this step, and `valid` then keeps its initial false.
  const bool built = read && (!copied || kernel_guard([&] {
    for (TopExp_Explorer it(refiner->shape, TopAbs_FACE); it.More(); it.Next()) {
      const TopoDS_Face& face = TopoDS::Face(it.Current());
      if (!refiner->face_numbers.IsBound(face))
        refiner->face_numbers.Bind(face, static_cast<int>(refiner->faces.size()));
      refiner->faces.push_back(face);
    }
    TopExp::MapShapesAndAncestors(refiner->shape, TopAbs_EDGE, TopAbs_FACE, refiner->edge_faces);
    refiner->valid = true;
  }));
  if (!built) refiner->valid = false;
  return refiner;
}

// Numbers run on from the first source to the second: with `count` 2 and three faces in `other`,
// those three become 2, 3 and 4. A negative or too large `count` returns an empty refiner that is
// not valid.
Refiner combine_refiners(const VextrelRefiner& source, std::int32_t count, const VextrelRefiner* other) {
  Refiner refiner(new VextrelRefiner);
  if (!source.valid || (other != nullptr && !other->valid) || count < 0 ||
      static_cast<std::size_t>(count) > source.faces.size())
    return refiner;
  const bool built = kernel_guard([&] {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (std::int32_t i = 0; i < count; ++i) refiner_add_face(*refiner, builder, compound, source.faces[i]);
    if (other != nullptr)
      for (const TopoDS_Face& face : other->faces) refiner_add_face(*refiner, builder, compound, face);
    refiner->shape = compound;
    TopExp::MapShapesAndAncestors(refiner->shape, TopAbs_EDGE, TopAbs_FACE, refiner->edge_faces);
    refiner->valid = true;
  });
  if (!built) refiner->valid = false;
  return refiner;
}

MeshBuffersPtr mesh_refiner_faces(const VextrelRefiner& refiner, std::span<const std::int32_t> numbers,
                                  double deflection, double angle, bool& ok) {
  ok = false;
  auto buffers = std::make_unique<MeshBuffers>();
  if (!refiner.valid) return buffers;
  // A kernel fault jumps back to the guard past every frame in between: the lists live out here.
  const std::size_t face_count = refiner.faces.size();
  std::vector<std::uint8_t> selected(face_count, 0);
  std::vector<TopoDS_Face> chosen;
  std::vector<std::int32_t> chosen_numbers;
  const bool done = kernel_guard([&] {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const std::int32_t n : numbers) {
      // With five faces, the numbers 2, 2, -1, 7 select face 2 alone. The range test must come
      // before `selected[n]` is read.
      if (n < 0 || static_cast<std::size_t>(n) >= face_count || selected[n] != 0) continue;
      selected[n] = 1;
      chosen.push_back(refiner.faces[n]);
      chosen_numbers.push_back(n);
      builder.Add(compound, refiner.faces[n]);
    }
    IMeshTools_Parameters parameters;
    parameters.Deflection = deflection;
    parameters.Angle = angle;
    // A refinement step often asks for a few faces only: the pool is woken for a batch worth it.
    parameters.InParallel = chosen.size() >= static_cast<std::size_t>(kParallelMeshFaces);
    // Lets a coarser request replace a finer mesh left on these faces by an earlier call, which
    // the mesher would otherwise keep.
    parameters.AllowQualityDecrease = true;
    BRepMesh_IncrementalMesh mesher(compound, parameters);
    // Raising here makes the guard report failure, so `ok` stays false and the buffers are emptied
    // below.
    if (!mesher.IsDone()) Standard_Failure::Raise("mesher not done");
    complete_face_meshes(chosen, deflection);
    assemble_mesh_buffers(chosen, chosen_numbers, refiner, selected, *buffers);
  });
  if (!done) *buffers = MeshBuffers{};
  ok = done;
  return buffers;
}

// Defined here because `delete` needs the complete record, which the public header only declares.
void RefinerDeleter::operator()(VextrelRefiner* refiner) const noexcept { delete refiner; }

bool refiner_valid(const VextrelRefiner& refiner) noexcept { return refiner.valid; }

// Counts occurrences, so a face listed twice counts twice; valid numbers run from 0 to one less
// than this.
std::int32_t refiner_face_count(const VextrelRefiner& refiner) noexcept {
  return static_cast<std::int32_t>(refiner.faces.size());
}

Refiner create_refiner(const Shape& shape) {
  Refiner refiner;
  // Fetching the kernel shape may itself fail, so it runs guarded too; the empty record put in its
  // place keeps the result non-null.
  if (!kernel_guard([&] { refiner = create_refiner(shape_of(shape)); })) refiner.reset(new VextrelRefiner);
  return refiner;
}


}  // namespace vx::kernel::model
