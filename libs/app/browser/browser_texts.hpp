#pragma once
// Small texts of the browser panels.
#include <string>
#include <string_view>

namespace vx::app {

// A bound field put back to a fixed value writes its current value: six decimals, a point, the trailing
// zeros and a trailing point cut ("10", "2.5", "-0.125"); a value that rounds to zero gives "0".
std::string fixed_value_text(double value);

// "Aucun resultat" / "No result": a search that found nothing.
std::string_view no_results_text();

}  // namespace vx::app
