#pragma once
// Private to the kernel libraries' .cpp files: carrying a kernel builder's history onto result faces.
#include <BRepBuilderAPI_MakeShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "kernel/model/base/face_history.hpp"

namespace vx::kernel::model {

// For every face of `operand` (in its own face map order) that `builder` did not delete, writes
// (tag, its 0-based number) onto each of its images (`Modified`) found in `result_faces`, or onto the
// face itself when it has no image and the result still holds it. Later writes win. Kernel failures of
// the builder's history calls reach the caller.
void map_face_history(BRepBuilderAPI_MakeShape& builder, const TopoDS_Shape& operand, std::int32_t tag,
                      const TopTools_IndexedMapOfShape& result_faces, FaceHistory& history);

}  // namespace vx::kernel::model
