#pragma once
// The characters the font atlas bakes at every size: a small set of ranges, so that each size stays
// cheap; a character outside them draws as "?".
#include <cstdint>

namespace vx::pennox {

bool glyph_baked(std::uint32_t codepoint);

}  // namespace vx::pennox
