/*
 * Removes chosen faces with the kernel's defeaturing, which closes the gap from the neighbouring
 * faces, and then traces the result's faces back to the body. Indices are resolved through the
 * body's face map, and an early return leaves `result` null.
 */
#include "kernel/model/solid/face_delete.hpp"

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <Message_Gravity.hxx>
#include <Message_ProgressRange.hxx>
#include <Message_Report.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {

Shape vextrel_delete_faces(const Shape& body, std::span<const std::int32_t> faces, FaceHistory& history,
                           bool& ok) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    const TopoDS_Shape& input = shape_of(body);
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(input, TopAbs_FACE, map);
    BRepAlgoAPI_Defeaturing defeaturing;
    defeaturing.SetShape(input);
    defeaturing.SetRunParallel(false);
    // The history must be gathered during the build, because `map_face_history` reads it from the
    // algorithm afterwards.
    defeaturing.SetToFillHistory(true);
    for (const std::int32_t index : faces) {
      if (index < 0 || index >= map.Extent()) return;
      defeaturing.AddFaceToRemove(map(index + 1));
    }
    defeaturing.Build(Message_ProgressRange());
    if (!defeaturing.IsDone() || defeaturing.HasErrors()) return;
    // A failure alert in the report rejects the removal even when the algorithm says it is done.
    if (!defeaturing.GetReport()->GetAlerts(Message_Fail).IsEmpty()) return;
    const TopoDS_Shape shape = defeaturing.Shape();
    TopTools_IndexedMapOfShape result_faces;
    TopExp::MapShapes(shape, TopAbs_FACE, result_faces);
    if (result_faces.Extent() == 0) return;
    // The history is sized to the result's face map before the origins are written into it.
    reset_face_history(out, result_faces.Extent());
    map_face_history(defeaturing, input, 0, result_faces, out);
    result = shape;
  });
}

}  // namespace vx::kernel::model
