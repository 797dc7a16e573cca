#pragma once
// Private to the kernel libraries' .cpp files: the face history of one swept region.
#include <BRepPrimAPI_MakeSweep.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>

#include <vector>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/profile/region_faces_kernel.hpp"

namespace vx::kernel::model {

// Side faces generated from an edge of `region_face` get (2, that edge's curve index); faces of the
// builder's first shape get (3, 0), then faces of its last shape (3, 1). Later writes win.
void sweep_face_history(BRepPrimAPI_MakeSweep& builder, const TopoDS_Face& region_face,
                        const std::vector<EdgeOrigin>& origins,
                        const TopTools_IndexedMapOfShape& result_faces, FaceHistory& history);

}  // namespace vx::kernel::model
