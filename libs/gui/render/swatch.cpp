/*
 * Builds a swatch as a list of shapes and lays that list down as a clickable widget. The shapes
 * depend on nothing but the arguments, so they can be checked without a window; the widget picks
 * the ring from the click response, then paints the list. List order is paint order: each finish
 * starts with its base disc and the state ring comes last, over everything else.
 */
#include "gui/render/swatch.hpp"

#include <algorithm>
#include <cmath>

#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::render_ui {
namespace {

using pennox::Color;
using pennox::Rect;
using pennox::Vec2;

// Rounds to the nearest byte: 0.5 gives 127.5 and so 128, and 2.0 is held to 255. The finite test
// comes first because clamp passes a NaN through; infinity becomes 0 too, not 255.
std::uint8_t channel(float c) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(std::isfinite(c) ? c : 0.0f, 0.0f, 1.0f) * 255.0f));
}

// Straight colour at alpha a, premultiplied.
Color with_alpha(Color c, std::uint8_t a) {
  const float f = static_cast<float>(a) / 255.0f;
  Color out = Color{c.r, c.g, c.b, 255}.scaled(f);
  // The alpha of c plays no part: white at 200 gives (200, 200, 200, 200).
  out.a = a;
  return out;
}

Rect disc_box(Vec2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

}  // namespace

SwatchColours swatch_colours() {
  const theme::Palette& p = theme::active_palette();
  return {p.accent(), p.text_secondary(), p.border(), p.window()};
}

pennox::ShapeList swatch_shapes(Rect square, const doc::Appearance& appearance, SwatchRing ring,
                                const SwatchColours& colours) {
  pennox::ShapeList out;
  const Vec2 c = square.center();
  // Less than half the side, to leave room for the ring: a side of 100 gives k = 42 and a ring box
  // 86 wide.
  const float k = 0.42f * std::min(square.width(), square.height());
  const Color full{channel(appearance.color[0]), channel(appearance.color[1]), channel(appearance.color[2]), 255};
  auto disc = [&](Vec2 at, float r, Color colour) { out.fill(disc_box(at, r), colour, r); };
  auto circle = [&](Vec2 at, float r, Color colour, float width) { out.stroke(disc_box(at, r), colour, width, r); };
  auto off = [&](float d) { return Vec2{c.x - d * k, c.y - d * k}; };
  switch (appearance.finish) {
    case doc::Finish::Plastic:
      disc(c, k, full);
      disc(off(0.38f), 0.16f * k, with_alpha(pennox::kWhite, 200));
      break;
    case doc::Finish::Metal:
      disc(c, k, with_alpha(full, 179));
      disc(off(0.18f), 0.72f * k, full);
      disc(off(0.35f), 0.22f * k, with_alpha(pennox::kWhite, 170));
      break;
    case doc::Finish::Glass:
      disc(c, k, with_alpha(full, 70));
      circle(c, 0.75f * k, full, 1.0f);
      break;
    case doc::Finish::Emissive:
      disc(c, k, with_alpha(full, 60));
      disc(c, 0.7f * k, full);
      break;
    case doc::Finish::Wood: {
      disc(c, k, full);
      const Color grain{static_cast<std::uint8_t>(full.r / 2), static_cast<std::uint8_t>(full.g / 2),
                        static_cast<std::uint8_t>(full.b / 2), 255};
      // Rings about a point below left of the centre, the widest still inside the disc: drawn about a point
      // outside it they crossed the neighbouring swatches and the heading above.
      for (int i = 1; i <= 3; ++i)
        circle({c.x - 0.25f * k, c.y + 0.25f * k}, 0.2f * k * static_cast<float>(i), grain, 1.0f);
      // Centred on k + 2 and 4 wide, this covers k to k + 4 in the background colour; the state
      // ring at k + 1 is then drawn over it.
      circle(c, k + 2.0f, colours.background, 4.0f);
      break;
    }
    case doc::Finish::Matte: disc(c, k, full); break;
  }
  switch (ring) {
    case SwatchRing::Selected: circle(c, k + 1.0f, colours.accent, 2.0f); break;
    case SwatchRing::Hovered: circle(c, k + 1.0f, colours.secondary, 1.5f); break;
    case SwatchRing::Plain: circle(c, k + 1.0f, colours.border, 1.0f); break;
  }
  return out;
}

pennox::Response appearance_swatch(pennox::Ui& ui, const doc::Appearance& appearance, float side, bool selected,
                                   pennox::Id id) {
  const Rect r = ui.allocate({side, side});
  const pennox::Response resp = ui.interact(r, id != 0 ? id : ui.take_auto_id(), pennox::Sense::Click);
  // Selected wins over hovered, so a chosen swatch keeps its accent ring under the pointer.
  const SwatchRing ring = selected ? SwatchRing::Selected : resp.hovered ? SwatchRing::Hovered : SwatchRing::Plain;
  // The loop keeps the temporary list alive until it ends, so its shapes can be moved out.
  for (pennox::Shape& s : swatch_shapes(r, appearance, ring, swatch_colours()).shapes) ui.paint(std::move(s));
  widgets::register_widget(ui, "swatch", appearance.name, resp, selected);
  return resp;
}

}  // namespace vx::gui::render_ui
