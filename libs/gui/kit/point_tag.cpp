/*
 * Builds the shapes of a coordinate tag at a screen point, back to front: dot, leader, box fill,
 * box outline, text. The text is measured before anything is added, since the box is sized around
 * it.
 */
#include "gui/kit/point_tag.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "pennox/i18n/number.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::kit {

std::vector<pennox::Shape> point_tag(pennox::Vec2 at, const std::array<double, 3>& point, pennox::FontId font,
                                     const TagTextSize& measure) {
  std::vector<pennox::Shape> shapes;
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return shapes;
  const theme::Palette& p = theme::active_palette();
  const std::string text = "X " + i18n::format_number(point[0], 3) + "  Y " + i18n::format_number(point[1], 3) +
                           "  Z " + i18n::format_number(point[2], 3);
  const pennox::Vec2 size = measure(font, text);
  shapes.push_back(pennox::Shape::filled({at.x - 3.5f, at.y - 3.5f, at.x + 3.5f, at.y + 3.5f}, p.accent(), 3.5f));
  shapes.push_back(pennox::Shape::segment(at, {at.x + 10.0f, at.y - 10.0f}, p.accent(), 1.0f));
  // The box's bottom-left corner is the leader's end, with margins of 5 points at the sides and 3
  // above and below. For a point at (100, 100) and text 120 by 12, it spans x 110 to 240 and y 72
  // to 90.
  const pennox::Rect box{at.x + 10.0f, at.y - 16.0f - size.y, at.x + size.x + 20.0f, at.y - 10.0f};
  shapes.push_back(pennox::Shape::filled(box, p.window(), 4.0f));
  shapes.push_back(pennox::Shape::stroked(box, p.accent(), 1.0f, 4.0f));
  // Text measured with no height gets no label shape, though the dot, leader and box remain.
  if (size.y > 0.0f) {
    pennox::Shape label;
    label.kind = pennox::ShapeKind::Text;
    label.rect = pennox::Rect::from_size({box.x0 + 5.0f, box.y0 + 3.0f}, size);
    label.color = p.text();
    label.text = text;
    label.font = font;
    shapes.push_back(std::move(label));
  }
  return shapes;
}

}  // namespace vx::kit
