#pragma once
// Character classes of expression names and blanks, from the Unicode character database (ICU).
#include <cstddef>
#include <string_view>

namespace vx::expr::detail {

// The character starting at byte `i`, and `i` moved past it. A malformed UTF-8 sequence reads as
// U+FFFD, which belongs to no class below.
char32_t next_char(std::string_view text, std::size_t& i);

bool is_white_space(char32_t c);
// Whether the character leaves a mark of its own: not white space, not default-ignorable (zero-width
// spaces and joiners, the byte-order mark, bidirectional controls, fillers such as U+3164), not a control,
// format or combining character (a mark alone shows nothing), not a braille blank (U+2800).
bool is_visible_char(char32_t c);
// A text with at least one visible character: a name of none shows as blank.
bool has_visible_char(std::string_view text);
// First character of a name: ASCII letter, "_", or an Alphabetic character from U+00AA up.
bool is_name_start(char32_t c);
// Any further character: ASCII letter or digit, "_", Alphabetic, or general category Number.
bool is_name_char(char32_t c);

// General category Number: decimal digits, letter numbers (Roman numerals) and other numerals.
bool is_numeric_char(char32_t c);

// Byte offset where the run of name characters at the end of `text` begins (text.size() when none).
std::size_t trailing_name_start(std::string_view text);
// The same for the run of numeric characters.
std::size_t trailing_numeric_start(std::string_view text);

}  // namespace vx::expr::detail
