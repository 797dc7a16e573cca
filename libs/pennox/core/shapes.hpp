#pragma once
// What widgets draw, as plain shapes: the frame records them (so tests read what was drawn) and one
// adapter paints them into ImGui's draw lists.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pennox/core/geometry.hpp"

struct ImDrawList;

namespace vx::pennox {

class FontCache;

// A text style as drawn: a font family of the font cache and a size in points.
struct FontId {
  int family = 0;
  float size = 13.0f;
  bool operator==(const FontId&) const = default;
};

using Id = std::uint32_t;

enum class ShapeKind : std::uint8_t { Fill, Stroke, Line, Text, Image };

struct Shape {
  ShapeKind kind = ShapeKind::Fill;
  // Fill, Stroke, Image, Text: the rectangle (text: its top left and extent). Line: from (x0, y0) to (x1, y1).
  Rect rect;
  Color color;
  float radius = 0.0f;  // corner radius of fills, strokes and images
  // Fills and strokes: the two bottom corners' radius when not negative, `radius` then being the top
  // corners' (a card rounder at the top than at its foot); negative, all four corners take `radius`.
  float radius_bottom = -1.0f;
  float width = 0.0f;   // line and stroke width
  std::string text;
  FontId font;
  float letter_spacing = 0.0f;
  std::uintptr_t texture = 0;  // images: the texture; 0 paints nothing
  Id owner = 0;                // the widget that drew it, 0 when none
  bool operator==(const Shape&) const = default;

  static Shape filled(Rect r, Color c, float radius = 0.0f) {
    Shape s;
    s.rect = r, s.color = c, s.radius = radius;
    return s;
  }
  static Shape stroked(Rect r, Color c, float width, float radius = 0.0f) {
    Shape s;
    s.kind = ShapeKind::Stroke, s.rect = r, s.color = c, s.width = width, s.radius = radius;
    return s;
  }
  // The same rectangle with the top corners rounded by `top` and the bottom ones by `bottom`.
  Shape with_corners(float top, float bottom) const {
    Shape s = *this;
    s.radius = top, s.radius_bottom = bottom;
    return s;
  }
  static Shape segment(Vec2 a, Vec2 b, Color c, float width = 1.0f) {
    Shape s;
    s.kind = ShapeKind::Line, s.rect = {a.x, a.y, b.x, b.y}, s.color = c, s.width = width;
    return s;
  }
};

struct ShapeList {
  std::vector<Shape> shapes;
  void fill(Rect r, Color c, float radius = 0.0f) { shapes.push_back(Shape::filled(r, c, radius)); }
  void stroke(Rect r, Color c, float width, float radius = 0.0f) {
    shapes.push_back(Shape::stroked(r, c, width, radius));
  }
  void line(Vec2 a, Vec2 b, Color c, float width = 1.0f) { shapes.push_back(Shape::segment(a, b, c, width)); }
};

// The adapter: paints one shape into an ImGui draw list, colours turned to straight alpha.
void paint_shape(ImDrawList& list, const Shape& shape, FontCache& fonts);
// A text shape's painting, from its parts.
void paint_text_shape(ImDrawList& list, Rect rect, std::string_view text, FontId font, Color color,
                      float letter_spacing, FontCache& fonts);

}  // namespace vx::pennox
