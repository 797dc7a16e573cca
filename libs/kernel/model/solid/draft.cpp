/*
 * Tilts chosen faces of a body with the kernel's draft and records which body face each result
 * face came from. One face map of the body serves both ends: it picks the faces to tilt and later
 * numbers the origins. An early return leaves `result` null, which ends as a failure.
 */
#include "kernel/model/solid/draft.hpp"

#include <BRepOffsetAPI_DraftAngle.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {

Shape vextrel_draft(const Shape& body, std::span<const std::int32_t> faces, double dir_x, double dir_y,
                    double dir_z, double point_x, double point_y, double point_z, double angle,
                    FaceHistory& history, bool& ok) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    const TopoDS_Shape& input = shape_of(body);
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(input, TopAbs_FACE, map);
    const gp_Dir direction(dir_x, dir_y, dir_z);
    const gp_Pln neutral(gp_Pnt(point_x, point_y, point_z), direction);
    // Every index is checked before the draft is set up. Kernel maps count from 1, so index 0 is
    // entry 1 and the last valid index is Extent() - 1.
    for (const std::int32_t index : faces) {
      if (index < 0 || index >= map.Extent()) return;
    }
    BRepOffsetAPI_DraftAngle draft(input);
    for (const std::int32_t index : faces) {
      draft.Add(TopoDS::Face(map(index + 1)), direction, angle, neutral, true);
      // A refused face is caught here, before another is added or the build starts.
      if (!draft.AddDone()) return;
    }
    draft.Build(Message_ProgressRange());
    if (!draft.IsDone()) return;
    const TopoDS_Shape shape = draft.Shape();
    TopTools_IndexedMapOfShape result_faces;
    TopExp::MapShapes(shape, TopAbs_FACE, result_faces);
    reset_face_history(out, result_faces.Extent());
    map_face_history(draft, input, 0, result_faces, out);
    // The kernel's draft lists no image for the faces it tilted; their new faces are reached through
    // the modifier's own map.
    for (int i = 1; i <= map.Extent(); ++i) {
      // Passed over are deleted faces, faces with listed images and faces carried over unchanged.
      // If map entry 3 was tilted, its new face gets the origin (0, 2).
      if (draft.IsDeleted(map(i)) || !draft.Modified(map(i)).IsEmpty() || result_faces.Contains(map(i))) continue;
      set_face_origin(out, result_faces.FindIndex(draft.ModifiedShape(map(i))), 0, i - 1);
    }
    result = shape;
  });
}

}  // namespace vx::kernel::model
