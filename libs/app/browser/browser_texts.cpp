/*
 * Picks the French or English wording of the empty-search message.
 */
#include "app/browser/browser_texts.hpp"

#include "pennox/i18n/text.hpp"

namespace vx::app {

std::string_view no_results_text() { return i18n::ui("Aucun resultat", "No result"); }

}  // namespace vx::app
