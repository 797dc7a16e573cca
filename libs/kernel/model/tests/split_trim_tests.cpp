/*
 * Cuts boxes with a plane or a limit face, picks solids out of a compound, and checks the results
 * by volume, shape type and face history. A FaceHistory holds two integers per result face, in
 * face map order: 0 and the index of the source face, or 2 for a face made by the cut. Failure
 * shows as an empty Shape together with ok or status. Bar turns points on its end faces into the
 * face indices that the trim calls take.
 */
#include "kernel/model/solid/split_trim.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

// The map keeps each shape once, so an edge shared by two faces counts once. A plain explorer walk
// would visit the 12 edges of a box 24 times.
int count_of(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, type, map);
  return map.Extent();
}

std::vector<TopoDS_Shape> solids_of(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> out;
  for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) out.push_back(e.Current());
  return out;
}

TEST(SplitPlane, BoxThroughItsCentre) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  {
    FaceHistory history;
    bool ok = false;
    // The numbers are a point on the plane, its normal and the side to keep: 0 keeps both pieces,
    // 1 the one the normal points to, 2 the other.
    const Shape pieces = vextrel_split_plane(box, 5, 5, 5, 1, 0, 0, 0, history, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(shape_of(pieces).ShapeType(), TopAbs_COMPOUND);
    const auto solids = solids_of(shape_of(pieces));
    ASSERT_EQ(solids.size(), 2u);
    // The copies share nothing: 12 faces and 24 edges in all.
    EXPECT_EQ(count_of(shape_of(pieces), TopAbs_FACE), 12);
    EXPECT_EQ(count_of(shape_of(pieces), TopAbs_EDGE), 24);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape_of(pieces), TopAbs_FACE, faces);
    int on_plane = 0;
    for (int f = 1; f <= faces.Extent(); ++f) {
      const gp_Pln plane = BRepAdaptor_Surface(TopoDS::Face(faces(f))).Plane();
      const bool cut_face = plane.Distance(gp_Pnt(5, 1, 1)) < 1e-9 && plane.Distance(gp_Pnt(5, 9, 9)) < 1e-9;
      if (cut_face) {
        ++on_plane;
        // Face f of the 1-based map owns entries 2(f - 1) and 2(f - 1) + 1, so face 3 is at 4 and
        // 5.
        EXPECT_EQ(history[2 * (f - 1)], 2);
        EXPECT_EQ(history[2 * (f - 1) + 1], 0);
      } else {
        EXPECT_EQ(history[2 * (f - 1)], 0) << f;
      }
    }
    EXPECT_EQ(on_plane, 2);
  }
  for (const std::int32_t side : {1, 2}) {
    FaceHistory history;
    bool ok = false;
    const Shape piece = vextrel_split_plane(box, 3, 0, 0, 1, 0, 0, side, history, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(shape_of(piece).ShapeType(), TopAbs_SOLID);
    // The plane at x = 3 leaves 7 x 10 x 10 = 700 on the normal side and 300 on the other.
    EXPECT_NEAR(testing::volume_of(shape_of(piece)), side == 1 ? 700 : 300, 1e-6);
    EXPECT_EQ(history.size(), 12u);
  }
}

TEST(SplitPlane, PlaneMissingTheBody) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  FaceHistory history;
  bool ok = false;
  // A plane that cuts nothing counts as success: the body comes back as a plain solid, not as a
  // compound with one entry.
  const Shape whole = vextrel_split_plane(box, 20, 0, 0, 1, 0, 0, 0, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(shape_of(whole).ShapeType(), TopAbs_SOLID);
  EXPECT_NEAR(testing::volume_of(shape_of(whole)), 1000, 1e-6);
  // ok is set to true before a refused call, so the check shows that the call itself cleared it.
  ok = true;
  EXPECT_FALSE(vextrel_split_plane(box, 20, 0, 0, 1, 0, 0, 1, history, ok));  // only the far side kept
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_FALSE(vextrel_split_plane(box, 5, 0, 0, 0, 0, 0, 0, history, ok));  // zero normal
  EXPECT_FALSE(ok);
  // A tiny body is still cut by a face of half-size at least 1.
  const Shape tiny = make_shape(BRepPrimAPI_MakeBox(0.01, 0.01, 0.01).Shape());
  EXPECT_TRUE(vextrel_split_plane(tiny, 0.005, 0, 0, 1, 0, 0, 1, history, ok));
  EXPECT_TRUE(ok);
}

// A 100-long bar along x; faces found by their plane.
struct Bar {
  Shape body = make_shape(BRepPrimAPI_MakeBox(100, 10, 10).Shape());
  // Both points must lie on the plane of the face. The index returned starts at 0, as the trim
  // call expects, and -1 means that no face fits.
  std::int32_t face_at(const gp_Pnt& inside, const gp_Pnt& other) const {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape_of(body), TopAbs_FACE, faces);
    for (int f = 1; f <= faces.Extent(); ++f) {
      const gp_Pln plane = BRepAdaptor_Surface(TopoDS::Face(faces(f))).Plane();
      if (plane.Distance(inside) < 1e-9 && plane.Distance(other) < 1e-9) return f - 1;
    }
    return -1;
  }
  std::int32_t start() const { return face_at({0, 1, 1}, {0, 9, 9}); }
  std::int32_t end() const { return face_at({100, 1, 1}, {100, 9, 9}); }
};

// The face is a square of side 2 * half centred on the point; half = 20 spans 40, well past the 10
// x 10 section of the bar.
Shape limit_face(const gp_Pnt& point, const gp_Dir& normal, double half) {
  return make_shape(BRepBuilderAPI_MakeFace(gp_Pln(point, normal), -half, half, -half, half).Face());
}

TEST(TrimToFace, Outcomes) {
  const Bar bar;
  struct Case {
    const char* name;
    Shape tool;
    std::int32_t status;
    double volume;
  };
  // The halfway cut leaves 50 x 10 x 10 = 5000. The slanted plane is x + y = 108, which runs from
  // (98, 10) to (100, 8) and takes off just a corner, so the start face and the rest of the end
  // face stay on one piece. The third face lies beyond x = 100 and does not meet the bar.
  Case cases[] = {
      {"halfway", limit_face({50, 5, 5}, gp_Dir(1, 0, 0), 20), kTrimDone, 5000},
      {"corner of the far end", limit_face({98, 10, 5}, gp_Dir(1, 1, 0), 20), kTrimAmbiguous, 0},
      {"missing the bar", limit_face({200, 5, 5}, gp_Dir(1, 0, 0), 20), kTrimOnePiece, 0},
  };
  for (Case& c : cases) {
    FaceHistory history;
    std::int32_t status = -5;
    const Shape kept = vextrel_trim_to_face(bar.body, c.tool, 0, bar.start(), bar.end(), history, status);
    EXPECT_EQ(status, c.status) << c.name;
    if (c.status != kTrimDone) {
      EXPECT_FALSE(kept) << c.name;
      continue;
    }
    ASSERT_TRUE(kept);
    EXPECT_NEAR(testing::volume_of(shape_of(kept)), c.volume, 1e-6);
    int generated = 0;
    for (std::size_t i = 0; i < history.size(); i += 2) generated += history[i] == 2 ? 1 : 0;
    EXPECT_EQ(generated, 1);  // the face made on the limit face
    EXPECT_EQ(history.size(), 12u);
  }
  FaceHistory history;
  std::int32_t status = 0;
  const Shape tool = limit_face({50, 5, 5}, gp_Dir(1, 0, 0), 20);
  EXPECT_FALSE(vextrel_trim_to_face(bar.body, tool, 1, bar.start(), bar.end(), history, status));
  EXPECT_EQ(status, kTrimFailed);  // the tool has one face only
  status = 0;
  // The bar has faces 0 to 5, so a start index of 6 is out of range.
  EXPECT_FALSE(vextrel_trim_to_face(bar.body, tool, 0, 6, bar.end(), history, status));
  EXPECT_EQ(status, kTrimFailed);
}

TEST(SolidPicking, ByPositionAndNearestToAPoint) {
  BRep_Builder builder;
  TopoDS_Compound two;
  builder.MakeCompound(two);
  builder.Add(two, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape());
  builder.Add(two, BRepPrimAPI_MakeBox(gp_Pnt(3, 0, 0), 1, 1, 1).Shape());
  const Shape shape = make_shape(two);
  EXPECT_TRUE(vextrel_solid_at(shape, 1));
  EXPECT_FALSE(vextrel_solid_at(shape, 2));
  EXPECT_FALSE(vextrel_solid_at(shape, -1));
  struct Case {
    double x;
    double expected_min_x;
  };
  // The boxes span x from 0 to 1 and from 3 to 4, so x = 5 is 1 away from the second and 4 from
  // the first.
  for (const Case c : {Case{5, 3}, Case{-1, 0}, Case{2, 0}}) {  // x = 2 is as far from both: the first
    FaceHistory history;
    bool ok = false;
    const Shape near = vextrel_solid_near_point(shape, c.x, 0.5, 0.5, history, ok);
    ASSERT_TRUE(ok);
    TopExp_Explorer v(shape_of(near), TopAbs_VERTEX);
    double min_x = 1e9;
    for (; v.More(); v.Next()) min_x = std::min(min_x, BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).X());
    EXPECT_NEAR(min_x, c.expected_min_x, 1e-12) << c.x;
    ASSERT_EQ(history.size(), 12u);
    for (std::size_t i = 0; i < history.size(); i += 2) {
      EXPECT_EQ(history[i], 0);
      // Source indices run over the whole compound and not within one solid: the second box has
      // faces 6 to 11, so its first pair is {0, 6}.
      EXPECT_EQ(history[i + 1], static_cast<std::int32_t>(i / 2) + (c.expected_min_x == 3 ? 6 : 0));
    }
  }
  FaceHistory history;
  bool ok = true;
  // A default TopoDS_Compound that no BRep_Builder has set up is a null shape, so there is no
  // solid to choose.
  const Shape empty = make_shape(TopoDS_Compound());
  EXPECT_FALSE(vextrel_solid_near_point(empty, 0, 0, 0, history, ok));
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace vx::kernel::model
