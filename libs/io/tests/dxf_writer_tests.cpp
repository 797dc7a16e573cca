/*
 * Checks the DXF text that write_dxf makes from a PlotPage, from the exact bytes down to what a
 * real reader makes of them. Most tests build a page with page_with, pass it through entity_pairs,
 * which writes it and cuts the text up with lines_of, and compare the pairs in order. That order
 * matters because DXF is a flat run of code lines and value lines, so one line too many shifts
 * everything after it. The last test writes the text to a scratch folder and lets ezdxf read and
 * audit it.
 */
#include "io/plot/dxf_writer.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside_tools.hpp"

namespace vx::io {
namespace {

// Cuts at CR LF alone, so a lone CR or LF stays inside its line and shows up in a comparison. A
// last piece without CR LF is kept, while a text that ends in CR LF gives no empty line at the
// end: "a\r\nb\r\n" gives a and b.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The pairs of the ENTITIES section, as "code value" lines.
std::vector<std::string> entity_pairs(const PlotPage& page) {
  const auto lines = lines_of(write_dxf(page));
  std::vector<std::string> out;
  // The index moves by two so that it stays on a code line; a value that happens to be "2" or "0"
  // is then never taken for a code.
  std::size_t i = 0;
  while (i + 1 < lines.size() && !(lines[i] == "2" && lines[i + 1] == "ENTITIES")) i += 2;
  // The first step skips the "2 ENTITIES" pair itself. If the section is missing, the index is
  // already at the end and the result is empty.
  for (i += 2; i + 1 < lines.size() && !(lines[i] == "0" && lines[i + 1] == "ENDSEC"); i += 2)
    out.push_back(lines[i] + " " + lines[i + 1]);
  return out;
}

// The page size, 420 by 297, is what $EXTMAX must carry in the empty page below.
PlotPage page_with(std::vector<PlotItem> items) { return PlotPage{std::move(items), 420, 297}; }

TEST(DxfWriter, EmptyPageIsHeaderLayersAndEmptyEntities) {
  // Pins the whole file, so any change to header, layer table or section order fails here. The 70
  // / 2 under LAYER agrees with the two layers that follow it.
  const std::string expected =
      "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1009\r\n9\r\n$INSUNITS\r\n70\r\n4\r\n"
      "9\r\n$EXTMIN\r\n10\r\n0\r\n20\r\n0\r\n9\r\n$EXTMAX\r\n10\r\n420\r\n20\r\n297\r\n0\r\nENDSEC\r\n"
      "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n2\r\n"
      "0\r\nLAYER\r\n2\r\nEPAIS\r\n70\r\n0\r\n62\r\n7\r\n6\r\nCONTINUOUS\r\n"
      "0\r\nLAYER\r\n2\r\nFIN\r\n70\r\n0\r\n62\r\n8\r\n6\r\nCONTINUOUS\r\n0\r\nENDTAB\r\n0\r\nENDSEC\r\n"
      "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
  EXPECT_EQ(write_dxf(page_with({})), expected);
}

TEST(DxfWriter, EntitiesPerItem) {
  // Items that must draw nothing stand among those that do, so a stray pair from a one-point line,
  // a two-point polygon, an image or an empty text would shift the expected list.
  const PlotPage page = page_with({
      plot::Polyline{{{1, 2}}, 0.5},                      // one point: nothing
      plot::Polyline{{{0, 0}, {10, 0}, {10, 5}}, 0.5},    // two lines on EPAIS
      plot::Polygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},    // two solids
      plot::Polygon{{{0, 0}, {1, 0}}},                    // nothing
      plot::Circle{{5, 6}, 2.5, 0.35, false},
      plot::Circle{{5, 6}, 2.5, 0.4, true},
      plot::Image{{}, std::make_shared<std::vector<std::uint8_t>>(3, 0), 0, 0, 1, 1, 1, 1},
      plot::Text{"", {0, 0}, 3.5, 0},
  });
  // A polygon becomes a fan from its first point, n points giving n - 2 solids: the square gives
  // (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1). A SOLID has four corners, so codes 13, 23 and 33
  // repeat the third one.
  const std::vector<std::string> expected = {
      "0 LINE",  "8 EPAIS", "10 0",  "20 0",  "30 0",  "11 10", "21 0",  "31 0",
      "0 LINE",  "8 EPAIS", "10 10", "20 0",  "30 0",  "11 10", "21 5",  "31 0",
      "0 SOLID", "8 FIN",   "10 0",  "20 0",  "30 0",  "11 1",  "21 0",  "31 0",
      "12 1",    "22 1",    "32 0",  "13 1",  "23 1",  "33 0",
      "0 SOLID", "8 FIN",   "10 0",  "20 0",  "30 0",  "11 1",  "21 1",  "31 0",
      "12 0",    "22 1",    "32 0",  "13 0",  "23 1",  "33 0",
      "0 CIRCLE", "8 FIN",  "10 5",  "20 6",  "30 0",  "40 2.5",
      "0 CIRCLE", "8 EPAIS", "10 5", "20 6",  "30 0",  "40 2.5",
  };
  EXPECT_EQ(entity_pairs(page), expected);
}

TEST(DxfWriter, StrokeLayerByWidth) {
  // The limit of 0.4 belongs to the thick layer, so 0.3999 is still FIN, and a width that is not a
  // number falls to FIN too.
  const struct {
    double width;
    const char* layer;
  } cases[] = {{0.35, "FIN"}, {0.4, "EPAIS"}, {0.5, "EPAIS"}, {0.3999, "FIN"}, {std::nan(""), "FIN"}};
  for (const auto& c : cases) {
    // Pair 1 is the layer, straight after the entity type in pair 0.
    EXPECT_EQ(entity_pairs(page_with({plot::Circle{{0, 0}, 1, c.width, false}}))[1], std::string("8 ") + c.layer);
    EXPECT_EQ(entity_pairs(page_with({plot::Polyline{{{0, 0}, {1, 1}}, c.width}}))[1],
              std::string("8 ") + c.layer);
  }
}

TEST(DxfWriter, TextInWindows1252OnOneLine) {
  // The literal is split after \x98 because a hex escape would otherwise swallow the digits 20.
  const auto pairs = entity_pairs(page_with({plot::Text{"\xC3\x98" "20", {10, 20}, 3.5, 0}}));
  // The two UTF-8 bytes C3 98 become the single byte D8. The height written is 0.7 of the item's,
  // 3.5 giving 2.45. With 72 set to 1 the text is centred on the second point, so the position is
  // repeated in 11 and 21.
  const std::vector<std::string> expected = {"0 TEXT", "8 FIN", "10 10", "20 20", "30 0", "40 2.45",
                                             "1 \xD8" "20", "50 0", "72 1", "11 10", "21 20", "31 0"};
  EXPECT_EQ(pairs, expected);
  // A line break inside the value would break the code and value rhythm of the file. Each CR or LF
  // becomes one space, hence two between b and c, and the angle goes from radians to degrees.
  const auto broken = entity_pairs(page_with({plot::Text{"a\nb\r\nc", {0, 0}, 1, 1.5707963267948966}}));
  EXPECT_EQ(broken[6], "1 a b  c");
  EXPECT_EQ(broken[7], "50 90");
}

TEST(DxfWriter, EveryLineEndsWithCrLf) {
  const std::string text = write_dxf(page_with({plot::Text{"x\ny", {0, 0}, 1, 0}, plot::Polyline{{{0, 0}, {1, 1}}, 1}}));
  // Guards the subtraction below, which would wrap round on a shorter text and make substr throw.
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(text.size() - 5), "EOF\r\n");
  // Looks both ways, so a lone LF and a lone CR both fail. A CR as the last character is compared
  // with the string's closing null and fails as well.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_EQ(text[i - 1], '\r') << i;
    }
    if (text[i] == '\r') {
      EXPECT_EQ(text[i + 1], '\n') << i;
    }
  }
}

// ezdxf reads the file, its audit finds no error, and the entities come back where they were drawn.
TEST(DxfWriter, EzdxfReadsAndAuditsTheFile) {
  const PlotPage page = page_with({
      plot::Polyline{{{10, 10}, {100, 10}, {100, 60}}, 0.5},
      plot::Polygon{{{200, 200}, {220, 200}, {210, 230}}},
      plot::Circle{{300, 150}, 12.5, 0.25, false},
      plot::Text{"\xC3\x98" "20 \xC2\xB1" "0,1", {150, 100}, 5, 0.5},
  });
  test::ScratchDir dir;
  const auto file = dir.write("sheet.dxf", write_dxf(page));
  const std::string script = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print('errors', len(auditor.errors))
print('version', doc.dxfversion)
msp = doc.modelspace()
for e in msp:
    t = e.dxftype()
    if t == 'LINE':
        print('LINE', e.dxf.layer, e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)
    elif t == 'SOLID':
        print('SOLID', e.dxf.layer, e.dxf.vtx0.x, e.dxf.vtx2.y)
    elif t == 'CIRCLE':
        print('CIRCLE', e.dxf.layer, e.dxf.center.x, e.dxf.radius)
    elif t == 'TEXT':
        print('TEXT', e.dxf.layer, e.dxf.height, round(e.dxf.rotation, 4), e.dxf.text.encode('utf-8').hex())
print('layers', sorted(l.dxf.name for l in doc.layers))
)";
  const auto run = test::run_tool({VX_IO_PYTHON, "-c", script, file.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  // Height 5 comes back as 5 x 0.7 = 3.5 and 0.5 rad as 28.6479 degrees. The text is printed as
  // hex of its UTF-8 bytes, so the check does not hang on the console's encoding.
  const std::string expected =
      "errors 0\nversion AC1009\n"
      "LINE EPAIS 10.0 10.0 100.0 10.0\nLINE EPAIS 100.0 10.0 100.0 60.0\n"
      "SOLID FIN 200.0 230.0\nCIRCLE FIN 300.0 12.5\n"
      "TEXT FIN 3.5 28.6479 c398323020c2b1302c31\n";
  // Only the start is compared, as the layer list that follows may hold names the reader adds; the
  // two layers are looked for by name.
  EXPECT_EQ(run.output.substr(0, expected.size()), expected) << run.output;
  EXPECT_NE(run.output.find("'EPAIS'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("'FIN'"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace vx::io
