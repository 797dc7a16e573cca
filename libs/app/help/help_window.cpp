/*
 * Makes a help request from a button's hover text, then works out the sheet's content, corner,
 * animation phase and closing from the arguments alone, with no state kept between calls. The name
 * split off in described_help is the key help_sheet_content looks up.
 */
#include "app/help/help_window.hpp"

#include <algorithm>
#include <cmath>

#include "pennox/i18n/text.hpp"

namespace vx::app {

HelpAsk described_help(std::string_view text, std::string icon, HelpBox rect) {
  static constexpr std::string_view separator = " \u2014 ";
  HelpAsk out{.icon = std::move(icon), .rect = rect};
  // The first separator decides, so "A — B — C" gives the name "A" and the description "B — C".
  if (const std::size_t at = text.find(separator); at != std::string_view::npos) {
    out.name = std::string(text.substr(0, at));
    out.hover = std::string(text.substr(at + separator.size()));
  } else {
    out.name = std::string(text);
  }
  return out;
}

HelpSheetContent help_sheet_content(const HelpAsk& request, HelpContext context) {
  const auto sheet = find_help_sheet(request.name, context);
  if (sheet) {
    std::string text(sheet->text);
    if (request.hover && text.find(*request.hover) == std::string::npos) text += "\n" + *request.hover;
    return {std::move(text), sheet->illustration};
  }
  if (request.hover) return {*request.hover, kRipplesIllustration};
  return {std::string(i18n::ui("Pas encore de fiche pour cet outil : son nom s'affiche au survol.",
                               "No sheet for this tool yet: its name shows on hover.")),
          kRipplesIllustration};
}

std::array<float, 2> help_sheet_origin(const HelpBox& button, const HelpBox& content, float sheet_height) {
  // The left bound is applied last and wins in a narrow C. With C from 0 to 1000, a button at 900
  // puts the sheet at 670.
  const float x = std::max(std::min(button[0], content[2] - kHelpSheetWidth - 30.0f), content[0] + 4.0f);
  float y = button[3] + 6.0f;
  if (y + sheet_height > content[3]) y = std::max(button[1] - 6.0f - sheet_height, content[1] + 4.0f);
  return {x, y};
}

float help_sheet_phase(double now, double opened_at) {
  const double t = std::max(0.0, now - opened_at) / kHelpLoopSeconds;
  // A fraction just under 1 can round up to 1.0f in the cast; the cap keeps the phase below 1.
  return std::min(static_cast<float>(t - std::floor(t)), 0.99999994f);
}

bool help_sheet_stays_open(const OpenHelpSheet& open, const HelpCloseInput& in) {
  if (in.close_clicked || in.escape) return false;
  if (in.pointer_pressed && in.pointer && in.now - open.opened_at > kHelpCloseDelay) {
    const auto [x, y] = *in.pointer;
    const bool inside = x >= in.sheet[0] && x <= in.sheet[2] && y >= in.sheet[1] && y <= in.sheet[3];
    if (!inside) return false;
  }
  return true;
}

}  // namespace vx::app
