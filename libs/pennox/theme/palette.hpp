#pragma once
// The five palettes: 48 colours (premultiplied RGBA, slots numbered 1 to 48) and two bytes each, and the
// process-wide index of the active one.
#include <array>
#include <cstddef>
#include <cstdint>

#include "pennox/core/geometry.hpp"

namespace vx::theme {

using pennox::Color;

struct Palette {
  std::array<Color, 48> colors{};
  // 0 none, 1 oscilloscope graticule, 2 graph-paper grid, 3 notebook ruling.
  std::uint8_t backdrop = 0;
  std::uint8_t dark = 0;
  // Slot n, 1 to 48.
  Color slot(std::size_t n) const { return colors[n - 1]; }
  Color panel() const { return colors[8]; }
  Color bar() const { return colors[9]; }
  Color window() const { return colors[10]; }
  Color field() const { return colors[11]; }
  Color faint() const { return colors[12]; }
  Color hover_fill() const { return colors[13]; }
  Color separator() const { return colors[15]; }
  Color border() const { return colors[16]; }
  Color border_hover() const { return colors[17]; }
  Color text() const { return colors[19]; }
  Color text_secondary() const { return colors[20]; }
  Color text_muted() const { return colors[21]; }
  Color text_disabled() const { return colors[22]; }
  Color accent() const { return colors[23]; }
  Color accent_hover() const { return colors[24]; }
  Color accent_soft() const { return colors[26]; }
  Color on_accent_muted() const { return colors[27]; }
  Color on_accent() const { return colors[28]; }
  Color danger() const { return colors[29]; }
  Color success() const { return colors[33]; }
  Color warning() const { return colors[35]; }
  Color shadow() const { return colors[38]; }
  Color backdrop_color() const { return colors[39]; }
  Color backdrop_margin() const { return colors[42]; }
  Color backdrop_major() const { return colors[43]; }
  Color backdrop_minor() const { return colors[44]; }
};

inline constexpr std::size_t PALETTE_COUNT = 5;
// Paper 0, Night 1, Oscilloscope 2, Lab 3, Draft 4; an index above 4 reads as Paper.
const Palette& palette(std::size_t index);

// The active palette's index, written only by apply_theme; read on the UI thread.
inline std::uint8_t PALETTE_INDEX = 0;
inline const Palette& active_palette() { return palette(PALETTE_INDEX); }

}  // namespace vx::theme
