#pragma once
// JSON on the control connections: compact text that is always valid UTF-8, whatever the tools put in
// their texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/json.hpp"

namespace vx::control {

bool is_valid_utf8(std::string_view text);
// Every byte that starts no valid UTF-8 sequence becomes U+FFFD.
std::string replace_invalid_utf8(std::string_view text);
// Unicode white space cut from both ends, and the words between runs of it.
std::string_view trim_white_space(std::string_view text);
std::vector<std::string_view> split_white_space(std::string_view text);
// True for a code point with the Unicode White_Space property (a negative value is none).
bool is_white_space(std::int32_t code_point);

// Compact JSON; texts and keys that are not valid UTF-8 are mended as above.
std::string wire_json(const record::Json& value);

}  // namespace vx::control
