/*
 * Builds a PDF in one string. Objects are appended in a fixed order: catalog 1, page tree 2, font
 * 3, a page and content pair per sheet, then the images. References are computed from that order
 * before their targets exist, so changing the order means changing the arithmetic too. PdfFile
 * notes the byte offset of each object as it begins, and the closing cross-reference table is
 * printed from those offsets. Page items reach the content stream through the emit overloads,
 * picked by std::visit.
 */
#include "io/plot/pdf_writer.hpp"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <fmt/format.h>

#include "expr/chars.hpp"

namespace vx::io {

namespace {

constexpr double points_per_mm = 2.834645669291339;  // 72 / 25.4

// Advance widths of Helvetica for U+0020..U+007E, thousandths of the font size.
constexpr short helvetica_ascii[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space .. /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0 .. ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @ .. O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P .. _
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // ` .. o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p .. ~

// Characters outside the table and the switch count as 556, which is also the width of "?", so one
// that pdf_byte cannot encode is measured as the question mark drawn in its place.
int helvetica_width(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return helvetica_ascii[c - 0x20];
  switch (c) {
    case 0x00B0: return 400;
    case 0x00B1: return 584;
    case 0x00D7: return 584;
    case 0x00D8: return 778;
    case 0x2026: return 1000;
    default: return 556;
  }
}

// WinAnsi byte of a character inside a PDF string; 0 when it has none.
unsigned char pdf_byte(char32_t c) {
  // In these two ranges WinAnsi equals Latin-1, so the code point is the byte. 0x80 to 0x9F must
  // stay out, because WinAnsi puts other characters there, such as the euro sign at 128.
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  switch (c) {
    case 0x2013: return 150;
    case 0x2014: return 151;
    case 0x2019: return 146;
    case 0x2026: return 133;
    case 0x20AC: return 128;
    default: return 0;
  }
}

// Needs i below text.size(). The callers' loops have no increment of their own, so both paths here
// have to move i past the character read.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  return expr::detail::next_char(text, i);
}

struct Content {
  std::string s;
  void num(double v) { append_plot_number(s, v); }
  void point(Point2 p, bool first) {
    num(p.x);
    s += ' ';
    num(p.y);
    s += first ? " m" : " l";
  }
};

// Points (0,0) and (10,5) at width 0.5 give "0.5 w 0 0 m 10 5 l S". The unused last parameter lets
// the one lambda in write_pdf call any overload.
void emit(Content& c, const plot::Polyline& p, const std::vector<const void*>&) {
  if (p.points.size() < 2) return;
  c.num(p.stroke_width);
  c.s += " w";
  for (std::size_t i = 0; i < p.points.size(); ++i) {
    c.s += ' ';
    c.point(p.points[i], i == 0);
  }
  c.s += " S\n";
}

void emit(Content& c, const plot::Polygon& p, const std::vector<const void*>&) {
  if (p.points.size() < 3) return;
  for (std::size_t i = 0; i < p.points.size(); ++i) {
    c.point(p.points[i], i == 0);
    c.s += ' ';
  }
  c.s += "h f\n";
}

void emit(Content& c, const plot::Circle& ci, const std::vector<const void*>&) {
  const double r = ci.radius;
  const double k = r * 0.55228475;  // control distance of a quarter circle as one cubic
  const double x = ci.centre.x, y = ci.centre.y;
  if (!ci.filled) {
    c.num(ci.stroke_width);
    c.s += " w ";
  }
  c.point({x + r, y}, true);
  // Each row holds two control points and an end point. The start is implied by where the previous
  // arc ended, so the rows must stay in this counter-clockwise order from (x + r, y).
  const Point2 arcs[4][3] = {{{x + r, y + k}, {x + k, y + r}, {x, y + r}},
                             {{x - k, y + r}, {x - r, y + k}, {x - r, y}},
                             {{x - r, y - k}, {x - k, y - r}, {x, y - r}},
                             {{x + k, y - r}, {x + r, y - k}, {x + r, y}}};
  for (const auto& arc : arcs) {
    for (const Point2& q : arc) {
      c.s += ' ';
      c.num(q.x);
      c.s += ' ';
      c.num(q.y);
    }
    c.s += " c";
  }
  c.s += ci.filled ? " h f\n" : " h S\n";
}

void emit(Content& c, const plot::Text& t, const std::vector<const void*>&) {
  if (t.text.empty()) return;
  const double cs = std::cos(t.angle), sn = std::sin(t.angle);
  // Tm sets where the text starts, so centring steps back half the width along the rotated
  // baseline. "AB" at size 10 is 13.34 wide and starts 6.67 before the anchor.
  const double w = helvetica_text_width(t.text) * t.size;
  c.s += "BT /F1 ";
  c.num(t.size);
  c.s += " Tf ";
  c.num(cs);
  c.s += ' ';
  c.num(sn);
  c.s += ' ';
  c.num(-sn);
  c.s += ' ';
  c.num(cs);
  c.s += ' ';
  c.num(t.anchor.x - cs * w / 2);
  c.s += ' ';
  c.num(t.anchor.y - sn * w / 2);
  c.s += " Tm (";
  c.s += pdf_text_bytes(t.text);
  c.s += ") Tj ET\n";
}

void emit(Content& c, const plot::Image& im, const std::vector<const void*>& images) {
  if (!im.pixels) return;
  // The position found here becomes the /Im number, so images must be the same list, in the same
  // order, as the one write_pdf named its resources from.
  std::size_t j = 0;
  while (j < images.size() && images[j] != im.pixels.get()) ++j;
  // q and Q bracket the clip and the matrix; without them both would apply to the items drawn
  // afterwards.
  c.s += "q ";
  if (im.clip.size() >= 3) {
    for (std::size_t i = 0; i < im.clip.size(); ++i) {
      c.point(im.clip[i], i == 0);
      c.s += ' ';
    }
    c.s += "h W n ";
  }
  // An image fills the unit square with its first row at the top, so scaling by the box size and
  // moving to (x0, y0) shows top-down rows upright without a flip.
  c.num(im.x1 - im.x0);
  c.s += " 0 0 ";
  c.num(im.y1 - im.y0);
  c.s += ' ';
  c.num(im.x0);
  c.s += ' ';
  c.num(im.y0);
  c.s += " cm /Im";
  c.s += std::to_string(j);
  c.s += " Do Q\n";
}

struct PdfFile {
  std::string bytes;
  std::vector<std::size_t> offsets;

  void begin_object() {
    // Taken before the header is written, since the table must point at the object number itself.
    // Entry k belongs to object k + 1, as object 0 is reserved.
    offsets.push_back(bytes.size());
    bytes += std::to_string(offsets.size());
    bytes += " 0 obj\n";
  }
  void end_object() { bytes += "\nendobj\n"; }
  void object(std::string_view body) {
    begin_object();
    bytes += body;
    end_object();
  }
  // The caller leaves the dictionary open; /Length and the closing brackets are added here. The
  // line break before endstream is not part of the length.
  void stream_object(std::string_view dictionary_start, std::string_view data) {
    begin_object();
    bytes += dictionary_start;
    bytes += "/Length ";
    bytes += std::to_string(data.size());
    bytes += " >>\nstream\n";
    bytes += data;
    bytes += "\nendstream";
    end_object();
  }
};

// Borrows the pixels from the caller's pages, which outlive the write.
struct ImageEntry {
  const std::vector<std::uint8_t>* pixels = nullptr;
  std::uint32_t width = 0, height = 0;
};

}  // namespace

double helvetica_text_width(std::string_view text) {
  long total = 0;
  for (std::size_t i = 0; i < text.size();) total += helvetica_width(next_code_point(text, i));
  return static_cast<double>(total) / 1000.0;
}

std::string pdf_text_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = pdf_byte(next_code_point(text, i));
    if (b == 0) {
      out += '?';
      continue;
    }
    // Parentheses delimit a PDF string and the backslash escapes, so each needs a backslash in
    // front.
    if (b == '(' || b == ')' || b == '\\') out += '\\';
    out += static_cast<char>(b);
  }
  return out;
}

std::string write_pdf(const std::vector<PlotPage>& given) {
  std::vector<PlotPage> blank;
  if (given.empty()) blank.push_back(PlotPage{{}, 297.0, 210.0});
  const std::vector<PlotPage>& pages = given.empty() ? blank : given;
  const std::size_t n = pages.size();

  // Distinct images by the identity of their shared buffer, in page and item order.
  std::vector<ImageEntry> images;
  // Runs parallel to images: entry j of both is the picture called /Im followed by j.
  std::vector<const void*> image_keys;
  for (const PlotPage& page : pages)
    for (const PlotItem& item : page.items)
      if (const auto* im = std::get_if<plot::Image>(&item); im && im->pixels) {
        bool seen = false;
        for (const void* k : image_keys) seen = seen || k == im->pixels.get();
        if (seen) continue;
        image_keys.push_back(im->pixels.get());
        images.push_back({im->pixels.get(), im->pixel_width, im->pixel_height});
      }

  PdfFile f;
  std::size_t reserve = 4096;
  for (const PlotPage& page : pages) reserve += page.items.size() * 64;
  for (const ImageEntry& im : images) reserve += im.pixels->size() + 256;
  f.bytes.reserve(reserve);
  f.bytes += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

  f.object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t k = 0; k < n; ++k) {
    if (k) kids += ' ';
    // Page k is object 4 + 2k and its content 5 + 2k. Three pages give 4, 6 and 8, and the first
    // image is then object 10.
    kids += std::to_string(4 + 2 * k);
    kids += " 0 R";
  }
  f.object(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, n));
  f.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

  std::string xobjects;
  for (std::size_t j = 0; j < images.size(); ++j)
    xobjects += fmt::format("/Im{} {} 0 R ", j, 4 + 2 * n + j);
  const std::string scale = format_plot_number(points_per_mm);

  for (std::size_t k = 0; k < n; ++k) {
    const PlotPage& page = pages[k];
    f.object(fmt::format(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Resources << /Font << /F1 3 0 R >> "
        "/XObject << {}>> >> /Contents {} 0 R >>",
        format_plot_number(page.width * points_per_mm), format_plot_number(page.height * points_per_mm),
        xobjects, 5 + 2 * k));
    Content c;
    c.s.reserve(64 + page.items.size() * 64);
    // The matrix comes first so that later coordinates and stroke widths are read as millimetres.
    // Round caps, round joins and black then hold for the whole page.
    c.s += scale;
    c.s += " 0 0 ";
    c.s += scale;
    c.s += " 0 0 cm 1 J 1 j 0 G 0 g\n";
    for (const PlotItem& item : page.items)
      std::visit([&](const auto& i) { emit(c, i, image_keys); }, item);
    f.stream_object("<< ", c.s);
  }
  for (const ImageEntry& im : images) {
    const std::string_view data(reinterpret_cast<const char*>(im.pixels->data()), im.pixels->size());
    f.stream_object(fmt::format("<< /Type /XObject /Subtype /Image /Width {} /Height {} "
                                "/ColorSpace /DeviceRGB /BitsPerComponent 8 ",
                                im.width, im.height),
                    data);
  }

  // Must be read before the table is appended, as startxref needs the position of the word xref.
  const std::size_t xref = f.bytes.size();
  const std::size_t count = f.offsets.size();
  f.bytes += fmt::format("xref\n0 {}\n0000000000 65535 f \n", count + 1);
  // Entries must be exactly 20 bytes, which is why a space precedes the line break. The first
  // object starts at 15, after the header lines.
  for (std::size_t off : f.offsets) f.bytes += fmt::format("{:010} 00000 n \n", off);
  f.bytes += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", count + 1, xref);
  return std::move(f.bytes);
}

}  // namespace vx::io
