#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <StlAPI_Writer.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <OSD.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "exchange_test_support.hpp"
#include "kernel/exchange/stl_reader.hpp"
#include "testing/crafted_model_files.hpp"
#include "testing/leak_check.hpp"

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

std::string binary_stl(const std::string& header, std::uint32_t announced,
                       const std::vector<std::array<float, 9>>& triangles) {
  return vx::testing::binary_stl_of(triangles, header, announced);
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
      {"binary holding more triangles than announced", binary_stl("Vextrel", 10, cube_of_twos()), StlLayout::SizeMismatch},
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
  // A sliver 1.28e7 long beside corners a micron apart: the sewing took minutes over it.
  const auto f = [](std::uint32_t bits) { return std::bit_cast<float>(bits); };
  const std::vector<std::array<float, 9>> sliver{
      {0, 0, 0, 1, f(0x002e0000), 0, f(0xb4240000), f(0xb4b4b4b4), f(0xb4b4b4b4)},
      {f(0x4b43b4b4), f(0xb4b44b4b), f(0xb4b4b4b4), f(0xb4b4b4b4), f(0xb4b4b4b4), f(0xb4b4b4b4), f(0xb4b4b4b4),
       f(0x3a00b4b4), 0}};
  testing::write_text(path, binary_stl("sliver", 2, sliver));
  const auto sliver_start = std::chrono::steady_clock::now();
  EXPECT_FALSE(read_stl_solid(path, 1e-6, ok, layout));
  EXPECT_LT(std::chrono::steady_clock::now() - sliver_start, std::chrono::seconds(5));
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

// The reports of one read, by stage; answering true to the `stop_at` stage stops the read there.
struct StageCounts {
  int reports[3] = {0, 0, 0};
  int stop_at = -1;
  static bool hear(std::uint32_t stage, double, void* context) {
    auto* self = static_cast<StageCounts*>(context);
    if (stage < 3) ++self->reports[stage];
    return static_cast<int>(stage) == self->stop_at;
  }
};

// A crafted file of the cube's facets with one of them repeated 10,000 times (in its winding, turned
// round and reversed) and 5,000 facets with a corner twice: the repeats and the degenerate facets are
// left out before any face is made, so the work is that of the cube's 12 facets (the facet stage
// reports once per 4,096 faces made and never does here) and the result is the cube.
TEST(StlSolid, RepeatedAndDegenerateFacetsCostNothing) {
  testing::ScratchDir dir;
  std::string facets = cube_facets(0, 10);
  const auto facet = [](const char* a, const char* b, const char* c) {
    return std::string(" facet normal 0 0 1\n  outer loop\n   vertex ") + a + "\n   vertex " + b + "\n   vertex " + c +
           "\n  endloop\n endfacet\n";
  };
  for (int k = 0; k < 10'000; ++k) {
    if (k % 3 == 0) facets += facet("0 0 0", "10 10 0", "10 0 0");
    else if (k % 3 == 1) facets += facet("10 10 0", "10 0 0", "0 0 0");
    else facets += facet("0 0 0", "10 0 0", "10 10 0");
  }
  for (int k = 0; k < 5'000; ++k) facets += facet("0 0 0", "0 0 0", "10 0 10");
  const std::string path = dir.file("crafted.stl");
  testing::write_text(path, solid(facets));
  bool ok = false;
  StlFileLayout layout;
  StageCounts counts;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok, layout, &StageCounts::hear, &counts);
  ASSERT_TRUE(ok);
  const TopoDS_Shape& s = model::shape_of(shape);
  EXPECT_EQ(s.ShapeType(), TopAbs_SOLID);
  EXPECT_EQ(count_of(s, TopAbs_FACE), 6);
  EXPECT_NEAR(testing::volume(s), 1000.0, 1e-6);
  EXPECT_GT(counts.reports[0], 0);  // the bytes read were heard
  EXPECT_EQ(counts.reports[1], 0);
}

// The facets of one plane become one face, whatever their number, and a face's straight boundary one
// edge; facets that share no plane stay one face each, over edges and corners made once. The work is
// counted as it is done, so that it is seen to follow the faces rather than the facets: the kernel's
// sewing and face merging made one face per facet and took minutes on 100,000 coplanar ones.
TEST(StlSolid, TheFacetsOfOnePlaneMakeOneFaceAndTheWorkFollowsTheFaces) {
  testing::ScratchDir dir;
  std::vector<vx::testing::StlTriangle> holed;
  for (const auto& t : vx::testing::coplanar_sheet(10, 10)) {
    const float cx = (t[0] + t[3] + t[6]) / 3, cy = (t[1] + t[4] + t[7]) / 3;
    if (!(cx > 4 && cx < 6 && cy > 4 && cy < 6)) holed.push_back(t);
  }
  const auto sphere = vx::testing::sphere_facets(40, 26, 10.0);
  double sphere_volume = 0.0;
  for (const auto& t : sphere)
    sphere_volume += (double(t[0]) * (double(t[4]) * t[8] - double(t[5]) * t[7]) -
                      double(t[1]) * (double(t[3]) * t[8] - double(t[5]) * t[6]) +
                      double(t[2]) * (double(t[3]) * t[7] - double(t[4]) * t[6])) / 6.0;
  struct Case {
    const char* what;
    std::vector<vx::testing::StlTriangle> facets;
    TopAbs_ShapeEnum type;
    int faces, edges, wires;
    double volume;
  };
  const Case cases[] = {
      {"a box whose sides are grids of 3,840 facets", vx::testing::coplanar_box(30), TopAbs_SOLID, 6, 12, 6, 900.0},
      {"a sheet of 4,800 facets", vx::testing::coplanar_sheet(60, 40), TopAbs_SHELL, 1, 4, 1, 0.0},
      {"a sheet with a square hole", holed, TopAbs_SHELL, 1, 8, 2, 0.0},
      {"a sphere of 2,000 facets", sphere, TopAbs_SOLID, 2000, 3000, 2000, sphere_volume},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("crafted.stl");
    testing::write_text(path, vx::testing::binary_stl_of(c.facets));
    bool ok = false;
    StlFileLayout layout;
    StlReadWork work;
    const model::Shape shape = read_stl_solid(path, 1e-6, ok, layout, nullptr, nullptr, nullptr, &work);
    ASSERT_TRUE(ok) << c.what;
    const TopoDS_Shape& s = model::shape_of(shape);
    EXPECT_EQ(s.ShapeType(), c.type) << c.what;
    EXPECT_EQ(work.facets, c.facets.size()) << c.what;
    EXPECT_EQ(work.faces, static_cast<std::uint64_t>(c.faces)) << c.what;
    EXPECT_EQ(work.edges, static_cast<std::uint64_t>(c.edges)) << c.what;
    EXPECT_EQ(count_of(s, TopAbs_FACE), c.faces) << c.what;
    TopTools_IndexedMapOfShape edges, wires;
    TopExp::MapShapes(s, TopAbs_EDGE, edges);
    TopExp::MapShapes(s, TopAbs_WIRE, wires);
    EXPECT_EQ(edges.Extent(), c.edges) << c.what;
    EXPECT_EQ(wires.Extent(), c.wires) << c.what;
    EXPECT_TRUE(BRepCheck_Analyzer(s).IsValid()) << c.what;
    if (c.type == TopAbs_SOLID) {
      EXPECT_NEAR(testing::volume(s), c.volume, 1e-6 * c.volume) << c.what;
    }
  }
}

// The bound is on the faces the facets make, not on the facets: a sheet of twice as many facets as the
// bound is one face and reads; a sphere nearly every facet of which is a face of its own, just past the
// bound, is refused with its count before the kernel builds a face of it.
TEST(StlSolid, MoreFacesThanTheBoundAreRefusedBeforeAnyIsBuilt) {
  testing::ScratchDir dir;
  const struct {
    const char* what;
    std::vector<vx::testing::StlTriangle> facets;
    std::uint64_t refused_faces;  // 0: read
  } cases[] = {
      {"a sheet of 204,800 facets", vx::testing::coplanar_sheet(320, 320), 0},
      {"a sphere of 100,480 facets", vx::testing::sphere_facets(320, 158, 10.0), 100'160},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("many.stl");
    testing::write_text(path, vx::testing::binary_stl_of(c.facets));
    bool ok = false;
    StlFileLayout layout;
    StlRefusal refusal;
    StlReadWork work;
    const model::Shape shape = read_stl_solid(path, 1e-6, ok, layout, nullptr, nullptr, &refusal, &work);
    EXPECT_EQ(work.facets, c.facets.size()) << c.what;
    if (c.refused_faces == 0) {
      EXPECT_TRUE(ok) << c.what;
      EXPECT_EQ(refusal.kind, StlRefusal::Kind::None) << c.what;
      EXPECT_EQ(work.faces, 1u) << c.what;
      continue;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(shape) << c.what;
    EXPECT_EQ(refusal.kind, StlRefusal::Kind::TooManyFaces) << c.what;
    EXPECT_EQ(refusal.faces, c.refused_faces) << c.what;
    EXPECT_EQ(work.faces, 0u) << c.what;
  }
}

// Corners a little apart (within the tolerance) are one corner: a cube whose every facet was written
// with its corners moved by a fraction of the tolerance still closes into a six-face solid.
TEST(StlSolid, CornersWithinTheToleranceAreOne) {
  testing::ScratchDir dir;
  std::string facets = cube_facets(0, 10);
  std::string moved;
  std::istringstream in(facets);
  std::string line;
  int k = 0;
  while (std::getline(in, line)) {
    if (line.find("vertex") != std::string::npos) {
      double x, y, z;
      std::istringstream(line.substr(line.find("vertex") + 6)) >> x >> y >> z;
      const double d = (k++ % 3) * 2e-7;
      moved += "   vertex " + std::to_string(x + d) + ' ' + std::to_string(y - d) + ' ' + std::to_string(z) + '\n';
    } else {
      moved += line + '\n';
    }
  }
  const std::string path = dir.file("near.stl");
  testing::write_text(path, solid(moved));
  bool ok = false;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok);
  ASSERT_TRUE(ok);
  const TopoDS_Shape& s = model::shape_of(shape);
  EXPECT_EQ(s.ShapeType(), TopAbs_SOLID);
  EXPECT_EQ(count_of(s, TopAbs_FACE), 6);
  EXPECT_NEAR(testing::volume(s), 1000.0, 1e-3);
}

// Facets wound against their neighbours are turned to agree before any face is made: a cube whose
// every other facet is written the other way round is still a six-face solid facing out.
TEST(StlSolid, FacetsWoundAgainstTheirNeighboursAreTurnedToAgree) {
  testing::ScratchDir dir;
  auto triangles = cube_of_twos();
  for (std::size_t t = 0; t < triangles.size(); t += 2)
    for (int a = 0; a < 3; ++a) std::swap(triangles[t][static_cast<std::size_t>(3 + a)], triangles[t][static_cast<std::size_t>(6 + a)]);
  const std::string path = dir.file("mixed.stl");
  testing::write_text(path, binary_stl("mixed", 12, triangles));
  bool ok = false;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok);
  ASSERT_TRUE(ok);
  const TopoDS_Shape& s = model::shape_of(shape);
  EXPECT_EQ(s.ShapeType(), TopAbs_SOLID);
  EXPECT_EQ(count_of(s, TopAbs_FACE), 6);
  EXPECT_NEAR(testing::volume(s), 8.0, 1e-9);
  EXPECT_TRUE(BRepCheck_Analyzer(s).IsValid());
}

// The callback stops the read at any of its stages, and the read then fails.
TEST(StlSolid, TheCallbackStopsTheRead) {
  testing::ScratchDir dir;
  const std::string text = dir.file("cube.stl"), binary = dir.file("cube-binary.stl");
  testing::write_text(text, solid(cube_facets(0, 10)));
  testing::write_text(binary, binary_stl("Vextrel", 12, cube_of_twos()));
  for (const std::string& path : {text, binary}) {
    for (const int stage : {0, 2}) {
      bool ok = true;
      StlFileLayout layout;
      StageCounts counts;
      counts.stop_at = stage;
      EXPECT_FALSE(read_stl_solid(path, 1e-6, ok, layout, &StageCounts::hear, &counts)) << path << stage;
      EXPECT_FALSE(ok);
      EXPECT_GT(counts.reports[stage], 0) << path << stage;
    }
  }
}

// A fault inside the kernel (raised here from the progress report it makes while it reads a binary file
// or sews) fails the read and strands none of the reader's own memory: the fault jumps back to the guard
// past the destructors of every frame in between. The text file holds two bodies, so the first fault
// comes with both meshes read. In a child process with the kernel's signal handlers installed, as the
// program does at start-up; under the leak checker it also counts what was left, with the kernel's own
// suppressed as at exit.
TEST(StlSolidDeathTest, AFaultInTheKernelFailsTheReadAndStrandsNothingOfOurs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::ScratchDir dir;
  const std::string text = dir.file("two.stl"), binary = dir.file("cube-binary.stl");
  testing::write_text(text, solid(cube_facets(0, 10)) + solid(cube_facets(20, 10)));
  testing::write_text(binary, binary_stl("Vextrel", 12, cube_of_twos()));
  static std::uint32_t fault_at;
  for (const auto& [path, stage] : {std::pair{text, stage_repair}, {binary, 0u}, {binary, stage_repair}}) {
    fault_at = stage;
    EXPECT_EXIT(
        {
          OSD::SetSignal(OSD_SignalMode_Set, false);
          const auto fault = [](std::uint32_t reported, double, void*) {
            if (reported == fault_at) std::raise(SIGSEGV);
            return false;
          };
          bool ok = true;
          StlFileLayout layout;
          int code = read_stl_solid(path, 1e-6, ok, layout, fault, nullptr) || ok ? 1 : 0;
          if (vx::testing::leaks_found()) code |= 2;
          std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "")
        << path << " stage " << stage;
  }
}

// A text file whose last line has no line end reads; one that ends in a torn facet is refused.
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
    ASSERT_EQ(ok, c.solid);
    if (!c.solid) continue;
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

// Several bodies written one block each: every block is read, each closed mesh its own solid, also
// where two blocks' cubes share a face (each block is sewn on its own), with blank lines and CRLF.
TEST(StlSolid, EveryBlockOfATextFileIsItsOwnBody) {
  testing::ScratchDir dir;
  const auto crlf = [](std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, 1, '\r');
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    int solids;
    double volume;
  };
  const Case cases[] = {
      {"two blocks", solid(cube_facets(0, 1)) + solid(cube_facets(5, 2)), 2, 9.0},
      {"touching blocks", solid(cube_facets(0, 1)) + solid(cube_facets(1, 1)), 2, 2.0},
      {"three blocks, blank lines and CRLF",
       crlf(solid(cube_facets(0, 1)) + "\n\n" + solid(cube_facets(3, 1)) + "  \n" + solid(cube_facets(6, 1))), 3, 3.0},
      {"one block of two meshes, then an empty block, no final line end",
       solid(cube_facets(0, 1) + cube_facets(5, 2)) + "solid empty\nendsolid empty", 2, 9.0},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("blocks.stl");
    testing::write_text(path, c.text);
    bool ok = false;
    const model::Shape shape = read_stl_solid(path, 1e-6, ok);
    ASSERT_TRUE(ok) << c.what;
    const TopoDS_Shape& s = model::shape_of(shape);
    EXPECT_EQ(count_of(s, TopAbs_SOLID), c.solids) << c.what;
    EXPECT_EQ(count_of(s, TopAbs_FACE), 6 * c.solids) << c.what;
    EXPECT_NEAR(testing::volume(s), c.volume, 1e-6) << c.what;
    for (TopExp_Explorer it(s, TopAbs_SOLID); it.More(); it.Next()) {
      EXPECT_EQ(count_of(it.Current(), TopAbs_SHELL), 1) << c.what;
      EXPECT_TRUE(BRepCheck_Analyzer(it.Current()).IsValid()) << c.what;
    }
  }
}

// A second block that says less or more than it holds: a facet of two or four corners, a corner of two
// or four numbers or one that is no number, a block that never ends before the next, lines that are no
// block at all. The whole file is refused, never read up to the fault.
TEST(StlSolid, ABlockWhoseCountsLieMakesTheFileUnreadable) {
  testing::ScratchDir dir;
  const std::string first = solid(cube_facets(0, 1));
  const std::string corner = "   vertex 0 0 0\n";
  const auto with_facet = [](const std::string& corners) {
    return " facet normal 0 0 1\n  outer loop\n" + corners + "  endloop\n endfacet\n";
  };
  const std::string three = "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n";
  const struct {
    const char* what;
    std::string second;
  } cases[] = {
      {"two corners", solid(cube_facets(3, 1) + with_facet("   vertex 0 0 0\n   vertex 1 0 0\n"))},
      {"four corners", solid(cube_facets(3, 1) + with_facet(three + corner))},
      {"a corner of two numbers", solid(with_facet("   vertex 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"))},
      {"a corner of four numbers", solid(with_facet("   vertex 0 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"))},
      {"a corner that is no number", solid(with_facet("   vertex 0 0 x\n   vertex 1 0 0\n   vertex 0 1 0\n"))},
      {"a facet without its end", solid(" facet normal 0 0 1\n  outer loop\n" + three + "  endloop\n")},
      {"a block opened inside a block", "solid a\n" + cube_facets(3, 1) + solid(cube_facets(6, 1))},
      {"lines that are no block", "garbage\n" + solid(cube_facets(3, 1))},
      {"an end without its block", "endsolid test\n"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("lies.stl");
    testing::write_text(path, first + c.second);
    bool ok = true;
    StlFileLayout layout;
    EXPECT_FALSE(read_stl_solid(path, 1e-6, ok, layout)) << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(layout.layout, StlLayout::Ascii) << c.what;
  }
}

// A two-block file cut anywhere inside its second block, up to the last letter of its "endsolid": the
// second body is not whole, so the file is refused rather than read as one body with success.
TEST(StlSolid, AFileCutInItsSecondBlockIsRefused) {
  testing::ScratchDir dir;
  const std::string first = solid(cube_facets(0, 1));
  const std::string whole = first + solid(cube_facets(3, 1));
  const std::size_t last_end = whole.rfind("endsolid");
  const std::string path = dir.file("cut.stl");
  // Every position through the first facet and the last lines, every third one between.
  const std::size_t from = first.size() + 1, to = last_end + 8;
  for (std::size_t cut = from; cut < to; cut += cut < from + 120 || cut + 40 > to ? 1 : 3) {
    testing::write_text(path, whole.substr(0, cut));
    bool ok = true;
    if (read_stl_solid(path, 1e-6, ok) || ok) ADD_FAILURE() << "read with success when cut at " << cut;
  }
  // Cut after its keyword, the second block is whole.
  testing::write_text(path, whole.substr(0, last_end + 8));
  bool ok = false;
  const model::Shape shape = read_stl_solid(path, 1e-6, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(count_of(model::shape_of(shape), TopAbs_SOLID), 2);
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

// A cube whose top is split with a T-junction, a corner lying on the middle of another facet's side,
// leaves that side with one facet in the plan: the kernel's sewing splits it and closes the solid, and
// the face merging makes the top one face again.
TEST(StlSolid, ATJunctionIsSewnShut) {
  const double c[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                          {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
  const int sides[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                            {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  const auto facet = [](const std::array<std::array<double, 3>, 3>& corners) {
    std::ostringstream out;
    out << " facet normal 0 0 0\n  outer loop\n";
    for (const auto& p : corners) out << "   vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    out << "  endloop\n endfacet\n";
    return out.str();
  };
  const auto at = [&](int v) { return std::array<double, 3>{c[v][0], c[v][1], c[v][2]}; };
  std::string box;
  for (const auto& t : sides) box += facet({at(t[0]), at(t[1]), at(t[2])});
  box += facet({at(4), at(5), at(6)});
  const std::array<double, 3> diagonal_middle{5, 5, 10}, edge_middle{5, 10, 10};
  struct Case {
    const char* what;
    std::string top;
  };
  const Case cases[] = {
      {"a corner on the diagonal of the top",
       facet({at(4), diagonal_middle, at(7)}) + facet({diagonal_middle, at(6), at(7)})},
      {"a corner on the side of the box's top edge",
       facet({at(4), at(6), edge_middle}) + facet({at(4), edge_middle, at(7)})},
  };
  testing::ScratchDir dir;
  for (const Case& k : cases) {
    const std::string path = dir.file("t-junction.stl");
    testing::write_text(path, solid(box + k.top));
    bool ok = false;
    const model::Shape shape = read_stl_solid(path, 1e-6, ok);
    ASSERT_TRUE(ok) << k.what;
    const TopoDS_Shape& s = model::shape_of(shape);
    EXPECT_EQ(s.ShapeType(), TopAbs_SOLID) << k.what;
    EXPECT_EQ(count_of(s, TopAbs_FACE), 6) << k.what;
    EXPECT_NEAR(testing::volume(s), 1000.0, 1e-6) << k.what;
    EXPECT_TRUE(BRepCheck_Analyzer(s).IsValid()) << k.what;
  }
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
