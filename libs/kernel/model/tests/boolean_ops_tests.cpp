/*
 * Runs booleans and their supporting checks on boxes whose volumes, face counts and bounds can be
 * worked out by hand. Operands go through run, which gathers the done flag, the resulting shape
 * and the face history into one Result for comparison with exact numbers. The plausibility, box,
 * outward-measure and cache tests call the kernel-side helpers directly, so a wrong result can be
 * handed in without making the boolean produce it. Measurements sit in a cache that outlives a
 * single call, which is why the cache test clears it first.
 */
#include "kernel/model/solid/boolean_ops.hpp"

#include <BOPTools_AlgoTools.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>
#include <gtest/gtest.h>

#include <set>

#include "kernel/model/solid/boolean_ops_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

TopoDS_Shape box(double x, double y, double z, double dx, double dy, double dz) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// The two boxes meet on the plane y = 2 and hold 4 * 2 * 1 + 2 * 2 * 1 = 12, the volume the notch
// test expects to get back untouched.
TopoDS_Shape l_shape() {
  // A 4 x 4 x 1 plate with its (2..4, 2..4) quarter cut away.
  BRepAlgoAPI_Fuse fuse(box(0, 0, 0, 4, 2, 1), box(0, 2, 0, 2, 2, 1));
  return fuse.Shape();
}

struct Result {
  bool done = false;
  TopoDS_Shape shape;
  FaceHistory history;
};

// The flag and the handle must agree on every call made here: done with a shape, or not done with
// a null one. The history is filled through the reference before the shape is unpacked.
Result run(const TopoDS_Shape& a, const TopoDS_Shape& b, std::int32_t op) {
  Result r;
  const Shape out = boolean_with_history(make_shape(a), make_shape(b), op, r.history, r.done);
  EXPECT_EQ(r.done, static_cast<bool>(out));
  r.shape = shape_of(out);
  return r;
}

TEST(BooleanOps, OperationsGiveVolumesAndOperandOrigins) {
  const TopoDS_Shape a = box(0, 0, 0, 2, 2, 2);
  const TopoDS_Shape b = box(1, 1, 1, 2, 2, 2);
  const TopoDS_Shape apart = box(5, 0, 0, 1, 1, 1);
  struct Case {
    const char* what;
    TopoDS_Shape second;
    std::int32_t op;
    double volume;
    int faces;
  };
  // The cubes overlap in the unit cube 1..2, so the union holds 8 + 8 - 1 = 15, the difference 7
  // and the intersection 1. The union keeps all 12 faces, three of each cube notched; the
  // difference has the 6 faces of the first plus 3 notch walls from the second.
  const Case cases[] = {
      {"union", b, 0, 15, 12},           {"difference", b, 1, 7, 9},
      {"intersection", b, 2, 1, 6},      {"code 7 intersects", b, 7, 1, 6},
      {"disjoint union", apart, 0, 9, 12},
  };
  for (const Case& c : cases) {
    const Result r = run(a, c.second, c.op);
    ASSERT_TRUE(r.done) << c.what;
    EXPECT_NEAR(testing::volume_of(r.shape), c.volume, 1e-6) << c.what;
    // The history is flat: two integers for each result face, the operand and then the face index
    // within it, so 9 faces give 18 entries.
    ASSERT_EQ(r.history.size(), static_cast<std::size_t>(2 * c.faces)) << c.what;
    std::set<std::int32_t> kinds;
    for (std::size_t i = 0; i < r.history.size(); i += 2) {
      kinds.insert(r.history[i]);
      EXPECT_GE(r.history[i + 1], 0);
      EXPECT_LT(r.history[i + 1], 6);
    }
    // Both operands must appear, even in the difference, whose notch walls come from the tool.
    EXPECT_EQ(kinds, (std::set<std::int32_t>{0, 1})) << c.what;
  }
}

TEST(BooleanOps, NoOverlapClaimsAreCheckedBySampling) {
  // A tool in the notch of the L, not touching it: the difference leaves the L unchanged.
  const TopoDS_Shape l = l_shape();
  // The tool lies inside the bounding box of the L but stays 0.5 away from both arms, so comparing
  // boxes cannot show that the operands are apart.
  const Result notch = run(l, box(2.5, 2.5, 0, 1, 1, 1), 1);
  ASSERT_TRUE(notch.done);
  EXPECT_NEAR(testing::volume_of(notch.shape), 12, 1e-6);
  // Two cubes sharing a face: their intersection is empty, and accepted.
  const Result shared = run(box(0, 0, 0, 1, 1, 1), box(1, 0, 0, 1, 1, 1), 2);
  ASSERT_TRUE(shared.done);
  EXPECT_NEAR(testing::volume_of(shared.shape), 0, 1e-9);
}

TEST(BooleanOps, PlausibilityRejectsLostPiecesAndWrongVolumes) {
  const TopoDS_Shape a = box(0, 0, 0, 2, 2, 2);
  const TopoDS_Shape b = box(1, 1, 1, 2, 2, 2);
  auto check = [&](std::int32_t op, const TopoDS_Shape& result) {
    const BoxAndVolume va = shape_box_and_volume(a), vb = shape_box_and_volume(b);
    // The tolerance scales with the model: 1e-4 times sqrt(9 + 9 + 9), the diagonal of the 0..3
    // cube that spans both operands.
    BooleanCheck c{a, b, va.box, vb.box, va.volume, vb.volume, 1e-4 * std::sqrt(27.0), -1, {}};
    return boolean_result_plausible(c, op, result);
  };
  EXPECT_TRUE(check(0, BRepAlgoAPI_Fuse(a, b).Shape()));
  EXPECT_FALSE(check(0, a));                          // union missing the second operand's box
  EXPECT_FALSE(check(0, box(0, 0, 0, 3, 3, 3)));      // box fine, volume 27 > 8 + 8
  EXPECT_FALSE(check(1, b));                          // difference reaching past the first operand
  EXPECT_FALSE(check(2, box(0, 0, 0, 2, 2, 2)));      // intersection bigger than the second's box
  // A union whose volume says "no overlap" while the operands do overlap: sampling rejects it.
  TopoDS_Compound both;
  BRep_Builder builder;
  builder.MakeCompound(both);
  builder.Add(both, a);
  builder.Add(both, b);
  // The compound has the right box, 0..3, and a volume of 8 + 8 = 16, exactly what two separate
  // cubes would give, so neither number betrays the shared unit cube.
  EXPECT_FALSE(check(0, both));
}

TEST(BooleanOps, BoxWithin) {
  Bnd_Box unit, big, none;
  unit.Update(0, 0, 0, 1, 1, 1);
  big.Update(-1, -1, -1, 2, 2, 2);
  EXPECT_TRUE(box_within(unit, big, 0));
  EXPECT_FALSE(box_within(big, unit, 0));
  // Growing the unit box by 1 gives exactly -1..2, so touching the limit counts as within.
  EXPECT_TRUE(box_within(big, unit, 1));
  // An empty box fits in another box, but a real one does not fit in an empty box, however large
  // the tolerance.
  EXPECT_TRUE(box_within(none, unit, 0));
  EXPECT_FALSE(box_within(unit, none, 5));
}

TEST(BooleanOps, EmptyOperandsAndNullHandles) {
  TopoDS_Compound empty_a, empty_b;
  BRep_Builder builder;
  builder.MakeCompound(empty_a);
  builder.MakeCompound(empty_b);
  const Result r = run(empty_a, empty_b, 0);
  EXPECT_TRUE(r.done);
  FaceHistory history;
  // Starts as true so that the check below proves the call itself cleared it for the null operand.
  bool done = true;
  EXPECT_FALSE(boolean_with_history(nullptr, make_shape(empty_b), 0, history, done));
  EXPECT_FALSE(done);
}

// Takes the first shell found, so the solid must have at least one.
TopoDS_Shell shell_of(const TopoDS_Shape& solid) { return TopoDS::Shell(TopExp_Explorer(solid, TopAbs_SHELL).Current()); }

// Shells are added as given, with no check of orientation or nesting, which is what lets the test
// below build inside-out solids.
TopoDS_Solid solid_of_shells(std::initializer_list<TopoDS_Shape> shells) {
  TopoDS_Solid solid;
  BRep_Builder builder;
  builder.MakeSolid(solid);
  for (const TopoDS_Shape& shell : shells) builder.Add(solid, shell);
  return solid;
}

// A measure called outward lets the boolean skip the kernel's inverted-solid test: it must never be
// given to a solid that test finds inverted.
TEST(BooleanOps, OutwardMeasureAgreesWithTheKernelsInvertedTest) {
  const TopoDS_Shape outer = box(0, 0, 0, 4, 4, 4);
  const TopoDS_Shape inner = box(1, 1, 1, 2, 2, 2);
  TopoDS_Compound two;
  BRep_Builder builder;
  builder.MakeCompound(two);
  builder.Add(two, outer);
  builder.Add(two, box(10, 0, 0, 1, 1, 1));
  struct Case {
    const char* what;
    TopoDS_Shape shape;
    bool outward;
  };
  // A reversed shell counts as negative volume: the box with a void nets 64 - 8 = 56, while the
  // void alone gives -8. The two separate boxes are not called outward although neither is
  // inverted, so a false answer is no proof of inversion.
  const Case cases[] = {
      {"box", outer, true},
      {"reversed box", outer.Reversed(), false},
      {"box with a void", solid_of_shells({shell_of(outer), shell_of(inner).Reversed()}), true},
      {"void alone", solid_of_shells({shell_of(inner).Reversed()}), false},
      {"reversed box with a void", solid_of_shells({shell_of(outer), shell_of(inner).Reversed()}).Reversed(), false},
      {"two solids", two, false},
      {"cut result", BRepAlgoAPI_Cut(outer, inner).Shape(), true},
  };
  for (const Case& c : cases) {
    const BoxAndVolume measured = shape_box_and_volume(c.shape);
    EXPECT_EQ(measured.outward, c.outward) << c.what;
    // Just a true answer is a promise, so shapes not called outward are not compared with the
    // kernel.
    if (!measured.outward) continue;
    for (TopExp_Explorer solids(c.shape, TopAbs_SOLID); solids.More(); solids.Next()) {
      EXPECT_FALSE(BOPTools_AlgoTools::IsInvertedSolid(TopoDS::Solid(solids.Current()))) << c.what;
    }
  }
  // Shows that the kernel's test does report an inverted solid, so the expectations in the loop
  // above mean something.
  EXPECT_TRUE(BOPTools_AlgoTools::IsInvertedSolid(TopoDS::Solid(outer.Reversed())));
}

TEST(BooleanOps, FirstOperandBoxAndVolumeAreCachedForFourShapes) {
  // Other tests in the same process may have left entries behind.
  clear_box_and_volume_cache();
  const TopoDS_Shape a = box(0, 0, 0, 2, 2, 2);
  const TopoDS_Shape b = box(1, 1, 1, 2, 2, 2);
  run(a, b, 0);
  EXPECT_TRUE(box_and_volume_cached(a));
  EXPECT_FALSE(box_and_volume_cached(b));
  // The reversed shape shares its geometry with the cached one, yet must miss, because orientation
  // changes the sign of the volume.
  EXPECT_FALSE(box_and_volume_cached(a.Reversed()));
  // Four new first operands fill the four places and push out the oldest entry.
  for (int i = 0; i < 4; ++i) run(box(i, 0, 0, 1, 1, 1), b, 0);
  EXPECT_FALSE(box_and_volume_cached(a));
}

}  // namespace
}  // namespace vx::kernel::model
