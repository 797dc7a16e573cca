#pragma once
// Reading the values of drawing files: Unicode-aware trimming and strict number parsing.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vx::io::detail {

// Without the white space (Unicode White_Space, tabs and carriage returns included) at both ends.
std::string_view trim_unicode(std::string_view text);

// A whole decimal 32-bit integer with an optional sign; none on any other text or on overflow.
std::optional<std::int32_t> parse_i32(std::string_view text);

// A whole floating-point number (optional sign, exponent, "inf", "NaN"); none on any other text.
std::optional<double> parse_f64(std::string_view text);

// At most `bytes` bytes of a UTF-8 text, cut before a character rather than inside one, for a name
// quoted in a message.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes);

}  // namespace vx::io::detail
