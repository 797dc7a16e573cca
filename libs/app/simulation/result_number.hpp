#pragma once
// The number form of result values in the study panel, the view, the status texts and the report.
#include <string>

namespace vx::app {

// 0, and 0.001 <= |v| < 100000: the interface's fixed form, 1 decimal from 100 up, else 4 (U+2212 minus,
// decimal comma in French). Otherwise, NaN and infinities included: three decimals in scientific form
// with "e" and a bare exponent, in ASCII in both languages ("2.100e5", "-1.235e5", "2.000e-4", "NaN",
// "inf", "-inf"): the compact form every panel gives a value of free range (i18n::format_auto).
std::string format_result_number(double v);

}  // namespace vx::app
