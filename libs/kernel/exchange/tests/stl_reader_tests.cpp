#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <StlAPI_Writer.hxx>
#include <BRepMesh_IncrementalMesh.hxx>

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
