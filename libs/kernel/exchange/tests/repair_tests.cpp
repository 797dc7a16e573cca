/*
 * Checks the repair of transferred bodies on shapes built in memory, with no file involved. The
 * first tests cover the division of work: how a shape is cut into pieces and which pieces must be
 * healed together because they share topology. The later ones run the whole repair on hand-filled
 * reader data, following its progress fractions, its results and what a cancel leaves behind.
 * Sharing matters throughout: a moved copy still refers to the same underlying topology, while two
 * separately made boxes share none.
 */
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <vector>

#include "exchange_test_support.hpp"
#include "kernel/exchange/repair_kernel.hpp"

namespace vx::kernel::exchange {
namespace {

using testing::box;
using testing::count_of;

// Only groups the parts, without sewing or copying them: sub-shapes shared between parts stay
// shared, and parts that merely touch stay unconnected.
TopoDS_Shape compound(const std::vector<TopoDS_Shape>& parts) {
  TopoDS_Compound c;
  BRep_Builder builder;
  builder.MakeCompound(c);
  for (const TopoDS_Shape& part : parts) builder.Add(c, part);
  return c;
}

TopoDS_Shape moved(const TopoDS_Shape& shape, double x) { return shape.Moved(TopLoc_Location(testing::translation(x, 0, 0))); }

TopoDS_Shape shell_of(const TopoDS_Shape& solid) { return TopExp_Explorer(solid, TopAbs_SHELL).Current(); }

TEST(SplitIntoPieces, CutsOnlyWhereThePiecesAreApart) {
  const TopoDS_Shape a = box(1, 1, 1);
  const TopoDS_Shape faces_of_a = compound({TopExp_Explorer(a, TopAbs_FACE).Current()});
  // A loose face adds no piece even 9 away from the solid, whereas two shells 5 apart count as
  // two.
  const struct {
    const char* what;
    TopoDS_Shape shape;
    std::size_t pieces;
  } cases[] = {
      {"one solid", a, 1},
      {"three solids", compound({box(1, 1, 1), moved(box(2, 2, 2), 5), moved(box(3, 3, 3), 10)}), 3},
      {"one solid and a loose face", compound({box(1, 1, 1), moved(faces_of_a, 9)}), 1},
      {"two disjoint shells", compound({shell_of(box(1, 1, 1)), moved(shell_of(box(1, 1, 1)), 5)}), 2},
      {"two shells sharing a vertex", compound({shell_of(a), TopExp_Explorer(a, TopAbs_FACE).Current()}), 1},
      {"a single shell", compound({shell_of(box(1, 1, 1))}), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_into_pieces(c.shape).size(), c.pieces) << c.what;
  }
}

TEST(TopologyGroups, JoinsPiecesThatShareTopologyAtAnyPlacement) {
  const TopoDS_Shape a = box(1, 1, 1);
  const TopoDS_Shape b = box(2, 2, 2);
  // a and its moved copy share every sub-shape; c touches nothing.
  const std::vector<TopoDS_Shape> pieces{a, b, moved(a, 10), box(3, 3, 3)};
  // Each entry is the index of the first piece in its group: piece 2 shares with piece 0 and gets
  // 0, while piece 3 keeps its own index, so group numbers may have gaps.
  EXPECT_EQ(topology_groups(pieces), (std::vector<std::size_t>{0, 1, 0, 3}));
}

struct StageLog {
  std::vector<double> fractions;
  int cancel_at = -1;
  static bool call(std::uint32_t stage, double fraction, void* context) {
    auto* self = static_cast<StageLog*>(context);
    EXPECT_EQ(stage, stage_repair);
    self->fractions.push_back(fraction);
    return static_cast<int>(self->fractions.size()) - 1 == self->cancel_at;
  }
};

// The model shape is a compound of the very same shapes as the bodies, so a repair has to update
// both; with no bodies it is an empty compound, not a null shape.
VextrelXdeReader::Data reader_with(const std::vector<TopoDS_Shape>& bodies) {
  VextrelXdeReader::Data data;
  std::vector<TopoDS_Shape> all;
  for (const TopoDS_Shape& shape : bodies) {
    data.bodies.push_back(XdeBody{shape, "b", false, 0, 0, 0});
    all.push_back(shape);
  }
  data.model_shape = compound(all);
  return data;
}

TEST(RepairBodies, HealsEveryPieceAndReportsStageTwo) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
  const TopoDS_Shape a = box(1, 1, 1);
  // Body 0: three solids, two sharing all their topology; body 1: one cylinder.
  VextrelXdeReader::Data data = reader_with({compound({a, moved(a, 5), moved(box(2, 2, 2), 10)}), cylinder});
  // Taken before the repair, which replaces the shapes in `data`: 1 + 1 + 8 for the boxes and 2 pi
  // for the cylinder.
  const double before = testing::volume(data.model_shape);
  StageLog log;
  ProgressState state(&StageLog::call, &log);
  ASSERT_TRUE(repair_bodies(data, state));
  ASSERT_GE(log.fractions.size(), 3u);
  EXPECT_EQ(log.fractions[0], 0.0);
  // Four items: the cylinder (3 faces) is healed first, alone.
  EXPECT_EQ(log.fractions[1], 0.5 + 0.5 / 4);
  EXPECT_EQ(log.fractions.back(), 1.0);
  // Starts at 2 because the first two fractions are pinned exactly above; from there each report
  // must be strictly higher than the one before.
  for (std::size_t i = 2; i < log.fractions.size(); ++i) EXPECT_GT(log.fractions[i], log.fractions[i - 1]);
  EXPECT_EQ(count_of(data.bodies[0].shape, TopAbs_SOLID), 3);
  EXPECT_NEAR(testing::volume(data.model_shape), before, 1e-9);
  for (const XdeBody& body : data.bodies) EXPECT_TRUE(BRepCheck_Analyzer(body.shape).IsValid());
}

TEST(RepairBodies, CancelAfterTheFirstItemLeavesBodiesAsTransferred) {
  std::vector<TopoDS_Shape> solids;
  // Fifteen separately made boxes, at most 15 wide and 100 apart, neither touch nor share
  // topology, so plenty of work is left when the cancel comes.
  for (int i = 0; i < 15; ++i) solids.push_back(moved(box(1 + i, 1, 1), 100.0 * i));
  VextrelXdeReader::Data data = reader_with({compound(solids)});
  const TopoDS_Shape original = data.bodies[0].shape;
  const TopoDS_Shape original_model = data.model_shape;
  StageLog log;
  log.cancel_at = 1;  // the report after the first healed item
  ProgressState state(&StageLog::call, &log);
  EXPECT_FALSE(repair_bodies(data, state));
  EXPECT_EQ(log.fractions.size(), 2u);
  // IsEqual compares the underlying topology, placement and orientation, not the geometry, so even
  // a healed copy of the same form would fail here: one finished item must not reach the bodies.
  EXPECT_TRUE(data.bodies[0].shape.IsEqual(original));
  EXPECT_TRUE(data.model_shape.IsEqual(original_model));
}

TEST(RepairBodies, EmptyBodiesAndHealShape) {
  VextrelXdeReader::Data data = reader_with({});
  ProgressState state(nullptr, nullptr);
  EXPECT_TRUE(repair_bodies(data, state));
  const TopoDS_Shape healed = heal_shape(box(1, 2, 3), 1e-6);
  EXPECT_NEAR(testing::volume(healed), 6.0, 1e-9);
  // Nothing is asserted about an empty list; the call just has to return.
  add_missing_pcurves({}, 1e-6, state);
}

}  // namespace
}  // namespace vx::kernel::exchange
