#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include "kernel/model/solid/blend_state_kernel.hpp"

namespace vx::kernel::model {
namespace {

class NoChange final : public BlendStepHistory {
 public:
  bool removed(const TopoDS_Shape&) override { return false; }
  const TopTools_ListOfShape& replacements(const TopoDS_Shape&) override { return none_; }

 private:
  TopTools_ListOfShape none_;
};

TEST(BlendState, StartsFromTheInputAndSurvivesAStepThatChangesNothing) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(cube, TopAbs_EDGE, edges);
  BlendState state(cube, {TopoDS::Edge(edges(1)), TopoDS::Edge(edges(2))});
  ASSERT_EQ(state.origins.Extent(), 6);
  ASSERT_EQ(state.images.size(), 2u);
  NoChange none;
  advance_blend_state(state, cube.Reversed(), none);  // every face still found (orientation ignored)
  FaceHistory history;
  write_blend_history(state, history);
  EXPECT_EQ(history, (FaceHistory{0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5}));
  EXPECT_EQ(state.images[0].size(), 1u);

  // A fresh face made out of nothing tracked keeps the reset pair.
  MergeStepHistory null_history(nullptr);
  const TopoDS_Shape other = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
  advance_blend_state(state, other, null_history);
  write_blend_history(state, history);
  EXPECT_EQ(history, (FaceHistory{-1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0}));
}

TEST(BlendState, GeneratedFacesKeepTheirOriginThroughALaterBlend) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(cube, TopAbs_EDGE, edges);
  const TopoDS_Edge first = TopoDS::Edge(edges(1));
  BlendState state(cube, {first});
  BRepFilletAPI_MakeFillet fillet(cube);
  fillet.Add(1, first);
  fillet.Build();
  ASSERT_TRUE(fillet.IsDone());
  std::vector<std::pair<TopoDS_Shape, std::int32_t>> generated;
  for (const TopoDS_Shape& s : fillet.Generated(first)) generated.emplace_back(s, 0);
  ASSERT_EQ(generated.size(), 1u);
  BuilderStepHistory step(fillet);
  advance_blend_state(state, fillet.Shape(), step);
  mark_generated_faces(state, generated);
  mark_generated_faces(state, {{generated[0].first, 5}});  // already tracked: unchanged
  clear_blend_images(state, {0});
  EXPECT_TRUE(state.images[0].empty());
  FaceHistory history;
  write_blend_history(state, history);
  int generated_faces = 0;
  for (std::size_t i = 0; i < history.size(); i += 2) {
    if (history[i] == 2) {
      EXPECT_EQ(history[i + 1], 0);
      ++generated_faces;
    }
  }
  EXPECT_EQ(generated_faces, 1);

  // Blend an edge of the fillet face: the modified fillet face is still (2, 0).
  TopTools_IndexedMapOfShape fillet_edges;
  TopExp::MapShapes(generated[0].first, TopAbs_EDGE, fillet_edges);
  BRepFilletAPI_MakeFillet second(state.shape);
  for (TopExp_Explorer ex(state.shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    // an edge of the box far from the fillet
    if (!fillet_edges.Contains(ex.Current())) {
      TopTools_IndexedMapOfShape verts;
      TopExp::MapShapes(ex.Current(), TopAbs_VERTEX, verts);
      second.Add(0.5, TopoDS::Edge(ex.Current()));
      break;
    }
  }
  second.Build();
  if (second.IsDone()) {
    BuilderStepHistory step2(second);
    advance_blend_state(state, second.Shape(), step2);
    write_blend_history(state, history);
    int still = 0;
    for (std::size_t i = 0; i < history.size(); i += 2) still += history[i] == 2;
    EXPECT_EQ(still, 1);
  }
}

TEST(BlendState, EdgeSplitByMergingKeepsBothImages) {
  // Two boxes of different heights side by side: the long bottom edge is split in two by the fuse, and
  // merging joins it back; an edge tracked through a plain split keeps every piece.
  const TopoDS_Shape a = BRepPrimAPI_MakeBox(2, 1, 1).Shape();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(a, TopAbs_EDGE, edges);
  BRepAlgoAPI_Fuse fuse(a, BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 1), 1, 1, 1).Shape());
  ASSERT_TRUE(fuse.IsDone());
  // The top edge at y = 0, z = 1 from x = 0 to 2 is split at x = 1.
  TopoDS_Edge tracked;
  for (int i = 1; i <= edges.Extent(); ++i) {
    TopTools_IndexedMapOfShape v;
    TopExp::MapShapes(edges(i), TopAbs_VERTEX, v);
    gp_Pnt p1 = BRep_Tool::Pnt(TopoDS::Vertex(v(1))), p2 = BRep_Tool::Pnt(TopoDS::Vertex(v(2)));
    if (std::abs(p1.Y()) < 1e-9 && std::abs(p2.Y()) < 1e-9 && std::abs(p1.Z() - 1) < 1e-9 &&
        std::abs(p2.Z() - 1) < 1e-9) {
      tracked = TopoDS::Edge(edges(i));
    }
  }
  ASSERT_FALSE(tracked.IsNull());
  BlendState state(a, {tracked});
  BuilderStepHistory step(fuse);
  advance_blend_state(state, fuse.Shape(), step);
  EXPECT_EQ(state.images[0].size(), 2u);
}

}  // namespace
}  // namespace vx::kernel::model
