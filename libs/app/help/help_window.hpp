#pragma once
// The help sheet window without a window: the request a tool button leaves, the sheet open in the
// application, the body text and illustration chosen for it, its place and its closing rules.
#include <array>
#include <optional>
#include <string>

#include "app/help/help_illustrations.hpp"
#include "app/help/help_sheets.hpp"

namespace vx::app {

// Screen points: min x, min y, max x, max y.
using HelpBox = std::array<float, 4>;

// What a button asks for: its label as shown, its icon, the description it shows on hover (none for
// buttons that show only their label) and its rectangle.
struct HelpAsk {
  std::string name{};
  std::string icon{};
  std::optional<std::string> hover{};
  HelpBox rect{};
  bool operator==(const HelpAsk&) const = default;
};

// At most one sheet is open. The context is fixed when it opens; its text follows the language.
struct OpenHelpSheet {
  HelpAsk request{};
  double opened_at = 0.0;  // the input clock, seconds
  HelpContext context = kHelpSolid;
  float height = 0.0f;  // as last drawn; 0 before the first frame
};

inline constexpr float kHelpSheetWidth = 300.0f;
inline constexpr float kHelpIllustrationHeight = 150.0f;
inline constexpr double kHelpLoopSeconds = 2.8;
// A press this soon after opening is the one that opened it (the right click, the end of a long press).
inline constexpr double kHelpCloseDelay = 0.2;

// A toolbar button's hover text, "name — description", as a request: no separator, no description.
HelpAsk described_help(std::string_view text, std::string icon, HelpBox rect);

struct HelpSheetContent {
  std::string text{};
  HelpIllustration illustration = kRipplesIllustration;
  bool operator==(const HelpSheetContent&) const = default;
};
// The sheet's text and drawing, looked up again on each call so that the text follows the language.
HelpSheetContent help_sheet_content(const HelpAsk& request, HelpContext context);

// The sheet's top-left corner in the content rectangle C: under the button, pulled in from C's right
// edge; a sheet that would pass C's bottom opens above the button, and stays inside C.
std::array<float, 2> help_sheet_origin(const HelpBox& button, const HelpBox& content, float sheet_height);

// The illustration's phase in [0, 1), looping every 2.8 s from the opening.
float help_sheet_phase(double now, double opened_at);

struct HelpCloseInput {
  bool close_clicked = false;
  bool escape = false;
  bool pointer_pressed = false;
  std::optional<std::array<float, 2>> pointer{};
  HelpBox sheet{};
  double now = 0.0;
};
bool help_sheet_stays_open(const OpenHelpSheet& open, const HelpCloseInput& in);

}  // namespace vx::app
