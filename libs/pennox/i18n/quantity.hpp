#pragma once
// Masses, points and free-ranging values written the same way in every panel, over `format_number`;
// and the text an expression starts from when a fixed value becomes one.
#include <string>

namespace vx::i18n {

// Below 1 kg in grams with 2 decimals ("500,00 g"), else in kilograms with 3 ("1,000 kg").
std::string format_mass(double kilograms);

// "x ; y ; z", each with `decimals` decimals.
std::string format_vec3(double x, double y, double z, int decimals);
// The same for a measured point (a centre of mass, a box corner): a coordinate that rounds to zero at
// these decimals is written as zero, without the minus sign `format_number` keeps.
std::string format_measured_vec3(double x, double y, double z, int decimals);

// 4 decimals below 100, 1 from 100, both from 0.001 to 100000 (and for 0); anything else in the
// language-free scientific form "1.235e7", "9.000e-4", "inf", "NaN".
std::string format_auto(double value);

// "(x, y, z)", each by `format_auto`; the separator is the same in both languages.
std::string format_point_auto(double x, double y, double z);

// Six decimals with "." and "-", trailing zeros and a trailing point dropped; "0" for nothing left.
// 2.5 gives "2.5", 10 gives "10", -0.0000004 gives "-0". The expression language reads it back.
std::string format_trimmed(double value);

}  // namespace vx::i18n
