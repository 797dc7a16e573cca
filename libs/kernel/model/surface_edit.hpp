#pragma once
// The single entry of the surface edits: an operation code, a body, face or edge positions and numbers.
#include "kernel/model/model_common.hpp"

#include <cstdint>
#include <span>

namespace vx::kernel::model {

// Codes: 0 patch from edges, 1 ruled, 2 offset, 3 trim by a plane, 4 untrim, 5 extend, 6 stitch,
// 7 unstitch, 8 reverse normal, 9 closed shells as solids, 10 open shells and faces, 11 split by a
// plane, 12 remove faces, 13 extraction. Indices are positions in the body's face map, or edge map for
// codes 0 and 1; values of 2^31 and more read as negative. Codes not built here fail.
Shape vextrel_trim_faces(std::uint32_t code, const Shape& body, std::span<const std::int32_t> indices,
                         std::span<const double> numbers, FaceHistory& history, std::uint8_t& flag, bool& ok);

}  // namespace vx::kernel::model
