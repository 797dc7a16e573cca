#pragma once
// Text helpers of the VTU result file: inline base64 data blocks with a 64-bit little-endian byte
// count, and load case names made safe for array names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::quorlax {

// base64 of (n as 8 little-endian bytes, then the n bytes); exactly 4 ceil((n + 8) / 3) characters.
std::string encode_vtu_block(std::vector<std::uint8_t> data);

// Appends each letter, digit (Unicode alphabetic or numeric) or "-" of the name, and "_" for every
// other character.
void sanitize_array_name(std::string_view name, std::string& output);

}  // namespace vx::quorlax
