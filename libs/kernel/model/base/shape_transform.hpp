#pragma once
// Mapping a shape through a 3x4 affine matrix given as twelve numbers, row by row (a11 a12 a13 a14,
// a21 ... a34): a point p goes to L.p + t with t = (a14, a24, a34).
//
// vextrel_transform makes a transformed geometric copy for any invertible affine map; vextrel_place
// relocates a shape by a rigid motion only, copying nothing. Both clear `ok` on entry and set it only
// when a shape is returned; a null handle means none. Neither writes a face history: the result keeps the
// input's faces one for one. vextrel_add_placed adds what vextrel_place would give to a compound being
// filled, without a handle of its own, and answers false, adding nothing, where vextrel_place gives none.
#include <span>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

Shape vextrel_transform(const Shape& shape, std::span<const double> matrix, bool& ok);
Shape vextrel_place(const Shape& shape, std::span<const double> matrix, bool& ok);
bool vextrel_add_placed(Shape& compound, const Shape& shape, std::span<const double> matrix);

}  // namespace vx::kernel::model
