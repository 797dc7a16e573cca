/*
 * Builds number streams that describe grids of points, has vextrel_form_solid turn them into faces
 * and bodies, and checks the shape, the face history and the closed flag that come back. A stream
 * starts with its patch count; each patch then gives its number of groups, the points per group
 * and three coordinates per point. The helpers patch, cube and cubes write such streams, and form
 * runs one and gathers the results. The cases go from a single open patch through closed and
 * nested bodies to streams that must be refused. A last test covers the pairing of two shapes in a
 * compound.
 */
#include "kernel/model/surface/form_solid.hpp"

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace vx::kernel::model {
namespace {

using testing::face_count;
using testing::volume_of;

using P = std::array<double, 3>;

// One 2 x 2 patch: two groups of two points.
void patch(std::vector<double>& s, P a, P b, P c, P d) {
  // Two header values and four points of three coordinates make 14 values per patch.
  s.insert(s.end(), {2, 2});
  for (const P& p : {a, b, c, d}) s.insert(s.end(), p.begin(), p.end());
}

// The six faces of the cube [lo, hi]^3 as 2 x 2 patches.
void cube(std::vector<double>& s, double lo, double hi) {
  // Opposite faces are listed in the same point order, so their normals point the same way, one
  // into the cube and one out of it. The stream promises no orientation; the forming step has to
  // sort that out.
  patch(s, {lo, lo, lo}, {hi, lo, lo}, {lo, hi, lo}, {hi, hi, lo});
  patch(s, {lo, lo, hi}, {hi, lo, hi}, {lo, hi, hi}, {hi, hi, hi});
  patch(s, {lo, lo, lo}, {hi, lo, lo}, {lo, lo, hi}, {hi, lo, hi});
  patch(s, {lo, hi, lo}, {hi, hi, lo}, {lo, hi, hi}, {hi, hi, hi});
  patch(s, {lo, lo, lo}, {lo, hi, lo}, {lo, lo, hi}, {lo, hi, hi});
  patch(s, {hi, lo, lo}, {hi, hi, lo}, {hi, lo, hi}, {hi, hi, hi});
}

std::vector<double> cubes(std::initializer_list<std::pair<double, double>> sizes) {
  // The count comes first, six patches per cube: one cube gives 1 + 6 * 14 = 85 values.
  std::vector<double> s{static_cast<double>(6 * sizes.size())};
  for (const auto& [lo, hi] : sizes) cube(s, lo, hi);
  return s;
}

// The flag starts at 7, which no test expects back, so a call that failed to write it would be
// noticed.
struct Formed {
  Shape shape;
  FaceHistory history;
  std::uint8_t flag = 7;
  bool ok = false;
};

Formed form(const std::vector<double>& stream) {
  Formed out;
  out.shape = vextrel_form_solid(stream, 1e-4, out.history, out.flag, out.ok);
  return out;
}

// The explorer also visits the shape it is given, so a lone solid counts as 1.
int solids_in(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) ++n;
  return n;
}

TEST(FormSolid, SixPatchesCloseIntoACube) {
  const Formed out = form(cubes({{0, 2}}));
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.flag, 1);
  ASSERT_EQ(shape_of(out.shape).ShapeType(), TopAbs_SOLID);
  EXPECT_NEAR(volume_of(shape_of(out.shape)), 8, 1e-6);
  ASSERT_EQ(out.history.size(), 12u);
  // Every face has a pair of values, so six faces give 12. The second of each pair is the patch's
  // place in the stream, in the order the faces are met.
  EXPECT_EQ(testing::origins_of(out.history), (testing::Origins{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}));
}

TEST(FormSolid, OnePatchStaysAnOpenFace) {
  std::vector<double> s{1};
  // The fourth corner is lifted to 0.5, so the patch is not flat.
  patch(s, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5});
  const Formed out = form(s);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.flag, 0);
  EXPECT_EQ(shape_of(out.shape).ShapeType(), TopAbs_FACE);
  EXPECT_EQ(out.history, (FaceHistory{2, 0}));
}

// The six faces of the cube [-1, 1]^3 as grids of n[k] points along axis k, every point pushed out
// towards the sphere through the corners and bent unevenly: curved patches whose shared borders hold the
// very same points.
std::vector<double> bulged_cube(std::array<int, 3> n) {
  std::vector<double> s{6};
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (const double side : {-1.0, 1.0}) {
      s.insert(s.end(), {static_cast<double>(n[v]), static_cast<double>(n[u])});
      for (int j = 0; j < n[v]; ++j) {
        for (int i = 0; i < n[u]; ++i) {
          P p{};
          p[axis] = side;
          // Spreads the points evenly from -1 to 1: three points give -1, 0 and 1. A size of 1
          // would divide by zero, so sizes start at 2.
          p[u] = -1 + 2.0 * i / (n[u] - 1);
          p[v] = -1 + 2.0 * j / (n[v] - 1);
          const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
          // At a corner r is the root of 3 and k is 1, so corners are not scaled; at the centre of
          // a face r is 1 and k about 1.37.
          const double k = 1 + 0.5 * (std::sqrt(3.0) / r - 1);
          // The bend depends only on the point's own coordinates, not on the face being written.
          // That is why two faces sharing a border produce identical points along it.
          s.insert(s.end(), {p[0] * k + 0.3 * p[1] * p[2], p[1] * k + 0.2 * p[0] * p[0], p[2] * k + 0.1 * p[0] * p[1]});
        }
      }
    }
  }
  return s;
}

TEST(FormSolid, CurvedGridsOfEverySizeClose) {
  // Three points a side cannot fix a cubic border alone: such grids must still meet their neighbours,
  // of whatever size.
  const std::array<int, 3> sizes[] = {{2, 2, 2}, {3, 3, 3}, {5, 5, 5}, {9, 9, 9}, {3, 5, 9}, {2, 3, 5}, {3, 3, 17}};
  for (const auto& n : sizes) {
    SCOPED_TRACE(::testing::PrintToString(n));
    const Formed out = form(bulged_cube(n));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.flag, 1);
    ASSERT_EQ(solids_in(shape_of(out.shape)), 1);
    const double v = volume_of(shape_of(out.shape));
    // Loose bounds: a little under the flat cube's 8, and the volume of the sphere through its
    // corners, about 21.8.
    EXPECT_GT(v, 7.0);
    EXPECT_LT(v, 4.0 / 3.0 * 3.14159265358979323846 * std::pow(std::sqrt(3.0), 3));
  }
}

TEST(FormSolid, InnerBodiesBecomeVoidsThenBodiesAgain) {
  // Listed smallest first: nesting goes by volume, not by order.
  const Formed hollow = form(cubes({{1, 2}, {0, 3}}));
  ASSERT_TRUE(hollow.ok);
  ASSERT_EQ(shape_of(hollow.shape).ShapeType(), TopAbs_SOLID);
  EXPECT_NEAR(volume_of(shape_of(hollow.shape)), 27 - 1, 1e-6);

  const Formed nested = form(cubes({{0, 5}, {1, 4}, {2, 3}}));
  ASSERT_TRUE(nested.ok);
  EXPECT_EQ(nested.flag, 1);
  // The outer cube with its void is one solid and the innermost cube another, so the volume is 125
  // - 27 + 1 = 99. All 18 faces remain, with two history values each.
  ASSERT_EQ(solids_in(shape_of(nested.shape)), 2);
  EXPECT_NEAR(volume_of(shape_of(nested.shape)), 125 - 27 + 1, 1e-6);
  EXPECT_EQ(nested.history.size(), 36u);
}

TEST(FormSolid, RefusedStreams) {
  // One patch with a single group of two points: a line, not a surface.
  std::vector<double> thin{1, 1, 2, 0, 0, 0, 1, 0, 0};
  std::vector<double> short_stream = cubes({{0, 1}});
  // Only the last coordinate is missing, so the header promises one value more than the stream
  // holds.
  short_stream.resize(short_stream.size() - 1);
  // The header claims 1e9 x 1e9 points with three values behind it; the count has to be checked
  // against the stream before it is used as a size.
  std::vector<double> huge{1, 1e9, 1e9, 0, 0, 0};
  const std::vector<double> refused[] = {{0}, {}, thin, short_stream, huge};
  for (const std::vector<double>& stream : refused) {
    const Formed out = form(stream);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.shape, nullptr);
    // A refusal still writes the flag: 0, not the 7 it started with.
    EXPECT_EQ(out.flag, 0);
  }
}

TEST(CompoundPair, HoldsBothShapesInOrder) {
  const Shape a = make_shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
  const Shape b = make_shape(BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 1, 1, 1).Shape());
  const Shape pair = vextrel_compound_pair(a, b);
  ASSERT_NE(pair, nullptr);
  TopoDS_Iterator it(shape_of(pair));
  // IsSame holds for shared data at the same place, so the compound must refer to the given shapes
  // rather than to copies of them.
  EXPECT_TRUE(it.Value().IsSame(shape_of(a)));
  it.Next();
  EXPECT_TRUE(it.Value().IsSame(shape_of(b)));
  EXPECT_EQ(face_count(shape_of(pair)), 12);
}

}  // namespace
}  // namespace vx::kernel::model
