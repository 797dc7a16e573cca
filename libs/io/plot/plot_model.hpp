#pragma once
// The plot model: one drawing sheet flattened into black strokes, fills, circles, texts and RGB
// images, in millimetres with the origin at the sheet's lower-left corner and y upwards. The DXF, PDF
// and SVG writers read it and know nothing of views, dimensions or annotations.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kernel/traits/curves.hpp"

namespace vx::io {

using kernel::traits::Point2;

// RGB8 pixels, rows from the top down. Items share one buffer by reference: the PDF writer embeds a
// buffer once however many items (on however many pages) show it.
using PixelBuffer = std::shared_ptr<const std::vector<std::uint8_t>>;

namespace plot {
struct Polyline {  // open stroke through the points
  std::vector<Point2> points;
  double stroke_width = 0.0;
};
struct Polygon {  // closed, filled black, no outline
  std::vector<Point2> points;
};
struct Circle {
  Point2 centre;
  double radius = 0.0;
  double stroke_width = 0.0;
  bool filled = false;  // a black disc instead of a stroked circle
};
struct Text {  // one line, centred on the anchor, baseline through it, rotated about it
  std::string text;  // UTF-8
  Point2 anchor;
  double size = 0.0;   // em height in mm
  double angle = 0.0;  // radians, counter-clockwise
};
struct Image {  // stretched to (x0, y0) lower-left .. (x1, y1) upper-right, clipped by 3+ clip points
  std::vector<Point2> clip;
  PixelBuffer pixels;
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  std::uint32_t pixel_width = 0;
  std::uint32_t pixel_height = 0;
};
}  // namespace plot

using PlotItem = std::variant<plot::Polyline, plot::Polygon, plot::Circle, plot::Text, plot::Image>;

struct PlotPage {
  std::vector<PlotItem> items;  // drawing order: later items paint over earlier ones
  double width = 0.0;
  double height = 0.0;
};

// Four decimals (correctly rounded), trailing zeros then a trailing point removed, never "-0";
// "NaN", "inf" and "-inf" for the values that are not finite.
std::string format_plot_number(double value);
void append_plot_number(std::string& out, double value);

// One byte per character of a UTF-8 text: Latin-1 where Windows-1252 agrees with it, the en and em
// dashes, the right single quote, the ellipsis and the euro sign, CR and LF; "?" for the rest (a
// malformed sequence gives one "?").
std::string to_windows_1252(std::string_view text);

}  // namespace vx::io
