#include "app/browser/browser_texts.hpp"

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"

namespace vx::app {

std::string fixed_value_text(double value) {
  std::string text = fmt::format("{:.6f}", value);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string_view no_results_text() { return i18n::ui("Aucun resultat", "No result"); }

}  // namespace vx::app
