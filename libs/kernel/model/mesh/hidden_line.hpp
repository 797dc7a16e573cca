#pragma once
// Hidden-line projection of a shape onto a view plane, as 2D polylines for drawing views.
//
// Output: P, then P records of visible (1 or 0), kind (0 sharp, 1 smooth, 2 outline), n (at least 2) and
// n pairs x, y in the view frame. Classes in order: visible sharp, smooth, outline, then (with hidden)
// hidden sharp, smooth, outline.
#include "kernel/model/base/model_common.hpp"

#include <span>
#include <vector>

namespace vx::kernel::model {

// `view`: frame origin, view direction (the frame's Z, the eye on its positive side), X direction; values
// past the ninth ignored. `exact` picks the B-rep removal, otherwise the removal on face meshes at
// `deflection`, which also samples the projected curves. `ok` false leaves `out` empty.
void vextrel_project(const Shape& shape, std::span<const double> view, bool with_hidden, bool exact,
                     double deflection, std::vector<double>& out, bool& ok);

}  // namespace vx::kernel::model
