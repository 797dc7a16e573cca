#pragma once
// Small texts of the browser panels.
#include <string_view>

namespace vx::app {

// "Aucun resultat" / "No result": a search that found nothing.
std::string_view no_results_text();

}  // namespace vx::app
