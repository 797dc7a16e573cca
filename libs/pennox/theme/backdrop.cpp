/*
 * Fills a rectangle with the theme's backdrop colour, then adds the line pattern its palette
 * selects by number. 0 keeps the plain fill, 2 draws a fine square mesh, 3 ruled lines with a
 * margin, and other numbers a 10 by 8 grid with ticked centre axes. A rectangle too small for its
 * pattern gets the fill alone.
 */
#include "pennox/theme/backdrop.hpp"

#include <algorithm>
#include <cmath>

#include "pennox/theme/palette.hpp"

namespace vx::theme {
namespace {

using pennox::Rect;
using pennox::Vec2;

// More lines than any screen holds: the pattern is left out rather than drawn for ever.
constexpr double kMaxLines = 20000.0;

struct Painter {
  pennox::ShapeList& out;
  Rect r;
  // A segment cut to the rectangle; nothing when it lies outside.
  void line(Vec2 a, Vec2 b, pennox::Color c) {
    a = {std::clamp(a.x, r.x0, r.x1), std::clamp(a.y, r.y0, r.y1)};
    b = {std::clamp(b.x, r.x0, r.x1), std::clamp(b.y, r.y0, r.y1)};
    out.line(a, b, c, 1.0f);
  }
};

}  // namespace

void paint_theme_backdrop(std::size_t index, pennox::ShapeList& out, Rect rect) {
  // With a NaN or infinite edge, tests such as x > rect.x1 could stay false and the loops never
  // end.
  if (!rect.finite()) return;
  const Palette& p = palette(index);
  out.fill(rect, p.backdrop_color());
  const float w = rect.width(), h = rect.height();
  Painter paint{out, rect};
  switch (p.backdrop) {
    case 0: return;
    case 2: {
      if (w < 20.0f || h < 20.0f) return;
      // At 5 units a line, a side over 100000 passes the limit.
      if (w / 5.0 > kMaxLines || h / 5.0 > kMaxLines) return;
      auto colour = [&p](int n) {
        return n % 10 == 0 ? p.backdrop_major().scaled(0.75f) : n % 5 == 0 ? p.backdrop_minor()
                                                                             : p.backdrop_minor().scaled(0.55f);
      };
      for (int n = 0;; ++n) {
        // Computed from n, not by adding 5 each time, so rounding errors don't build up.
        const float x = rect.x0 + 5.0f * static_cast<float>(n);
        if (x > rect.x1) break;
        paint.line({x, rect.y0}, {x, rect.y1}, colour(n));
      }
      for (int n = 0;; ++n) {
        const float y = rect.y0 + 5.0f * static_cast<float>(n);
        if (y > rect.y1) break;
        paint.line({rect.x0, y}, {rect.x1, y}, colour(n));
      }
      return;
    }
    case 3: {
      if (h < 44.0f) return;
      if (h / 22.0 > kMaxLines) return;
      // Starts at 1 to leave the top edge bare: a height of 44 from 0 gives lines at 22 and 44.
      for (int n = 1;; ++n) {
        const float y = rect.y0 + 22.0f * static_cast<float>(n);
        if (y > rect.y1) break;
        paint.line({rect.x0, y}, {rect.x1, y}, p.backdrop_minor());
      }
      // In a narrower rectangle the clamp would pull the margin line onto the right edge.
      if (rect.x1 > rect.x0 + 38.0f)
        paint.line({rect.x0 + 38.0f, rect.y0}, {rect.x0 + 38.0f, rect.y1}, p.backdrop_margin().scaled(0.35f));
      return;
    }
    default: break;
  }
  if (w < 24.0f || h < 24.0f) return;
  const float g = w / 10.0f, hh = h / 8.0f;
  for (int k = 1; k <= 9; ++k) {
    const float x = rect.x0 + static_cast<float>(k) * g;
    paint.line({x, rect.y0}, {x, rect.y1}, p.backdrop_minor());
  }
  for (int k = 1; k <= 7; ++k) {
    const float y = rect.y0 + static_cast<float>(k) * hh;
    paint.line({rect.x0, y}, {rect.x1, y}, p.backdrop_minor());
  }
  // The axes fall on grid lines k = 5 and k = 4, so they are added after them.
  const float cx = (rect.x0 + rect.x1) * 0.5f, cy = (rect.y0 + rect.y1) * 0.5f;
  paint.line({cx, rect.y0}, {cx, rect.y1}, p.backdrop_major());
  paint.line({rect.x0, cy}, {rect.x1, cy}, p.backdrop_major());
  // Five ticks per grid division: a width of 200 from 0 has g = 20 and ticks 4 apart, n = 0 to 50.
  for (int n = 0;; ++n) {
    const float x = rect.x0 + static_cast<float>(n) * (g / 5.0f);
    if (x > rect.x1) break;
    paint.line({x, cy - 3.0f}, {x, cy + 3.0f}, p.backdrop_major());
  }
  for (int n = 0;; ++n) {
    const float y = rect.y0 + static_cast<float>(n) * (hh / 5.0f);
    if (y > rect.y1) break;
    paint.line({cx - 3.0f, y}, {cx + 3.0f, y}, p.backdrop_major());
  }
}

}  // namespace vx::theme
