#pragma once
// Face origins of an operation's result, two integers per result face in the order of the result's
// indexed face map (TopExp::MapShapes with faces; the same face met again keeps its first number):
// position 2k the origin kind of face k, position 2k + 1 its index.
//
//   kind -1, index 0      no known origin (the reset value)
//   kind 0, 1, ...        image of face `index` (0-based in that operand's face map) of operand `kind`
//   kind 2                generated from profile curve, input edge or input face `index`
//   kind 3, index 0 / 1   start / end cap of a sweep
#include <cstdint>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

inline constexpr std::int32_t kNoOrigin = -1;
inline constexpr std::int32_t kGeneratedOrigin = 2;
inline constexpr std::int32_t kCapOrigin = 3;

// Empties the list, then appends `count` pairs (-1, 0). A count of 0 or less leaves it empty.
void reset_face_history(FaceHistory& history, std::int32_t count);

// Writes (kind, index) for the face numbered `face` (1-based in the result's face map). Numbers below 1,
// and numbers beyond the pairs the list holds, change nothing.
void set_face_origin(FaceHistory& history, std::int32_t face, std::int32_t kind, std::int32_t index);

}  // namespace vx::kernel::model
