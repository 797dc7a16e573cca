#pragma once
// The orange every view draws what is picked or under the pointer in, so that a pick reads the same in the
// part, sketch, assembly and form views.
#include "pennox/core/geometry.hpp"

namespace vx::kit {

inline constexpr pennox::Color kPickOrange{240, 140, 32, 255};

}  // namespace vx::kit
