/*
 * Turns a plot page into the text of a DXF file: a header with the page extents, a table of two
 * layers, then the entities. Each page item is dispatched by type to a write_entity overload, and
 * all of them append to one shared text in page order. DXF is read as alternating lines of group
 * code and value, so every helper must add exactly two lines. The layer names used by the entities
 * must match those declared in the table.
 */
#include "io/plot/dxf_writer.hpp"

#include <cmath>

namespace vx::io {

namespace {

// Every value is one line; the whole file uses CR LF.
struct DxfOut {
  std::string text;

  void pair(std::string_view code, std::string_view value) {
    text += code;
    text += "\r\n";
    text += value;
    text += "\r\n";
  }
  void number(std::string_view code, double value) {
    text += code;
    text += "\r\n";
    append_plot_number(text, value);
    text += "\r\n";
  }
};

// A stroke width that is not a number compares false and goes to the thin layer.
std::string_view stroke_layer(double width) { return width >= 0.4 ? "EPAIS" : "FIN"; }

void write_entity(DxfOut& out, const plot::Polyline& p) {
  const std::string_view layer = stroke_layer(p.stroke_width);
  // Each segment becomes its own LINE, so 4 points give 3 entities. Starting at 1 means that an
  // empty or single-point polyline writes nothing.
  for (std::size_t i = 1; i < p.points.size(); ++i) {
    out.pair("0", "LINE");
    out.pair("8", layer);
    out.number("10", p.points[i - 1].x);
    out.number("20", p.points[i - 1].y);
    out.pair("30", "0");
    out.number("11", p.points[i].x);
    out.number("21", p.points[i].y);
    out.pair("31", "0");
  }
}

void write_entity(DxfOut& out, const plot::Polygon& p) {
  static constexpr std::string_view xs[] = {"10", "11", "12", "13"};
  static constexpr std::string_view ys[] = {"20", "21", "22", "23"};
  static constexpr std::string_view zs[] = {"30", "31", "32", "33"};
  if (p.points.size() < 3) return;
  // A fan from the first point; DXF's SOLID is a quadrilateral, so each triangle repeats its last corner.
  for (std::size_t j = 1; j + 1 < p.points.size(); ++j) {
    const Point2 corners[4] = {p.points[0], p.points[j], p.points[j + 1], p.points[j + 1]};
    out.pair("0", "SOLID");
    out.pair("8", "FIN");
    for (int k = 0; k < 4; ++k) {
      out.number(xs[k], corners[k].x);
      out.number(ys[k], corners[k].y);
      out.pair(zs[k], "0");
    }
  }
}

void write_entity(DxfOut& out, const plot::Circle& c) {
  out.pair("0", "CIRCLE");
  out.pair("8", stroke_layer(c.stroke_width));
  out.number("10", c.centre.x);
  out.number("20", c.centre.y);
  out.pair("30", "0");
  out.number("40", c.radius);
}

void write_entity(DxfOut& out, const plot::Text& t) {
  // An empty text writes no entity at all.
  if (t.text.empty()) return;
  out.pair("0", "TEXT");
  out.pair("8", "FIN");
  out.number("10", t.anchor.x);
  out.number("20", t.anchor.y);
  out.pair("30", "0");
  // A size of 10 gives a height of 7.
  out.number("40", t.size * 0.7);  // the em height of the model is about 1/0.7 of DXF's cap height
  // Line breaks go before the conversion, since one inside the value would be read as the next
  // group code and shift the pairs that follow.
  out.pair("1", to_windows_1252(dxf_text_value(t.text)));
  // Converts radians to the degrees DXF expects: 1.5708 becomes about 90.
  out.number("50", t.angle * 57.29577951308232);
  // Centres the text horizontally on its alignment point, the 11/21 pair; that is why the anchor
  // is written a second time.
  out.pair("72", "1");
  out.number("11", t.anchor.x);
  out.number("21", t.anchor.y);
  out.pair("31", "0");
}

// Draws nothing, but the overload must exist because std::visit needs a call that compiles for
// each kind of item.
void write_entity(DxfOut&, const plot::Image&) {}

}  // namespace

std::string dxf_text_value(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string write_dxf(const PlotPage& page) {
  DxfOut out;
  // A starting estimate of 96 bytes per item; long polylines simply make the string grow.
  out.text.reserve(1024 + page.items.size() * 96);
  out.pair("0", "SECTION");
  out.pair("2", "HEADER");
  out.pair("9", "$ACADVER");
  out.pair("1", "AC1009");
  out.pair("9", "$INSUNITS");
  out.pair("70", "4");
  out.pair("9", "$EXTMIN");
  out.pair("10", "0");
  out.pair("20", "0");
  out.pair("9", "$EXTMAX");
  out.number("10", page.width);
  out.number("20", page.height);
  out.pair("0", "ENDSEC");

  out.pair("0", "SECTION");
  out.pair("2", "TABLES");
  out.pair("0", "TABLE");
  out.pair("2", "LAYER");
  // The count of layers that follow; a further layer must raise it and get its own LAYER entry.
  out.pair("70", "2");
  out.pair("0", "LAYER");
  out.pair("2", "EPAIS");
  out.pair("70", "0");
  out.pair("62", "7");
  out.pair("6", "CONTINUOUS");
  out.pair("0", "LAYER");
  out.pair("2", "FIN");
  out.pair("70", "0");
  out.pair("62", "8");
  out.pair("6", "CONTINUOUS");
  out.pair("0", "ENDTAB");
  out.pair("0", "ENDSEC");

  out.pair("0", "SECTION");
  out.pair("2", "ENTITIES");
  for (const PlotItem& item : page.items) std::visit([&](const auto& i) { write_entity(out, i); }, item);
  out.pair("0", "ENDSEC");
  out.pair("0", "EOF");
  // A member of a local object is not moved implicitly on return, so without std::move the whole
  // text would be copied.
  return std::move(out.text);
}

}  // namespace vx::io
