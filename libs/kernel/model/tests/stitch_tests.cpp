/*
 * Sews loose faces into solids, sorts closed shells from open ones and removes faces, all through
 * edit_pieces, which picks the operation by a code. The run helper wraps one call and gathers its
 * results in an Outcome. Faces are numbered from 0 across the whole body, and the history holds a
 * pair per result face: 0 and the index of the source face. A refused call leaves ok false and the
 * shape null.
 */
#include "kernel/model/stitch.hpp"

#include "kernel/model/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>

#include <gtest/gtest.h>

namespace vx::kernel::model {
namespace {

using testing::face_count;
using testing::volume_of;

// Counts visits and not distinct shapes, so an edge shared by two faces would count twice.
int count_of(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
  int n = 0;
  for (TopExp_Explorer it(shape, type); it.More(); it.Next()) ++n;
  return n;
}

// The six faces of a box, each copied on its own so they share no edge.
TopoDS_Shape loose_box_faces(double size, double x0 = 0) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), size, size, size).Shape();
  for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next())
    builder.Add(compound, BRepBuilderAPI_Copy(it.Current()).Shape());
  return compound;
}

TopoDS_Shape box_shell(double x0) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), 1, 1, 1).Shape();
  return TopExp_Explorer(box, TopAbs_SHELL).Current();
}

struct Outcome {
  Shape shape;
  FaceHistory history;
  std::uint8_t flag = 0;
  bool ok = false;
};

Outcome run(std::uint32_t code, const TopoDS_Shape& body, std::vector<std::int32_t> faces = {},
            std::vector<double> numbers = {}) {
  Outcome out;
  // The flag starts at 7, which no test expects, so a 0 or 1 afterwards was written by the call,
  // even by one that refuses.
  out.flag = 7;
  out.shape = edit_pieces(code, make_shape(body), faces, numbers, out.history, out.flag, out.ok);
  return out;
}

TEST(Stitch, SixLooseFacesCloseIntoOneSolid) {
  const Outcome out = run(kStitch, loose_box_faces(2), {}, {1e-4});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.flag, 1);
  const TopoDS_Shape& solid = shape_of(out.shape);
  EXPECT_EQ(solid.ShapeType(), TopAbs_SOLID);
  EXPECT_NEAR(volume_of(solid), 8, 1e-6);
  ASSERT_EQ(out.history.size(), 12u);
  std::vector<int> sources;
  for (std::size_t i = 0; i < out.history.size(); i += 2) {
    EXPECT_EQ(out.history[i], 0);
    sources.push_back(out.history[i + 1]);
  }
  // Sewing may reorder the faces, so the sources are sorted first; the comparison then shows that
  // each input face was used exactly once.
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(sources, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Stitch, OnlyTheTouchedShellIsSewn) {
  BRep_Builder builder;
  TopoDS_Compound two;
  builder.MakeCompound(two);
  const TopoDS_Shape first = box_shell(0);
  const TopoDS_Shape second = box_shell(5);
  builder.Add(two, first);
  builder.Add(two, second);
  // Face 0 lies in the first shell, so that shell alone is sewn. It becomes a solid, and since the
  // solid holds a shell of its own, the shell count below is still 2.
  const Outcome out = run(kStitch, two, {0}, {1e-4});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.flag, 1);
  const TopoDS_Shape& result = shape_of(out.shape);
  EXPECT_EQ(count_of(result, TopAbs_SOLID), 1);
  ASSERT_EQ(count_of(result, TopAbs_SHELL), 2);
  // The untouched shell comes last, unchanged.
  TopoDS_Iterator it(result);
  // The iterator walks the direct children; the first is the new solid, so one step reaches the
  // kept shell.
  it.Next();
  EXPECT_TRUE(it.Value().IsSame(second));
}

TEST(ClosedShells, SortsSolidsFromOpenFaces) {
  BRep_Builder builder;
  TopoDS_Compound mixed;
  builder.MakeCompound(mixed);
  builder.Add(mixed, box_shell(0));
  const TopoDS_Shape loose = BRepBuilderAPI_Copy(TopExp_Explorer(box_shell(5), TopAbs_FACE).Current()).Shape();
  builder.Add(mixed, loose);

  const Outcome solids = run(kClosedShells, mixed);
  ASSERT_TRUE(solids.ok);
  EXPECT_EQ(solids.flag, 1);
  EXPECT_EQ(shape_of(solids.shape).ShapeType(), TopAbs_SOLID);
  EXPECT_NEAR(volume_of(shape_of(solids.shape)), 1, 1e-9);

  const Outcome open = run(kOpenShells, mixed);
  ASSERT_TRUE(open.ok);
  EXPECT_EQ(open.flag, 1);
  EXPECT_TRUE(shape_of(open.shape).IsSame(loose));
  // The shell takes faces 0 to 5, so the loose face added after it is number 6.
  EXPECT_EQ(open.history, (FaceHistory{0, 6}));

  // Finding no closed shell is a success with flag 0 and an empty compound, unlike a refusal,
  // where the shape is null.
  const Outcome none = run(kClosedShells, loose);
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.flag, 0);
  EXPECT_EQ(shape_of(none.shape).ShapeType(), TopAbs_COMPOUND);
  EXPECT_EQ(face_count(shape_of(none.shape)), 0);
}

TEST(RemoveFaces, DropsSelectedFacesAndRefusesEmptyResults) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  const Outcome two_gone = run(kRemoveFaces, box, {0, 3});
  ASSERT_TRUE(two_gone.ok);
  EXPECT_EQ(face_count(shape_of(two_gone.shape)), 4);
  EXPECT_EQ(two_gone.history.size(), 8u);
  // Starts at 1 to read just the source indices; the removed faces 0 and 3 must not appear as
  // sources.
  for (std::size_t i = 1; i < two_gone.history.size(); i += 2) {
    EXPECT_NE(two_gone.history[i], 0);
    EXPECT_NE(two_gone.history[i], 3);
  }

  struct Refused {
    const char* name;
    std::uint32_t code;
    std::vector<std::int32_t> faces;
  };
  const Refused refused[] = {
      {"remove with no index", kRemoveFaces, {}},
      {"remove every face", kRemoveFaces, {0, 1, 2, 3, 4, 5}},
      {"unknown code", 99, {}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    const Outcome out = run(r.code, box, r.faces);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.shape, nullptr);
    EXPECT_EQ(out.flag, 0);
  }
}

}  // namespace
}  // namespace vx::kernel::model
