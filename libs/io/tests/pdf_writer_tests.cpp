/*
 * Checks the PDF writer at two levels. The first tests compare exact bytes: object order,
 * cross-reference offsets, image sharing, and the drawing operators of each plot item, which
 * content_of cuts out of the file by object number. The last test writes a two-page file to a
 * scratch folder, hands it to qpdf and the poppler tools, and probes the rendered pixels. The byte
 * tests depend on the writer's fixed numbering, so a new object placed before the pages would
 * shift the numbers they use.
 */
#include "io/plot/pdf_writer.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "outside_tools.hpp"

namespace vx::io {
namespace {

constexpr double pi = 3.141592653589793;

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The content stream of page k (its bytes between "stream\n" and "\nendstream").
std::string content_of(const std::string& pdf, int object) {
  // The leading newline keeps object 5 from matching inside "15 0 obj". The argument is the object
  // number of a content stream: 5 for the first page and 7 for the second, since each page object
  // is followed by its contents.
  const std::string head = "\n" + std::to_string(object) + " 0 obj\n";
  const std::size_t at = pdf.find(head);
  if (at == std::string::npos) return {};
  const std::size_t s = pdf.find("stream\n", at) + 7;
  return pdf.substr(s, pdf.find("\nendstream", s) - s);
}

TEST(PdfWriter, NoPageGivesOneBlankA4LandscapePage) {
  const std::string pdf = write_pdf({});
  // The scale 2.8346 is 72 / 25.4, points per millimetre, so all later coordinates are in
  // millimetres. The page box is in points already: 297 mm gives 841.8898.
  const std::string content = "2.8346 0 0 2.8346 0 0 cm 1 J 1 j 0 G 0 g\n";
  std::string expected =
      "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [4 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"
      "4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 841.8898 595.2756] /Resources << /Font << /F1 3 0 R "
      ">> /XObject << >> >> /Contents 5 0 R >>\nendobj\n"
      "5 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
      "\nendstream\nendobj\n";
  // Since this prefix must match to the byte, expected.size() is also the offset of the xref
  // table, which the startxref check below relies on.
  ASSERT_EQ(pdf.substr(0, expected.size()), expected);
  EXPECT_EQ(pdf.substr(0, 15).size(), 15u);
  const std::string tail = pdf.substr(expected.size());
  EXPECT_EQ(tail.substr(0, 13), "xref\n0 6\n0000");
  EXPECT_NE(tail.find("trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(expected.size()) +
                      "\n%%EOF\n"),
            std::string::npos);
}

TEST(PdfWriter, CrossReferenceOffsetsPointAtObjects) {
  // Twelve bytes make a 2 by 2 picture with three bytes per pixel.
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(12, 0x80);
  PlotPage a{{plot::Polyline{{{0, 0}, {10, 10}}, 0.35}, plot::Image{{}, pixels, 0, 0, 10, 10, 2, 2}}, 210, 297};
  PlotPage b{{plot::Text{"x", {5, 5}, 3, 0}}, 297, 210};
  const std::string pdf = write_pdf({a, b});
  // The added 1 steps over the newline, so the offset is that of the "x" itself. The word inside
  // "startxref" cannot match, as no newline stands before it.
  const std::size_t xref = pdf.find("\nxref\n") + 1;
  const std::size_t startxref = pdf.find("startxref\n") + 10;
  EXPECT_EQ(std::stoul(pdf.substr(startxref)), xref);
  // Catalog, tree, font, two pages with their contents, one image.
  std::size_t object = 0;
  // Each entry in use is a ten-digit offset followed by this text, so the digits start ten
  // characters before the hit. The free entry for object 0 ends in "f" and is passed over, which
  // lets the count start at object 1.
  for (std::size_t at = pdf.find(" 00000 n \n", xref); at != std::string::npos; at = pdf.find(" 00000 n \n", at + 1)) {
    ++object;
    ASSERT_GE(at, 10u);
    const std::size_t offset = std::stoul(pdf.substr(at - 10, 10));
    // The 6 is the length of " 0 obj": for object 3, seven characters are compared with "3 0 obj".
    EXPECT_EQ(pdf.substr(offset, std::to_string(object).size() + 6), std::to_string(object) + " 0 obj") << object;
  }
  EXPECT_EQ(object, 8u);
  EXPECT_NE(pdf.find("xref\n0 9\n0000000000 65535 f \n"), std::string::npos);
}

TEST(PdfWriter, SharedPixelBufferIsOneImageObject) {
  auto shared = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6});
  // A copy with equal content but its own address, to show that images are shared by buffer and
  // not by content.
  auto same_bytes = std::make_shared<std::vector<std::uint8_t>>(*shared);
  PlotPage a{{plot::Image{{}, shared, 0, 0, 10, 5, 2, 1}}, 100, 100};
  PlotPage b{{plot::Image{{{0, 0}, {5, 0}, {5, 5}}, shared, 1, 2, 3, 4, 2, 1}}, 100, 100};
  const std::string one = write_pdf({a, b});
  EXPECT_EQ(count_of(one, "/Subtype /Image"), 1u);
  EXPECT_EQ(count_of(one, "/Im0 8 0 R "), 2u);  // both pages list it
  // The matrix holds the size, then the lower left corner: 0, 0 to 10, 5 gives "10 0 0 5 0 0". On
  // the second page 1, 2 to 3, 4 gives "2 0 0 2 1 2", after the clip path; an empty clip list
  // writes no path.
  EXPECT_EQ(content_of(one, 5), "2.8346 0 0 2.8346 0 0 cm 1 J 1 j 0 G 0 g\nq 10 0 0 5 0 0 cm /Im0 Do Q\n");
  EXPECT_EQ(content_of(one, 7),
            "2.8346 0 0 2.8346 0 0 cm 1 J 1 j 0 G 0 g\nq 0 0 m 5 0 l 5 5 l h W n 2 0 0 2 1 2 cm /Im0 Do Q\n");
  EXPECT_NE(one.find("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /Length 6 >>\nstream\n\x01\x02\x03\x04\x05\x06\nendstream"),
            std::string::npos);
  // Equal bytes in another buffer are another image.
  PlotPage c{{plot::Image{{}, same_bytes, 0, 0, 1, 1, 2, 1}}, 100, 100};
  EXPECT_EQ(count_of(write_pdf({a, c}), "/Subtype /Image"), 2u);
}

// The one-point polyline and the two-point polygon leave no trace in the expected text, while a
// circle of radius 0 is still written. A circle is four Bézier curves whose control points lie
// 0.5523 of the radius away: for radius 2 that is 1.1046, hence 11.1046 around centre 10.
TEST(PdfWriter, OperatorsPerItem) {
  PlotPage page{{
                    plot::Polyline{{{10, 20}, {30, 20}}, 0.35},
                    plot::Polyline{{{1, 1}}, 0.35},
                    plot::Polygon{{{0, 0}, {4, 0}, {4, 3}}},
                    plot::Polygon{{{0, 0}, {4, 0}}},
                    plot::Circle{{0, 0}, 0, 0.25, false},
                    plot::Circle{{10, 10}, 2, 0.25, true},
                },
                100, 100};
  const std::string expected =
      "2.8346 0 0 2.8346 0 0 cm 1 J 1 j 0 G 0 g\n"
      "0.35 w 10 20 m 30 20 l S\n"
      "0 0 m 4 0 l 4 3 l h f\n"
      "0.25 w 0 0 m 0 0 0 0 0 0 c 0 0 0 0 0 0 c 0 0 0 0 0 0 c 0 0 0 0 0 0 c h S\n"
      "12 10 m 12 11.1046 11.1046 12 10 12 c 8.8954 12 8 11.1046 8 10 c 8 8.8954 8.8954 8 10 8 c "
      "11.1046 8 12 8.8954 12 10 c h f\n";
  EXPECT_EQ(content_of(write_pdf({page}), 5), expected);
}

TEST(PdfWriter, TextMatrixCentresAndEscapes) {
  EXPECT_EQ(pdf_text_bytes("(a)"), "\\(a\\)");
  EXPECT_EQ(pdf_text_bytes("a\\b"), "a\\\\b");
  EXPECT_EQ(pdf_text_bytes("45\xC2\xB0"), "45\xB0");
  EXPECT_EQ(pdf_text_bytes("a\nb\xE2\x86\x92\xE2\x82\xAC"), "a?b?\x80");
  EXPECT_DOUBLE_EQ(helvetica_text_width("\xC2\xB0"), 0.4);
  // Widths are summed per character in thousandths of the font size: 222 for "i", 944 for "W", and
  // so on in string order.
  EXPECT_DOUBLE_EQ(helvetica_text_width("iWm@ '`~"), (222 + 944 + 833 + 1015 + 278 + 191 + 333 + 584) / 1000.0);
  EXPECT_DOUBLE_EQ(helvetica_text_width("\xC3\x98\xC2\xB1\xC3\x97\xE2\x80\xA6\xC3\xA9"), (778 + 584 + 584 + 1000 + 556) / 1000.0);

  // The turned text is centred along its own direction: "(a)" is 1.222 em wide, so at size 10 it
  // starts 6.11 mm below the anchor, at 13.89. The empty text writes nothing.
  PlotPage page{{plot::Text{"ab", {50, 20}, 10, 0}, plot::Text{"(a)", {50, 20}, 10, pi / 2}, plot::Text{"", {0, 0}, 1, 0}},
                100, 100};
  // Width of "ab" is 1.112 em: the text starts 5.56 mm left of the anchor.
  const std::string expected =
      "2.8346 0 0 2.8346 0 0 cm 1 J 1 j 0 G 0 g\n"
      "BT /F1 10 Tf 1 0 0 1 44.44 20 Tm (ab) Tj ET\n"
      "BT /F1 10 Tf 0 1 -1 0 50 13.89 Tm (\\(a\\)) Tj ET\n";
  EXPECT_EQ(content_of(write_pdf({page}), 5), expected);
}

// qpdf finds the file sound; poppler extracts the texts and paints ink where the lines were drawn.
TEST(PdfWriter, QpdfAndPopplerReadTheFile) {
  // Sixteen zero triples form a 4 by 4 black picture, so the image can be found later by its
  // darkness.
  auto red = std::make_shared<std::vector<std::uint8_t>>();
  for (int i = 0; i < 16; ++i) red->insert(red->end(), {0, 0, 0});
  PlotPage sheet{{
                     plot::Polyline{{{20, 20}, {180, 20}}, 1.0},
                     plot::Circle{{100, 150}, 30, 1.0, false},
                     plot::Polygon{{{150, 100}, {190, 100}, {190, 140}, {150, 140}}},
                     plot::Text{"Vextrel \xC3\x98" "20 (test) 45\xC2\xB0", {100, 250}, 6, 0},
                     plot::Image{{}, red, 20, 100, 60, 140, 4, 4},
                 },
                 210, 297};
  PlotPage second{{plot::Text{"Seconde page", {148.5, 105}, 8, 0}}, 297, 210};
  test::ScratchDir dir;
  const auto file = dir.write("sheet.pdf", write_pdf({sheet, second}));

  const auto check = test::run_tool({"qpdf", "--check", file.string()});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;

  // The final "-" sends the text to standard output, where run_tool collects it.
  const auto text = test::run_tool({"pdftotext", "-layout", file.string(), "-"});
  ASSERT_EQ(text.status, 0) << text.output;
  EXPECT_NE(text.output.find("Vextrel \xC3\x98" "20 (test) 45\xC2\xB0"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("Seconde page"), std::string::npos) << text.output;

  const auto info = test::run_tool({"pdfinfo", file.string()});
  EXPECT_NE(info.output.find("Pages:           2"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info.output;

  // 72 dpi: one pixel per point, y from the top.
  const auto render = test::run_tool({"pdftoppm", "-gray", "-r", "72", "-f", "1", "-l", "1", file.string(),
                                      (dir.path() / "page").string()});
  ASSERT_EQ(render.status, 0) << render.output;
  test::GreyImage img;
  // The tool adds a page number to the given prefix, so the picture is found by its extension;
  // with one page requested there is one such file.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().extension() == ".pgm") img = test::read_pgm(e.path());
  // If no picture was read, the width is still 0 and the test stops here, before any pixel is
  // probed.
  ASSERT_NEAR(img.width, 595, 1);
  ASSERT_NEAR(img.height, 842, 1);
  // Flips y, because PDF counts from the bottom: the point (100, 20) mm lands on column 283, row
  // 785.
  const auto px = [&](double x_mm, double y_mm) {
    return std::pair<std::uint32_t, std::uint32_t>(std::uint32_t(x_mm * 72 / 25.4),
                                                    std::uint32_t(841.89 - y_mm * 72 / 25.4));
  };
  const auto dark = [&](double x, double y) {
    const auto [i, j] = px(x, y);
    // Radius 1 looks at nine pixels. A dark check thus tolerates a rounding error of one pixel,
    // and a light check demands that all nine are light.
    return img.darkest_near(i, j, 1);
  };
  EXPECT_LT(dark(100, 20), 100);   // on the line
  EXPECT_GT(dark(100, 40), 200);   // beside it
  EXPECT_LT(dark(130, 150), 100);  // on the circle
  EXPECT_GT(dark(100, 150), 200);  // its centre stays white
  EXPECT_LT(dark(170, 120), 60);   // inside the filled square
  EXPECT_LT(dark(40, 120), 60);    // inside the black image
  EXPECT_GT(dark(40, 160), 200);   // above it
}

}  // namespace
}  // namespace vx::io
