#pragma once
// Themes: the user's appearance settings turned into the toolkit's style, the active palette's index, the
// zoom factor and its shortcuts.
#include <cstdint>
#include <optional>
#include <string_view>

#include "pennox/core/context.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::theme {

enum class ThemeChoice : std::uint8_t { System, Paper, Night, Oscilloscope, Lab, Draft };
enum class ButtonStyle : std::uint8_t { Filled, Hairline };

struct Settings {
  ThemeChoice theme = ThemeChoice::System;
  float font_size = 13.0f;
  ButtonStyle buttons = ButtonStyle::Filled;
  float scale = 1.0f;
  bool operator==(const Settings&) const = default;
};

// The system's light or dark mode: VEXTREL_SYSTEM_THEME=dark|light when set (the tests set it), else the
// desktop's colour scheme as last read in the background (unknown until it answers, or without one).
enum class SystemTheme : std::uint8_t { Unknown, Light, Dark };
SystemTheme system_theme();
// The desktop's answer as its tools print it: the settings portal's "(<<uint32 1>>,)" (1 dark, 2 light)
// or GNOME's 'prefer-dark' / 'prefer-light'; anything else is unknown.
SystemTheme color_scheme_answer(std::string_view text);

std::uint8_t palette_index_for(ThemeChoice theme);
float clamp_font_size(float s);
// 0.5 … 2.0; a scale that is not finite is 1.0.
float clamp_scale(float s);
// The zoom steps' next one above or below the scale.
float zoom_in(float scale);
float zoom_out(float scale);

pennox::Visuals build_theme_visuals(const Palette& p, ButtonStyle buttons);

// What apply_theme last applied to a context, kept in its memory.
struct AppliedTheme {
  std::uint8_t palette = 0;
  float font_size = 0.0f;
  float scale = 0.0f;
  ButtonStyle buttons = ButtonStyle::Filled;
};
const AppliedTheme* applied_theme(pennox::Context& ctx);

void apply_theme(pennox::Context& ctx, const Settings& settings);
// Applies only when something differs from what was applied; then asks for another frame at once.
bool reapply_theme_if_changed(pennox::Context& ctx, const Settings& settings);
enum class ZoomShortcut : std::uint8_t { In = 0, Out = 1, Reset = 2 };
// The zoom key of this frame, Ctrl held and Shift or Alt allowed besides: 0 resets, then plus (or else
// equals) zooms in, then minus zooms out. Every press of the kind found is taken from the frame's input;
// presses of the other kinds stay. None when no zoom key was pressed.
std::optional<ZoomShortcut> zoom_shortcut(pennox::Context& ctx);
// zoom_shortcut applied to the settings' scale; true when the scale changed.
bool zoom_shortcuts(pennox::Context& ctx, Settings& settings);
// The chords zoom_shortcuts reads, for the input queue to keep from ImGui.
std::vector<pennox::Chord> zoom_chords();

}  // namespace vx::theme
