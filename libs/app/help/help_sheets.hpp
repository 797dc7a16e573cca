#pragma once
// The tools' help sheets: a fixed table looked up by the label shown on the tool's button and by the
// kind of workspace, so that one label ("Conge" / "Fillet") has its own sheet in the solid, surface
// and sketch workspaces.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vx::app {

// 0 solid (the part workspace, and the default), 1 its surface tab, 2 the 2D and 3D sketchers; rows
// use -1 for a sheet that serves every context.
using HelpContext = std::int8_t;
inline constexpr HelpContext kHelpAny = -1;
inline constexpr HelpContext kHelpSolid = 0;
inline constexpr HelpContext kHelpSurface = 1;
inline constexpr HelpContext kHelpSketch = 2;

// One sheet; the titles are the button labels it answers to, unaccented, matched byte for byte.
struct HelpSheet {
  std::string_view title_fr;
  std::string_view title_en;
  std::string_view text_fr;
  std::string_view text_en;
  std::uint8_t illustration;  // a HelpIllustration, 0 to 36
  HelpContext context;
};

inline constexpr std::size_t kHelpSheetCount = 100;
// In table order, which decides between rows that both fit.
extern const std::array<HelpSheet, kHelpSheetCount> HELP_SHEETS;

struct HelpSheetFound {
  std::string_view text;  // in the interface language of the call
  std::uint8_t illustration;
  std::size_t row;
};

// The first row whose title is `name` in the context asked, else the first serving any context, else
// (in the surface context only) the first solid one. No case folding, no trimming.
std::optional<HelpSheetFound> find_help_sheet(std::string_view name, HelpContext context);

}  // namespace vx::app
