#pragma once
// Lofts through the outer boundaries of two or more sections, given as a region-list stream in loft
// order (holes are ignored). Ruled joins consecutive sections by ruled surfaces; closed comes back to the
// first section; solid asks for a solid closed by the end sections.
//
// Face history: (2, curve index) for a face passing through a section curve (a later section's curve
// wins), (3, 0) the first end face, (3, 1) the last, (-1, 0) otherwise; (2, own index) for every face
// when the history cannot be read. `ok` is cleared on entry and set only when a shape is returned.
#include <span>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape vextrel_loft(std::span<const double> sections, bool ruled, bool closed, bool solid, FaceHistory& history,
                   bool& ok) noexcept;

}  // namespace vx::kernel::model
