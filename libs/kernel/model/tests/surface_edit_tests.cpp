/*
 * Drives vextrel_trim_faces, a single entry point that picks a surface operation by number and
 * takes a body, a list of face or edge indices and a flat list of numbers. Tests build small
 * OpenCASCADE bodies, pass them through run(), and check the returned shape, the flag, the success
 * value and the face history. The history is a flat list of pairs, one pair per result face: a
 * kind, then a source index. In the cases here kind 0 marks a face carried over from the body and
 * kind 2 a newly made one. Indices in the interface start at 0, while OpenCASCADE maps start at 1,
 * so the checks convert between the two.
 */
#include "kernel/model/surface/surface_edit.hpp"

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <mutex>
#include <numbers>
#include <set>

#include "kernel/model/base/face_cache_kernel.hpp"

#include <gtest/gtest.h>

namespace vx::kernel::model {
namespace {

using testing::face_count;
using testing::volume_of;

// Counts occurrences, not distinct shapes: the explorer meets a shared sub-shape once per parent,
// so a box would give 24 edges rather than 12. The callers ask for solids and shells that occur
// once.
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

// The shell of a unit cube without its solid. It is closed, yet not a solid, which is the input
// the stitching and closed-shell tests need.
TopoDS_Shape box_shell(double x0) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), 1, 1, 1).Shape();
  return TopExp_Explorer(box, TopAbs_SHELL).Current();
}

// The numbers are the operation codes the entry point receives, so a value must not be renumbered
// on this side alone. 14 is the first number past the list, and the refusal table below expects it
// to fail; a new code there needs that row changed.
enum Code : std::uint32_t {
  kPatch = 0,
  kRuled = 1,
  kOffset = 2,
  kTrim = 3,
  kUntrim = 4,
  kExtend = 5,
  kStitch = 6,
  kUnstitch = 7,
  kReverse = 8,
  kClosedShells = 9,
  kOpenShells = 10,
  kSplit = 11,
  kRemoveFaces = 12,
  kExtract = 13,
};

// Gathers the return value and the three output arguments of one call, so a test can keep several
// results side by side.
struct Outcome {
  Shape shape;
  FaceHistory history;
  std::uint8_t flag = 0;
  bool ok = false;
};

Outcome run(std::uint32_t code, const TopoDS_Shape& body, std::vector<std::int32_t> faces = {},
            std::vector<double> numbers = {}) {
  Outcome out;
  // Neither 0 nor 1, the values the tests expect, so a call that forgot to write the flag would
  // show up, on failure as well as on success.
  out.flag = 7;
  out.shape = vextrel_trim_faces(code, make_shape(body), faces, numbers, out.history, out.flag, out.ok);
  return out;
}

TEST(Stitch, SixLooseFacesCloseIntoOneSolid) {
  const Outcome out = run(kStitch, loose_box_faces(2), {}, {1e-4});
  ASSERT_TRUE(out.ok);
  // The flag tells closed from open here: 1 with a solid, 0 in the next test where the sewn shell
  // stays open.
  EXPECT_EQ(out.flag, 1);
  const TopoDS_Shape& solid = shape_of(out.shape);
  EXPECT_EQ(solid.ShapeType(), TopAbs_SOLID);
  EXPECT_NEAR(volume_of(solid), 8, 1e-6);
  // Six result faces with two numbers each. The sources are sorted before the comparison because
  // the order of faces after sewing is not part of what is tested.
  ASSERT_EQ(out.history.size(), 12u);
  std::vector<int> sources;
  for (std::size_t i = 0; i < out.history.size(); i += 2) {
    EXPECT_EQ(out.history[i], 0);
    sources.push_back(out.history[i + 1]);
  }
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(sources, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Stitch, TwoOpenFacesAlongAnEdgeMakeOneShell) {
  BRep_Builder builder;
  TopoDS_Compound pair;
  builder.MakeCompound(pair);
  // The two unit squares cover x from 0 to 1 and from 1 to 2. Each has its own edge at x = 1, so
  // they touch without sharing anything until they are sewn.
  builder.Add(pair, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Face());
  builder.Add(pair, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 1, 2, 0, 1).Face());
  const Outcome out = run(kStitch, pair, {}, {1e-6});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.flag, 0);
  EXPECT_EQ(shape_of(out.shape).ShapeType(), TopAbs_SHELL);
  EXPECT_EQ(testing::origins_of(out.history), (testing::Origins{{0, 0}, {0, 1}}));
}

TEST(Stitch, OnlyTheTouchedShellIsSewn) {
  BRep_Builder builder;
  TopoDS_Compound two;
  builder.MakeCompound(two);
  const TopoDS_Shape first = box_shell(0);
  const TopoDS_Shape second = box_shell(5);
  builder.Add(two, first);
  builder.Add(two, second);
  // Face 0 belongs to the first shell. Naming one face selects the whole piece it lies in, so the
  // first cube closes into a solid while the second stays out of the sewing.
  const Outcome out = run(kStitch, two, {0}, {1e-4});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.flag, 1);
  const TopoDS_Shape& result = shape_of(out.shape);
  EXPECT_EQ(count_of(result, TopAbs_SOLID), 1);
  // One shell is inside the new solid and the other is the untouched one.
  ASSERT_EQ(count_of(result, TopAbs_SHELL), 2);
  // The untouched shell comes last, unchanged.
  TopoDS_Iterator it(result);
  it.Next();
  // IsSame compares the underlying shape and its location, so an equal-looking copy of the second
  // shell would not pass.
  EXPECT_TRUE(it.Value().IsSame(second));
}

// The body holds a closed cube shell with faces 0 to 5 and one loose face, which therefore has
// index 6. The two codes must split it between them: the closed part becomes a solid, the open
// part comes back as the very same face.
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
  // The index still counts within the input body, so the loose face is 6 although it is the only
  // face of the result.
  EXPECT_EQ(open.history, (FaceHistory{0, 6}));

  // Finding no closed shell is a success, not a failure: the result is an empty compound and the
  // flag is 0.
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
  // Four faces remain, with two numbers each. The source indices sit at the odd positions, and
  // neither removed face may appear there.
  EXPECT_EQ(two_gone.history.size(), 8u);
  for (std::size_t i = 1; i < two_gone.history.size(); i += 2) {
    EXPECT_NE(two_gone.history[i], 0);
    EXPECT_NE(two_gone.history[i], 3);
  }

  struct Refused {
    const char* name;
    std::uint32_t code;
    std::vector<std::int32_t> faces;
  };
  // Each row must fail as a whole, with no shape and the flag reset to 0. The lowest 32-bit value
  // stands for an unsigned index of 2^31; it is written as a subtraction because the literal
  // 2147483648 does not fit a 32-bit int.
  const Refused refused[] = {
      {"remove with no index", kRemoveFaces, {}},
      {"remove every face", kRemoveFaces, {0, 1, 2, 3, 4, 5}},
      {"unknown code", 99, {}},
      {"code 14", 14, {}},
      {"index equal to the face count", kReverse, {6}},
      {"index of 2^31 or more", kReverse, {-2147483647 - 1}},
      {"stitch without tolerance", kStitch, {}},
      {"offset without distance", kOffset, {}},
      {"extend without length", kExtend, {0}},
      {"trim without side", kTrim, {}},
      {"patch without edges", kPatch, {}},
      {"patch on edge 12", kPatch, {12}},
      {"extraction of nothing", kExtract, {}},
      {"split with a zero normal", kSplit, {}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    std::vector<double> numbers;
    // Six numbers are the right count, a point and then a normal, so the zero normal is what this
    // row tests. The other rows pass no numbers, which is itself the error in the rows about
    // tolerance, distance, length and side.
    if (r.code == kSplit) numbers = {0, 0, 0, 0, 0, 0};
    const Outcome out = run(r.code, box, r.faces, numbers);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.shape, nullptr);
    EXPECT_EQ(out.flag, 0);
  }
}

// With the default unit density the surface mass is the area.
double area_of(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return props.Mass();
}

// The box is widened by the shape's tolerances, 1e-7 by default in OpenCASCADE, so the checks on
// its corners allow 1e-6 instead of asking for exact values.
Bnd_Box box_of(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  return box;
}

// Compares edges by identity and ignores their orientation. Two separate edges at the same place
// do not count as shared, which is what the stitching and copying tests depend on.
bool share_an_edge(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(a, TopAbs_EDGE, edges);
  for (TopExp_Explorer it(b, TopAbs_EDGE); it.More(); it.Next()) {
    if (edges.Contains(it.Current())) return true;
  }
  return false;
}

// Runs from the origin to (size, size) at the given height with its normal along +z, so its area
// is size squared.
TopoDS_Face square(double size, double z = 0) {
  return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), 0, size, 0, size).Face();
}

// Positions of the body's edges that lie on a single face.
std::vector<std::int32_t> free_edges(const TopoDS_Shape& body) {
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  std::vector<std::int32_t> out;
  for (int e = 1; e <= edge_faces.Extent(); ++e) {
    // Map positions start at 1 and the interface's edge indices at 0, hence the subtraction.
    if (edge_faces(e).Extent() == 1) out.push_back(e - 1);
  }
  return out;
}

TEST(PatchFromEdges, FillsTheHoleOfAnOpenBox) {
  // Face 5 is the top of the box. Taking it off leaves its four edges on one side face each, and
  // these form the rim to fill.
  const Outcome open = run(kRemoveFaces, BRepPrimAPI_MakeBox(2, 2, 2).Shape(), {5});
  ASSERT_TRUE(open.ok);
  const std::vector<std::int32_t> rim = free_edges(shape_of(open.shape));
  ASSERT_EQ(rim.size(), 4u);
  const Outcome patch = run(kPatch, shape_of(open.shape), rim);
  ASSERT_TRUE(patch.ok);
  EXPECT_EQ(face_count(shape_of(patch.shape)), 1);
  EXPECT_EQ(patch.history, (FaceHistory{2, 0}));
  // The patch has to span the 2 by 2 opening, so its area is 4.
  EXPECT_NEAR(area_of(shape_of(patch.shape)), 4, 1e-3);
}

TEST(RuledSurface, BandAlongTheNormalOrAcrossTheEdge) {
  // Each edge of a square at z = 1 lies on the square alone, whose normal is +z.
  const TopoDS_Shape top = square(1, 1);
  double x0, y0, z0, x1, y1, z1;
  // The numbers are the band's width, a turn about the edge in radians, and a switch: 0 follows
  // the normal, 1 goes across the edge. With width 2 along +z the band reaches from z = 1 to z =
  // 3.
  const Outcome along = run(kRuled, top, {0}, {2, 0, 0});
  ASSERT_TRUE(along.ok);
  EXPECT_EQ(along.history, (FaceHistory{2, 0}));
  box_of(shape_of(along.shape)).Get(x0, y0, z0, x1, y1, z1);
  EXPECT_NEAR(z0, 1, 1e-6);
  EXPECT_NEAR(z1, 3, 1e-6);

  const Outcome across = run(kRuled, top, {0}, {2, 0, 1});
  ASSERT_TRUE(across.ok);
  box_of(shape_of(across.shape)).Get(x0, y0, z0, x1, y1, z1);
  EXPECT_NEAR(z1 - z0, 0, 1e-6);
  // Which side of the square is edge 0 is left open, so the larger of the two extents is taken:
  // the edge is 1 long and the band 2 wide.
  EXPECT_NEAR(std::max(x1 - x0, y1 - y0), 2, 1e-6);

  // Turned by a right angle about the edge, the band leaves the normal and lies in the square's plane.
  const Outcome turned = run(kRuled, top, {0}, {2, std::numbers::pi / 2, 0});
  ASSERT_TRUE(turned.ok);
  box_of(shape_of(turned.shape)).Get(x0, y0, z0, x1, y1, z1);
  EXPECT_NEAR(z1 - z0, 0, 1e-6);

  // Free edges sweep along +z, one tagged band per edge; along z itself there is no band across.
  BRep_Builder builder;
  TopoDS_Compound loose;
  builder.MakeCompound(loose);
  builder.Add(loose, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge());
  builder.Add(loose, BRepBuilderAPI_MakeEdge(gp_Pnt(5, 0, 0), gp_Pnt(5, 0, 1)).Edge());
  const Outcome free = run(kRuled, loose, {0}, {3, 0, 0});
  ASSERT_TRUE(free.ok);
  box_of(shape_of(free.shape)).Get(x0, y0, z0, x1, y1, z1);
  EXPECT_NEAR(z1, 3, 1e-6);
  // Edge 0 is listed twice and gives bands tagged 0 and 1, so the history of this operation counts
  // positions in the list, not edges of the body.
  const Outcome bands = run(kRuled, loose, {0, 0}, {3, 0, 1});
  ASSERT_TRUE(bands.ok);
  EXPECT_EQ(testing::origins_of(bands.history), (testing::Origins{{2, 0}, {2, 1}}));
  // Edge 1 runs along z, the sweep direction of free edges, so no direction across it exists. The
  // empty list in the next check is refused too; it does not stand for all edges.
  EXPECT_FALSE(run(kRuled, loose, {1}, {3, 0, 1}).ok);
  EXPECT_FALSE(run(kRuled, loose, {}, {3, 0, 0}).ok);
}

TEST(OffsetSurface, EmptyListOffsetsEveryFace) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
  const Outcome out = run(kOffset, box, {}, {0.5});
  ASSERT_TRUE(out.ok);
  ASSERT_EQ(face_count(shape_of(out.shape)), 6);
  std::set<std::int32_t> sources;
  for (std::size_t i = 0; i < out.history.size(); i += 2) {
    EXPECT_EQ(out.history[i], 2);
    sources.insert(out.history[i + 1]);
  }
  // Six distinct sources show that each box face was offset, whatever the order of the result.
  EXPECT_EQ(sources.size(), 6u);
  // The top face (5) moved up by the distance.
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(shape_of(out.shape), TopAbs_FACE, result_faces);
  for (int k = 1; k <= result_faces.Extent(); ++k) {
    // Face k of the map, counted from 1, owns the pair that starts at 2 * (k - 1), and the source
    // index is the second number of that pair.
    if (out.history[2 * static_cast<std::size_t>(k - 1) + 1] != 5) continue;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(result_faces(k), props);
    // The top of the box is at z = 2, and the distance of 0.5 puts its offset at 2.5.
    EXPECT_NEAR(props.CentreOfMass().Z(), 2.5, 1e-6);
  }

  const Outcome one = run(kOffset, box, {3}, {0.5});
  ASSERT_TRUE(one.ok);
  // The tag is the index of the face in the body, 3, not its position 0 in the list.
  EXPECT_EQ(one.history, (FaceHistory{2, 3}));
}

TEST(Extraction, GroupsByCopiedEdges) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  // Faces 0 and 1 are the opposite x = 0 and x = 1 sides; 0 and 2 meet along an edge.
  const Outcome apart = run(kExtract, box, {0, 1});
  ASSERT_TRUE(apart.ok);
  EXPECT_EQ(count_of(shape_of(apart.shape), TopAbs_SHELL), 2);
  EXPECT_EQ(apart.history, (FaceHistory{2, 0, 2, 1}));

  // The repeated 2 is dropped and the order of first mention is kept, so the history names face 2
  // before face 0.
  const Outcome joined = run(kExtract, box, {2, 0, 2});
  ASSERT_TRUE(joined.ok);
  EXPECT_EQ(count_of(shape_of(joined.shape), TopAbs_SHELL), 1);
  EXPECT_EQ(face_count(shape_of(joined.shape)), 2);
  EXPECT_EQ(joined.history, (FaceHistory{2, 2, 2, 0}));
  EXPECT_FALSE(share_an_edge(shape_of(joined.shape), box)) << "copies, not the body's faces";
}

TEST(TrimByPlane, KeepsFacesByTheSideOfTheirCentres) {
  // The plane x = 1 holds the box's face 1; the other faces lie on its negative side or cross it.
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  struct Case {
    double side;
    int faces;  // -1: refused
  };
  // The numbers are a point, a normal and a side. Side 0 keeps all six faces, with face 1 whose
  // centre lies on the plane; side 2 keeps only the five centred at x = 0 or x = 0.5. Side 1 finds
  // no face beyond the plane and is refused, as is side 3.
  for (const Case c : {Case{0, 6}, Case{2, 5}, Case{1, -1}, Case{3, -1}}) {
    SCOPED_TRACE(c.side);
    const Outcome out = run(kTrim, box, {}, {1, 0, 0, 1, 0, 0, c.side});
    if (c.faces < 0) {
      EXPECT_FALSE(out.ok);
      continue;
    }
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(face_count(shape_of(out.shape)), c.faces);
    for (std::size_t i = 0; i < out.history.size(); i += 2) EXPECT_EQ(out.history[i], 0);
  }

  // Here the plane x = 1 really cuts the face: half of the 2 by 2 square remains, with area 2, and
  // it keeps the index of the face it came from.
  const Outcome half = run(kTrim, square(2), {}, {1, 0, 0, 1, 0, 0, 1});
  ASSERT_TRUE(half.ok);
  EXPECT_NEAR(area_of(shape_of(half.shape)), 2, 1e-9);
  EXPECT_EQ(half.history, (FaceHistory{0, 0}));
}

TEST(SplitByPlane, TwoSidesThatShareNoEdge) {
  const Outcome out = run(kSplit, square(2), {}, {1, 0, 0, 1, 0, 0});
  ASSERT_TRUE(out.ok);
  // The order of the children is fixed: the positive side first, then the negative one.
  TopoDS_Iterator pieces(shape_of(out.shape));
  ASSERT_TRUE(pieces.More());
  const TopoDS_Shape positive = pieces.Value();
  pieces.Next();
  ASSERT_TRUE(pieces.More());
  const TopoDS_Shape negative = pieces.Value();
  EXPECT_FALSE(share_an_edge(positive, negative));
  EXPECT_NEAR(box_of(positive).CornerMin().X(), 1, 1e-6);
  EXPECT_NEAR(box_of(negative).CornerMax().X(), 1, 1e-6);
  // Both halves come from face 0, so the same pair appears twice.
  EXPECT_EQ(out.history, (FaceHistory{0, 0, 0, 0}));

  // Only the touched piece is cut; a face centred on the plane goes to the positive side.
  BRep_Builder builder;
  TopoDS_Compound two;
  builder.MakeCompound(two);
  builder.Add(two, TopExp_Explorer(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), TopAbs_SHELL).Current());
  builder.Add(two, square(1, 5));
  // The cube shell has faces 0 to 5 and the square at z = 5 is face 6, so the square is the
  // touched piece and the shell stays whole.
  const Outcome box_only = run(kSplit, two, {6}, {1, 0, 0, 1, 0, 0});
  ASSERT_TRUE(box_only.ok);
  TopoDS_Iterator parts(shape_of(box_only.shape));
  EXPECT_EQ(parts.Value().ShapeType(), TopAbs_SHELL) << "the untouched piece is set aside first";
  // A plane beside every piece leaves an empty positive side.
  const Outcome beside = run(kSplit, two, {}, {9, 0, 0, 1, 0, 0});
  ASSERT_TRUE(beside.ok);
  EXPECT_EQ(face_count(TopoDS_Iterator(shape_of(beside.shape)).Value()), 0);
}

TEST(FaceByFace, UntrimExtendAndReverse) {
  BRepBuilderAPI_MakeFace holed(square(4));
  // The circle's axis points along -z, against the face normal, so the wire runs the other way
  // round from the outline and bounds a hole of area pi.
  holed.Add(TopoDS::Wire(BRepBuilderAPI_MakeWire(
                             BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2, 2, 0), gp_Dir(0, 0, -1)), 1)).Edge())
                             .Wire()));
  ASSERT_TRUE(holed.IsDone());
  ASSERT_NEAR(area_of(holed.Face()), 16 - std::numbers::pi, 1e-6);
  const Outcome untrimmed = run(kUntrim, holed.Face());
  ASSERT_TRUE(untrimmed.ok);
  EXPECT_NEAR(area_of(shape_of(untrimmed.shape)), 16, 1e-6);
  EXPECT_EQ(untrimmed.history, (FaceHistory{0, 0}));
  EXPECT_FALSE(run(kUntrim, square(4)).ok) << "a plane has no bounds to return to";

  // Growing the 2 by 2 square by 1 on each of its four sides makes it 4 by 4, hence the area of
  // 16.
  const Outcome extended = run(kExtend, square(2), {}, {1});
  ASSERT_TRUE(extended.ok);
  EXPECT_NEAR(area_of(shape_of(extended.shape)), 16, 1e-6);

  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  const Outcome reversed = run(kReverse, box);
  ASSERT_TRUE(reversed.ok);
  EXPECT_EQ(shape_of(reversed.shape).ShapeType(), TopAbs_COMPOUND);
  EXPECT_EQ(reversed.history, (FaceHistory{0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5}));
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  std::size_t k = 1;
  for (TopoDS_Iterator it(shape_of(reversed.shape)); it.More(); it.Next(), ++k) {
    // The faces are the body's own, in the same order, with only the orientation flipped; copies
    // would fail IsSame.
    EXPECT_TRUE(it.Value().IsSame(faces(static_cast<int>(k))));
    EXPECT_NE(it.Value().Orientation(), faces(static_cast<int>(k)).Orientation());
  }
}

TEST(Unstitch, FacesGetTheirOwnEdgesAndKeepTheirCachedValues) {
  // One face of each opposite pair is removed. The three left meet at a corner and share an edge
  // two by two, so there is something for the operation to separate.
  const Outcome three = run(kRemoveFaces, BRepPrimAPI_MakeBox(1, 1, 1).Shape(), {1, 3, 5});
  ASSERT_TRUE(three.ok);
  const TopoDS_Shape body = shape_of(three.shape);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(body, TopAbs_FACE, faces);
  {
    FaceCache& cache = face_cache();
    // The inner block ends this lock before the operation runs, so the cache mutex is not held
    // during the call.
    const std::lock_guard lock(cache.mutex);
    // 42 is only a marker. Map position 2 is index 1, so it must turn up on the second copy and
    // nowhere else.
    cached_face_entry(faces(2)).export_values = {42};
  }
  const Outcome out = run(kUnstitch, body);
  ASSERT_TRUE(out.ok);
  std::vector<TopoDS_Shape> copies;
  for (TopoDS_Iterator it(shape_of(out.shape)); it.More(); it.Next()) copies.push_back(it.Value());
  ASSERT_EQ(copies.size(), 3u);
  for (std::size_t a = 0; a < copies.size(); ++a) {
    EXPECT_EQ(copies[a].ShapeType(), TopAbs_FACE);
    for (std::size_t b = a + 1; b < copies.size(); ++b) EXPECT_FALSE(share_an_edge(copies[a], copies[b]));
  }
  EXPECT_EQ(out.history, (FaceHistory{0, 0, 0, 1, 0, 2}));
  const FaceCache& cache = face_cache();
  // Held while the entry is looked up and read, because the pointer leads into the shared cache.
  const std::lock_guard lock(face_cache().mutex);
  const FaceCacheEntry* copied = find_cached_face(copies[1]);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->export_values, (std::vector<double>{42}));
  // A face that had no cached entry must not gain one through the copying.
  EXPECT_EQ(find_cached_face(copies[0]), nullptr);
  (void)cache;
}

}  // namespace
}  // namespace vx::kernel::model
