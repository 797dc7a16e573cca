/*
 * Records where result faces came from as a flat list of pairs: a reset sizes the list, and later
 * writes overwrite slots in place without growing it. The mapping walks one operand's faces and
 * passes each image's number in the result to the same bounded write.
 */
#include "kernel/model/base/face_history.hpp"

#include <TopExp.hxx>
#include <TopTools_ListOfShape.hxx>

#include "kernel/model/base/face_history_kernel.hpp"

namespace vx::kernel::model {

void reset_face_history(FaceHistory& history, std::int32_t count) {
  history.clear();
  if (count <= 0) return;
  history.reserve(2 * static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    history.push_back(kNoOrigin);
    history.push_back(0);
  }
}

void set_face_origin(FaceHistory& history, std::int32_t face, std::int32_t kind, std::int32_t index) {
  if (face < 1) return;
  const std::size_t at = 2 * (static_cast<std::size_t>(face) - 1);
  // Face 3 owns positions 4 and 5, so a list of 4 numbers ignores it.
  if (at + 1 >= history.size()) return;
  history[at] = kind;
  history[at + 1] = index;
}

void map_face_history(BRepBuilderAPI_MakeShape& builder, const TopoDS_Shape& operand, std::int32_t tag,
                      const TopTools_IndexedMapOfShape& result_faces, FaceHistory& history) {
  TopTools_IndexedMapOfShape operand_faces;
  TopExp::MapShapes(operand, TopAbs_FACE, operand_faces);
  for (int i = 1; i <= operand_faces.Extent(); ++i) {
    const TopoDS_Shape& face = operand_faces(i);
    if (builder.IsDeleted(face)) continue;
    const TopTools_ListOfShape& images = builder.Modified(face);
    if (images.IsEmpty()) {
      // FindIndex gives 0 for a shape the result lacks, which the write ignores.
      set_face_origin(history, result_faces.FindIndex(face), tag, i - 1);
      continue;
    }
    for (const TopoDS_Shape& image : images) {
      set_face_origin(history, result_faces.FindIndex(image), tag, i - 1);
    }
  }
}

}  // namespace vx::kernel::model
