#pragma once
// The shapes of the last frame's pass of the same rank in the order painted, each with the vertices and
// indices it wrote. A pass paints mostly what that pass painted, where it painted it (a still frame after
// another, a frame that takes the extra pass after another): a shape equal to the next one kept, under
// the same clip, is copied into the draw list instead of being tessellated or laid out glyph by glyph
// again. Anything else is painted as before, its key written in that place, and kept when the next such
// pass paints it again. The passes of a frame are kept apart: a pass that measures (a menu's hidden first
// frame, a ribbon measured anew) paints another layout than the pass after it. Emptied when the font
// atlas or the library's drawing constants change.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pennox/core/shapes.hpp"

struct ImDrawList;
struct ImFont;

namespace vx::pennox {

class PaintReplay {
 public:
  // The pass `pass` of a frame starts: its shapes are expected in the order of the last frame's pass of
  // that rank. Reads the current ImGui context's drawing constants (the atlas's white pixel, the circle
  // tolerance) and forgets everything painted under other ones.
  void begin_pass(int pass);
  void clear();
  // Where this pass stands in the last one's shapes; moved past shapes that reached the draw list by
  // other means (a region drawn again from its record), so that the ones after meet their own lines.
  std::size_t position() const { return pass_->next; }
  void skip_to(std::size_t next) {
    if (next <= pass_->lines.size()) pass_->next = next;
  }
  // What paint_shape and paint_text_shape paint, the same vertices, indices and draw commands.
  void paint(ImDrawList& list, const Shape& shape, FontCache& fonts);
  void paint_text(ImDrawList& list, Rect rect, std::string_view text, FontId font, Color color, float letter_spacing,
                  FontCache& fonts);

 private:
  // Everything the painting of a shape reads, compared as bytes (a -0 is not a 0 here: it is painted
  // again, never mistaken).
  struct Key {
    Rect rect;
    Rect clip;  // texts only: their glyphs are cut by the draw list's clip
    std::uint32_t color = 0;
    float radius = 0.0f, width = 0.0f, letter_spacing = 0.0f;
    float radius_bottom = -1.0f, spare = 0.0f;  // the spare keeps the key free of padding
    float fringe = 0.0f;
    std::uint32_t kind_and_flags = 0;  // the shape's kind, the draw list's anti-aliasing flags
    ImFont* font = nullptr;
    float font_size = 0.0f;
    std::uint32_t text_size = 0;
  };
  static_assert(sizeof(Key) == 80, "a key without padding, compared as bytes");
  struct Vertex {
    float x, y, u, v;
    std::uint32_t col;
  };
  struct Line {
    Key key;
    std::string text;
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;  // from the shape's first vertex
    bool kept = false;  // false: first seen in the last pass, or its painting began a draw command
  };
  template <class Paint>
  void through(ImDrawList& list, const Key& key, std::string_view text, std::size_t most_vertices, Paint&& paint);
  bool matches(const Line& line, const Key& key, std::string_view text) const;
  struct Pass {
    std::vector<Line> lines;
    std::size_t next = 0;
  };
  std::array<Pass, 3> passes_;  // a frame takes up to three
  Pass* pass_ = &passes_[0];
  // The drawing constants the kept vertices were made with.
  struct Constants {
    const void* shared = nullptr;
    float white_u = 0.0f, white_v = 0.0f, circle_error = 0.0f;
    const void* line_uvs = nullptr;
    bool operator==(const Constants&) const = default;
  } constants_;
};

}  // namespace vx::pennox
