#pragma once
#include <string>

namespace vx::i18n {

// Fixed-point text of a value for people: exactly `decimals` digits, correctly rounded (ties to even),
// U+2212 for every minus sign (a negative value that rounds to zero keeps it), and a decimal comma when
// the interface is French (UI_ENGLISH).
std::string format_number(double value, int decimals);

// The same with the language given explicitly, for texts that follow MODEL_ENGLISH.
std::string format_number_in(double value, int decimals, bool english);

// The plain text of a number for messages and files: the fewest digits that read back to the same value,
// positional, no ".0" for whole values ("-0" for negative zero), never an exponent.
std::string plain_number(double v);

}  // namespace vx::i18n
