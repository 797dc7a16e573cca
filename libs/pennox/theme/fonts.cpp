/*
 * Gives a font cache the program's embedded fonts under fixed family names, with a system font
 * behind them for missing glyphs, and derives a style's text sizes from one base size.
 * Registration has to come first, because the text styles look their families up by name in the
 * same cache.
 */
#include "pennox/theme/fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jobs/fatal.hpp"
#include "pennox/assets/embedded.hpp"

namespace vx::theme {
namespace {

std::span<const unsigned char> embedded(std::string_view path) {
  const auto file = assets::embedded_file(path);
  if (!file) jobs::fatal_error(std::string("police absente : ") + std::string(path));
  return {reinterpret_cast<const unsigned char*>(file->data()), file->size()};
}

// A system font's file through fontconfig, read once and kept for the whole run; empty when none.
std::span<const unsigned char> system_font(const char* family) {
  // The returned spans point into these byte vectors. When the outer vector grows, the inner ones
  // are moved and keep their heap buffers, so spans handed out earlier stay valid; erasing or
  // refilling an entry would break them.
  static std::vector<std::pair<std::string, std::vector<unsigned char>>> loaded;
  for (const auto& [name, bytes] : loaded)
    if (name == family) return bytes;
  std::vector<unsigned char> bytes;
  if (FcInit()) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    // The file name belongs to the matched pattern, so the file is read before that pattern is
    // destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      std::ifstream in(reinterpret_cast<const char*>(file), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  // An empty result is stored too, so a family that gave no bytes is not looked up again.
  loaded.emplace_back(family, std::move(bytes));
  return loaded.back().second;
}

pennox::FontSource source(std::string_view path, bool mono) {
  pennox::FontSource s{embedded(path), {}};
  // The fallback follows the width of the main font, fixed or proportional. When no bytes were
  // found, the family is registered without one.
  const auto extra = system_font(mono ? "DejaVu Sans Mono" : "DejaVu Sans");
  if (!extra.empty()) s.fallbacks.push_back(extra);
  return s;
}

}  // namespace

void register_fonts(pennox::FontCache& fonts) {
  fonts.add_family(std::string(PROPORTIONAL), source("fonts/Geist-Regular.ttf", false));
  fonts.add_family(std::string(MONOSPACE), source("fonts/GeistMono-Regular.ttf", true));
  fonts.add_family(std::string(GEIST_MEDIUM), source("fonts/Geist-Medium.ttf", false));
  fonts.add_family(std::string(GEIST_SEMIBOLD), source("fonts/Geist-SemiBold.ttf", false));
  fonts.add_family(std::string(GEIST_MONO_MEDIUM), source("fonts/GeistMono-Medium.ttf", true));
}

pennox::FontId font(pennox::FontCache& fonts, std::string_view family, float size) {
  if (const auto found = fonts.family(family)) return {*found, size};
  return {fonts.family(PROPORTIONAL).value_or(0), size};
}

pennox::FontId font(const pennox::Context& ctx, std::string_view family, float size) {
  return font(const_cast<pennox::Context&>(ctx).fonts(), family, size);
}

void text_styles_for(pennox::FontCache& fonts, float s, pennox::Style& style) {
  style.text_styles.clear();
  // Small alone has a floor: at s = 9 it stays at 9 instead of 7, while Monospace goes down to 8.
  // At s = 24 they are 22 and 23.
  style.text_styles["Small"] = font(fonts, PROPORTIONAL, std::max(s - 2.0f, 9.0f));
  style.text_styles["Body"] = font(fonts, PROPORTIONAL, s);
  style.text_styles["Button"] = font(fonts, PROPORTIONAL, s);
  style.text_styles["Heading"] = font(fonts, GEIST_SEMIBOLD, s + 3.0f);
  style.text_styles["Monospace"] = font(fonts, MONOSPACE, s - 1.0f);
  style.text_styles["micro"] = font(fonts, GEIST_SEMIBOLD, 10.0f);
  pennox::Spacing& sp = style.spacing;
  sp.item_spacing = {8, 6};
  sp.button_padding = {9, 4};
  sp.interact_size = {40, 24};
  sp.window_margin = pennox::Margin::same(10);
  sp.menu_margin = pennox::Margin::same(6);
  sp.indent = 16;
  sp.slider_width = 120;
  sp.combo_width = 120;
  sp.scroll_bar_width = 8;
}

}  // namespace vx::theme
