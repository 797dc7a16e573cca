#include "io/plot/svg_writer.hpp"

#include <string>
#include <zlib.h>

#include <gtest/gtest.h>

#include "doc-model/records/brep_form.hpp"
#include "outside_tools.hpp"

namespace vx::io {
namespace {

constexpr double pi = 3.141592653589793;

const char* const header =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"210mm\" "
    "height=\"297mm\" viewBox=\"0 0 210 297\">\n"
    "<rect x=\"0\" y=\"0\" width=\"210\" height=\"297\" fill=\"#fff\"/>\n";

// The element lines between the background and the end tag.
std::string body_of(const PlotPage& page) {
  const std::string svg = write_svg(page);
  const std::size_t from = svg.find("fill=\"#fff\"/>\n") + 14;
  return svg.substr(from, svg.size() - from - 7);
}

PlotPage a4(std::vector<PlotItem> items) { return PlotPage{std::move(items), 210, 297}; }

TEST(SvgWriter, EmptyPageIsFourLines) { EXPECT_EQ(write_svg(a4({})), std::string(header) + "</svg>\n"); }

TEST(SvgWriter, ElementsPerItem) {
  const auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{255, 0, 0});
  const std::string png64 = doc::encode_base64(encode_png_rgb(1, 1, *pixels));
  const PlotPage page = a4({
      plot::Polyline{{{10, 20}, {30, 40.5}}, 0.35},
      plot::Polyline{{{10, 20}}, 0.35},
      plot::Polygon{{{0, 0}, {10, 0}, {10, 10}}},
      plot::Polygon{{{0, 0}, {10, 0}}},
      plot::Circle{{50, 97}, 5, 0.25, false},
      plot::Circle{{50, 97}, 5, 0.25, true},
      plot::Text{"a<b & \"c\"", {100, 200}, 3.5, pi / 2},
      plot::Text{"&amp;", {0, 0}, 2, 0},
      plot::Image{{{0, 0}, {1, 1}}, pixels, 10, 20, 30, 60, 1, 1},
      plot::Image{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, pixels, 10, 20, 30, 60, 1, 1},
  });
  const std::string expected =
      "<polyline points=\"10,277 30,256.5\" fill=\"none\" stroke=\"#000\" stroke-width=\"0.35\" "
      "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
      "<polygon points=\"0,297 10,297 10,287\" fill=\"#000\"/>\n"
      "<circle cx=\"50\" cy=\"200\" r=\"5\" fill=\"none\" stroke=\"#000\" stroke-width=\"0.25\"/>\n"
      "<circle cx=\"50\" cy=\"200\" r=\"5\" fill=\"#000\"/>\n"
      "<text x=\"100\" y=\"97\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"3.5\" "
      "text-anchor=\"middle\" transform=\"rotate(-90 100 97)\">a&lt;b &amp; &quot;c&quot;</text>\n"
      "<text x=\"0\" y=\"297\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"2\" "
      "text-anchor=\"middle\" transform=\"rotate(0 0 297)\">&amp;amp;</text>\n"
      "<image x=\"10\" y=\"237\" width=\"20\" height=\"40\" preserveAspectRatio=\"none\" "
      "xlink:href=\"data:image/png;base64," + png64 + "\"/>\n"
      "<clipPath id=\"c9\"><polygon points=\"0,297 4,297 4,293 0,293\"/></clipPath>\n"
      "<image x=\"10\" y=\"237\" width=\"20\" height=\"40\" preserveAspectRatio=\"none\" clip-path=\"url(#c9)\" "
      "xlink:href=\"data:image/png;base64," + png64 + "\"/>\n";
  EXPECT_EQ(body_of(page), expected);
  EXPECT_EQ(svg_point_list({{10, 20}, {1.5, 0}}, 297), "10,277 1.5,297");
  EXPECT_EQ(svg_escape("'x' > y"), "'x' &gt; y");
  // A control character has no form in XML 1.0: it becomes U+FFFD, so that the file stays valid.
  EXPECT_EQ(svg_escape(std::string_view("a\0b\x1b\tc\n", 7)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\tc\n");
  // So do U+FFFE and U+FFFF; the characters beside them, U+FFFD and U+FFFC, stay.
  EXPECT_EQ(svg_escape("a\xEF\xBF\xBF" "b\xEF\xBF\xBE" "c\xEF\xBF\xBD\xEF\xBF\xBC\xEF\xBF"),
            "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBC\xEF\xBF");
}

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

TEST(PngEncoder, OnePixelInOneStoredBlock) {
  const std::string png = encode_png_rgb(1, 1, {0xFF, 0x00, 0x00});
  const std::string row = bytes({0x00, 0xFF, 0x00, 0x00});
  const uLong adler = adler32(1L, reinterpret_cast<const Bytef*>(row.data()), 4);
  std::string idat = bytes({0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF}) + row;
  idat += bytes({int(adler >> 24 & 0xFF), int(adler >> 16 & 0xFF), int(adler >> 8 & 0xFF), int(adler & 0xFF)});
  std::string expected = bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  write_png_chunk(expected, "IHDR", bytes({0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}));
  write_png_chunk(expected, "IDAT", idat);
  write_png_chunk(expected, "IEND", "");
  EXPECT_EQ(png, expected);
  // The IEND chunk of every PNG: length 0, type, and the CRC of its type.
  EXPECT_EQ(png.substr(png.size() - 12), bytes({0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(PngEncoder, RowsSplitIntoBlocksOf65535) {
  // 30000 pixels a row, 3 rows: 270003 bytes of row data, four full blocks and a short last one.
  std::vector<std::uint8_t> rgb(30000 * 3 * 3 + 7, 9);  // a trailing part shorter than a row is dropped
  const std::string png = encode_png_rgb(30000, 5, rgb);
  const std::size_t idat = png.find("IDAT") + 4;
  std::size_t at = idat + 2;
  std::size_t total = 0;
  std::vector<int> headers;
  for (;;) {
    headers.push_back(static_cast<unsigned char>(png[at]));
    const std::size_t len = static_cast<unsigned char>(png[at + 1]) | static_cast<unsigned char>(png[at + 2]) << 8;
    const std::size_t inv = static_cast<unsigned char>(png[at + 3]) | static_cast<unsigned char>(png[at + 4]) << 8;
    EXPECT_EQ(len ^ 0xFFFF, inv);
    if (headers.back() == 0) {
      EXPECT_EQ(len, 65535u);
    }
    total += len;
    at += 5 + len;
    if (headers.back() == 1) break;
  }
  EXPECT_EQ(total, 3u * 90001u);
  EXPECT_EQ(headers, (std::vector<int>{0, 0, 0, 0, 1}));
  // An empty picture has one final empty block and the Adler-32 of nothing.
  const std::string empty = encode_png_rgb(0, 0, {});
  EXPECT_NE(empty.find(bytes({0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 1})), std::string::npos);
}

// librsvg renders the document at its true size; ink lies where items were drawn, the embedded PNG
// decodes, and the clip keeps the image inside its polygon.
TEST(SvgWriter, RsvgRendersTheDocument) {
  auto black = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(8 * 8 * 3, 0));
  const PlotPage page = a4({
      plot::Polyline{{{20, 20}, {180, 20}}, 1.0},
      plot::Circle{{100, 150}, 30, 1.0, false},
      plot::Polygon{{{150, 100}, {190, 100}, {190, 140}, {150, 140}}},
      plot::Text{"Vextrel & <co>", {100, 250}, 8, 0},
      plot::Image{{}, black, 20, 100, 60, 140, 8, 8},
      plot::Image{{{20, 200}, {60, 200}, {20, 240}}, black, 20, 200, 60, 240, 8, 8},
  });
  test::ScratchDir dir;
  const auto file = dir.write("sheet.svg", write_svg(page));
  const auto png = dir.path() / "sheet.png";
  // 101.6 dpi: four pixels per millimetre.
  const auto run = test::run_tool({"rsvg-convert", "--dpi-x", "101.6", "--dpi-y", "101.6", "-o", png.string(), file.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const test::GreyImage img = test::read_png_grey(png);
  ASSERT_EQ(img.width, 840u);
  ASSERT_EQ(img.height, 1188u);
  const auto dark = [&](double x, double y) {
    return img.darkest_near(std::uint32_t(x * 4), std::uint32_t((297 - y) * 4), 1);
  };
  EXPECT_LT(dark(100, 20), 100);   // the line
  EXPECT_GT(dark(100, 40), 200);
  EXPECT_LT(dark(130, 150), 100);  // the circle
  EXPECT_GT(dark(100, 150), 200);
  EXPECT_LT(dark(170, 120), 60);   // the filled square
  EXPECT_LT(dark(40, 120), 60);    // the image
  EXPECT_GT(dark(40, 160), 200);
  EXPECT_LT(dark(25, 205), 60);    // inside the clip triangle
  EXPECT_GT(dark(55, 235), 200);   // the clipped-off corner
  std::uint8_t text_ink = 255;
  for (std::uint32_t x = 70 * 4; x < 130 * 4; ++x) text_ink = std::min(text_ink, img.darkest_near(x, (297 - 252) * 4, 6));
  EXPECT_LT(text_ink, 120);
}

}  // namespace
}  // namespace vx::io
