/*
 * Writes one plot page as SVG text. write_svg opens the document, paints a white sheet and passes
 * the items in drawing order to the emit overloads, which append to a shared SvgOut. The model's y
 * axis points up and SVG's down, so y values are subtracted from the page height kept in SvgOut.
 * Pictures pass through encode_png_rgb, which stores the rows uncompressed inside a PNG, and are
 * then embedded as base64.
 */
#include "io/plot/svg_writer.hpp"

#include <zlib.h>

#include "doc-model/records/brep_form.hpp"

namespace vx::io {

namespace {

// Most significant byte first, as PNG fields and the zlib checksum require; the stored block
// lengths in put_u16_le are the opposite way round.
void put_u32(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void put_u16_le(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

struct SvgOut {
  std::string s;
  // Has to be set before the first item is emitted, because the y flip reads it.
  double height = 0.0;

  void num(double v) { append_plot_number(s, v); }
  void attr(std::string_view name, double v) {
    s += ' ';
    s += name;
    s += "=\"";
    num(v);
    s += '"';
  }
  void attr(std::string_view name, std::string_view v) {
    s += ' ';
    s += name;
    s += "=\"";
    s += v;
    s += '"';
  }
  void points(const std::vector<Point2>& pts) { attr("points", svg_point_list(pts, height)); }
};

void emit(SvgOut& o, const plot::Polyline& p, std::size_t) {
  if (p.points.size() < 2) return;
  o.s += "<polyline";
  o.points(p.points);
  o.attr("fill", "none");
  o.attr("stroke", "#000");
  o.attr("stroke-width", p.stroke_width);
  o.attr("stroke-linecap", "round");
  o.attr("stroke-linejoin", "round");
  o.s += "/>\n";
}

void emit(SvgOut& o, const plot::Polygon& p, std::size_t) {
  if (p.points.size() < 3) return;
  o.s += "<polygon";
  o.points(p.points);
  o.attr("fill", "#000");
  o.s += "/>\n";
}

void emit(SvgOut& o, const plot::Circle& c, std::size_t) {
  o.s += "<circle";
  o.attr("cx", c.centre.x);
  o.attr("cy", o.height - c.centre.y);
  o.attr("r", c.radius);
  if (c.filled) {
    o.attr("fill", "#000");
  } else {
    o.attr("fill", "none");
    o.attr("stroke", "#000");
    o.attr("stroke-width", c.stroke_width);
  }
  o.s += "/>\n";
}

void emit(SvgOut& o, const plot::Text& t, std::size_t) {
  if (t.text.empty()) return;
  // Formatted once and used twice: the rotation centre must be the very same point as the text
  // position, or rotated text would drift off its anchor.
  const std::string x = format_plot_number(t.anchor.x);
  const std::string y = format_plot_number(o.height - t.anchor.y);
  o.s += "<text x=\"" + x + "\" y=\"" + y + "\"";
  o.attr("font-family", "Helvetica, Arial, sans-serif");
  o.attr("font-size", t.size);
  o.attr("text-anchor", "middle");
  // Degrees, negated: the document's y axis points down.
  o.s += " transform=\"rotate(" + format_plot_number(t.angle * -57.29577951308232) + " " + x + " " + y +
         ")\">";
  o.s += svg_escape(t.text);
  o.s += "</text>\n";
}

void emit(SvgOut& o, const plot::Image& im, std::size_t index) {
  if (!im.pixels || im.pixel_width == 0) return;  // nothing to cut into rows
  const bool clipped = im.clip.size() >= 3;
  // The item's index on the page keeps clip ids distinct within the document, so item 3 uses "c3".
  const std::string id = "c" + std::to_string(index);
  if (clipped) {
    o.s += "<clipPath id=\"" + id + "\"><polygon";
    o.points(im.clip);
    o.s += "/></clipPath>\n";
  }
  o.s += "<image";
  o.attr("x", im.x0);
  // SVG places an image by its upper edge: with a height of 210 and y1 = 50 this gives 160.
  o.attr("y", o.height - im.y1);
  o.attr("width", im.x1 - im.x0);
  o.attr("height", im.y1 - im.y0);
  o.attr("preserveAspectRatio", "none");
  if (clipped) o.attr("clip-path", "url(#" + id + ")");
  o.s += " xlink:href=\"data:image/png;base64,";
  o.s += doc::encode_base64(encode_png_rgb(im.pixel_width, im.pixel_height, *im.pixels));
  o.s += "\"/>\n";
}

}  // namespace

std::string svg_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no XML characters either.
    if (c == '\xEF' && i + 2 < text.size() && text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      out += "\xEF\xBF\xBD";
      // Together with the loop's own increment this skips all three bytes of the sequence.
      i += 2;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // XML 1.0 has no form for the other control characters, not even a character reference.
      case '\t':
      case '\n':
      case '\r': out += c; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          out += "\xEF\xBF\xBD";
        else
          out += c;
    }
  }
  return out;
}

std::string svg_point_list(const std::vector<Point2>& points, double page_height) {
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) out += ' ';
    append_plot_number(out, points[i].x);
    out += ',';
    append_plot_number(out, page_height - points[i].y);
  }
  return out;
}

void write_png_chunk(std::string& out, std::string_view type, std::string_view data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers type and data but not the length field, so it starts here.
  const std::size_t crc_from = out.size();
  out += type;
  out += data;
  const auto* p = reinterpret_cast<const Bytef*>(out.data() + crc_from);
  uLong crc = crc32_z(0L, Z_NULL, 0);
  crc = crc32_z(crc, p, out.size() - crc_from);
  put_u32(out, static_cast<std::uint32_t>(crc));
}

std::string encode_png_rgb(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  // A width of 2 makes rows of 6 bytes; 20 bytes hold 3 whole rows, cut to 2 when height is 2. A
  // zero width gives no rows and avoids dividing by zero.
  const std::size_t rows = row == 0 ? 0 : std::min<std::size_t>(rgb.size() / row, height);
  std::string raw;
  raw.reserve(rows * (row + 1));
  for (std::size_t r = 0; r < rows; ++r) {
    raw += '\0';  // filter type: none
    raw.append(reinterpret_cast<const char*>(rgb.data()) + r * row, row);
  }

  std::string z;
  z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  z += '\x78';
  z += '\x01';
  // The loop below would write no block for empty input, yet a deflate stream needs a final one,
  // here of length zero.
  if (raw.empty()) {
    z += std::string_view("\x01\x00\x00\xFF\xFF", 5);
  } else {
    // A stored block has a 16-bit length. 70000 bytes become a block of 65535 flagged 0 and a last
    // one of 4465 flagged 1, each length followed by its complement.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
      const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
      z += at + len == raw.size() ? '\x01' : '\x00';
      put_u16_le(z, static_cast<std::uint32_t>(len));
      put_u16_le(z, static_cast<std::uint32_t>(~len & 0xFFFF));
      z.append(raw, at, len);
    }
  }
  // Computed over the raw rows, not over the blocks that wrap them.
  uLong adler = adler32_z(0L, Z_NULL, 0);
  adler = adler32_z(adler, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  put_u32(z, static_cast<std::uint32_t>(adler));

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put_u32(ihdr, width);
  put_u32(ihdr, height);
  // Eight bits per channel, RGB colour, no interlacing. The explicit length is needed because the
  // zero bytes would otherwise end the literal early.
  ihdr += std::string_view("\x08\x02\x00\x00\x00", 5);
  write_png_chunk(png, "IHDR", ihdr);
  write_png_chunk(png, "IDAT", z);
  write_png_chunk(png, "IEND", "");
  return png;
}

std::string write_svg(const PlotPage& page) {
  SvgOut o;
  o.height = page.height;
  o.s.reserve(512 + page.items.size() * 96);
  const std::string w = format_plot_number(page.width);
  const std::string h = format_plot_number(page.height);
  o.s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The viewBox repeats the size in millimetres, so one user unit is one millimetre and item
  // coordinates need no scaling.
  o.s += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + w +
         "mm\" height=\"" + h + "mm\" viewBox=\"0 0 " + w + " " + h + "\">\n";
  o.s += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#fff\"/>\n";
  for (std::size_t i = 0; i < page.items.size(); ++i)
    std::visit([&](const auto& item) { emit(o, item, i); }, page.items[i]);
  o.s += "</svg>\n";
  // A member of a local object is not moved implicitly on return, so the move avoids copying the
  // whole document.
  return std::move(o.s);
}

}  // namespace vx::io
