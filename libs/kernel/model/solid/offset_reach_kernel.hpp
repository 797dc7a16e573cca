#pragma once
// Private to the kernel libraries' .cpp files: whether offsetting a face along its normal reaches the
// axis, centre or tube centre of its cylinder, sphere or torus, where the kernel's offsets give a wrong
// solid instead of a failure.
#include <TopoDS_Face.hxx>

namespace vx::kernel::model {

// True when the face, offset along its normal by some distance from `low` to `high`, would reach it.
// Other kinds of face never do.
bool offset_reaches_axis(const TopoDS_Face& face, double low, double high);

}  // namespace vx::kernel::model
