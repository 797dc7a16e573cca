#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <StlAPI_Writer.hxx>
#include <BRepMesh_IncrementalMesh.hxx>

#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>

#include "exchange_test_support.hpp"
#include "kernel/exchange/stl_reader.hpp"

namespace vx::kernel::exchange {
namespace {

using testing::count_of;

// The 12 triangles of an axis-aligned cube of side `size` at `origin`, wound outward; `skip` leaves
// one triangle out.
std::string cube_facets(double ox, double size, int skip = -1) {
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const int tris[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                           {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  std::ostringstream out;
  for (int t = 0; t < 12; ++t) {
    if (t == skip) continue;
    out << " facet normal 0 0 0\n  outer loop\n";
    for (const int v : tris[t]) {
      out << "   vertex " << ox + c[v][0] * size << ' ' << c[v][1] * size << ' ' << c[v][2] * size << '\n';
    }
    out << "  endloop\n endfacet\n";
  }
  return out.str();
}

std::string solid(const std::string& facets) { return "solid test\n" + facets + "endsolid test\n"; }

// A binary STL: the 80-byte header, the announced count, then 50 bytes per triangle (zero normal,
// three corners, two attribute bytes).
std::string binary_stl(const std::string& header, std::uint32_t announced,
                       const std::vector<std::array<float, 9>>& triangles) {
  std::string bytes = header.substr(0, 80);
  bytes.resize(80, ' ');
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>(announced >> (8 * k) & 0xFF));
  for (const auto& t : triangles) {
    bytes.append(12, '\0');
    for (const float f : t) {
      char raw[4];
      std::memcpy(raw, &f, 4);
      bytes.append(raw, 4);
    }
    bytes.append(2, '\0');
  }
  return bytes;
}

// The cube of side 2 at the origin, wound outward: 0 and 2 are the floats 00 00 00 00 and
// 00 00 00 40, so with a "solid" header the first 134 bytes are all printable.
std::vector<std::array<float, 9>> cube_of_twos() {
  const float c[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
  const int tris[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                           {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  std::vector<std::array<float, 9>> out;
  for (const auto& t : tris) {
    std::array<float, 9> corners{};
    for (int v = 0; v < 3; ++v)
      for (int a = 0; a < 3; ++a) corners[static_cast<std::size_t>(3 * v + a)] = c[t[v]][a];
    out.push_back(corners);
  }
  return out;
}

TEST(StlLayout, CountAndSizeTellBinaryFromTextAndRefuseWhatCannotHold) {
  const auto layout_of = [](const std::string& bytes) {
    return stl_layout(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), bytes.size());
  };
  const std::string cube = binary_stl("Vextrel", 12, cube_of_twos());
  const std::string solid_header = binary_stl("solid cube", 12, cube_of_twos());
  const std::string text = solid(cube_facets(0, 1));
  struct Case {
    const char* what;
    std::string bytes;
    StlLayout layout;
  };
  const Case cases[] = {
      {"binary, exact size", cube, StlLayout::Binary},
      {"binary with bytes after its triangles", cube + "trailer", StlLayout::Binary},
      {"binary cut short", cube.substr(0, cube.size() - 1), StlLayout::SizeMismatch},
      {"binary header starting with solid, exact size", solid_header, StlLayout::Binary},
      {"text starting with solid", text, StlLayout::Ascii},
      {"text not starting with solid", text.substr(5), StlLayout::SizeMismatch},
      {"shorter than a header", "solid x\nendsolid x\n", StlLayout::TooShort},
      {"empty", "", StlLayout::TooShort},
  };
  for (const Case& c : cases) EXPECT_EQ(layout_of(c.bytes).layout, c.layout) << c.what;
  // The count is unsigned and its product with 50 does not overflow.
  const std::string top = binary_stl("x", 0xFFFFFFFFu, {});
  const StlFileLayout most = layout_of(top);
  EXPECT_EQ(most.layout, StlLayout::SizeMismatch);
  EXPECT_EQ(most.announced, 4294967295u);
  EXPECT_EQ(most.bytes, 84u);
}

TEST(StlSolid, BinaryFileWhoseHeaderStartsWithSolidIsReadAsBinary) {
  testing::ScratchDir dir;
  const std::string path = dir.file("solid-header.stl");
  testing::write_text(path, binary_stl("solid cube", 12, cube_of_twos()));
  bool ok = false;
  StlFileLayout layout;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok, layout);
  ASSERT_TRUE(ok);
  EXPECT_EQ(layout.layout, StlLayout::Binary);
  EXPECT_EQ(model::shape_of(shape).ShapeType(), TopAbs_SOLID);
  EXPECT_NEAR(testing::volume(model::shape_of(shape)), 8.0, 1e-6);
}

// A 20 kB file announcing 2,483,012,982 triangles: refused from its size, with nothing allocated for
// them, at once; and the corners the kernel cannot take.
TEST(StlSolid, HostileCountsAreRefusedBeforeAnythingIsRead) {
  testing::ScratchDir dir;
  std::string bytes = binary_stl("hostile", 2483012982u, {});
  bytes.resize(20000, '\x7f');
  const std::string path = dir.file("hostile.stl");
  testing::write_text(path, bytes);
  const std::string text = dir.file("no-solid.stl");
  testing::write_text(text, "facet" + solid(cube_facets(0, 1)));
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  StlFileLayout layout;
  EXPECT_FALSE(read_stl_solid(path, 1e-6, ok, layout));
  EXPECT_FALSE(ok);
  EXPECT_EQ(layout.layout, StlLayout::SizeMismatch);
  EXPECT_EQ(layout.announced, 2483012982u);
  EXPECT_EQ(layout.bytes, 20000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Corners that are not numbers stall the kernel, astronomic ones fault it: unreadable.
  for (const float bad : {std::nanf(""), 4.6e27f}) {
    auto triangles = cube_of_twos();
    triangles[3][4] = bad;
    testing::write_text(path, binary_stl("bad corner", 12, triangles));
    EXPECT_FALSE(read_stl_solid(path, 1e-6, ok, layout)) << bad;
    EXPECT_EQ(layout.layout, StlLayout::Binary);
  }
  // Text that does not start with "solid" is taken as binary, whose count it cannot hold.
  EXPECT_FALSE(read_stl_solid(text, 1e-6, ok, layout));
  EXPECT_EQ(layout.layout, StlLayout::SizeMismatch);
}

TEST(StlSolid, ClosedCubeBecomesASixFaceSolid) {
  testing::ScratchDir dir;
  const std::string path = dir.file("cube.stl");
  testing::write_text(path, solid(cube_facets(0, 10)));
  bool ok = false;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(shape);
  const TopoDS_Shape& s = model::shape_of(shape);
  EXPECT_EQ(s.ShapeType(), TopAbs_SOLID);
  EXPECT_EQ(count_of(s, TopAbs_FACE), 6);
  EXPECT_NEAR(testing::volume(s), 1000.0, 1e-6);
  EXPECT_TRUE(BRepCheck_Analyzer(s).IsValid());
}

// A text file whose last line has no line end: the kernel's reader would read past that line (the
// sanitizers' strict string checks see it); the file still reads, whatever its last line holds.
TEST(StlSolid, TextWithoutAFinalLineEndReads) {
  testing::ScratchDir dir;
  struct Case {
    std::string text;
    bool solid;
  };
  std::string cube = solid(cube_facets(0, 10));
  cube.pop_back();
  const Case cases[] = {{cube, true}, {"solid test\n" + cube_facets(0, 10) + "facet  ", false}};
  for (const Case& c : cases) {
    const std::string path = dir.file("cube.stl");
    testing::write_text(path, c.text);
    bool ok = false;
    const model::Shape shape = read_stl_solid(path, 1e-6, ok);
    if (!c.solid) continue;  // a torn last facet: a refusal or a shape, never a read past the line
    ASSERT_TRUE(ok);
    ASSERT_TRUE(shape);
    EXPECT_NEAR(testing::volume(model::shape_of(shape)), 1000.0, 1e-6);
  }
}

TEST(StlSolid, InwardWoundCubeStillHasPositiveVolume) {
  testing::ScratchDir dir;
  std::string facets = cube_facets(0, 2);
  // Swap two vertices of every facet by reversing the loop order line by line.
  std::istringstream in(facets);
  std::ostringstream out;
  std::string line;
  std::vector<std::string> loop;
  while (std::getline(in, line)) {
    if (line.find("vertex") != std::string::npos) {
      loop.push_back(line);
      if (loop.size() == 3) {
        out << loop[0] << '\n' << loop[2] << '\n' << loop[1] << '\n';
        loop.clear();
      }
    } else {
      out << line << '\n';
    }
  }
  const std::string path = dir.file("inward.stl");
  testing::write_text(path, solid(out.str()));
  bool ok = false;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(testing::volume(model::shape_of(shape)), 8.0, 1e-6);
}

TEST(StlSolid, DisjointMeshesBecomeSeparateSolids) {
  testing::ScratchDir dir;
  const std::string path = dir.file("two.stl");
  testing::write_text(path, solid(cube_facets(0, 1) + cube_facets(5, 2)));
  bool ok = false;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok);
  ASSERT_TRUE(ok);
  const TopoDS_Shape& s = model::shape_of(shape);
  EXPECT_EQ(count_of(s, TopAbs_SOLID), 2);
  EXPECT_EQ(count_of(s, TopAbs_FACE), 12);
  EXPECT_NEAR(testing::volume(s), 9.0, 1e-6);
  TopExp_Explorer solids(s, TopAbs_SOLID);
  for (; solids.More(); solids.Next()) EXPECT_EQ(count_of(solids.Current(), TopAbs_SHELL), 1);
}

TEST(StlSolid, OpenMeshStaysAShell) {
  testing::ScratchDir dir;
  const std::string path = dir.file("open.stl");
  testing::write_text(path, solid(cube_facets(0, 1, 3)));
  bool ok = false;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok);
  ASSERT_TRUE(ok);
  const TopoDS_Shape& s = model::shape_of(shape);
  EXPECT_EQ(count_of(s, TopAbs_SOLID), s.ShapeType() == TopAbs_SOLID ? 1 : 0);
  EXPECT_GE(count_of(s, TopAbs_FACE), 6);
  EXPECT_FALSE(BRep_Tool::IsClosed(TopExp_Explorer(s, TopAbs_SHELL).Current()));
}

TEST(StlSolid, BinaryFileFromTheKernelReadsBack) {
  testing::ScratchDir dir;
  const TopoDS_Shape cube = testing::box(3, 3, 3);
  BRepMesh_IncrementalMesh mesh(cube, 0.1);
  StlAPI_Writer writer;
  writer.ASCIIMode() = false;
  const std::string path = dir.file("binary.stl");
  ASSERT_TRUE(writer.Write(cube, path.c_str()));
  bool ok = false;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(count_of(model::shape_of(shape), TopAbs_FACE), 6);
  EXPECT_NEAR(testing::volume(model::shape_of(shape)), 27.0, 1e-6);
}

TEST(StlSolid, UnreadableFilesGiveNothing) {
  testing::ScratchDir dir;
  testing::write_text(dir.file("empty.stl"), "");
  testing::write_text(dir.file("header.stl"), "solid nothing\nendsolid nothing\n");
  for (const std::string& path : {dir.file("missing.stl"), dir.file("empty.stl"), dir.file("header.stl")}) {
    bool ok = true;
    EXPECT_FALSE(read_stl_solid(path, 1e-6, ok)) << path;
    EXPECT_FALSE(ok);
  }
}

}  // namespace
}  // namespace vx::kernel::exchange
