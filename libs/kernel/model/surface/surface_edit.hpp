#pragma once
// The single entry of the surface edits: an operation code, a body, face or edge positions and numbers.
#include "kernel/model/base/model_common.hpp"

#include <cstdint>
#include <span>

namespace vx::kernel::model {

// Codes (indices; numbers by position):
//   0 patch from edges (edges, at least one)       1 ruled (edges, at least one; length, angle rad, tangent flag)
//   2 offset (faces; distance)                     3 trim by a plane (-; point 3, normal 3, side 0 all 1 + 2 -)
//   4 untrim (faces)                               5 extend (faces; length)
//   6 stitch (faces; sewing tolerance)             7 unstitch (faces)
//   8 reverse normal (faces)                       9 closed shells as solids (-)
//  10 open shells and faces (-)                   11 split by a plane (faces; point 3, normal 3)
//  12 remove faces (faces, at least one)          13 extraction (faces, at least one)
// Indices are positions in the body's face map, or its edge map for codes 0 and 1; an empty face list
// means every face unless said otherwise; values of 2^31 and more read as negative and fail, as do
// positions past the map, missing numbers and unknown codes. `flag` is set when a closed shell became a
// solid (codes 6, 9, 10). `ok` is cleared on entry and set only with a shape.
Shape vextrel_trim_faces(std::uint32_t code, const Shape& body, std::span<const std::int32_t> indices,
                         std::span<const double> numbers, FaceHistory& history, std::uint8_t& flag, bool& ok);

}  // namespace vx::kernel::model
