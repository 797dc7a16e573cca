#pragma once
// Text pieces of the generated scripts: string literals and numbers for Python and VBA, the ASCII
// form of texts inside VBA strings, and the name of a Fusion 360 script folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::io {

// A single-quoted Python literal: CR dropped, LF as \n, quote and backslash escaped, another control
// character as \xNN, the rest as is.
std::string python_string_literal(std::string_view text);

// A sketch point's key as a Python literal ('P3'), or None without a point.
std::string python_point_name(std::optional<std::uint64_t> index);

// The shortest text that reads back to the value, with ".0" on whole numbers; "0.0" when not finite.
// Exponent form ("1e-5", "1.5e16") below 1e-4 and from 1e16 up.
std::string python_number_text(double value);

// As for Python, but never an exponent: such values are written with 12 fixed decimals; "0" when not
// finite.
std::string vba_number_text(double value);

// One ASCII byte per character: accented French letters lose their accent, a double quote becomes an
// apostrophe, printable ASCII stays, everything else becomes "_".
std::string vba_ascii_text(std::string_view text);

// Every character that is neither alphabetic nor numeric (in the Unicode sense) becomes "_".
std::string script_folder_name(std::string_view text);

}  // namespace vx::io
