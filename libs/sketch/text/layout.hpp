#pragma once
// Sketch text as letter outlines: font metrics, lines and glyph placement, straight placement with
// rotation and synthetic italic, and placement along a path polyline.
#include <compare>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "sketch/text/glyph_outline.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// Collects one glyph's outline from the font parser, in font units with y up, as sketch-unit
// contours: each point becomes p * scale + offset. A contour of one straight segment is dropped.
class GlyphOutlineBuilder {
 public:
  GlyphOutlineBuilder(double scale, DVec2 offset) : scale_(scale), offset_(offset) {}
  void outline_move_to(float x, float y);
  void outline_line_to(float x, float y);
  void outline_quad_to(float cx, float cy, float x, float y);
  void outline_cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void outline_close();
  // Finishes a still-open contour and hands over the contours.
  std::vector<OutlineContour> take_contours();

 private:
  DVec2 map(float x, float y) const { return {double(x) * scale_ + offset_.x, double(y) * scale_ + offset_.y}; }
  std::vector<OutlineContour> contours_;
  OutlineContour open_;
  DVec2 start_, current_;
  double scale_;
  DVec2 offset_;
};

// One laid-out glyph, before placement: contours about its pen position on the baseline.
struct TextGlyph {
  std::vector<OutlineContour> contours;
  double x = 0.0;        // pen position along its line, after alignment
  double advance = 0.0;  // scaled horizontal advance
  unsigned line = 0;
};

struct TextLayout {
  std::vector<TextGlyph> glyphs;  // line by line, character by character
  double scale = 0.0;             // sketch units per font unit
  double slant = 0.0;             // 0.2 when italic is synthesised
  double line_advance = 0.0;      // baseline distance
};

struct FontError {
  i18n::TextPair message;
  bool operator==(const FontError&) const = default;
};

// Capital height when the font gives one of at least 1, else 0.7 em.
double text_scale(unsigned units_per_em, std::optional<int> cap_height, double height);

// The advance width of one line of text in the embedded regular font, its capitals `height` high;
// a character the font lacks counts half an em. Cheap: no outline is built.
double text_line_width(std::string_view text, double height);

// The glyphs of a text in its chosen font; an error when the font bytes do not parse.
std::expected<TextLayout, FontError> layout_text_glyphs(const Text& text);

// The text's outline in sketch coordinates with the anchor at (anchor_x, anchor_y), along the path
// when one of at least two points is given. An unusable font gives no contours and the error.
std::expected<std::vector<OutlineContour>, FontError> try_layout_text_outline(
    const Text& text, double anchor_x, double anchor_y, const std::optional<CurvePolyline>& path);
// The same, with no contours for an unusable font.
std::vector<OutlineContour> layout_text_outline(const Text& text, double anchor_x, double anchor_y,
                                                const std::optional<CurvePolyline>& path);

// Orders two segments (their first two points) by their distance from `point`; a NaN distance comes
// after every number, as does a segment without two points.
std::weak_ordering compare_segment_distance(DVec2 point, std::span<const DVec2> a, std::span<const DVec2> b);

// Moves each glyph rigidly to its place along the polyline, centred on the path at its pen position
// measured from the anchor's foot; flip runs the text the other way, on the other side.
std::vector<OutlineContour> place_text_on_path(const std::vector<TextGlyph>& glyphs, DVec2 anchor,
                                               const std::vector<DVec2>& path, bool closed, bool flip,
                                               double slant, double line_advance);

}  // namespace vx::sketch
