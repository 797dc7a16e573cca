/*
 * Formats result values by passing them unchanged to i18n::format_auto.
 */
#include "app/simulation/result_number.hpp"

#include "pennox/i18n/quantity.hpp"

namespace vx::app {

std::string format_result_number(double v) { return i18n::format_auto(v); }

}  // namespace vx::app
