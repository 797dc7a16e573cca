#pragma once
// The program's fonts and text styles: Geist and Geist Mono carried in the program, registered as the
// toolkit's proportional and monospace families and three named families; DejaVu (found through
// fontconfig) gives the glyphs Geist lacks.
#include "pennox/core/context.hpp"

namespace vx::theme {

// Family names as widgets ask for them.
inline constexpr std::string_view PROPORTIONAL = "proportional";
inline constexpr std::string_view MONOSPACE = "monospace";
inline constexpr std::string_view GEIST_MEDIUM = "Geist-Medium";
inline constexpr std::string_view GEIST_SEMIBOLD = "Geist-SemiBold";
inline constexpr std::string_view GEIST_MONO_MEDIUM = "GeistMono-Medium";

// Registers the five families with the context's font cache (the bytes are the program's static data).
void register_fonts(pennox::FontCache& fonts);

// The font of a family at a size; the proportional family when the name is unknown.
pennox::FontId font(const pennox::Context& ctx, std::string_view family, float size);
pennox::FontId font(pennox::FontCache& fonts, std::string_view family, float size);

// Replaces the style's text styles by those of font size s (already clamped to 9 … 24) and sets the
// theme's spacing.
void text_styles_for(pennox::FontCache& fonts, float s, pennox::Style& style);

}  // namespace vx::theme
