#include "kernel/model/solid/blend.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gtest/gtest.h>

#include <BRepFilletAPI_MakeFillet.hxx>

#include <map>
#include <set>

#include "kernel/model/solid/blend_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

// The edge-map position of the edge whose midpoint is `mid`.
std::int32_t edge_at(const TopoDS_Shape& shape, const gp_Pnt& mid) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, map);
  for (int i = 1; i <= map.Extent(); ++i) {
    const BRepAdaptor_Curve c(TopoDS::Edge(map.FindKey(i)));
    if (c.Value((c.FirstParameter() + c.LastParameter()) / 2).Distance(mid) < 1e-7) return i - 1;
  }
  return -100;
}

struct Blend {
  bool done = false;
  std::int32_t failing = -7;
  TopoDS_Shape shape;
  FaceHistory history;
};

Blend run(const TopoDS_Shape& shape, std::vector<std::int32_t> edges, std::int32_t type, double a,
          double b = 0) {
  Blend r;
  const Shape out = blend_edges(make_shape(shape), edges, type, a, b, r.history, r.failing, r.done);
  EXPECT_EQ(r.done, static_cast<bool>(out));
  r.shape = shape_of(out);
  return r;
}

std::map<std::pair<std::int32_t, std::int32_t>, int> origin_counts(const FaceHistory& h) {
  std::map<std::pair<std::int32_t, std::int32_t>, int> out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) ++out[{h[i], h[i + 1]}];
  return out;
}

TEST(Blend, KindsOfBlendOnOneCubeEdge) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  const std::int32_t edge = edge_at(cube, gp_Pnt(5, 0, 0));
  ASSERT_GE(edge, 0);
  struct Case {
    std::int32_t type;
    double a, b, removed;  // volume removed
  };
  const double fillet = (1 - M_PI / 4) * 10;  // per unit radius squared
  const Case cases[] = {
      {0, 1, 0, fillet},     {9, 1, 0, fillet},  // unknown code: constant fillet
      {1, 1, 0, 5},          {3, 1, 2, 10},     {4, 1, M_PI / 4, 5},
      {2, 1, 2, 0},  // variable radius: checked only for success below
  };
  for (const Case& c : cases) {
    const Blend r = run(cube, {edge}, c.type, c.a, c.b);
    ASSERT_TRUE(r.done) << c.type;
    EXPECT_EQ(r.failing, -1);
    EXPECT_EQ(testing::face_count(r.shape), 7) << c.type;
    if (c.removed > 0) {
      EXPECT_NEAR(testing::volume_of(r.shape), 1000 - c.removed, 1e-3) << c.type;
    }
    const auto counts = origin_counts(r.history);
    EXPECT_EQ(counts.count({2, 0}), 1u) << c.type;
    int from_input = 0;
    for (const auto& [origin, n] : counts) from_input += origin.first == 0 ? n : 0;
    EXPECT_EQ(from_input, 6) << c.type;
  }
}

TEST(Blend, InputErrorsBlameNoEdge) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  for (const auto& edges : {std::vector<std::int32_t>{12}, std::vector<std::int32_t>{-1},
                            std::vector<std::int32_t>{}}) {
    const Blend r = run(cube, edges, 0, 0.1);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.failing, -1);
  }
  FaceHistory history;
  std::int32_t failing = 5;
  bool done = true;
  const std::vector<std::int32_t> one{0};
  EXPECT_FALSE(blend_edges(nullptr, one, 0, 1, 0, history, failing, done));
  EXPECT_FALSE(done);
}

TEST(Blend, RefusedTwoDistanceChamferBlamesTheFirstEdge) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  const Blend r = run(cube, {edge_at(cube, gp_Pnt(0.5, 0, 0)), edge_at(cube, gp_Pnt(0.5, 1, 1))}, 3, 5, 5);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.failing, 0);
}

TEST(Blend, LadderNamesTheGroupTheKernelRefuses) {
  // A 10 x 10 x 2 plate: a radius of 3 fits on a vertical edge (2 long, between 10-wide faces) but not
  // on a top edge of the opposite side (its side face is only 2 high).
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(10, 10, 2).Shape();
  const std::int32_t vertical = edge_at(plate, gp_Pnt(0, 0, 1));
  const std::int32_t top = edge_at(plate, gp_Pnt(5, 10, 2));
  ASSERT_GE(vertical, 0);
  ASSERT_GE(top, 0);
  const Blend bad = run(plate, {vertical, top}, 0, 3);
  EXPECT_FALSE(bad.done);
  EXPECT_EQ(bad.failing, 1);
  const Blend swapped = run(plate, {top, vertical}, 0, 3);
  EXPECT_FALSE(swapped.done);
  EXPECT_EQ(swapped.failing, 0);
  const Blend good = run(plate, {vertical, top}, 0, 1);
  ASSERT_TRUE(good.done);
  EXPECT_EQ(testing::face_count(good.shape), 8);
  const auto counts = origin_counts(good.history);
  EXPECT_EQ(counts.count({2, 0}) + counts.count({2, 1}), 2u);
}

TEST(Blend, GroupsFollowTheKernelsContours) {
  // A cube with one vertical edge rounded: along the top, the two straight edges beside the arc are
  // tangent to it and form one contour with it; the other two top edges meet at sharp corners.
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  BRepFilletAPI_MakeFillet round(cube);
  TopTools_IndexedDataMapOfShapeListOfShape cube_edges;
  TopExp::MapShapesAndAncestors(cube, TopAbs_EDGE, TopAbs_FACE, cube_edges);
  round.Add(2, TopoDS::Edge(cube_edges.FindKey(edge_at(cube, gp_Pnt(10, 0, 5)) + 1)));
  round.Build();
  ASSERT_TRUE(round.IsDone());
  const TopoDS_Shape rounded = round.Shape();

  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndAncestors(rounded, TopAbs_EDGE, TopAbs_FACE, map);
  std::vector<TopoDS_Edge> top;
  for (int i = 1; i <= map.Extent(); ++i) {
    const BRepAdaptor_Curve c(TopoDS::Edge(map.FindKey(i)));
    if (std::abs(c.Value(c.FirstParameter()).Z() - 10) < 1e-9 && std::abs(c.Value(c.LastParameter()).Z() - 10) < 1e-9) {
      top.push_back(TopoDS::Edge(map.FindKey(i)));
    }
  }
  ASSERT_EQ(top.size(), 5u);
  const BlendState state(rounded, top);
  const auto groups = group_blend_edges(state, 0);
  std::multiset<std::size_t> sizes;
  for (const auto& g : groups) sizes.insert(g.size());
  EXPECT_EQ(sizes, (std::multiset<std::size_t>{1, 1, 3}));
}

TEST(Blend, ValidityChecks) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  EXPECT_TRUE(cached_shape_valid(cube));
  EXPECT_TRUE(cached_shape_valid(cube));
  EXPECT_TRUE(new_faces_valid(cube, cube));
}

// The new faces are checked in slices on several threads: one bad face among many, wherever it stands,
// gives the verdict of one analyser over all of them, and the faces the old shape has are not checked.
TEST(Blend, NewFacesCheckFindsOneBadFaceAmongMany) {
  const TopoDS_Shape old_box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  // A bow tie: a planar wire crossing itself.
  const TopoDS_Face bow_tie =
      BRepBuilderAPI_MakeFace(
          BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(1, 0, 0), gp_Pnt(0, 1, 0), true).Wire(),
          true)
          .Face();
  ASSERT_FALSE(BRepCheck_Analyzer(bow_tie, true, false).IsValid());
  const auto with_bad_face_at = [&](int at, bool old_faces_too) {
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    if (old_faces_too) builder.Add(all, old_box);
    for (int i = 0; i < 40; ++i) {
      if (i == at) builder.Add(all, bow_tie);
      builder.Add(all, BRepPrimAPI_MakeBox(gp_Pnt(2.0 * i, 0, 0), 1, 1, 1).Shape());
    }
    return TopoDS_Shape(all);
  };
  for (const int at : {-1, 0, 17, 39}) {
    for (const bool old_faces_too : {false, true}) {
      const TopoDS_Shape fresh = with_bad_face_at(at, old_faces_too);
      EXPECT_EQ(new_faces_valid(old_box, fresh), at < 0) << at;
      EXPECT_EQ(new_faces_valid(old_box, fresh), BRepCheck_Analyzer(fresh, true, true).IsValid()) << at;
    }
  }
  // A bad face the old shape already has is not new.
  EXPECT_TRUE(new_faces_valid(bow_tie, bow_tie));
}

TEST(Blend, MergingSameDomainFacesKeepsOneOrigin) {
  // Two boxes fused side by side leave split coplanar faces; merging fuses each pair.
  const TopoDS_Shape fused =
      BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1, 1, 1).Shape())
          .Shape();
  ASSERT_EQ(testing::face_count(fused), 10);
  BlendState state(fused, {});
  ASSERT_TRUE(unify_faces_step(state));
  EXPECT_EQ(testing::face_count(state.shape), 6);
  FaceHistory history;
  write_blend_history(state, history);
  ASSERT_EQ(history.size(), 12u);
  for (std::size_t i = 0; i < history.size(); i += 2) {
    EXPECT_EQ(history[i], 0);
    EXPECT_GE(history[i + 1], 0);
  }
}

}  // namespace
}  // namespace vx::kernel::model

namespace vx::kernel::model {
namespace {

TEST(Blend, ARadiusThatOnlyFitsReducedSucceedsOnTheReducedRung) {
  // The kernel refuses a radius equal to the height of the side face, and accepts it 0.1 % smaller.
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(10, 10, 2).Shape();
  const std::int32_t top = edge_at(plate, gp_Pnt(5, 10, 2));
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndAncestors(plate, TopAbs_EDGE, TopAbs_FACE, map);
  BRepFilletAPI_MakeFillet plain(plate, ChFi3d_Rational);
  plain.Add(2, TopoDS::Edge(map.FindKey(top + 1)));
  plain.Build();
  ASSERT_FALSE(plain.IsDone());

  const Blend r = run(plate, {top}, 0, 2);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.failing, -1);
  const int faces = testing::face_count(r.shape);
  ASSERT_EQ(r.history.size(), static_cast<std::size_t>(2 * faces));
  const auto counts = origin_counts(r.history);
  EXPECT_EQ(counts.count({-1, 0}), 0u);  // every face has an origin
  EXPECT_EQ(counts.at({2, 0}), 1);
  EXPECT_NEAR(testing::volume_of(r.shape), 200 - (1 - M_PI / 4) * 1.998 * 1.998 * 10, 1e-3);
}

}  // namespace
}  // namespace vx::kernel::model
