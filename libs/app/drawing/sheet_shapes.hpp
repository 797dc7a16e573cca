#pragma once
// What the four sheet painters emit: strokes, fills, circles and texts in sheet millimetres (origin at
// the paper's lower-left corner, y up), each with a stroke weight and a colour role. The window's
// adapter turns them into pixels at its zoom; the export turns them into plot items.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/drawing_records.hpp"

namespace vx::render {
struct ShadedImage;
}

namespace vx::app {

using doc::Vec2;

// `Hover` is the accent with its premultiplied channels at 65 %; `Secondary` is the line colour of hidden
// edges and hatching.
enum class Ink : std::uint8_t { Ink, Label, Accent, Hover, Danger, Paper, Shadow, Secondary };
inline constexpr std::size_t kInkCount = 8;
// `Heavy` and `Light` follow the zoom; `Hatch` is 0.8 of the light width. `Frame` (1.5 pixels: a
// selected or hovered view's frame), `Hair` (1 pixel: the outline of a view not projected yet) and `Bold`
// (2 pixels) keep their width whatever the zoom, as the tools' previews do. `Marked` is a selected or
// hovered centre mark's: the light width, 1.5 pixels at least.
enum class Stroke : std::uint8_t { Heavy, Light, Frame, Hair, Bold, Hatch, Marked };
// The pattern of a dashed line in screen pixels: `Short` 6 on, 4 off; `Long` 8 on, 3 off; `Hidden` a hidden
// edge's max(3z, 3) on and a third of it off; `Cutting` a section's cutting line, max(8z, 6) on and
// max(2z, 2) off; z the zoom in pixels per millimetre.
enum class Dash : std::uint8_t { Short, Long, Hidden, Cutting };
enum class TextAnchor : std::uint8_t { Left, Centre };

namespace shape {
struct Line {
  std::vector<Vec2> points;
  Stroke stroke = Stroke::Heavy;
  Ink ink = Ink::Ink;
  bool dashed = false;
  bool closed = false;
  bool chain = false;  // a centre line: long dashes and dots, each segment on its own (`dash_dot_pieces`)
  Dash dash = Dash::Short;  // when dashed
  double corner_px = 0.0;   // a closed plain line's corners rounded by this many screen pixels
  bool operator==(const Line&) const = default;
};
struct Fill {
  std::vector<Vec2> points;
  Ink ink = Ink::Ink;
  bool operator==(const Fill&) const = default;
};
struct Circle {
  Vec2 centre{};
  double radius = 0.0;
  Stroke stroke = Stroke::Light;
  Ink ink = Ink::Ink;
  bool filled = false;
  bool operator==(const Circle&) const = default;
};
// `height` is the text's height in millimetres; the baseline sits `drop` below `at` when the anchor is
// a top edge (titles of cells), else on `at`.
struct Text {
  std::string text;
  Vec2 at{};
  double height = 2.5;
  TextAnchor anchor = TextAnchor::Left;
  Ink ink = Ink::Ink;
  double angle = 0.0;  // radians, counter-clockwise
  // Painted only from this zoom (pixels per millimetre) up: below it a block of small texts would be a
  // smudge, so its lines stand alone.
  double min_zoom = 0.0;
  // The font's least size in pixels (an annotation stays readable when zoomed out); 0: none.
  double min_px = 0.0;
  bool operator==(const Text&) const = default;
};
// An arrowhead with its tip on `tip`, pointing along `direction` (sheet axes): its size is the screen's,
// `arrow_head_px` long whatever the zoom.
struct Arrow {
  Vec2 tip{};
  Vec2 direction{};
  Ink ink = Ink::Ink;
  bool operator==(const Arrow&) const = default;
};
// One piece of a shaded view's picture: the polygon it shows on the sheet with each corner's place in
// the picture (u right, v down, 0 to 1), and the sheet rectangle the whole picture takes when moved
// with this piece (lower-left, upper-right).
struct Image {
  std::shared_ptr<const render::ShadedImage> image;
  std::array<std::int64_t, 11> key{};  // the view's
  std::vector<Vec2> outline;
  std::vector<std::array<float, 2>> uv;
  Vec2 min{};
  Vec2 max{};
  bool operator==(const Image&) const = default;
};
}  // namespace shape

using SheetShape = std::variant<shape::Line, shape::Fill, shape::Circle, shape::Text, shape::Image, shape::Arrow>;

struct SheetShapes {
  std::vector<SheetShape> items;
  bool operator==(const SheetShapes&) const = default;
  void line(std::vector<Vec2> points, Stroke stroke, Ink ink = Ink::Ink, bool dashed = false, bool closed = false) {
    items.emplace_back(shape::Line{std::move(points), stroke, ink, dashed, closed});
  }
  void dashed_line(std::vector<Vec2> points, Stroke stroke, Ink ink, Dash dash) {
    items.emplace_back(shape::Line{std::move(points), stroke, ink, true, false, false, dash});
  }
  void chain_line(std::vector<Vec2> points, Stroke stroke, Ink ink = Ink::Ink) {
    items.emplace_back(shape::Line{std::move(points), stroke, ink, false, false, true});
  }
  void text(std::string text, Vec2 at, double height, TextAnchor anchor, Ink ink = Ink::Ink, double angle = 0.0,
            double min_zoom = 0.0) {
    items.emplace_back(shape::Text{std::move(text), at, height, anchor, ink, angle, min_zoom});
  }
};

// The zoom from which the title block's cells (a cell 9 pixels high) and the parts list's texts are
// painted, their font at least 4 pixels.
inline constexpr double kTitleBlockTextZoom = 1.0;

// Heavy and light widths in pixels at a zoom of z pixels per millimetre.
double heavy_width_px(double zoom);
double light_width_px(double zoom);
// Any stroke's width in pixels at that zoom.
double stroke_width_px(Stroke stroke, double zoom);
// A dash pattern's on and off lengths in pixels at that zoom.
std::array<double, 2> dash_pattern_px(Dash dash, double zoom);
// An arrowhead's length in pixels at that zoom: 3 mm of the paper, at least 5 pixels.
double arrow_head_px(double zoom);
// The arrowhead's triangle, in the frame its tip and direction are given in: the tip, then the two corners
// of its base, `length` behind the tip and 0.35 of it to either side. A zero direction stays as it is.
std::array<Vec2, 3> arrow_head(Vec2 tip, Vec2 direction, double length);

// The pieces of a centre line from a to b in pixels at a zoom of z pixels per millimetre: long dashes of
// max(12z, 8) and dots of max(0.5z, 1) with gaps of max(1.5z, 2) between, laid symmetric about the
// middle with a long dash centred on it; the whole segment past 1000 periods, nothing under half a pixel.
std::vector<std::array<Vec2, 2>> dash_dot_pieces(Vec2 a, Vec2 b, double zoom);

// The parts of a polyline inside a circle, split where it leaves and re-enters.
std::vector<std::vector<Vec2>> clip_polyline_to_circle(const std::vector<Vec2>& points, Vec2 centre, double radius);

}  // namespace vx::app
