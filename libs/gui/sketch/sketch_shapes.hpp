#pragma once
// What the sketch passes draw, as data in screen points: segments, open and closed paths, circles and
// discs, filled triangles and texts. Tests read the lists; one adapter paints them into ImGui.
#include <cstdint>
#include <string>
#include <vector>

#include "pennox/core/geometry.hpp"
#include "pennox/core/shapes.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::pennox {
class Ui;
}

namespace vx::gui::sketch {

using pennox::Color;
using pennox::FontId;
using pennox::Vec2;

enum class ShapeKind : std::uint8_t { Segment, Path, Circle, Disc, Triangles, Text, Rect };

struct SketchShape {
  ShapeKind kind = ShapeKind::Segment;
  std::vector<Vec2> points;  // Segment: 2; Path: the vertices; Circle/Disc/Text: the centre or top-left; Triangles: 3 each
  Color color;
  float width = 0.0f;  // strokes; Rect: the outline width (0 fills)
  float radius = 0.0f;  // Circle and Disc; Rect: corner radius
  bool closed = false;  // Path
  std::string text;
  FontId font;
  bool operator==(const SketchShape&) const = default;
};

// The selection orange, and a premultiplied colour at a fraction of its strength.
inline constexpr Color kOrange = kit::kPickOrange;
inline Color faded(Color c, float f) { return c.scaled(f); }

struct Shapes {
  std::vector<SketchShape> list;
  // Nothing for a width of 0 or less or a fully transparent colour.
  void segment(Vec2 a, Vec2 b, Color c, float width);
  void path(std::vector<Vec2> points, Color c, float width, bool closed = false);
  void circle(Vec2 centre, float radius, Color c, float width);
  void disc(Vec2 centre, float radius, Color c);
  void text(Vec2 top_left, std::string text, FontId font, Color c);
  void rect(pennox::Rect r, Color c, float width, float radius);
  void triangles(std::vector<Vec2> corners, Color c);
};

// Every curve pass's stroke: the polyline clipped to `clip` grown by 32 points, cut into dashes of
// `dash` with gaps of `gap` when both are positive, one path per run or dash. Nothing for a width of 0
// or less or a fully transparent colour.
void paint_sketch_path(Shapes& out, pennox::Rect clip, const std::vector<Vec2>& points, Color c, float width,
                       float dash = 0.0f, float gap = 0.0f);

// The adapter: the shapes into the region's draw list, clipped to the region's clip rectangle.
void paint_shapes(pennox::Ui& ui, const Shapes& shapes);

// Shapes tessellated once by the draw list's own tessellator, at the region's pixels per point, to be
// painted again as they are. Empty when the shapes outgrow one draw list's 16-bit indices (then paint
// the shapes) or when no window takes them.
struct ShapeMesh {
  struct Vertex {
    float x = 0, y = 0, u = 0, v = 0;
    std::uint32_t colour = 0;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
};
ShapeMesh tessellate_shapes(pennox::Ui& ui, const Shapes& shapes);
// False when the mesh is empty or the region's draw list has no room left for it.
bool paint_mesh(pennox::Ui& ui, const ShapeMesh& mesh);

}  // namespace vx::gui::sketch
