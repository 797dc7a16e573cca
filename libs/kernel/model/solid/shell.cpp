#include "kernel/model/solid/shell.hpp"

#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {

namespace {

bool shell_unguarded(const TopoDS_Shape& shape, std::span<const std::int32_t> positions, double thickness,
                     FaceHistory& history, TopoDS_Shape& result) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopTools_ListOfShape openings;
  for (const std::int32_t index : positions) {
    if (index < 0 || index >= faces.Extent()) return false;
    openings.Append(faces(index + 1));
  }
  BRepOffsetAPI_MakeThickSolid thick;
  thick.MakeThickSolidByJoin(shape, openings, -thickness, 1e-3, BRepOffset_Skin, false, false, GeomAbs_Arc,
                             false);
  if (!thick.IsDone()) return false;
  result = thick.Shape();
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Shape& face = faces(i);
    for (const TopoDS_Shape& s : thick.Generated(face)) {
      set_face_origin(history, result_faces.FindIndex(s), kGeneratedOrigin, i - 1);
    }
    for (const TopoDS_Shape& s : thick.Modified(face)) set_face_origin(history, result_faces.FindIndex(s), 0, i - 1);
    set_face_origin(history, result_faces.FindIndex(face), 0, i - 1);
  }
  return true;
}

}  // namespace

Shape make_shell(const Shape& shape, std::span<const std::int32_t> faces, double thickness,
                 FaceHistory& history, bool& done) noexcept {
  done = false;
  if (!shape) return nullptr;
  Shape out;
  kernel_guard([&] {
    TopoDS_Shape result;
    if (shell_unguarded(shape->shape, faces, thickness, history, result)) {
      out = make_shape(result);
      done = true;
    }
  });
  return out;
}

}  // namespace vx::kernel::model
